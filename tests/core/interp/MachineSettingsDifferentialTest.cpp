// What the machine is told besides the path, against the reference interpreter (rs274): seeded
// pieces of PieceGenerator with its machine words (feeds and feed modes, spindle speeds and
// directions, coolant, dwells, tool changes and length offsets, override switches, stops and
// single drilling and boring holes) mixed with its moves, metric and inch, G90 and G91. Move by
// move, the path and the settings the move runs under must be rs274's: the feed in millimetres
// a minute (an inverse-time move's own rate) or a revolution, the spindle's speed and direction,
// mist, flood and the override switches; the dwells and stops must come in the same order
// between the same moves; and nothing may run after the program's end.
//
// The dialect's deliberate differences are left out by construction:
//   | this dialect                                  | rs274                                |
//   |-----------------------------------------------|--------------------------------------|
//   | M6 changes the tool only                      | stops the spindle first (so M5 comes |
//   |                                               |   before every M6)                   |
//   | G93 rate from the length of all six axes      | of X, Y, Z alone when they move (so  |
//   |                                               |   no rotary words in G93)            |
//   | G4 P of 0.001 seconds or less is refused      | dwells (so P is 0.002 at least)      |
//   | G93, G94, G95 keep the feed rate              | set it to 0 (so each comes with F)   |
//   | a G95 feed without spindle speed is refused   | moves (so G95 only with a speed)     |
//   | G43 without H: the tool in the spindle        | the tool changed to (so always H)    |
//   | M2 and M30 end; M30 also stops the spindle    | reset feed, spindle and coolant (the |
//   |   and coolant                                 |   program ends: never compared)      |
//   | G84, G74 never dwell                          | dwell P, or the last P (so P0; a     |
//   |                                               |   dwell of no time is no event on    |
//   |                                               |   either side)                       |
//   | G84, G74 put the overrides back as they were  | switch them on (so only under M48)   |
//   | G96 S: the S word is read before G96 takes    | the surface speed; G96 without S is  |
//   |   effect, as a spindle speed                  |   refused (so no G96 and no G97)     |
// rs274 takes the position back after M6 from what it printed, without the tool length
// offset, and keeps the offset's number through G20 and G21 (moving its G53, G28 and G30 moves),
// so M6 and a change of units come under G49. The cycles keep to what CycleDifferentialTest
// finds shared: G17 and G90, R below the start, one hole under G99 or up to two under G98 (a
// second hole under G99 starts here with a rapid to R, where the tool already is), G84 under M3
// and G74 under M4. The tool table is written in each one's units: rs274 reads the lengths in
// inches.
//
// Each batch of pieces runs as one program on both, each piece from its reset (every third as a
// sub-program called once or twice), and ends with M2 or M30 and a move that must not run.
#include "tests/core/interp/DrawnMoves.h"
#include "tests/core/interp/PieceGenerator.h"
#include "tests/core/interp/Rs274Reference.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using GeneratedPieces::kTools;

constexpr std::array<double, kTools> kToolLengthsInch = {0.5, 1.2345, 2.0625, 3.1416};
// rs274 prints to 0.0001 of its units: an inch's feed a minute to 0.00254 mm.
constexpr double kFeedTolerance = DrawnMoves::kInchTolerance;
constexpr double kPrintedTolerance = 1e-4;  // spindle speeds and dwells

// Puts the machine's settings back as PieceGenerator starts from them, the tool length offset
// before the reset's move in machine coordinates.
const char* const kSettingsReset = "M5\nM9\nM48\nG49\nS0\n";

// The tools' lengths in inches times the scale.
std::vector<double> ToolLengths(double scale)
{
    std::vector<double> lengths;
    for (const double inches : kToolLengthsInch) lengths.push_back(inches * scale);
    return lengths;
}

