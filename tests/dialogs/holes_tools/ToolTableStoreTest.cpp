/*
 * Exercises the tool table on copies of fixtures in a temporary folder. The constructor reads the
 * file into numbered slots and gathers notes on lines that give no tool; Get and Set work on the
 * slots, and Write merges the store's edits with what the file now holds and saves the result.
 * Write and Read return an empty string on success and the reason otherwise. Expected tables are
 * compared byte for byte, because a save must also preserve the lines it could not understand, and
 * their order decides which of two lines with one number counts.
 */
#include "dialogs/holes_tools/ToolTableStore.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OtherPrograms.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kStoreData = DEVIZEV_TEST_DATA_DIR;

// Binary mode keeps the "\r\n" line ends as they are on disk. A file that cannot be opened gives
// an empty string too, so an empty result does not by itself show that the file exists.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A copy of a fixture in a fresh folder, so that the store may write it.
class ToolTableStoreTest : public testing::Test {
protected:
    // Returns the path of the copy, which the tests hand to the store. The fixture itself is never
    // opened for writing here.
    std::string Copy(const char* fixture) { return folder.Write(fixture, Bytes(kStoreData / fixture)); }

    // Only the fields that the tests vary are parameters; the rest are fixed, with two flutes and
    // a ramp angle of 3, so a saved line ends in "|2|2|3.0000|0".
    static ToolTableEntry Tool(int number, const std::string& description, double diameter)
    {
        return ToolTableEntry{number, description, diameter, 2, 2, 3, 0};
    }

    // GoogleTest builds a new fixture object for each test, so no test finds files left by
    // another.
    TempDir folder;
};

// Compares the tools as lines of the file, so the numbers count as equal when their four decimals
// agree. The ASSERT leaves only this helper: the calling test goes on after a missing tool.
void ExpectTool(const ToolTableStore& store, const ToolTableEntry& expected)
{
    ToolTableEntry got;
    ASSERT_TRUE(store.Get(expected.number, got)) << "tool " << expected.number;
    EXPECT_EQ(ToolTableStore::FormatLine(got), ToolTableStore::FormatLine(expected));
}

TEST_F(ToolTableStoreTest, ReadsEveryToolOfAGoodTableAndWritesItBackInItsOwnForm)
{
    const std::string path = Copy("good.wtl");
    ToolTableStore store(path);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.GetFileName(), path);
    EXPECT_TRUE(store.Notes().empty());
    ExpectTool(store, {1, "1/8 end mill", 0.125, 2, 0, 0, 0});
    ExpectTool(store, {2, "1/4 end mill", 0.25, 2, 2, 3, 0});  // a "|" at the end adds no field
    ExpectTool(store, {4, " roughing  ", 0.5, 4, 3, 2.5, 1});  // blanks kept
    // Filled beforehand to show that a Get that finds no tool leaves the caller's entry as it was.
    ToolTableEntry untouched{99, "kept", 1, 1, 1, 1, 1};
    EXPECT_FALSE(store.Get(3, untouched));
    EXPECT_EQ(untouched.description, "kept");
    for (int outside : {0, -1, 129}) EXPECT_FALSE(store.Get(outside, untouched)) << outside;

    ASSERT_EQ(store.Write(), "");
    // The store's own form has four decimals for the diameter and the ramp angle, no "|" at the
    // end and "\r\n" after every line, whatever form the line was read in.
    EXPECT_EQ(Bytes(path), "1|1/8 end mill|0.1250|2|0|0.0000|0\r\n"
                           "2|1/4 end mill|0.2500|2|2|3.0000|0\r\n"
                           "4| roughing  |0.5000|4|3|2.5000|1\r\n");
}

