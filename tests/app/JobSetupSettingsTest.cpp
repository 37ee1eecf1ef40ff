/*
 * Sets JobSetup fields, passes them through JobSetupSettings::Write and Read, and compares both
 * the stored text and the fields that come back. Settings turns text into a configuration object
 * and Text turns one back into text, so no settings file is needed. The last test needs real
 * files, since a table name is kept or dropped by whether its file exists.
 */
#include "app/JobSetupSettings.h"

#include "tests/app/SettingsText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/sstream.h>


namespace {

class JobSetupSettingsTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so wxWidgets is started before the body runs
    // and shut down after the body's own settings objects are gone.
    wxInitializer toolkit;
};

TEST_F(JobSetupSettingsTest, WritesTheKeysInOrderAndReadsThemBack)
{
    auto settings = Settings("");
    JobSetup job;
    job.Units = 1;
    job.Strategy = " As Entered";
    job.MatNum = 4;
    job.FileName = "/jobs/part.tap";
    job.Material = "Cast Iron";
    job.CustomCode = "G17\r\nG40";
    job.Rapid = 1.5;
    job.Clear = 0.125;
    job.ToolTableName = "/tables/a.wtl";
    job.MaxRPM = 4500;
    JobSetupSettings::Write(*settings, job);
    // The leading space forces quotes, the line break is stored as escapes, and numbers get four
    // decimals, so 1.5 becomes 1.5000. ToolTableName and MaxRPM were set above but are not
    // written.
    EXPECT_EQ(Text(*settings), "[JobSetup]\nUnits=1\nStrategy=\" As Entered\"\nMatNum=4\nFileName=/jobs/part.tap\n"
                               "Material=Cast Iron\nCustomCode=G17\\r\\nG40\nRapid=1.5000\nClear=0.1250\n");

    JobSetup read;
    JobSetupSettings::Read(*Settings(Text(*settings)), read);
    EXPECT_EQ(read.Units, 1);
    EXPECT_EQ(read.Strategy, " As Entered");
    EXPECT_EQ(read.MatNum, 4);
    EXPECT_EQ(read.FileName, "/jobs/part.tap");
    EXPECT_EQ(read.Material, "Cast Iron");
    EXPECT_EQ(read.CustomCode, "G17\r\nG40");
    EXPECT_EQ(read.Rapid, 1.5);
    EXPECT_EQ(read.Clear, 0.125);
    EXPECT_EQ(read.MaxRPM, 0);  // the limits are not the New Job command's to remember
}

TEST_F(JobSetupSettingsTest, MissingOrOddValuesLeaveTheFieldsAsTheyWere)
{
    JobSetup job;
    job.Rapid = 3;
    job.Units = 1;
    // A leading number is enough: "0.5mm" gives 0.5 and "2x" gives 2. "abc" has none, so Rapid
    // stays 3, and the absent Units stays 1.
    JobSetupSettings::Read(*Settings("[JobSetup]\nRapid=abc\nClear=0.5mm\nMatNum=2x\n"), job);
    EXPECT_EQ(job.Rapid, 3);
    EXPECT_EQ(job.Clear, 0.5);
    EXPECT_EQ(job.MatNum, 2);
    EXPECT_EQ(job.Units, 1);
    EXPECT_TRUE(job.Material.empty());
}

TEST_F(JobSetupSettingsTest, ATableNameThatNamesNoFileIsForgotten)
{
    TempDir dir;
    const std::string table = dir.Write("a.wtl", "[Tool1]\n");
    for (const auto& [stored, kept] : std::initializer_list<std::pair<std::string, std::string>>{
             {table, table}, {(dir.Path() / "gone.wtl").string(), ""}, {"%WORKING_DIR%/ToolTable/a.wtl", ""}}) {
        JobSetup job;
        JobSetupSettings::Read(*Settings("[JobSetup]\nToolTableName=" + stored + "\n"), job);
        EXPECT_EQ(job.ToolTableName, kept) << stored;
    }
}

}  // namespace
