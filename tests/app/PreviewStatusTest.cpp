// The words under the preview: which operation wrote the program line the core names.
#include "app/PreviewStatus.h"
#include "operations/records/opEnterGcode.h"
#include "tests/app/JobFixture.h"

#include <gtest/gtest.h>

using namespace JobFixture;

namespace {

// The five rows of the fixture, then the user's own code at row 5: three program lines with
// an empty one and CR, LF and CRLF ends among them.
class PreviewStatusTest : public testing::Test {
protected:
    void SetUp() override
    {
        AppendFiveRows(jobs);
        jobs.Append(std::make_unique<opEnterGcode>(UserGCodeParams{"G04 P1\r\n\nM01\rG999"}));
        jobs.RegenerateAll();
    }

    // Line number (1-based) of the first line of a row, counted over the whole program.
    int FirstLineOf(int row) const
    {
        for (int line = 1;; ++line) {
            const int found = PreviewStatus::RowOfProgramLine(jobs, line);
            if (found == row) return line;
            if (found < 0 || found > row) return -1;
        }
    }

    JobList jobs;
};

TEST_F(PreviewStatusTest, EveryLineBelongsToTheOperationThatWroteIt)
{
    EXPECT_EQ(PreviewStatus::RowOfProgramLine(jobs, 1), 0);
    const int user = FirstLineOf(5);
    ASSERT_GT(user, 1);
    // The user's three lines; the disabled circle at row 3 wrote none.
    EXPECT_EQ(PreviewStatus::RowOfProgramLine(jobs, user + 2), 5);
    EXPECT_EQ(PreviewStatus::RowOfProgramLine(jobs, user + 3), -1);
    EXPECT_EQ(FirstLineOf(3), -1);
    EXPECT_EQ(PreviewStatus::RowOfProgramLine(jobs, user - 1), 4);
    EXPECT_EQ(PreviewStatus::RowOfProgramLine(jobs, 0), -1);
    EXPECT_EQ(PreviewStatus::RowOfProgramLine(jobs, -3), -1);
}

TEST_F(PreviewStatusTest, AnErrorNamesTheOperationOfItsLine)
{
    const int bad = FirstLineOf(5) + 2;
    const std::string line = "Line " + std::to_string(bad);
    EXPECT_EQ(PreviewStatus::DescribeError(jobs, line + ": Unknown g code used"),
              line + " (operation 6, User G Code): Unknown g code used");

    // Texts that name no line of the program stay as the core wrote them.
    for (const std::string& text : {std::string("Line 99999: beyond the program"), std::string("Line: no number"),
                                    std::string("Line 3 without a colon"), std::string("Line 99999999999999999999: x"),
                                    std::string("File \"a.nc\", Line 2: in a file"), std::string()})
        EXPECT_EQ(PreviewStatus::DescribeError(jobs, text), text);
}

}  // namespace