TEST_F(ToolTableStoreTest, LinesThatGiveNoToolAreNamedByLineAndWrittenBackUnchanged)
{
    const std::string path = Copy("shifted.wtl");
    ToolTableStore store(path);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.Notes(),
              (std::vector<std::string>{
                  "Line 2: has 8 fields instead of 7 (a \"|\" in the description shifts them)",
                  "Line 3: has 6 fields instead of 7 (a \"|\" in the description shifts them)",
                  "Line 4: the tool number \"x\" is not a whole number from 1 to 128",
                  "Line 5: the diameter \"abc\" of tool 7 is not a number",
                  "Line 6: the number of flutes \"2.5\" of tool 8 is not a whole number",
                  "Line 7: the tool number \"0\" is not a whole number from 1 to 128",
                  "Line 9: tool 9 is on line 8 already",
              }));
    ToolTableEntry got;
    for (int number : {5, 6, 7, 8}) EXPECT_FALSE(store.Get(number, got)) << number;
    ExpectTool(store, {9, "first nine", 0.3, 2, 2, 3, 0});  // the first line of a number wins

    // A tool added between existing numbers shows the order of a save: the tools come first by
    // number, 1, 3, 9, and then the lines that gave no tool, in the order they had in the file and
    // with their text unaltered.
    store.Set(Tool(3, "new", 0.5));
    ASSERT_EQ(store.Write(), "");
    EXPECT_EQ(Bytes(path), "1|1/8 end mill|0.1250|2|0|0.0000|0\r\n"
                           "3|new|0.5000|2|2|3.0000|0\r\n"
                           "9|first nine|0.3000|2|2|3.0000|0\r\n"
                           "5|1/4|end mill|0.2500|2|2|3.0000|0\r\n"
                           "6|short|0.2500|2|2|3.0000\r\n"
                           "x|no number|0.2500|2|2|3.0000|0\r\n"
                           "7|bad diameter|abc|2|2|3.0000|0\r\n"
                           "8|half flute|0.2500|2.5|2|3.0000|0\r\n"
                           "0|number zero|0.2500|2|2|3.0000|0\r\n"
                           "9|second nine|0.4000|2|2|3.0000|0\r\n");
}

// Every tool of the store as its line, then the notes: what a reader of the table sees.
std::vector<std::string> Seen(const ToolTableStore& store)
{
    // Goes through the slots by number, so the order of the tools does not depend on that of the
    // lines. The notes carry line numbers, so a save that moved a refused line would show here.
    std::vector<std::string> seen;
    for (int number = 1; number <= ToolTableStore::kSlots; ++number) {
        ToolTableEntry tool;
        if (store.Get(number, tool)) seen.push_back(ToolTableStore::FormatLine(tool));
    }
    seen.insert(seen.end(), store.Notes().begin(), store.Notes().end());
    return seen;
}