// The pieces of `pieces` seeds from the first, ended by the end code and a move after it. Every
// third piece is a sub-program after the end, called once or twice (M98 P L, read alike by both).
std::string Batch(unsigned first_seed, int pieces, const std::string& end)
{
    constexpr int kFirstSub = 5000;
    std::string main, subs;
    for (int k = 0; k < pieces; ++k) {
        const std::string piece = std::string(kSettingsReset) + GeneratedPieces::kReset +
                                  GeneratedPieces::PieceGenerator(first_seed + unsigned(k)).WithMachineWords().Piece();
        if (k % 3 != 1) {
            main += piece;
            continue;
        }
        const std::string number = std::to_string(kFirstSub + k);
        main += "M98 P" + number + " L" + std::to_string(1 + k % 2) + "\n";
        subs += "O" + number + "\n" + piece + "M99\n";
    }
    return main + end + "\nG0 X1 Y1 Z1\n" + subs;
}

void ExpectSameSwitches(const Rs274Reference::Settings& ours, const Rs274Reference::Settings& expected,
                        const std::string& at)
{
    EXPECT_EQ(ours.per_revolution, expected.per_revolution) << at << " feed per revolution";
    EXPECT_NEAR(ours.speed, expected.speed, kPrintedTolerance) << at << " spindle speed";
    EXPECT_EQ(ours.direction, expected.direction) << at << " spindle direction";
    EXPECT_EQ(ours.mist, expected.mist) << at << " mist";
    EXPECT_EQ(ours.flood, expected.flood) << at << " flood";
    EXPECT_EQ(ours.feed_override, expected.feed_override) << at << " feed override";
    EXPECT_EQ(ours.speed_override, expected.speed_override) << at << " spindle override";
}

// The feed is compared where the move runs at it: rapids do not.
void ExpectSameSettings(const Rs274Reference::Move& ours, const Rs274Reference::Move& expected, const std::string& at)
{
    if (expected.kind != Rs274Reference::MoveKind::Traverse) {
        EXPECT_NEAR(ours.settings.feed, expected.settings.feed, kFeedTolerance) << at << " feed";
    }
    ExpectSameSwitches(ours.settings, expected.settings, at);
}

void ExpectSameEvent(const Rs274Reference::Event& ours, const Rs274Reference::Event& expected, const std::string& at)
{
    EXPECT_EQ(ours.kind, expected.kind) << at;
    EXPECT_NEAR(ours.seconds, expected.seconds, kPrintedTolerance) << at << " seconds";
    EXPECT_EQ(ours.moves, expected.moves) << at << " moves before it";
}

// A dwell of no time tells the machine nothing.
Rs274Reference::Trace WithoutDwellsOfNoTime(Rs274Reference::Trace trace)
{
    std::erase_if(trace.events, [](const Rs274Reference::Event& event) {
        return event.kind == Rs274Reference::EventKind::Dwell && event.seconds == 0;
    });
    return trace;
}

std::string AtCall(int call)
{
    return " (rs274 call " + std::to_string(call) + ")";
}

void ExpectBatchRunsAsTheReference(const std::string& rs274, unsigned first_seed, int pieces,
                                   const std::string& end)
{
    const std::string program = Batch(first_seed, pieces, end);
    SCOPED_TRACE("seeds " + std::to_string(first_seed) + " to " + std::to_string(first_seed + unsigned(pieces) - 1) +
                 ", the program:\n" + program);
    const Rs274Reference::Trace reference = WithoutDwellsOfNoTime(
        Rs274Reference::Run(rs274, program, Rs274Reference::ToolTable('Z', ToolLengths(1))));
    ASSERT_EQ(reference.error, "");
    const Rs274Reference::Trace ours = WithoutDwellsOfNoTime(DrawnMoves::Of(
        DrawnMoves::LinesOf(program), DrawnMoves::Machine::kMill, {}, ToolLengths(DrawnMoves::kMillimetresPerInch)));
    ASSERT_EQ(ours.error, "");
    ASSERT_EQ(ours.moves.size(), reference.moves.size());
    for (std::size_t i = 0; i < ours.moves.size(); ++i) {
        const std::string at = "move " + std::to_string(i) + AtCall(reference.moves[i].call);
        DrawnMoves::ExpectSame(ours.moves[i], reference.moves[i], at);
        ExpectSameSettings(ours.moves[i], reference.moves[i], at);
        if (testing::Test::HasFailure()) return;
    }
    ASSERT_EQ(ours.events.size(), reference.events.size());
    for (std::size_t i = 0; i < ours.events.size(); ++i) {
        const std::string at = "event " + std::to_string(i) + AtCall(reference.events[i].call);
        ExpectSameEvent(ours.events[i], reference.events[i], at);
        if (testing::Test::HasFailure()) return;
    }
    ASSERT_FALSE(ours.events.empty());
    EXPECT_EQ(ours.events.back().kind, Rs274Reference::EventKind::End);
}

