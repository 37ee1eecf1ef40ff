/*
 * Checks the G-code text that opens a job, comparing whole outputs so that a stray line, blank or
 * line end fails too.
 */
#include "operations/records/opJobSettings.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

std::string Header(const JobSetup& j)
{
    opJobSettings op(j);
    ToolRecord tool;
    op.GenerateGCode(j, tool);
    return op.GetGcodeText();
}

TEST(JobHeader, WithoutCommentsIsExactlyThreeLines)
{
    JobSetup j;
    j.CustomCode = "G40";
    j.Units = 0;
    EXPECT_EQ(Header(j), "G98 G80 G17 G90 G54 G64 G91.1\r\nG40\r\nG20 G90\r\n");
    // Empty custom code still takes its line, so the header stays three lines long with a blank
    // second one.
    j.CustomCode = "";
    j.Units = 1;
    EXPECT_EQ(Header(j), "G98 G80 G17 G90 G54 G64 G91.1\r\n\r\nG21 G90\r\n");
    // A units value of 7 comes out as G21, as 1 does; only 0 above gives G20.
    j.Units = 7;
    EXPECT_EQ(Header(j), "G98 G80 G17 G90 G54 G64 G91.1\r\n\r\nG21 G90\r\n");
}

TEST(JobHeader, CustomCodePassesVerbatim)
{
    JobSetup j;
    // Nested brackets and the line break must survive here, whereas brackets in the material's
    // name turn square inside its comment.
    j.CustomCode = "(my (own) code)\r\nG40";
    EXPECT_EQ(Header(j), "G98 G80 G17 G90 G54 G64 G91.1\r\n(my (own) code)\r\nG40\r\nG20 G90\r\n");
}

TEST(JobHeader, WithCommentsNamesMaterialStrategyAndHeights)
{
    JobSetup j;
    j.UseGcodeComments = true;
    j.Material = "Steel (1018)";
    j.Strategy = "Equal ";
    j.Rapid = 1;
    j.Clear = 0.1;
    const std::string text = Header(j);
    // The date and time change with each run, so they are matched by digit pattern only.
    const std::regex expected(
        "\\(\\*\\*\\*New File Started\\*\\*\\*\\)\r\n"
        "\\(created by Qls Dizi, V4\\)\r\n"
        "\\(New File Started [0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\)\r\n"
        "\\(posted for Steel \\[1018\\] \\)\r\n"
        "\\(Strategy: Equal \\)\r\n"
        "\\(Rapid height: 1\\.0000  Clearance height: 0\\.1000 \\)\r\n"
        "G98 G80 G17 G90 G54 G64 G91\\.1\r\n"
        "\r\n"
        "G20 G90\r\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

}  // namespace
