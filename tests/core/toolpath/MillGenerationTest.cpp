// Generation through the controller's own mill dialect: the program text the application
// loads becomes display records of its moves and arcs.
#include "core/Controller.h"
#include "core/ControllerTable.h"
#include "core/ToolPath.h"
#include "tests/core/ControllerFixture.h"

#include <string>

class MillGenerationTest : public ControllerFixture {
protected:
    // Loads the text, generates and waits; the number of records.
    int Generate(const std::string& program)
    {
        EXPECT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
        EXPECT_EQ(tvToolPathGenerate(kInstance), 0);
        ControllerTable::Find(kInstance)->GetToolPath()->WaitForGeneration();
        int count = 0;
        void* record = nullptr;
        while (tvToolPathGetExecution(kInstance, count, &record, nullptr) == 0) ++count;
        return count;
    }
    const ToolPathDisplayRecord& Record(int index)
    {
        void* record = nullptr;
        EXPECT_EQ(tvToolPathGetExecution(kInstance, index, &record, nullptr), 0);
        return *static_cast<const ToolPathDisplayRecord*>(record);
    }
    std::string LastError()
    {
        char text[2048] = {};
        return tvCntlGetLastError(kInstance, text, sizeof text) == 0 ? text : "";
    }
};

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

TEST_F(MillGenerationTest, ProgramWithoutMotionLeavesNoRecords)
{
    EXPECT_EQ(Generate("G20 G90\n(setup only)\nM30\n"), 0);
    EXPECT_EQ(LastError(), "");
}
