// Generation through the controller's own mill dialect: the program text the application
// loads becomes display records of its moves and arcs.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/exec/GcodeExec.h"
#include "core/interp/Canon.h"
#include "core/machine/FixtureTable.h"
#include "core/toolpath/ToolPath.h"
#include "tests/core/ControllerFixture.h"
#include "tests/core/toolpath/ExpectedRecord.h"
#include "tests/core/toolpath/GenerationFixture.h"
#include "tests/core/toolpath/ProgramFixture.h"
#include "common/TextFile.h"
#include "tests/core/interp/Rs274Reference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class MillGenerationTest : public GenerationFixture {};

TEST_F(MillGenerationTest, MovesAndArcsOfAJobProgram)
{
    ASSERT_EQ(Generate("G20 G90 G17\r\nG0 X10 Y0 Z5\r\nG1 Z-1 F100\r\nG3 X0 Y10 I-10 J0\r\nG0 Z5\r\nM30\r\n"), 4);

    EXPECT_TRUE(Record(0).IsRapid());
    EXPECT_FLOAT_EQ(Record(0).end[0], 10.0f);
    EXPECT_FLOAT_EQ(Record(1).end[2], -1.0f);
    EXPECT_FALSE(Record(1).IsRapid());
    const ToolPathDisplayRecord& arc = Record(2);
    EXPECT_FALSE(arc.IsStraight());
    EXPECT_NE(arc.flags & ToolPathDisplayRecord::kCounterClockwise, 0);
    EXPECT_FLOAT_EQ(arc.end[0], 0.0f);
    EXPECT_FLOAT_EQ(arc.end[1], 10.0f);
    EXPECT_FLOAT_EQ(arc.normal[2], 1.0f);
    EXPECT_EQ(arc.source_line, 3);
    EXPECT_TRUE(ControllerTable::Find(kInstance)->GetToolPath()->IsPathReady());
    EXPECT_EQ(LastError(), "");
}

