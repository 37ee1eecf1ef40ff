/*
 * Checks the 68-byte display records a tool path produces: their byte layout, the offsets taken
 * off an end point, the file that holds them and the path extents gathered as moves are appended.
 * The fixture starts a generation; a test then sets modal values in the controller's current
 * state, appends segments directly or through the recorded helpers, and reads records back by
 * index. State has to be set before the append that should carry it. The file's bytes are
 * inspected only after a record has been read, because that read is what completes the file.
 */
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/platform/MemoryMappedFile.h"
#include "core/exec/TrajectoryControl.h"
#include "tests/core/ControllerFixture.h"
#include "tests/core/toolpath/ExpectedRecord.h"
#include "tests/core/toolpath/RecordedPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class DisplayRecordTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lookup below needs its controller instance. A
        // failed assertion here keeps the test body from running on null pointers.
        ControllerFixture::SetUp();
        controller = ControllerTable::Find(kInstance);
        ASSERT_NE(controller, nullptr);
        path = controller->GetToolPath();
        trajectory = controller->GetTrajectoryControl();
        recorded::StartGeneration(*path);
    }

    MachineState& State() { return controller->CurrentState(); }

    // Reads the whole display file from disk, independently of the path's own record access. A
    // file that cannot be opened gives an empty string, so the size checks fail.
    std::string FileBytes() const
    {
        std::ifstream in(path->GetDisplayFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    Controller* controller = nullptr;
    ToolPath* path = nullptr;
    TrajectoryControl* trajectory = nullptr;
};

// Work offset (1, 2, 3) throughout; line 4, sequence 7, feed 250.
TEST_F(DisplayRecordTest, RecordsAreLaidOutByteByByte)
{
    struct Case {
        const char* name;
        void (*append)(ToolPath&);
        Bytes expected;
    };
    // The axis mask is split over two bytes: its low three bits become the top bits of byte 0 and
    // its high three fill byte 1, so 63 gives 0xE0 and 0x07, while 0x9 (X and A) gives 0x20 and
    // 0x01. End and centre are stored less the work offset: X 11 becomes 10, and an arc centre of
    // (3, 2, 3) becomes (2, 0, 0). Axes outside the mask hold 1e-20 instead of a coordinate. A
    // turn count of 2 yields the same bytes as 1.
    const Case cases[] = {
        {"feed straight",
         [](ToolPath& p) { p.AppendSegment(1, 11, 12, 13, 45, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 63, 0); },
         ExpectedRecord().Byte(0, 0x01 | 0xE0).Byte(1, 0x07).Floats(4, {10, 10, 10, 45, 0, 0})
             .Floats(28, {-1, -2, -3, 0, 0, 0}).Int(52, 4).Int(56, 7).Float(60, 250).Byte(65, 1).Get()},
        {"rapid straight in G55",
         [](ToolPath& p) { p.AppendSegment(1, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 63, 0); },
         ExpectedRecord().Byte(0, 0x03 | 0xE0).Byte(1, 0x07).Floats(4, {0, 0, 0, 0, 0, 0})
             .Floats(28, {-1, -2, -3, 0, 0, 0}).Int(52, 4).Int(56, 7).Float(60, 250).Byte(65, 2).Get()},
        {"clockwise arc",
         [](ToolPath& p) { p.AppendSegment(0, 6, 2, 3, 0, 0, 0, 3, 2, 3, 0, 0, 1, -1, 0, 1, 63, 0); },
         ExpectedRecord().Byte(0, 0xE0).Byte(1, 0x07).Floats(4, {5, 0, 0, 0, 0, 0})
             .Floats(28, {2, 0, 0, 0, 0, 1}).Int(52, 4).Int(56, 7).Float(60, 250).Byte(65, 1).Get()},
        {"counter-clockwise arc in G18",
         [](ToolPath& p) { p.AppendSegment(0, 6, 2, 3, 0, 0, 0, 3, 2, 3, 0, 1, 0, 1, 0, 1, 63, 0); },
         ExpectedRecord().Byte(0, 0x10 | 0xE0).Byte(1, 0x07).Floats(4, {5, 0, 0, 0, 0, 0})
             .Floats(28, {2, 0, 0, 0, 1, 0}).Int(52, 4).Int(56, 7).Float(60, 250).Byte(65, 1).Get()},
        {"two counter-clockwise turns",
         [](ToolPath& p) { p.AppendSegment(0, 6, 2, 3, 0, 0, 0, 3, 2, 3, 0, 0, 1, 2, 0, 1, 63, 0); },
         ExpectedRecord().Byte(0, 0x10 | 0xE0).Byte(1, 0x07).Floats(4, {5, 0, 0, 0, 0, 0})
             .Floats(28, {2, 0, 0, 0, 0, 1}).Int(52, 4).Int(56, 7).Float(60, 250).Byte(65, 1).Get()},
        {"only X and A carried, G53",
         [](ToolPath& p) { p.AppendSegment(1, 4, 9, 9, 30, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x9, 0); },
         ExpectedRecord().Byte(0, 0x01 | 0x20).Byte(1, 0x01).Floats(4, {3, 1e-20f, 1e-20f, 30, 1e-20f, 1e-20f})
             .Floats(28, {-1, -2, -3, 0, 0, 0}).Int(52, 4).Int(56, 7).Float(60, 250).Byte(65, 0).Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorded::StartGeneration(*path);
        // A different offset on each axis makes swapped axes show up in the bytes.
        for (int axis = 0; axis < 3; ++axis) *State().shift_offset[axis] = axis + 1;
        State().line_number = 4;
        State().sequence_number = 7;
        *State().feed_rate = 250;
        c.append(*path);
        ASSERT_EQ(path->GetRecordCount(), 1);
        // The comparison spans the whole record. ExpectedRecord starts zeroed, so offsets a case
        // does not name, such as 64, 66 and 67, must be zero too.
        EXPECT_EQ(BytesOf(path->GetExecutionRecord(0)), c.expected);
    }
}

TEST_F(DisplayRecordTest, ModalStateAndTheMoveNumbersFillTheirBytes)
{
    *State().modal_group[2] = 910;  // G91
    State().comp_used = true;
    State().container_number = 3;
    path->AppendSegment(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 63, 2);
    const Bytes bytes = BytesOf(path->GetExecutionRecord(0));
    EXPECT_EQ(bytes[0], 0x01 | 0x04 | 0x08 | 0xE0);
    EXPECT_EQ(bytes[64], 2);  // tool length offset number
    EXPECT_EQ(bytes[65], 6);  // coordinate system
    EXPECT_EQ(bytes[66], 3);  // container
    EXPECT_EQ(bytes[67], 0);
}

// With tool 1, a mill's Z is 15 - 10 - 0.5 = 4.5 and its X stays 4. On a lathe, X becomes 4 - 2 -
// 1/2 = 1.5.
TEST_F(DisplayRecordTest, ToolOffsetsReduceTheEndPoint)
{
    path->SetToolValueSource([](int index, int tool, double& value) {
        // A non-zero result marks the tool as unknown; the last step uses tool 2 to reach this
        // branch.
        if (tool != 1) return -2;
        value = index == 4 ? 10.0 : index == 5 ? 0.5 : index == 0 ? 2.0 : index == 1 ? 1.0 : 0.0;
        return 0;
    });
    recorded::Straight(*path, {4, 0, 15, 0}, false, 1);
    EXPECT_FLOAT_EQ(path->GetExecutionRecord(0)->end[2], 4.5f);
    EXPECT_FLOAT_EQ(path->GetExecutionRecord(0)->end[0], 4.0f);  // a mill keeps X

    State().machine_mode = 1;  // lathe: X less the offset and half the wear
    recorded::StartGeneration(*path);
    recorded::Straight(*path, {4, 0, 15, 0}, false, 1);
    EXPECT_FLOAT_EQ(path->GetExecutionRecord(0)->end[0], 1.5f);

    recorded::StartGeneration(*path);
    recorded::Straight(*path, {4, 0, 15, 0}, false, 2);  // a bad tool offsets nothing
    EXPECT_FLOAT_EQ(path->GetExecutionRecord(0)->end[2], 15.0f);
}

TEST_F(DisplayRecordTest, FileHoldsTheRecordsBackToBack)
{
    recorded::Straight(*path, {1, 0, 0, 0}, true);
    State().line_number = 1;
    recorded::Straight(*path, {1, 2, 0, 0});
    State().line_number = 2;
    recorded::Straight(*path, {0, 2, 0, 0});
    ASSERT_EQ(path->GetRecordCount(), 3);
    // Reading a record first brings the file up to date for the byte comparison below.
    const ToolPathDisplayRecord* first = path->GetExecutionRecord(0);
    ASSERT_NE(first, nullptr);

    const std::string file = FileBytes();
    ASSERT_EQ(file.size(), 204u);
    EXPECT_EQ(std::memcmp(file.data(), first, 204), 0);
    EXPECT_FLOAT_EQ(path->GetExecutionRecord(1)->end[1], 2.0f);
    EXPECT_TRUE(path->GetExecutionRecord(1)->IsStraight());

    // A negative index falls back to the first record, while an index equal to the count gives
    // null.
    EXPECT_EQ(path->GetExecutionRecord(-3), first);
    EXPECT_EQ(path->GetExecutionRecord(3), nullptr);
    EXPECT_EQ(path->FindRecordByLine(2), 2);
    // An unknown line also gives 0, so a caller cannot tell it from a match on the first record.
    EXPECT_EQ(path->FindRecordByLine(9), 0);

    struct stat info {};
    ASSERT_EQ(::stat(path->GetDisplayFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    const std::string name = std::filesystem::path(path->GetDisplayFilePath()).filename().string();
    EXPECT_TRUE(name.starts_with("Display0-") && name.ends_with(".dat")) << name;
}

// Another process of the same user (the same home) previews a program meanwhile, and ends
// without cleaning up: each process reads back its own records.
TEST_F(DisplayRecordTest, AnotherProcessOfTheUserKeepsToItsOwnRecords)
{
    for (int i = 0; i < 3; ++i) recorded::Straight(*path, {double(i), 0, 0, 0});
    const std::filesystem::path program = home.Path() / "peer.ngc";
    // The temporary stream closes at the end of this statement, so the program is on disk before
    // the peer starts.
    std::ofstream(program) << "G0 X1\nG0 X2\nG0 X3\nG0 X4\nG0 X5\nG0 X6\nG0 X7\nM2\n";
    const std::string command = std::string("'") + DISPLAY_FILE_PEER + "' '" + ProfileBase() + "' '" + program.string() + "'";
    FILE* peer = ::popen(command.c_str(), "r");
    ASSERT_NE(peer, nullptr);
    int peerRecords = -1;
    EXPECT_EQ(std::fscanf(peer, "%d", &peerRecords), 1);
    EXPECT_EQ(::pclose(peer), 0);
    EXPECT_EQ(peerRecords, 7);

    // The peer made seven records. Had they landed in this process's file, index 3 would not be
    // null.
    ASSERT_NE(path->GetExecutionRecord(2), nullptr);
    EXPECT_FLOAT_EQ(path->GetExecutionRecord(2)->end[0], 2.0f);
    EXPECT_EQ(path->GetExecutionRecord(3), nullptr);
}

// Records reach the file in batches: a generation of several batches and a part batch comes
// back whole and in order.
TEST_F(DisplayRecordTest, ManyRecordsComeBackWholeAndInOrder)
{
    // 2500 is two runs of 1024 and a remainder of 452; the indices probed below lie on both sides
    // of 1024 and 2048.
    constexpr int kCount = 2500;
    for (int i = 0; i < kCount; ++i) recorded::Straight(*path, {double(i), 0, 0, 0});
    ASSERT_EQ(path->GetRecordCount(), kCount);
    ASSERT_NE(path->GetExecutionRecord(kCount - 1), nullptr);
    EXPECT_EQ(path->GetExecutionRecord(kCount), nullptr);
    for (int i : {0, 1023, 1024, 2047, 2048, kCount - 1}) EXPECT_FLOAT_EQ(path->GetExecutionRecord(i)->end[0], float(i)) << i;
    EXPECT_EQ(FileBytes().size(), std::size_t(kCount) * 68u);
}

TEST_F(DisplayRecordTest, DisplayIndexIsKeptOnlyInsideTheRecords)
{
    for (int i = 0; i < 3; ++i) recorded::Straight(*path, {double(i), 0, 0, 0});
    // 3 equals the record count, so it is the first index out of range.
    for (int index : {0, 3, -1}) {
        path->SetDisplayIndex(index);
        EXPECT_EQ(path->GetDisplayIndex(), 0) << index;
    }
    path->SetDisplayIndex(2);
    EXPECT_EQ(path->GetDisplayIndex(), 2);
}

TEST_F(DisplayRecordTest, NewGenerationStartsAnEmptyFileAndOldMappingsStayWhole)
{
    for (int i = 0; i < 3; ++i) recorded::Straight(*path, {double(i), 0, 0, 0});
    ASSERT_NE(path->GetExecutionRecord(0), nullptr);
    // Opened after a record was read, so the mapping covers the three old records, 204 bytes.
    wxMemoryMappedFile peer;  // another reader of the old records
    ASSERT_TRUE(peer.Open(path->GetDisplayFilePath(), true));

    recorded::StartGeneration(*path);
    recorded::Straight(*path, {7, 0, 0, 0});
    ASSERT_EQ(path->GetRecordCount(), 1);
    EXPECT_FLOAT_EQ(path->GetExecutionRecord(0)->end[0], 7.0f);
    EXPECT_EQ(path->GetExecutionRecord(1), nullptr);
    EXPECT_EQ(FileBytes().size(), 68u);  // written in full once records are read

    // Shortening the old file in place would make this access fault on Linux, so a new generation
    // must leave the mapped file intact.
    ASSERT_EQ(peer.GetSize(), 204u);
    EXPECT_FLOAT_EQ(static_cast<const ToolPathDisplayRecord*>(peer.GetData())[2].end[0], 2.0f);
}

TEST_F(DisplayRecordTest, CleanupRemovesTheFileAndANewSessionHasNoRecords)
{
    EXPECT_EQ(path->GetExecutionRecord(0), nullptr);  // nothing generated yet
    for (int i = 0; i < 2; ++i) recorded::Straight(*path, {double(i), 0, 0, 0});
    ASSERT_NE(path->GetExecutionRecord(0), nullptr);
    // The name is copied because the session that owns it ends in Reinit.
    const std::string file = path->GetDisplayFilePath();
    ASSERT_TRUE(std::filesystem::exists(file));
    Reinit();
    EXPECT_FALSE(std::filesystem::exists(file));
    // Reinit starts a new session, so the controller is looked up again; the fixture's path and
    // trajectory members are not refreshed here.
    controller = ControllerTable::Find(kInstance);
    EXPECT_EQ(controller->GetToolPath()->GetExecutionRecord(0), nullptr);
}

TEST_F(DisplayRecordTest, PathExtentsCoverTheArcBetweenItsEnds)
{
    recorded::Straight(*path, {10, 0, 0, 0});
    // Both ends have Y 0, so a maximum of 10 can only come from the arc's top at (0, 10).
    recorded::ArcXY(*path, {-10, 0, 0}, {0, 0}, 1);  // half circle through +Y
    EXPECT_DOUBLE_EQ(trajectory->path_maxima[0], 10);
    EXPECT_DOUBLE_EQ(trajectory->path_minima[0], -10);
    EXPECT_DOUBLE_EQ(trajectory->path_maxima[1], 10);
    EXPECT_DOUBLE_EQ(trajectory->path_minima[1], 0);

    // Start and end agree in X and Y, which means a full turn, not an empty move. It passes (0,
    // -10), lowering the Y minimum from 0 to -10, while Z climbs from 0 to 2.
    recorded::ArcXY(*path, {-10, 0, 2}, {0, 0}, -1);  // full clockwise circle, rising
    EXPECT_DOUBLE_EQ(trajectory->path_minima[1], -10);
    EXPECT_DOUBLE_EQ(trajectory->path_maxima[2], 2);
    EXPECT_DOUBLE_EQ(trajectory->path_minima[2], 0);
}

}  // namespace
