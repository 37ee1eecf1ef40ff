// Generation on a lathe controller: the profile's machine type makes the file executor run the
// lathe dialect, and a turning program becomes display records of its moves, arcs and thread
// passes, with X as the radius it cuts at.
#include "tests/core/toolpath/GenerationFixture.h"
#include "tests/core/toolpath/ProgramFixture.h"

#include <string>

namespace {

class LatheGenerationTest : public GenerationFixture {
protected:
    // A millimetre lathe programmed in diameter (MillMode 0 makes machine type 1).
    void SetUp() override
    {
        WriteProfile("[DefaultMode]\nMillMode=0\nUnitsMode=G21\n");
        GenerationFixture::SetUp();
    }
};

TEST_F(LatheGenerationTest, ATurningProgramBecomesRecordsOfItsMovesArcsAndThreadPasses)
{
    int type = 0;
    ASSERT_EQ(tvCntlGetMode(kInstance, &type), 0);
    ASSERT_EQ(type, 1);
    ASSERT_EQ(Generate("G18 G21 G98\nS800 M3\nG0 X40 Z2\nG1 Z-10 F100\nU10 W-5\nG2 X60 Z-20 R5\n"
                       "G0 X62 Z2\nG92 X38 Z-10 F1.5\nM30\n"),
              10);
    EXPECT_TRUE(Record(0).IsRapid());
    EXPECT_FLOAT_EQ(Record(0).end[0], 20.0f);  // X40 is a diameter
    EXPECT_FLOAT_EQ(Record(1).end[2], -10.0f);
    EXPECT_FLOAT_EQ(Record(2).end[0], 25.0f);  // U10 moves 5 on the radius
    EXPECT_FLOAT_EQ(Record(2).end[2], -15.0f);
    const ToolPathDisplayRecord& arc = Record(3);
    EXPECT_FALSE(arc.IsStraight());
    EXPECT_FLOAT_EQ(arc.end[0], 30.0f);
    EXPECT_FLOAT_EQ(arc.normal[1], 1.0f);
    // The G92 pass: to the thread's start, the thread and its pull-out, back.
    EXPECT_TRUE(Record(5).IsRapid());
    EXPECT_FLOAT_EQ(Record(5).end[0], 19.0f);
    EXPECT_FALSE(Record(6).IsRapid());
    EXPECT_FLOAT_EQ(Record(6).end[2], -8.5f);
    EXPECT_FLOAT_EQ(Record(7).end[0], 20.5f);
    EXPECT_EQ(Record(7).source_line, 7);
    EXPECT_EQ(LastError(), "");
}

TEST_F(LatheGenerationTest, AMachineTypeSetLaterChangesTheDialectOfTheNextPreview)
{
    ASSERT_EQ(tvCntlSetMode(kInstance, 0), 0);
    EXPECT_EQ(Generate("G0 X10 Y0 Z0\nG91 G0 X1\nM30\n"), 2);  // a mill knows G91
    EXPECT_EQ(LastError(), "");
    ASSERT_EQ(tvCntlSetMode(kInstance, 2), 0);
    ASSERT_EQ(tvCntlSetDiaMode(kInstance, 0), 0);
    EXPECT_EQ(Generate("G18\nG0 X10 Z0\nG0 U1\nM30\n"), 2);
    EXPECT_FLOAT_EQ(Record(1).end[0], 11.0f);
    EXPECT_EQ(Generate("G91 G0 X1\nM30\n"), 0);  // a lathe does not
    EXPECT_NE(LastError().find("Unknown g code used"), std::string::npos) << LastError();
}

// A sub-program repeated a hundred million times: every repeat counts against the bounds.
TEST_F(LatheGenerationTest, RepeatsOfASubProgramCountAgainstTheLineLimit)
{
    // A bound below the default keeps the test quick under the sanitizers.
    ControllerTable::Find(kInstance)->ProfileWriteInt("Preferences", "PreviewLineLimit", 100000);
    const std::string path = DEVIZEV_TEST_DATA_DIR "/repro/gcode_hang_lathe-m98-repeat-99999999.ngc";
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, path.c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ASSERT_TRUE(GenerationEndsByItself(*ControllerTable::Find(kInstance)->GetToolPath()))
        << "the generation never stopped by itself";
    const std::string error = LastError();
    EXPECT_NE(error.find("Preview stopped: the program ran more than"), std::string::npos) << error;
}

}  // namespace
