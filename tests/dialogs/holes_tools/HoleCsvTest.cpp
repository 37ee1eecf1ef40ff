/*
 * Holds the reader of hole lists to fixture files and to texts parsed in memory. ReadFile and
 * Parse each take the number of rows the list can hold and give an Import with its rows, the
 * numbers of the lines skipped and the count of lines left out; the Import of a file that cannot
 * be read carries an error as well. Report turns an Import into the message text, which is empty
 * when every line was taken. Cells come back as text, so rows are compared as strings.
 */
#include "dialogs/holes_tools/HoleCsv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string kData = DEVIZEV_TEST_DATA_DIR "/holes/";
constexpr size_t kGrid = 20;

struct FileCase {
    const char* file;
    std::vector<HoleCsv::Row> rows;
    // Line numbers count from 1 and include blank lines: in junk-rows.csv six skipped lines and
    // two rows make eight, yet the last number is 9.
    std::vector<size_t> skipped;
    size_t leftOut;
    bool readable;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.file;
}

// The rows expected of too-many-rows.csv: (1, 2), (2, 4) and so on up to (count, 2 * count).
std::vector<HoleCsv::Row> Numbered(int count)
{
    std::vector<HoleCsv::Row> rows;
    for (int i = 1; i <= count; ++i) rows.push_back({std::to_string(i), std::to_string(2 * i)});
    return rows;
}

class HoleFiles : public testing::TestWithParam<FileCase> {};

TEST_P(HoleFiles, AreReadIntoTheRowsTheySkipAndLeaveOut)
{
    const FileCase& c = GetParam();
    const HoleCsv::Import import = HoleCsv::ReadFile(kData + c.file, kGrid);
    EXPECT_EQ(import.error.empty(), c.readable) << import.error;
    // Fatal, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(import.rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(import.rows[i].x, c.rows[i].x) << "row " << i;
        EXPECT_EQ(import.rows[i].y, c.rows[i].y) << "row " << i;
    }
    EXPECT_EQ(import.skippedLines, c.skipped);
    EXPECT_EQ(import.leftOut, c.leftOut);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HoleFiles,
    testing::Values(
        // Blanks round a number are no part of it.
        FileCase{"good.csv", {{"1.5", "2.5"}, {"-3", "4.25"}, {"0", "-0.5"}}, {}, 0, true},
        // A heading, trailing letters, another separator, a missing cell and a number beyond a
        // double's range: each line skipped by its number; a blank line is passed over and a
        // third cell ignored.
        FileCase{"junk-rows.csv", {{"1", "2"}, {"9", "10"}}, {1, 3, 4, 5, 6, 9}, 0, true},
        FileCase{"too-many-rows.csv", Numbered(20), {}, 5, true},
        FileCase{"utf16.csv", {{"1.25", "2"}, {"3", "4.5"}}, {}, 0, true},
        FileCase{"utf8-mark.csv", {{"7", "8"}}, {}, 0, true},
        FileCase{"cr-ends.csv", {{"1", "2"}, {"3", "4"}}, {}, 0, true},
        FileCase{"folder.csv", {}, {}, 0, false},
        FileCase{"missing.csv", {}, {}, 0, false}),
    [](const testing::TestParamInfo<FileCase>& info) {
        std::string name = info.param.file;
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so
        // "utf8-mark.csv" becomes "utf8_mark_csv".
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(HoleCsv, ReportsSkippedLinesByNumberAndTheLinesLeftOut)
{
    const HoleCsv::Import import = HoleCsv::ReadFile(kData + "junk-rows.csv", kGrid);
    EXPECT_EQ(HoleCsv::Report(import, kGrid),
              "Lines 1, 3, 4, 5, 6 and 9 are not an X and a Y number and were skipped");
    EXPECT_EQ(HoleCsv::Report(HoleCsv::ReadFile(kData + "too-many-rows.csv", kGrid), kGrid),
              "The list holds 20 holes: 5 more lines were left out");
    EXPECT_EQ(HoleCsv::Report(HoleCsv::ReadFile(kData + "good.csv", kGrid), kGrid), "");
    // With room for one row, "a" is skipped, (1, 2) is kept and "3,4" is left out, so both
    // sentences appear, one to a line.
    EXPECT_EQ(HoleCsv::Report(HoleCsv::Parse("a\n1,2\n3,4\n", 1), 1),
              "Line 1 is not an X and a Y number and was skipped\nThe list holds 1 holes: 1 more line was left out");
}

TEST(HoleCsv, NamesAtMostTenSkippedLinesAndCountsTheRest)
{
    std::string text;
    for (int i = 0; i < 13; ++i) text += "junk\n";
    EXPECT_EQ(HoleCsv::Report(HoleCsv::Parse(text, kGrid), kGrid),
              "Lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 3 more are not an X and a Y number and were skipped");
}

TEST(HoleCsv, AFileThatCannotBeReadIsNamedInTheReport)
{
    const std::string path = kData + "missing.csv";
    EXPECT_EQ(HoleCsv::Report(HoleCsv::ReadFile(path, kGrid), kGrid), "The file " + path + " cannot be read");
}

TEST(HoleCsv, AFileTooLargeForAListIsNotRead)
{
    TempDir dir;
    // One byte over the limit is enough to be refused.
    const std::string path = dir.Write("huge.csv", std::string(HoleCsv::kMaxFileBytes + 1, '1'));
    const HoleCsv::Import import = HoleCsv::ReadFile(path, kGrid);
    EXPECT_EQ(import.error, "The file " + path + " is too large for a list of holes");
    EXPECT_TRUE(import.rows.empty());
}

TEST(HoleCsv, ReadsNumbersWithAPointUnderACommaDecimalLocale)
{
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale";
    const HoleCsv::Import import = HoleCsv::Parse("1.5,2.25\n1,5,2\n", kGrid);
    // Restored before the first assertion, since a failing ASSERT returns at once and would leave
    // the comma locale set for the tests that follow.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(import.rows.size(), 2u);
    EXPECT_EQ(import.rows[0].x, "1.5");
    // A comma is always a separator: "1,5,2" is the hole (1, 5).
    EXPECT_EQ(import.rows[1].y, "5");
    EXPECT_TRUE(import.skippedLines.empty());
}

}  // namespace