TEST_F(ToolTableStoreTest, ATableReadWrittenAndReadAgainIsTheTableFirstReadAndItsFileStaysPut)
{
    // Each table must look the same before and after a save. That fails if a value is kept finer
    // than it is written: 0.00004 would be a tool when first read and, written as 0.0000, none
    // when read again. The store therefore rounds to four decimals on reading, which turns 0.12346
    // into 0.1235 and 2.99996 into 3.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> seen;
    } cases[] = {
        // A second byte-order mark, as files joined end to end leave, is no part of the number.
        {"double-bom.wtl", Bytes(kStoreData / "double-bom.wtl"), {"5|mill|0.2500|2|2|3.0000|0"}},
        {"bom-inside.wtl", "1|a|1|2|2|3|0\r\n\xEF\xBB\xBF" "2|b|2|2|2|3|0\r\n", {"1|a|1.0000|2|2|3.0000|0", "2|b|2.0000|2|2|3.0000|0"}},
        // The zero-diameter line holds number 5, so its duplicate stays a duplicate.
        {"zero-diameter-then-duplicate.wtl",
         Bytes(kStoreData / "zero-diameter-then-duplicate.wtl"),
         {"Line 1: the diameter of tool 5 is 0.0000, which takes it out of the table",
          "Line 2: tool 5 is on line 1 already"}},
        // A diameter the four decimals turn into 0 is no tool, before the save as after it.
        {"tiny.wtl", "5|tiny|0.00004|2|2|3|0\r\n5|dup|1|1|0|1|1\r\n",
         {"Line 1: the diameter of tool 5 is 0.0000, which takes it out of the table",
          "Line 2: tool 5 is on line 1 already"}},
        {"fine.wtl", "3|fine|0.12346|2|2|2.99996|0\r\n", {"3|fine|0.1235|2|2|3.0000|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write(c.name, c.bytes);
        ToolTableStore first(path);
        ASSERT_TRUE(first.IsOpen());
        EXPECT_EQ(Seen(first), c.seen);
        ASSERT_EQ(first.Write(), "");
        const std::string saved = Bytes(path);
        // A separate store, so that what it sees can only come from the saved file and not from
        // the first store's memory.
        ToolTableStore second(path);
        EXPECT_EQ(Seen(second), c.seen) << saved;
        ASSERT_EQ(second.Write(), "");
        EXPECT_EQ(Bytes(path), saved) << "a second save changes nothing";
        ToolTableEntry tool;
        // Only fine.wtl has a tool 3, so the exact values are checked for that case alone.
        if (second.Get(3, tool)) {
            EXPECT_EQ(tool.diameter, 0.1235) << "the value as written, not the one first read";
            EXPECT_EQ(tool.rampAngle, 3);
        }
    }
}

TEST_F(ToolTableStoreTest, ATakenOutToolKeepsItsNumberFromALaterLineThatHadIt)
{
    const std::string path = folder.Write("dup.wtl", "5|mill|0.25|2|2|3|0\r\n5|dup|1|1|0|1|1\r\n");
    ToolTableStore store(path);
    // A diameter of 0 takes a tool out, but here its line has to stay in the file. Were it
    // dropped, the second line would become the first with number 5, and "dup" would turn up as
    // tool 5 at the next reading.
    ASSERT_TRUE(store.Set(Tool(5, "mill", 0)));
    ASSERT_EQ(store.Write(), "");
    ToolTableStore reopened(path);
    EXPECT_EQ(Seen(reopened), (std::vector<std::string>{
                                  "Line 1: the diameter of tool 5 is 0.0000, which takes it out of the table",
                                  "Line 2: tool 5 is on line 1 already"}));

    // Without a line of its number, a diameter of 0 (or one that four decimals make 0) takes the
    // tool out of the file.
    ASSERT_TRUE(store.Set(Tool(7, "gone", 0.00004)));
    // Between Set and Write the slot still answers, already with the rounded diameter: 0.00004 has
    // become 0. The line is left out only when the table is saved.
    ToolTableEntry seven;
    ASSERT_TRUE(store.Get(7, seven));
    EXPECT_EQ(seven.diameter, 0);
    ASSERT_EQ(store.Write(), "");
    EXPECT_EQ(Bytes(path).find("7|"), std::string::npos);
}

TEST_F(ToolTableStoreTest, ToolsBeyondTheLastSlotAreNamedAndKept)
{
    const std::string path = Copy("toomany.wtl");
    ToolTableStore store(path);
    ASSERT_TRUE(store.IsOpen());
    ToolTableEntry got;
    ASSERT_TRUE(store.Get(128, got));
    EXPECT_EQ(got.description, "tool 128");
    const std::vector<std::string>& notes = store.Notes();
    // Only the first kNamedNotes lines are named one by one; one more note gives the number of the
    // others. Fatal, since front and back need a list that is not empty.
    ASSERT_EQ(notes.size(), ToolTableStore::kNamedNotes + 1);
    EXPECT_EQ(notes.front(), "Line 129: the tool number \"129\" is not a whole number from 1 to 128");
    EXPECT_EQ(notes.back(), "... and 52 more lines that give no tool");

    // The fixture is already in the store's own form, so a save must give back the same bytes,
    // with the lines beyond slot 128 still in place after the tools.
    ASSERT_EQ(store.Write(), "");
    EXPECT_EQ(Bytes(path), Bytes(kStoreData / "toomany.wtl"));
}

TEST_F(ToolTableStoreTest, AMissingFileInAnExistingFolderIsCreatedEmpty)
{
    const std::string path = (folder.Path() / "New.wtl").string();
    ToolTableStore store(path);
    // Opening is what creates the file; nothing has been written through the store yet.
    ASSERT_TRUE(store.IsOpen());
    EXPECT_TRUE(fs::exists(path));
    ToolTableEntry got;
    for (int number = 1; number <= ToolTableStore::kSlots; ++number) EXPECT_FALSE(store.Get(number, got));
    EXPECT_EQ(store.Write(), "");
    EXPECT_EQ(Bytes(path), "");
}

TEST_F(ToolTableStoreTest, AFileThatCannotBeCreatedOrReadLeavesTheStoreClosed)
{
    const std::string notAFolder = folder.Write("plain", "text");
    // Among the paths are one in a folder that does not exist, one that treats a plain file as a
    // folder, and a folder itself. In each case the store reports no file name, and both Read and
    // Write answer kNotLoaded.
    for (const std::string& path : {(folder.Path() / "missing" / "T.wtl").string(), notAFolder + "/T.wtl",
                                    folder.Path().string(), std::string()}) {
        SCOPED_TRACE(path);
        ToolTableStore store(path);
        EXPECT_FALSE(store.IsOpen());
        EXPECT_EQ(store.GetFileName(), "");
        EXPECT_EQ(store.Read(), ToolTableStore::kNotLoaded);
        EXPECT_EQ(store.Write(), ToolTableStore::kNotLoaded);
        ToolTableEntry got;
        EXPECT_FALSE(store.Get(1, got));
    }
    // The store creates a missing file but not the folder it would lie in.
    EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

TEST_F(ToolTableStoreTest, AFailedSaveSaysWhyAndLeavesThePreviousFileAsItWas)
{
    const std::string path = Copy("good.wtl");
    ToolTableStore store(path);
    ASSERT_TRUE(store.IsOpen());
    store.Set(Tool(7, "added", 0.375));
    std::string error;
    {
        // The full disk lasts only for this block, so the same store can save again further down.
        FullDisk full;
        error = store.Write();
    }
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(Bytes(path), Bytes(kStoreData / "good.wtl"));
    // Counts the entries in the folder: the table must be the only one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1)
        << "no temporary file is left beside the table";

    // The tool is still there for the next save, and a folder that went away is named too.
    ASSERT_EQ(store.Write(), "");
    EXPECT_NE(Bytes(path).find("7|added|0.3750"), std::string::npos);
    fs::remove_all(folder.Path());
    error = store.Write();
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

// A program that stopped while saving the table holds its lock for good: the save gives up,
// naming the table, and the next one writes the tools it kept.
TEST_F(ToolTableStoreTest, ASaveGivesUpOnALockHeldTooLongAndKeepsItsToolsForTheNext)
{
    const std::string path = Copy("good.wtl");
    ToolTableStore store(path);
    ASSERT_TRUE(store.Set(Tool(7, "added", 0.375)));
    const OtherPrograms::ShortLockWait wait;
    {
        // Taken after the store has read its table, so that only the save meets the lock. It is
        // released at the end of the block, and the save after it goes through without another
        // Set.
        const TextFile::FolderLock stopped(path);
        const std::string error = store.Write();
        EXPECT_NE(error.find("\"" + path + "\" is held by another program's save"), std::string::npos) << error;
        EXPECT_EQ(Bytes(path), Bytes(kStoreData / "good.wtl"));
    }
    ASSERT_EQ(store.Write(), "");
    EXPECT_NE(Bytes(path).find("7|added|0.3750"), std::string::npos);
}

// Two programs with one table open, each saving its own edits.
TEST_F(ToolTableStoreTest, TwoStoresSavingOneFileKeepWhatEachSaved)
{
    const std::string path = folder.Write("shop.wtl", "1|first|0.1000|2|2|3.0000|0\r\n"
                                                      "2|second|0.2000|2|2|3.0000|0\r\n"
                                                      "3|third|0.3000|2|2|3.0000|0\r\n"
                                                      "4|fourth|0.4000|2|2|3.0000|0\r\n");
    // Both read the file before either saves, so each starts from the same four tools and knows
    // nothing of the other's edits until its own save.
    ToolTableStore one(path), two(path);
    ASSERT_TRUE(one.Set(Tool(1, "first, reground", 0.0950)));
    ASSERT_TRUE(one.Set(Tool(9, "new in one", 0.9000)));
    ASSERT_TRUE(one.Set(Tool(3, "third as one has it", 0.3100)));
    ASSERT_EQ(one.Write(), "");

    ASSERT_TRUE(two.Set(Tool(2, "second, reground", 0.1950)));
    ASSERT_TRUE(two.Set(Tool(3, "third as two has it", 0.3200)));  // changed by both: the later save stands
    ASSERT_TRUE(two.Set(Tool(4, "fourth", 0)));                      // taken out
    // This save finds tools 1 and 9 changed in the file by the first store and takes them in, as
    // the second never touched them. Its own edits of 2, 3 and 4 go over what the file holds.
    ASSERT_EQ(two.Write(), "");

    ToolTableStore reread(path);
    ExpectTool(reread, Tool(1, "first, reground", 0.0950));
    ExpectTool(reread, Tool(2, "second, reground", 0.1950));
    ExpectTool(reread, Tool(3, "third as two has it", 0.3200));
    ExpectTool(reread, Tool(9, "new in one", 0.9000));
    ToolTableEntry gone;
    EXPECT_FALSE(reread.Get(4, gone));
    // What the second took in is its own from now on.
    ExpectTool(two, Tool(9, "new in one", 0.9000));

    // The first, saving again, takes in the second's edits and keeps its own.
    ASSERT_TRUE(one.Set(Tool(5, "fifth", 0.5000)));
    // Tool 5 is the only edit since this store's last save. Its earlier version of tool 3 was
    // saved then and no longer counts as an edit, so the 0.3200 of the second store stands, and
    // tool 4 stays out.
    ASSERT_EQ(one.Write(), "");
    ToolTableStore last(path);
    ExpectTool(last, Tool(2, "second, reground", 0.1950));
    ExpectTool(last, Tool(3, "third as two has it", 0.3200));
    ExpectTool(last, Tool(5, "fifth", 0.5000));
    EXPECT_FALSE(last.Get(4, gone));
}

TEST_F(ToolTableStoreTest, SetKeepsACopyInTheSlotOfItsNumberAndWriteKeepsItInMemory)
{
    const std::string path = Copy("good.wtl");
    ToolTableStore store(path);
    // A line break inside a description would split the tool over two lines of the file, so Set
    // drops both characters and "line\r\nbreak" is kept as "linebreak".
    ToolTableEntry twelve = Tool(12, "line\r\nbreak", 0.25);
    ASSERT_TRUE(store.Set(twelve));
    twelve.diameter = 9;  // the store holds its own copy
    ASSERT_EQ(store.Write(), "");
    fs::remove(path);  // read again from the lines in memory, not the disk
    ASSERT_EQ(store.Read(), "");
    ExpectTool(store, {12, "linebreak", 0.25, 2, 2, 3, 0});

    // Replacing a tool replaces all its fields; a diameter of 0 takes it out at the next write.
    ASSERT_TRUE(store.Set(Tool(12, "replaced", 0)));
    // The file was removed above, and this save has to succeed without it. The Read that follows
    // then finds no line for tool 12, which empties its slot.
    ASSERT_EQ(store.Write(), "");
    ASSERT_EQ(store.Read(), "");
    ToolTableEntry got;
    EXPECT_FALSE(store.Get(12, got));
    EXPECT_EQ(Bytes(path).find("12|"), std::string::npos);
}

TEST_F(ToolTableStoreTest, SetRefusesWhatNoSlotOrLineCouldHold)
{
    ToolTableStore store(Copy("good.wtl"));
    ToolTableEntry nan = Tool(3, "x", 0.25);
    // NaN cannot be written as a number that reads back. The other refusals are the numbers 0 and
    // 129, just outside the slots, and a "|" that would shift the fields of the line.
    nan.rampAngle = std::numeric_limits<double>::quiet_NaN();
    for (const ToolTableEntry& refused : {Tool(0, "zero", 1), Tool(129, "beyond", 1), Tool(3, "1/4|end mill", 1), nan}) {
        SCOPED_TRACE(refused.description);
        EXPECT_FALSE(store.Set(refused));
        ToolTableEntry got;
        // Slot 3 is empty in good.wtl, so finding nothing there shows that a refused tool was not
        // stored in part.
        EXPECT_FALSE(store.Get(refused.number, got));
    }
}

TEST_F(ToolTableStoreTest, AClosedStoreKeepsItsToolsButWritesNothing)
{
    const std::string path = Copy("good.wtl");
    ToolTableStore store(path);
    store.Close();
    EXPECT_FALSE(store.IsOpen());
    // Closing gives up the file but not the slots, so Get still answers while Write returns
    // kNotLoaded and leaves the file alone.
    ExpectTool(store, {1, "1/8 end mill", 0.125, 2, 0, 0, 0});
    EXPECT_EQ(store.Write(), ToolTableStore::kNotLoaded);
    EXPECT_EQ(Bytes(path), Bytes(kStoreData / "good.wtl"));
}

TEST_F(ToolTableStoreTest, DescriptionsWrittenInOtherEncodingsAreReadAsUtf8)
{
    const std::string latin1 = folder.Write("latin1.wtl", "1|\xD8 6 fr\xE4ser|6.0000|2|2|3.0000|1\r\n");
    // UTF-16 with the low byte first, after its byte-order mark. The literal is cut into pieces
    // because a digit straight after "\xFE" or "\0" would be read as part of the escape. The zero
    // bytes inside are why the string is built with an explicit length, sizeof less the closing
    // zero.
    static const char utf16Bytes[] = "\xFF\xFE" "1\0|\0m\0i\0l\0l\0|\0" "1\0|\0" "2\0|\0" "0\0|\0" "0\0|\0" "0\0";
    const std::string utf16 = folder.Write("utf16.wtl", std::string(utf16Bytes, sizeof utf16Bytes - 1));
    ToolTableStore a(latin1), b(utf16);
    // The single bytes D8 and E4 become the UTF-8 pairs C3 98 and C3 A4; the rest of the
    // description is plain ASCII and stays as it is.
    ExpectTool(a, {1, "\xC3\x98 6 fr\xC3\xA4ser", 6, 2, 2, 3, 1});
    ExpectTool(b, {1, "mill", 1, 2, 0, 0, 0});
}

}  // namespace