// A fresh profile takes rotary moves to the nearest equivalent angle: a gear cut round a full
// turn of A goes back to A0 without unwinding the turn.
TEST_F(MillGenerationTest, AClosingMoveToA0AfterAFullTurnDoesNotUnwindIt)
{
    ASSERT_EQ(Generate("G21 G90 G94\nG0 A120\nG0 A240\nG0 A360\nG0 A0\nG0 A-10\nM30\n"), 5);
    const float turn[] = {120.0f, 240.0f, 360.0f, 360.0f, 350.0f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(Record(i).end[3], turn[i]) << i;
    EXPECT_EQ(LastError(), "");
}

TEST_F(MillGenerationTest, RejectedWordReportsItsLine)
{
    EXPECT_EQ(Generate("G0 X1\nG0 X2\nG7.7\n"), 2);
    const std::string error = LastError();
    EXPECT_EQ(error.rfind("Line 3: ", 0), 0u) << error;
    EXPECT_FALSE(ControllerTable::Find(kInstance)->GetToolPath()->IsPathReady());
    double percent = 0.0;
    EXPECT_EQ(tvToolPathGeneratedPercent(kInstance, &percent), 0);
    EXPECT_EQ(percent, 100.0);
}

// A preview keeps no state before its lines: the refused line ends it, and the state it left
// half changed goes with the whole generation's.
TEST_F(MillGenerationTest, ALineWhoseMoveOverflowsEndsTheGenerationAndTheStateComesBack)
{
    MachineState& state = ControllerTable::Find(kInstance)->CurrentState();
    state.parameters[100] = 1.0;
    const double x = state.parameters[5021];
    // The second incremental step passes the largest float of a record.
    EXPECT_EQ(Generate("#100=[2*10**38]\nG1 X1 F10\nG91 G1 X#100\nG1 X#100 Y3\nG1 X2\n"), 2);

    EXPECT_EQ(LastError().rfind("Line 4: ", 0), 0u) << LastError();
    EXPECT_EQ(state.parameters[100], 1.0);
    EXPECT_EQ(state.parameters[5021], x);
}

// A move beyond the range of the display record's floats is refused naming its line, as a value
// that is not finite is; one at the largest float is drawn.
TEST_F(MillGenerationTest, AMoveBeyondTheRecordsRangeIsRefusedNamingItsLine)
{
    const std::string head = "G21 G90 G17 F500\nG0 X0 Y0 Z5\n";
    EXPECT_EQ(Generate(head + "G1 X" + std::string(250, '9') + "\nG1 X0\nM30\n"), 1);
    EXPECT_EQ(LastError(), "Line 3: Value beyond the range of a coordinate");
    EXPECT_EQ(Generate(head + "G2 X1 Y0 R1" + std::string(200, '0') + "\nG1 X0 Y0\nM30\n"), 1);
    EXPECT_EQ(LastError(), "Line 3: Value beyond the range of a coordinate");
    EXPECT_EQ(Generate(head + "G1 X34" + std::string(37, '0') + "\nG1 X0\nM30\n"), 3);
    EXPECT_EQ(LastError(), "");
    EXPECT_FLOAT_EQ(Record(1).end[0], float(3.4e38 / 25.4));  // records hold inches
}

// An editor's UTF-8 byte-order mark before the first line is no character of the program.
TEST_F(MillGenerationTest, AByteOrderMarkBeforeTheFirstLineIsSkipped)
{
    EXPECT_EQ(Generate("\xEF\xBB\xBFG21 G90\nG0 X1\nM30\n"), 1);
    EXPECT_EQ(LastError(), "");
}

TEST_F(MillGenerationTest, ProgramWithoutMotionLeavesNoRecords)
{
    EXPECT_EQ(Generate("G20 G90\n(setup only)\nM30\n"), 0);
    EXPECT_EQ(LastError(), "");
}

// Every byte of one record of a program run through the mill: straight, rapid, G91, cutter
// compensation, arcs of both turns, a tool length offset and a work offset. The interpreter
// reads tool 1 (radius 0.25, Z offset 2 with wear 0.5) and G55 (100, 200, 10) from its tables.
TEST_F(MillGenerationTest, RecordsOfMillMovesByteByByte)
{
    // Flag bytes: every motion carries all six axes, so axis-mask bits 0 to 2 sit in bits 5 to 7.
    constexpr std::uint8_t kMask = 0xE0;
    constexpr std::uint8_t kStraight = 0x01, kRapid = 0x02, kG91 = 0x04, kComp = 0x08, kCcw = 0x10;
    // Straight moves: normal 0 and a centre that is the negated work offset.
    auto straight = [](std::uint8_t flags, std::vector<float> end, int line, float feed, int cs = 1,
                       std::vector<float> centre = {0, 0, 0}) {
        return ExpectedRecord().Byte(0, flags | kMask).Byte(1, 0x07).Floats(4, end).Floats(28, centre)
            .Int(52, line).Int(56, line + 1).Float(60, feed).Byte(65, cs);
    };
    auto arc = [](std::uint8_t flags, std::vector<float> end, std::vector<float> centreNormal, int line,
                  float feed, int cs = 1) {
        return ExpectedRecord().Byte(0, flags | kMask).Byte(1, 0x07).Floats(4, end).Floats(28, centreNormal)
            .Int(52, line).Int(56, line + 1).Float(60, feed).Byte(65, cs);
    };
    struct Case {
        const char* program;
        int record;
        ExpectedRecord expected;
    };
    const Case cases[] = {
        {"G90 G17\nG1 X1 Y2 Z-0.5 F100\n", 0, straight(kStraight, {1, 2, -0.5, 0, 0, 0}, 1, 100)},
        {"F40\nG0 X3 Y4 Z5\n", 0, straight(kStraight | kRapid, {3, 4, 5, 0, 0, 0}, 1, 40)},
        {"G90 G1 X1 F100\nG91 G1 X2 Y1\n", 1, straight(kStraight | kG91, {3, 1, 0, 0, 0, 0}, 1, 100)},
        {"G17 G1 X0 Y0 F100\nG2 X10 Y0 I5 J0\n", 1, arc(0, {10, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 1}, 1, 100)},
        {"G17 G1 X0 Y0 F100\nG3 X10 Y0 I5 J0\n", 1, arc(kCcw, {10, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 1}, 1, 100)},
        {"G18 G1 X0 Z0 F100\nG3 X10 Z0 I5 K0\n", 1, arc(kCcw, {10, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 1, 0}, 1, 100)},
        // The first side of the left-compensated contour (after the lead-in and its corner arc)
        // ends at the inside corner: 0.25 above the first side and 0.25 left of the second.
        {"G0 X0 Y-1\nG41 D1\nG1 X0 Y0 F100\nG1 X10 Y0\nG1 X10 Y10\nG40\nG0 X20\n", 3,
         straight(kStraight | kComp, {9.75, 0.25, 0, 0, 0, 0}, 3, 100)},
        // The tool length offset is taken off Z: the record holds the programmed height, and
        // a straight move's centre stays the negated work offset.
        {"G43 H1\nG1 Z1 F100\n", 0, straight(kStraight, {0, 0, 1, 0, 0, 0}, 1, 100).Byte(64, 1)},
        // An arc in the XY plane keeps the runner's centre Z (the end's height with the offset);
        // only arcs out of that plane have their centre Z reduced.
        {"G43 H1\nG1 X0 Y0 Z1 F100\nG3 X10 Y0 Z1 I5 J0\n", 1,
         arc(kCcw, {10, 0, 1, 0, 0, 0}, {5, 0, 3.5, 0, 0, 1}, 2, 100).Byte(64, 1)},
        {"G43 H1\nG18 G1 X0 Z1 F100\nG2 X10 Z1 I5 K0\n", 1,
         arc(0, {10, 0, 1, 0, 0, 0}, {5, 0, 1, 0, 1, 0}, 2, 100).Byte(64, 1)},
        // Moves in G55 are recorded relative to G55's offset, in the program's coordinates.
        {"G55\nG1 X1 Y2 Z3 F100\n", 0, straight(kStraight, {1, 2, 3, 0, 0, 0}, 1, 100, 2, {-100, -200, -10})},
        {"G55\nG1 X1 Y2 Z3 F100\nG2 X3 Y2 I1 J0\n", 1,
         arc(0, {3, 2, 3, 0, 0, 0}, {2, 2, 3, 0, 0, 1}, 2, 100, 2)},
    };
    ASSERT_EQ(tvToolSetData(kInstance, 7, 1, 0.25), 0);
    ASSERT_EQ(tvToolSetData(kInstance, 4, 1, 2.0), 0);
    ASSERT_EQ(tvToolSetData(kInstance, 5, 1, 0.5), 0);
    MachineState& state = ControllerTable::Find(kInstance)->CurrentState();
    const double g55[3] = {100, 200, 10};
    for (int axis = 0; axis < 3; ++axis) ASSERT_EQ(FixtureTable::WriteOffset(&state, 1, axis, g55[axis]), 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_GT(Generate(c.program), c.record);
        EXPECT_EQ(LastError(), "");
        EXPECT_EQ(BytesOf(&Record(c.record)), c.expected.Get());
    }
}

TEST_F(MillGenerationTest, AnEndlessMotionLoopStopsWithAnErrorNamingFileAndLine)
{
    ControllerTable::Find(kInstance)->ProfileWriteInt("Preferences", "PreviewLineLimit", 100000);
    const std::string path =
        DEVIZEV_TEST_DATA_DIR "/repro/gcode_hang_endless-motion-loop_display-file-grows-257MB-per-min.ngc";
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, path.c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ASSERT_TRUE(GenerationEndsByItself(*ControllerTable::Find(kInstance)->GetToolPath()));

    // Line 1 once, then the WHILE, the two moves and the END: the END on line 5 is the
    // 100001st line.
    EXPECT_EQ(LastError(), "File \"" + path +
                               "\", Line 5: Preview stopped: the program ran more than 100000 lines and does not "
                               "seem to end (limit: PreviewLineLimit in [Preferences]).");
    EXPECT_FALSE(ControllerTable::Find(kInstance)->GetToolPath()->IsPathReady());
}

// The drawn path of home moves (G28, G30: only the axes named move, also right after a change of
// coordinate system) and of moves in machine coordinates (G53), in the frame of the program's
// other moves, against what rs274 says the machine does: each record's last vertex is the move's
// end in the active coordinate system.
TEST_F(MillGenerationTest, HomeAndMachineCoordinateMovesAreDrawnWhereTheMachineGoes)
{
    const std::filesystem::path corpus = std::filesystem::path(DEVIZEV_INTERP_DATA_DIR) / "ngc";
    // The path is drawn in the machine's units, the reference's moves are in millimetres.
    int units = 0;
    ASSERT_EQ(tvCntlGetUnitsDefault(kInstance, &units), 0);
    const double drawnMillimetres = units == 200 ? 25.4 : 1.0;
    constexpr double kTolerance = 1e-3;  // the records' single precision
    for (const char* name : {"home_retract", "machine_retract", "home_and_radius", "home_after_system_change"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> program;
        std::vector<std::string> canon;
        std::string error;
        ASSERT_TRUE(TextFile::ReadLines((corpus / (std::string(name) + ".ngc")).string(), program, error)) << error;
        ASSERT_TRUE(TextFile::ReadLines((corpus / (std::string(name) + ".canon")).string(), canon, error)) << error;
        const Rs274Reference::Trace reference = Rs274Reference::ParseTrace(canon);
        ASSERT_EQ(reference.error, "");

        std::string text;
        for (const std::string& line : program) text += line + "\n";
        const int records = Generate(text);
        ASSERT_EQ(LastError(), "");
        ASSERT_EQ(records, static_cast<int>(reference.moves.size()));
        ToolPath& path = *ControllerTable::Find(kInstance)->GetToolPath();
        ASSERT_EQ(path.BuildGLArrays({static_cast<int>(program.size())}), 0);
        LastError();  // no GL context: no vertex buffer objects, said in the error list
        const ToolPathArrays& arrays = path.GetArrays();
        ASSERT_EQ(static_cast<int>(arrays.first_vertex.size()), records);
        for (int j = 0; j < records; ++j) {
            const std::size_t last =
                j + 1 < records ? static_cast<std::size_t>(arrays.first_vertex[j + 1] - 1) : arrays.vertices.size() - 1;
            const ToolPathVertex& drawn = arrays.vertices.at(last);
            const pose_cart expected = reference.moves[static_cast<std::size_t>(j)].program_end;
            EXPECT_NEAR(drawn.x * drawnMillimetres, expected.x, kTolerance) << "move " << j;
            EXPECT_NEAR(drawn.y * drawnMillimetres, expected.y, kTolerance) << "move " << j;
            EXPECT_NEAR(drawn.z * drawnMillimetres, expected.z, kTolerance) << "move " << j;
        }
    }
}

// After a change of the program's frame (another coordinate system, or a new offset of the one in
// force) the path before stays drawn in the old frame; the next move jumps to where the machine
// is in the new one and is drawn from there, an arc about its own centre. The machine stands at
// X2 of G54 in each program (the profile's units are inches, as the programs').
TEST_F(MillGenerationTest, AMoveAfterAChangeOfFrameIsDrawnFromWhereTheMachineIs)
{
    struct Case {
        const char* change;
        const char* move;
        std::array<float, 3> start;   // where the machine is in the new frame
        std::array<double, 2> centre;  // of an arc
        double radius;                 // of an arc; 0 for a line
    };
    const Case cases[] = {
        {"G55", "G3 X1 Y0 I-0.5 J0", {1, 0, 0}, {0.5, 0}, 0.5},         // G55 is X1 off G54: a full turn
        {"G10 L2 P1 X1.5", "G2 X0.5 Y1 I0 J0.5 F10", {0.5, 0, 0}, {0.5, 0.5}, 0.5},  // half a turn
        {"G56", "G1 X0 Y1 F10", {2, -2, 0}, {}, 0},                      // G56 is Y2 off G54
    };
    ToolPath& path = *ControllerTable::Find(kInstance)->GetToolPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string program = std::string("G20 G90 G17 G54\nG10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X1 Y0 Z0\n") +
                                    "G10 L2 P3 X0 Y2 Z0\nG0 X2 Y0 Z0\n" + c.change + "\n" + c.move + "\nM30\n";
        ASSERT_EQ(Generate(program), 2);
        ASSERT_EQ(path.BuildGLArrays({7}), 0);
        LastError();  // no GL context: no vertex buffer objects, said in the error list
        const std::vector<ToolPathVertex>& vertices = path.GetArrays().vertices;
        // The rapid's end in G54, then (after a joint) the jump and the move from there.
        EXPECT_FLOAT_EQ(vertices[1].x, 2.0f);
        const auto start = std::find_if(vertices.begin() + 2, vertices.end(), [&](const ToolPathVertex& v) {
            return std::hypot(v.x - c.start[0], v.y - c.start[1], v.z - c.start[2]) < 1e-6;
        });
        ASSERT_NE(start, vertices.end()) << "no jump to the machine's point";
        for (auto v = start; c.radius > 0 && v != vertices.end(); ++v)
            EXPECT_NEAR(std::hypot(v->x - c.centre[0], v->y - c.centre[1]), c.radius, 1e-6) << v - vertices.begin();
    }
}

// A preview stores the active codes once a batch of lines instead of after every line: another
// thread, which reads the state only between batches, finds them agreeing with the modal
// parameters of the lines run so far, and after the preview finds those from before it.
TEST_F(MillGenerationTest, ActiveCodesReadDuringAndAfterAPreviewAgreeWithTheModalState)
{
    Controller& controller = *ControllerTable::Find(kInstance);
    MachineState& state = controller.CurrentState();
    std::string program;
    // Three lines a round: the batches end on each of them in turn.
    for (int line = 0; line < 30000; ++line) program += line % 3 == 0 ? "G91 G55 G0 X1\n" : "G90 G54 G0 X0\n";
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ToolPath& path = *controller.GetToolPath();
    int disagreements = 0;
    while (path.IsGenerating()) {
        const qlMutexLocker lock(&controller.StateMutex());
        if (state.active_g_codes[3] != int(state.parameters[4003]) / 10) ++disagreements;
        if (state.active_g_codes[14] != int(state.parameters[4014]) + 53) ++disagreements;
    }
    path.WaitForGeneration();
    EXPECT_EQ(disagreements, 0);
    ASSERT_EQ(LastError(), "");
    double group = 0.0;
    ASSERT_EQ(tvCntlGetModalGroup(kInstance, 3, &group), 0);
    EXPECT_EQ(group, 90.0);
    ASSERT_EQ(tvCntlGetModalGroup(kInstance, 14, &group), 0);
    EXPECT_EQ(group, 54.0);
}

// A preview records most moves without queueing a command for them. Another thread, which
// reaches the command queue only under its lock, finds no move waiting there or apart from it
// during the preview (every move is recorded before the worker lets the lock go), and after it
// an empty queue that queues every move as a command again.
TEST_F(MillGenerationTest, MovesKeptApartDuringAPreviewAreNeverSeenWaiting)
{
    Controller& controller = *ControllerTable::Find(kInstance);
    Canon& layer = *controller.GetFileExec()->GetCanon();
    std::string program;
    for (int line = 0; line < 30000; ++line) program += line % 2 == 0 ? "G1 X1 F100\n" : "G2 X0 I-0.5 J0\n";
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ToolPath& path = *controller.GetToolPath();
    int seenWaiting = 0;
    int looks = 0;
    while (path.IsGenerating()) {
        const qlMutexLocker lock(&layer.Mutex());
        if (!layer.Empty() || layer.HasMotionsApart()) ++seenWaiting;
        ++looks;
    }
    path.WaitForGeneration();
    EXPECT_GT(looks, 0);
    EXPECT_EQ(seenWaiting, 0);
    ASSERT_EQ(LastError(), "");
    EXPECT_EQ(path.GetRecordCount(), 30000);

    EXPECT_TRUE(layer.Empty());
    EXPECT_FALSE(layer.IsMotionsApart());
    layer.StraightFeed(1, 2, 3, 0, 0, 0, 1, Canon::kAllAxes, 0, Canon::kFeedKind);
    EXPECT_FALSE(layer.HasMotionsApart());
    EXPECT_EQ(layer.Queue().size(), 1u);
    layer.Clear();
}
