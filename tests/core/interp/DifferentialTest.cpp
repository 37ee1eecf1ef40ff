// Differential test of the mill interpreter against rs274, an independent RS274NGC interpreter:
// every program of the corpus runs through our interpreter and the canonical runner in display
// mode, and the moves drawn (straight ends, arc ends, centres, planes and turns, in machine
// millimetres; an axis outside a move's axis mask stays where it was, as in the preview) must
// match the reference's in order. The reference is rs274 itself when it is installed, else the
// trace captured from it beside the program, so the test always runs.
// Where this dialect is meant to differ from RS274NGC, the table of known differences says so
// move by move, with the reason.
//
// The lathe corpus (ngc/lathe/) runs through the lathe dialect in diameter mode, and rs274 in
// its lathe diameter mode G7. The two agree on straight moves and arcs of the XZ plane with X
// as a diameter (X words of moves, G10 L2 and G52 alike; I, K and R stay radii), work offsets
// and units. Where the lathe dialect differs by design, nothing is compared move by move:
//
//   | lathe dialect                    | rs274                      | why                        |
//   |----------------------------------|----------------------------|----------------------------|
//   | U, V, W incremental X, Y, Z      | U, V, W axes of their own  | turning controls' words    |
//   | T0101: tool and offset, at once  | T selects, M6 changes      | turret lathes              |
//   | G92 threading cycle              | G92 axis offsets           | Fanuc-style lathe cycles   |
//   | G76 two-block thread, G90.2, G83 | G76 one block, G33.1 ...   | the same                   |
//   | G98/G99 feed modes, G99 first    | G98/G99 retract modes      | the same                   |
//   | no G90/G91                       | G90/G91                    | U, V, W take their place   |
//   | G7/G8 unknown: the profile's     | G7/G8 switch the X mode    | the machine type fixes it  |
//   |   machine type sets the X mode   |                            |                            |
//   | spindle wait before a feed that  | no wait                    | a feed per revolution      |
//   |   follows a rapid (no move)      |                            |   needs the speed reached  |
//   | G53 X: a radius                  | G53 X: a diameter in G7    | machine coordinates are    |
//   |                                  |                            |   the machine's own        |
#include "common/TextFile.h"
#include "tests/core/interp/DrawnMoves.h"
#include "tests/core/interp/Rs274Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Rs274Reference::Move;
using Rs274Reference::MoveKind;
using Rs274Reference::Trace;

const std::filesystem::path kCorpus = std::filesystem::path(DEVIZEV_INTERP_DATA_DIR) / "ngc";

std::vector<std::string> Lines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(TextFile::ReadLines(file.string(), lines, error)) << error;
    return lines;
}

// The lathe's programs: those in the corpus's lathe folder, named "lathe/<name>".
const std::string kLathePrefix = "lathe/";

bool IsLatheProgram(const std::string& name)
{
    return name.rfind(kLathePrefix, 0) == 0;
}

// A move where this dialect differs from RS274NGC by design: what our interpreter draws instead.
struct KnownDifference {
    std::string program;
    std::size_t move;  // index in the reference's moves
    std::string reason;
    std::optional<pose_cart> end;     // our end point, when it differs
    std::optional<pose_cart> centre;  // our arc centre, when it differs
    std::optional<MoveKind> kind;     // our kind of move, when it differs
};

// The dialect's own G10 rules. RS274NGC sets system n with L20 so that the current point reads
// as the words given, and stores L2 words as they are in G91 too.
const char* const kG10L20 = "G10 L20 Pn writes the offsets of G54.1 Pn (fixture n + 6)";
const char* const kG10Incremental = "G10 L2 in G91 adds the words to the stored offsets";
// RS274NGC makes both home moves rapids.
const char* const kHomeFeed = "G28 and G30 move at the feed rate while G1 is the modal motion";

const std::vector<KnownDifference> kKnownDifferences = {
    {"work_offsets", 7, kG10L20, pose_cart{15, 25, -3}, std::nullopt, std::nullopt},
    {"offsets_layered", 8, kG10Incremental, pose_cart{13, -7, 6}, std::nullopt, std::nullopt},
    {"offsets_layered", 11, kG10L20, pose_cart{13, -7, 6}, std::nullopt, std::nullopt},
    {"home_and_radius", 15, kHomeFeed, std::nullopt, std::nullopt, MoveKind::Feed},
    {"home_and_radius", 16, kHomeFeed, std::nullopt, std::nullopt, MoveKind::Feed},
};

const KnownDifference* FindDifference(const std::string& program, std::size_t move)
{
    for (const KnownDifference& d : kKnownDifferences)
        if (d.program == program && d.move == move) return &d;
    return nullptr;
}

void Compare(const std::string& program, const Trace& ours, const Trace& reference)
{
    ASSERT_EQ(reference.error, "") << "the reference failed";
    ASSERT_EQ(ours.error, "");
    ASSERT_EQ(ours.moves.size(), reference.moves.size());
    for (std::size_t i = 0; i < ours.moves.size(); ++i) {
        Move expected = reference.moves[i];
        if (const KnownDifference* known = FindDifference(program, i)) {
            if (known->kind) expected.kind = *known->kind;
            if (known->end) expected.end = *known->end;
            if (known->centre) expected.centre = *known->centre;
        }
        DrawnMoves::ExpectSame(ours.moves[i], expected,
                               program + " move " + std::to_string(i) + " (rs274 call " + std::to_string(expected.call) + ")");
    }
}

std::vector<std::string> CorpusPrograms(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus / prefix))
        if (entry.path().extension() == ".ngc") names.push_back(prefix + entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Differential : public testing::TestWithParam<std::string> {};

TEST_P(Differential, MovesMatchTheReference)
{
    const std::string& name = GetParam();
    const std::vector<std::string> program = Lines(kCorpus / (name + ".ngc"));
    Trace reference;
    if (const std::string rs274 = Rs274Reference::FindRs274(); !rs274.empty()) {
        // rs274 takes X as a diameter after G7, as the lathe dialect does in diameter mode.
        std::string text = IsLatheProgram(name) ? "G7\n" : "";
        for (const std::string& line : program) text += line + "\n";
        reference = Rs274Reference::Run(rs274, text);
    } else {
        reference = Rs274Reference::ParseTrace(Lines(kCorpus / (name + ".canon")));
    }
    const DrawnMoves::Machine machine =
        IsLatheProgram(name) ? DrawnMoves::Machine::kDiameterLathe : DrawnMoves::Machine::kMill;
    Compare(name, DrawnMoves::Of(program, machine), reference);
}

std::string TestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Differential, testing::ValuesIn(CorpusPrograms("")), TestName);
INSTANTIATE_TEST_SUITE_P(LatheCorpus, Differential, testing::ValuesIn(CorpusPrograms(kLathePrefix)), TestName);

// Every known difference names a move of a corpus program, so the table cannot go stale.
TEST(Differential, KnownDifferencesNameRealMoves)
{
    for (const KnownDifference& d : kKnownDifferences) {
        SCOPED_TRACE(d.program);
        ASSERT_TRUE(std::filesystem::exists(kCorpus / (d.program + ".ngc")));
        const Trace captured = Rs274Reference::ParseTrace(Lines(kCorpus / (d.program + ".canon")));
        EXPECT_LT(d.move, captured.moves.size());
        EXPECT_FALSE(d.reason.empty());
        EXPECT_TRUE(d.end || d.centre || d.kind);
    }
}

}  // namespace
