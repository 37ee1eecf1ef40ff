// The tool table and the work offsets: where each value lives among the parameters, which
// indexes are refused, the exported Tool and Fixture functions, and the files they load and
// save.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/machine/FixtureTable.h"
#include "tests/core/ControllerFixture.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The tests set values through the exported functions and look at the raw parameters through
// State(), or the other way round, so a value stored under the wrong number shows up.
class ToolFixtureTablesTest : public ControllerFixture {
protected:
    MachineState& State() { return ControllerTable::Find(kInstance)->CurrentState(); }
    double Tool(int index, int tool)
    {
        // A value no test stores, so a getter that answers 0 without writing is noticed.
        double value = -99.0;
        EXPECT_EQ(tvToolGetData(kInstance, index, tool, &value), 0) << index << " " << tool;
        return value;
    }
    std::string Desc(int tool)
    {
        char text[64];
        EXPECT_EQ(tvToolGetDesc(kInstance, tool, text, sizeof text), 0) << tool;
        return text;
    }
    // Takes a single message off the queue. Errors left by earlier calls have to be read first, or
    // one of them may be answered instead.
    std::string LastError()
    {
        char text[256];
        tvCntlGetLastError(kInstance, text, sizeof text);
        return text;
    }
    static std::string FileText(const std::filesystem::path& path)
    {
        // Binary, so the carriage returns and odd bytes the tests compare arrive unchanged.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

    TempDir dir;
};

// Fixtures 0 to 5 lie 20 apart from #5221, so fixture 5, axis 5 is 5221 + 100 + 5 = 5326. From
// fixture 6 on they lie 20 apart from #7001: fixture 44, axis 5 is 7001 + 760 + 5 = 7766. Fixture
// 45 would start at #7781, on top of the tool table, and gets -1 like any other bad index.
TEST(FixtureTable, ParameterNumbersStopBeforeTheToolTable)
{
    struct Case {
        int fixture;
        int axis;
        int number;
    } cases[] = {{0, 0, 5221},  {0, 2, 5223},  {1, 0, 5241},  {5, 5, 5326},  {6, 0, 7001}, {44, 5, 7766},
                 {45, 0, -1},   {254, 0, -1},  {255, 0, -1},  {-1, 0, -1},   {0, 6, -1},   {0, -1, -1}};
    for (const Case& c : cases) EXPECT_EQ(FixtureTable::ParameterNumber(c.fixture, c.axis), c.number) << c.fixture << " " << c.axis;
    // Tool 1's values begin at #7781.
    EXPECT_LT(FixtureTable::ParameterNumber(FixtureTable::kFixtureCount - 1, 5), 7781);
}

TEST(FixtureTable, ControllerOffsetsRefuseWhatTheTableDoesNotHold)
{
    MachineState state;
    state.parameters[7001] = 4.5;
    state.parameters[5223] = 2.5;
    double value = 0.0;
    EXPECT_EQ(FixtureTable::ReadOffset(&state, 6, 0, &value), 0);
    EXPECT_EQ(value, 4.5);
    EXPECT_EQ(FixtureTable::ReadOffset(&state, 0, 2, &value), 0);
    EXPECT_EQ(value, 2.5);
    // A copy of the whole state, so that a refused write landing on any parameter is found, not
    // only one at the expected place.
    const MachineState before = state;
    for (auto [fixture, axis] : {std::pair{255, 0}, {45, 0}, {-1, 0}, {0, 6}, {0, -1}}) {
        // Reset for each pair, to show that a refused read leaves the output as it was.
        value = -1.0;
        EXPECT_EQ(FixtureTable::ReadOffset(&state, fixture, axis, &value), ApiResult::BadArgument) << fixture;
        EXPECT_EQ(value, -1.0);
        EXPECT_EQ(FixtureTable::WriteOffset(&state, fixture, axis, 9.0), ApiResult::BadArgument) << fixture;
    }
    EXPECT_EQ(state.parameters, before.parameters) << "refused writes change nothing";
    EXPECT_EQ(FixtureTable::ReadOffset(&state, 0, 0, nullptr), ApiResult::BadArgument);
    EXPECT_EQ(FixtureTable::WriteOffset(nullptr, 0, 0, 1.0), ApiResult::BadArgument);
}

// A tool value lies at 7771 + 10 * tool + index: index 4 of tool 3 is #7805, and index 9 of tool
// 255, the last one, is #10330.
TEST_F(ToolFixtureTablesTest, ToolValuesLiveAtTheirParametersAndBadIndexesAreRefused)
{
    ASSERT_EQ(tvToolSetData(kInstance, 4, 3, 1.5), 0);
    double value = 0.0;
    ASSERT_EQ(tvCntlGetPoundVar(kInstance, 7771 + 30 + 4, &value), 0);
    EXPECT_EQ(value, 1.5);
    ASSERT_EQ(tvToolSetData(kInstance, 9, 255, -1.0), 0);
    EXPECT_EQ(State().parameters[7771 + 2550 + 9], -1.0);

    const ParameterBlock before = State().parameters;
    // The sum alone would not catch these: index 10 of tool 1 gives #7791, which is index 0 of
    // tool 2, and index -1 of tool 2 gives #7790, index 9 of tool 1. Index and tool therefore have
    // to be checked each on its own.
    for (auto [index, tool] : {std::pair{10, 1}, {-1, 2}, {0, 0}, {0, 256}, {0, -1}, {100000, 1}, {0, 100000}}) {
        value = 7.0;
        EXPECT_EQ(tvToolSetData(kInstance, index, tool, 9.0), ApiResult::BadArgument) << index << " " << tool;
        EXPECT_EQ(tvToolGetData(kInstance, index, tool, &value), ApiResult::BadArgument) << index << " " << tool;
        EXPECT_EQ(value, 7.0);
    }
    EXPECT_EQ(State().parameters, before);
}

// The text comes back byte for byte, UTF-8 included. A tool never described answers an empty text
// with success, while a tool number outside 1 to 255 is refused and leaves the buffer alone.
TEST_F(ToolFixtureTablesTest, DescriptionsAndTheirRefusals)
{
    ASSERT_EQ(tvToolSetDesc(kInstance, 12, "1/4\" end mill \xC3\xA9"), 0);
    EXPECT_EQ(Desc(12), "1/4\" end mill \xC3\xA9");
    EXPECT_EQ(Desc(13), "");
    char text[8] = "ZZZZZZZ";
    EXPECT_EQ(tvToolGetDesc(kInstance, 256, text, sizeof text), ApiResult::BadArgument);
    EXPECT_STREQ(text, "ZZZZZZZ");
    EXPECT_EQ(tvToolSetDesc(kInstance, 0, "x"), ApiResult::BadArgument);
}

TEST_F(ToolFixtureTablesTest, SettingTheToolInEffectOnALatheRecomputesItsOffsets)
{
    ASSERT_EQ(tvCntlSetMode(kInstance, 1.0), 0);
    State().diameter_mode = true;
    // Parameter 2032 holds the tool in effect; with 4 here, setting data of tool 4 also renews the
    // offsets in #2033 and #2035.
    State().parameters[2032] = 4.0;
    ASSERT_EQ(tvToolSetData(kInstance, 9, 4, -1.0), 0);
    ASSERT_EQ(tvToolSetData(kInstance, 0, 4, 10.0), 0);
    ASSERT_EQ(tvToolSetData(kInstance, 1, 4, 0.2), 0);
    ASSERT_EQ(tvToolSetData(kInstance, 4, 4, 3.0), 0);
    ASSERT_EQ(tvToolSetData(kInstance, 5, 4, 0.5), 0);
    // 10.0 less half of the 0.2 is 9.9, compared with a tolerance because the result is rounded.
    // The next value, 3.0 + 0.5, is exact.
    EXPECT_DOUBLE_EQ(State().parameters[2033], 9.9);
    EXPECT_EQ(State().parameters[2035], 3.5);

    ASSERT_EQ(tvToolSetData(kInstance, 4, 5, 8.0), 0) << "another tool";
    EXPECT_EQ(State().parameters[2035], 3.5);
    ASSERT_EQ(tvCntlSetMode(kInstance, 0.0), 0);
    // On a mill the value is stored but the offset stays: a recomputation would have made it 6.5.
    ASSERT_EQ(tvToolSetData(kInstance, 4, 4, 6.0), 0) << "a mill";
    EXPECT_EQ(State().parameters[2035], 3.5);
}

TEST_F(ToolFixtureTablesTest, CurrentAndSelectedTool)
{
    // The current tool is kept in #2029 and the selected one in #2031. Different numbers show that
    // the two getters do not read the same place.
    State().parameters[2029] = 3.0;
    State().parameters[2031] = 8.0;
    int tool = -1;
    ASSERT_EQ(tvToolGetCurrent(kInstance, &tool), 0);
    EXPECT_EQ(tool, 3);
    ASSERT_EQ(tvToolGetSelected(kInstance, &tool), 0);
    EXPECT_EQ(tool, 8);
    ASSERT_EQ(tvToolSetCurrent(kInstance, 5), 0);
    EXPECT_EQ(State().parameters[2029], 5.0);
    // Tool 0 is accepted as the current tool although it has no row in the table, where
    // tvToolSetData refuses it.
    ASSERT_EQ(tvToolSetCurrent(kInstance, 0), 0);
    EXPECT_EQ(State().parameters[2029], 0.0);
    for (int bad : {256, -1}) EXPECT_EQ(tvToolSetCurrent(kInstance, bad), ApiResult::BadArgument) << bad;
    EXPECT_EQ(State().parameters[2029], 0.0);
}

// A save has no path argument and writes to the file named by the last load, so without a load
// there is nowhere to write.
TEST_F(ToolFixtureTablesTest, SavingWithoutALoadedFileIsRefused)
{
    EXPECT_EQ(tvToolSaveFile(kInstance), ApiResult::FileBadType);
    EXPECT_EQ(tvFixtureSaveFile(kInstance), ApiResult::FileBadType);
    EXPECT_EQ(tvToolLoadFile(kInstance, ""), ApiResult::BadArgument);
    EXPECT_EQ(tvFixtureLoadFile(kInstance, "\xFF"), ApiResult::BadArgument) << "invalid UTF-8 is an empty path";
}

TEST_F(ToolFixtureTablesTest, AMissingFileIsCreatedEmptyAndASaveWritesEveryTool)
{
    // The folders do not exist either: the load creates them together with the file.
    const std::string path = Path("new/folder/tools.tbl");
    // FileEmpty reports that the file was missing and has been created. The path is remembered all
    // the same, so the save below works.
    ASSERT_EQ(tvToolLoadFile(kInstance, path.c_str()), ApiResult::FileEmpty);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(FileText(path), "");

    ASSERT_EQ(tvToolSetData(kInstance, 4, 1, 0.1), 0);
    ASSERT_EQ(tvToolSetDesc(kInstance, 1, "Drill"), 0);
    ASSERT_EQ(tvToolSaveFile(kInstance), 0);
    const std::string text = FileText(path);
    // The closing bracket in the search matters: "[Tool2" alone would also match Tool20. The text
    // checked fixes the order of the keys, the line ends, and numbers in their short form, 0.1
    // rather than a long row of digits.
    EXPECT_EQ(text.substr(0, text.find("[Tool2]")),
              "[Tool1]\r\nType=0\r\nXOffset=0\r\nXOffsetWear=0\r\nYOffset=0\r\nYOffsetWear=0\r\nZOffset=0.1\r\n"
              "ZOffsetWear=0\r\nRad=0\r\nRadWear=0\r\nPocket=0\r\nDesc=Drill\r\n\r\n");
    EXPECT_NE(text.find("[Tool255]\r\n"), std::string::npos);
    EXPECT_EQ(text.find("[Tool256]"), std::string::npos);
}

TEST_F(ToolFixtureTablesTest, ToolFileRoundTripIsExact)
{
    const std::string path = Path("round.tbl");
    // Values that a fixed number of decimals would spoil: 1/3 and 2/3 need up to 17 digits, 1e300
    // is huge, and 5e-324 is the smallest double above zero.
    const double values[] = {0.1, 1.0 / 3.0, -2.5e-7, 123456.789012345, -1.0, 1e300, 0.0, 7.0, 2.0 / 3.0, 5e-324};
    for (int index = 0; index < 10; ++index) ASSERT_EQ(tvToolSetData(kInstance, index, 17, values[index]), 0);
    ASSERT_EQ(tvToolSetDesc(kInstance, 17, "two\r\nlines \xC3\xA9"), 0);
    // The values are set before this load, which must leave them alone: a newly created file has
    // nothing to put in their place.
    ASSERT_EQ(tvToolLoadFile(kInstance, path.c_str()), ApiResult::FileEmpty);
    ASSERT_EQ(tvToolSaveFile(kInstance), 0);

    // Restarted before the load, so that the values compared come from the file and not from the
    // calls above.
    Reinit();
    ASSERT_EQ(tvToolLoadFile(kInstance, path.c_str()), 0);
    for (int index = 0; index < 10; ++index) EXPECT_EQ(Tool(index, 17), values[index]) << index;
    // The carriage return and the line feed each become a space, hence two of them.
    EXPECT_EQ(Desc(17), "two  lines \xC3\xA9") << "a line break cannot start a new key";
    EXPECT_EQ(Desc(18), "");
}

TEST_F(ToolFixtureTablesTest, GroupsAndKeysMissingFromTheFile)
{
    ASSERT_EQ(tvToolSetData(kInstance, 0, 3, 5.0), 0);
    ASSERT_EQ(tvToolSetData(kInstance, 0, 4, 6.0), 0);
    ASSERT_EQ(tvToolSetDesc(kInstance, 3, "old"), 0);
    const std::string path = dir.Write("partial.tbl", "[Tool3]\r\nZOffset=1.5\r\n");
    ASSERT_EQ(tvToolLoadFile(kInstance, path.c_str()), 0);
    // A group in the file replaces its tool as a whole: keys it lacks become 0, so the 5.0 set
    // before is gone, and a missing Desc becomes "none". An empty Desc key, by contrast, loads as
    // an empty text.
    for (int index = 0; index < 10; ++index) EXPECT_EQ(Tool(index, 3), index == 4 ? 1.5 : 0.0) << index;
    EXPECT_EQ(Desc(3), "none");
    EXPECT_EQ(Tool(0, 4), 6.0) << "a tool without a group keeps its values";
}

// Value 8 of a tool is read from RadWear for machine types 0 and 3, and from TipDir for 1, 2 and
// 4. The file holds both keys with different numbers, so the value loaded tells which one was
// used.
TEST_F(ToolFixtureTablesTest, TheWearKeyDependsOnTheMachineType)
{
    const std::string path = dir.Write("wear.tbl", "[Tool1]\nRadWear=0.25\nTipDir=3\n");
    struct Case {
        double type;
        double value8;
        const char* written;
    } cases[] = {{0, 0.25, "RadWear=0.25"}, {3, 0.25, "RadWear=0.25"}, {1, 3.0, "TipDir=3"}, {2, 3.0, "TipDir=3"}, {4, 3.0, "TipDir=3"}};
    for (const Case& c : cases) {
        ASSERT_EQ(tvCntlSetMode(kInstance, c.type), 0);
        ASSERT_EQ(tvToolLoadFile(kInstance, path.c_str()), 0);
        EXPECT_EQ(Tool(8, 1), c.value8) << c.type;
        ASSERT_EQ(tvToolSaveFile(kInstance), 0);
        const std::string text = FileText(path);
        // Matching through to Pocket shows that the other key does not stand between the two.
        EXPECT_NE(text.find(std::string(c.written) + "\r\nPocket"), std::string::npos) << c.type;
        // The save has left only one of the two keys in the file, so it is written anew with both
        // before the next machine type is tried.
        ASSERT_EQ(tvToolLoadFile(kInstance, dir.Write("wear.tbl", "[Tool1]\nRadWear=0.25\nTipDir=3\n").c_str()), 0);
    }
}

TEST_F(ToolFixtureTablesTest, BadToolFilesGiveAClearResult)
{
    // The offset afterwards tells how far the load got. 9 means tool 1 was not touched, because
    // the file was refused or has no group for it. 0 means its group was read but held no usable
    // ZOffset: "abc", "nan", an indented key, and a key after the unclosed "[broken" do not count.
    // An existing empty file answers Ok, unlike a missing one, which answers FileEmpty.
    struct Case {
        const char* name;
        std::string text;
        int result;
        double zOffset;  // of tool 1 afterwards; it held 9 before
    } cases[] = {
        {"text before the first group", "garbage\r\n[Tool1]\r\nZOffset=2\r\n", ApiResult::FileUnreadable, 9.0},
        {"binary", std::string("\x01\x02\x00\x7F\x80", 5), ApiResult::FileUnreadable, 9.0},
        {"UTF-16 with an odd last byte", std::string("\xFF\xFE[\0T\0o\0o\0l\0" "1\0]\0\n\0Z\0O\0f\0f\0s\0e\0t\0=\0" "2\0\n\0A", 39),
         ApiResult::FileUnreadable, 9.0},
        {"empty", "", ApiResult::Ok, 9.0},
        {"malformed numbers", "[Tool1]\r\nZOffset=abc\r\nXOffset=1.5mm\r\n", ApiResult::Ok, 0.0},
        {"lines without keys", "[Tool1]\r\nnoequals\r\n=5\r\n  ZOffset=4\r\n[broken\r\nZOffset=8\r\n", ApiResult::Ok, 0.0},
        {"not finite", "[Tool1]\nZOffset=nan\n", ApiResult::Ok, 0.0},
        {"first group of a name wins", "[Tool1]\rZOffset=2\r[tool1]\rZOffset=3\r", ApiResult::Ok, 2.0},
        {"byte-order mark", "\xEF\xBB\xBF[Tool1]\nZOffset=3\n", ApiResult::Ok, 3.0},
        {"latin-1 description", "[Tool1]\nZOffset=1\nDesc=caf\xE9\n", ApiResult::Ok, 1.0},
    };
    for (const Case& c : cases) {
        // Set again for every case, so that no result is inherited from the case before.
        ASSERT_EQ(tvToolSetData(kInstance, 4, 1, 9.0), 0);
        const std::string path = dir.Write("bad.tbl", c.text);
        EXPECT_EQ(tvToolLoadFile(kInstance, path.c_str()), c.result) << c.name;
        EXPECT_EQ(Tool(4, 1), c.zOffset) << c.name;
        // Only a refused file reports an error; malformed lines and numbers pass without a failing
        // result.
        if (c.result == ApiResult::FileUnreadable) {
            EXPECT_EQ(LastError(), "Tool file \"" + path + "\" could not be read") << c.name;
        }
    }
    EXPECT_EQ(Tool(0, 1), 0.0);
    // The last case holds the single byte E9, which is not valid UTF-8; it is read as Latin-1 and
    // comes back as the two bytes C3 A9.
    EXPECT_EQ(Desc(1), "caf\xC3\xA9");
}

// A table exported by another program, which this one cannot read.
TEST_F(ToolFixtureTablesTest, AFileRefusedWhenLoadedIsNotReplacedBySaving)
{
    const std::string exported =
        FileText(std::filesystem::path(DEVIZEV_TEST_DATA_DIR) / "repro" / "coretools_dataloss_refused-file-overwritten-by-save.ini");
    const std::string tools = dir.Write("tools.tbl", exported);
    const std::string fixtures = dir.Write("fixtures.fix", exported);
    ASSERT_EQ(tvToolLoadFile(kInstance, tools.c_str()), ApiResult::FileUnreadable);
    ASSERT_EQ(tvFixtureLoadFile(kInstance, fixtures.c_str()), ApiResult::FileUnreadable);
    char pending[256];
    // Empties the queue of the two load errors, so that LastError below gets the message of the
    // save. The bound keeps the loop from running on if the queue never ends.
    for (int i = 0; i < 10 && tvCntlGetLastError(kInstance, pending, sizeof pending) == ApiResult::Ok; ++i) {
    }
    // A refused load still sets the path but marks it as not to be written; otherwise this save
    // would replace the user's data with the table in memory.
    EXPECT_EQ(tvToolSaveFile(kInstance), ApiResult::FileUnreadable);
    EXPECT_EQ(LastError(), "Tool file \"" + tools +
                               "\" could not be read, so it is not replaced: load it again or load another file");
    EXPECT_EQ(tvFixtureSaveFile(kInstance), ApiResult::FileUnreadable);
    EXPECT_EQ(FileText(tools), exported);
    EXPECT_EQ(FileText(fixtures), exported);

    // Under a new name the table is saved.
    const std::string other = Path("other.tbl");
    // A load that succeeds in finding or creating another file lifts the refusal, and the table in
    // memory can be saved there.
    ASSERT_EQ(tvToolLoadFile(kInstance, other.c_str()), ApiResult::FileEmpty);
    EXPECT_EQ(tvToolSaveFile(kInstance), ApiResult::Ok);
    EXPECT_NE(FileText(other).find("[Tool1]"), std::string::npos);
}

// Only a missing file is created empty: a folder or a pipe in its place is no table, and a save
// must not replace it.
TEST_F(ToolFixtureTablesTest, AFolderOrPipeInPlaceOfTheFileIsRefusedAndKept)
{
    const std::string folder = Path("folder.tbl");
    const std::string pipe = Path("pipe.fix");
    std::filesystem::create_directory(folder);
    // Nobody writes to the pipe, so opening it for an ordinary read would block for good: the load
    // has to look at the kind of file before it opens it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(tvToolLoadFile(kInstance, folder.c_str()), ApiResult::FileUnreadable);
    EXPECT_EQ(LastError(), "Tool file \"" + folder + "\" could not be read");
    EXPECT_EQ(tvFixtureLoadFile(kInstance, pipe.c_str()), ApiResult::FileUnreadable);
    EXPECT_EQ(LastError(), "Fixture file \"" + pipe + "\" could not be read");
    EXPECT_EQ(tvToolSaveFile(kInstance), ApiResult::FileUnreadable);
    EXPECT_EQ(tvFixtureSaveFile(kInstance), ApiResult::FileUnreadable);
    // The save must not have replaced either of them with a regular file.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST_F(ToolFixtureTablesTest, AFailedSaveNamesItsReasonAndLeavesNoPartialFile)
{
    const std::string tools = Path("gone/tools.tbl");
    const std::string fixtures = Path("gone/fixtures.fix");
    ASSERT_EQ(tvToolLoadFile(kInstance, tools.c_str()), ApiResult::FileEmpty);
    ASSERT_EQ(tvFixtureLoadFile(kInstance, fixtures.c_str()), ApiResult::FileEmpty);
    // The loads have created the folder and set both paths. Taking it away afterwards makes the
    // saves fail although the loads succeeded.
    std::filesystem::remove_all(dir.Path() / "gone");
    // A regular file now stands where the path needs a folder, so creating anything below it fails
    // with ENOTDIR. Once that file is removed too, the second save fails with ENOENT, which shows
    // that a save does not create folders as a load does.
    dir.Write("gone", "a file where the folder was");
    EXPECT_EQ(tvToolSaveFile(kInstance), ApiResult::WriteFailed);
    EXPECT_EQ(LastError(), "Tool file \"" + tools + "\" could not be written: Cannot create a file beside \"" + tools +
                               "\": " + std::strerror(ENOTDIR));
    EXPECT_EQ(FileText(dir.Path() / "gone"), "a file where the folder was");
    std::filesystem::remove(dir.Path() / "gone");
    EXPECT_EQ(tvFixtureSaveFile(kInstance), ApiResult::WriteFailed);
    EXPECT_EQ(LastError(), "Fixture file \"" + fixtures + "\" could not be written: Cannot create a file beside \"" +
                               fixtures + "\": " + std::strerror(ENOENT));
}

TEST_F(ToolFixtureTablesTest, ASaveToAFullOrReadOnlyDiskNamesItsReasonAndKeepsTheFile)
{
    const SmallDisk disk(dir.Path() / "disk", 64 * 1024);
    // Without the mount the paths would lie on the ordinary disk, which is neither full nor
    // read-only, so the test is skipped.
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk takes root's privilege";
    const std::string tools = Path("disk/tools.tbl");
    const std::string fixtures = Path("disk/fixtures.fix");
    ASSERT_EQ(tvToolLoadFile(kInstance, tools.c_str()), ApiResult::FileEmpty);
    ASSERT_EQ(tvFixtureLoadFile(kInstance, fixtures.c_str()), ApiResult::FileEmpty);
    // Filled only after the loads, which need room to create their files. The save then gets as
    // far as writing its data and fails there, with another message than when no file can be
    // created at all.
    disk.Fill();
    EXPECT_EQ(tvToolSaveFile(kInstance), ApiResult::WriteFailed);
    EXPECT_EQ(LastError(), "Tool file \"" + tools + "\" could not be written: Cannot write \"" + tools + "\": " +
                               std::strerror(ENOSPC));
    // Still empty, as the load created it: the failed save has not put a partly written table in
    // its place.
    EXPECT_EQ(FileText(tools), "");
    // Frees the space again, so that the next failure comes from the read-only disk and not from
    // the full one.
    std::filesystem::remove(dir.Path() / "disk" / "filler");
    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_EQ(tvFixtureSaveFile(kInstance), ApiResult::WriteFailed);
    EXPECT_EQ(LastError(), "Fixture file \"" + fixtures + "\" could not be written: Cannot create a file beside \"" +
                               fixtures + "\": " + std::strerror(EROFS));
}

TEST_F(ToolFixtureTablesTest, FixtureFileLoadsOffsetsAndTheActiveCopy)
{
    // Makes the first fixture the active one, so the load also has to copy its offsets to #4140
    // and on, X first and C in #4145.
    State().parameters[4014] = 1.0;
    State().parameters[7781] = 0.75;  // tool 1's X offset, where fixture 46 would lie
    // Group names count from 1 and fixture indexes from 0: Fixture_1 goes to #5221 and Fixture_7,
    // index 6, to #7001 and on. Fixture_46 would be index 45 and has no place in the table, so it
    // is ignored, like Fixture_255.
    const std::string path = dir.Write("work.fix",
                                       "[Fixture_1]\r\nX_Offset=2\r\nC_Offset=-1.25\r\n"
                                       "[Fixture_7]\r\nY_Offset=4\r\n"
                                       "[Fixture_46]\r\nX_Offset=99\r\n[Fixture_255]\r\nX_Offset=99\r\n");
    ASSERT_EQ(tvFixtureLoadFile(kInstance, path.c_str()), 0);
    const auto& p = State().parameters;
    EXPECT_EQ(p[5221], 2.0);
    EXPECT_EQ(p[5226], -1.25);
    EXPECT_EQ(p[7002], 4.0);
    EXPECT_EQ(p[4140], 2.0);
    EXPECT_EQ(p[4145], -1.25);
    EXPECT_EQ(p[7781], 0.75) << "no fixture group overwrites tool data";
}

TEST_F(ToolFixtureTablesTest, FixtureFileRoundTripIsExactAndHoldsOnlyTheTable)
{
    const std::string path = Path("round.fix");
    // Loading the missing file gives the save its path. The offsets are set only afterwards,
    // straight in the parameters.
    ASSERT_EQ(tvFixtureLoadFile(kInstance, path.c_str()), ApiResult::FileEmpty);
    // The Y offset of the first fixture; together with the C offset of the 45th it covers both
    // parameter blocks of the table.
    State().parameters[5222] = 0.1;
    State().parameters[7766] = 1.0 / 3.0;  // the last fixture's C
    ASSERT_EQ(tvFixtureSaveFile(kInstance), 0);
    const std::string text = FileText(path);
    EXPECT_EQ(text.substr(0, text.find("[Fixture_2]")),
              "[Fixture_1]\r\nX_Offset=0\r\nY_Offset=0.1\r\nZ_Offset=0\r\nA_Offset=0\r\nB_Offset=0\r\nC_Offset=0\r\n\r\n");
    EXPECT_NE(text.find("[Fixture_45]"), std::string::npos);
    // The table ends with its 45th group; a 46th would write tool 1's values out as offsets.
    EXPECT_EQ(text.find("[Fixture_46]"), std::string::npos);

    // A restart before the load, so the exact values compared below are those the file has kept.
    Reinit();
    ASSERT_EQ(tvFixtureLoadFile(kInstance, path.c_str()), 0);
    EXPECT_EQ(State().parameters[5222], 0.1);
    EXPECT_EQ(State().parameters[7766], 1.0 / 3.0);
}

}  // namespace