// Our side of the comparison without the reference: an inch feed in millimetres a minute (an F
// word on a line with G20 or G21 is read first, in the units the line ends), the
// spindle and coolant switched by a line, a dwell between the moves of a drilling cycle, and the
// tool length offset in the machine Z.
TEST(MachineSettingsDifferential, OurTraceKeepsTheSettingsOfEachMove)
{
    const Rs274Reference::Trace ours = DrawnMoves::Of(
        DrawnMoves::LinesOf("G90 G94\nG20\nF10\nS1200 M4 M8\nG43 H1\nG1 X1 Z0\nM49\nG82 G99 X2 R-0.5 Z-1 P0.25\n"
                            "G80\nM5 M9\nM1\nG0 X0\nG21 F100\nG1 X1\nM2\nG0 X2\n"),
        DrawnMoves::Machine::kMill, {}, {10});
    ASSERT_EQ(ours.error, "");
    ASSERT_EQ(ours.moves.size(), 7u);
    const Rs274Reference::Settings& cut = ours.moves[0].settings;
    EXPECT_NEAR(cut.feed, 254, 1e-9);
    EXPECT_EQ(cut.speed, 1200);
    EXPECT_EQ(cut.direction, -1);
    EXPECT_TRUE(cut.flood);
    EXPECT_TRUE(cut.feed_override);
    EXPECT_NEAR(ours.moves[0].end.z, 10, 1e-9);
    EXPECT_FALSE(ours.moves[3].settings.feed_override);  // the cycle's retract
    EXPECT_EQ(ours.moves[5].settings.direction, 0);
    EXPECT_FALSE(ours.moves[5].settings.flood);
    EXPECT_NEAR(ours.moves[6].settings.feed, 2540, 1e-9);  // F100 read in inches
    ASSERT_EQ(ours.events.size(), 3u);
    EXPECT_EQ(ours.events[0].kind, Rs274Reference::EventKind::Dwell);
    EXPECT_EQ(ours.events[0].seconds, 0.25);
    EXPECT_EQ(ours.events[0].moves, 4u);  // after the feed to the bottom
    EXPECT_EQ(ours.events[1].kind, Rs274Reference::EventKind::OptionalStop);
    EXPECT_EQ(ours.events[1].moves, 5u);
    EXPECT_EQ(ours.events[2].kind, Rs274Reference::EventKind::End);
    EXPECT_EQ(ours.events[2].moves, 7u);
}

// Generated pieces run under the feeds, spindle, coolant and overrides rs274 gives each move,
// with its dwells and stops between the same moves.
TEST(MachineSettingsDifferential, MovesRunUnderTheReferencesSettings)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    constexpr int kBatches = 20, kPieces = 10;
    constexpr unsigned kFirstSeed = 7000;
    for (int batch = 0; batch < kBatches && !HasFailure(); ++batch)
        ExpectBatchRunsAsTheReference(rs274, kFirstSeed + unsigned(batch * kPieces), kPieces,
                                      batch % 2 ? "M2" : "M30");
}

}  // namespace
