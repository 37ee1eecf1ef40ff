// Generation through the knife and printer dialects, chosen by the profile's machine type: the
// display records carry the blade's angle and the extruder's position.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/toolpath/ToolPath.h"
#include "tests/core/ControllerFixture.h"

#include <string>
#include <vector>

namespace {

class DialectGenerationTest : public ControllerFixture {
protected:
    void UseMachine(int type)
    {
        // Cleaning up saves the profile: it is written in between.
        ASSERT_EQ(tvCntlCleanup(kInstance), 0);
        WriteProfile("[DefaultMode]\nControlMode=" + std::to_string(type) + "\n");
        ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
    }

    std::vector<ToolPathDisplayRecord> Generate(const std::string& program)
    {
        EXPECT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
        EXPECT_EQ(tvToolPathGenerate(kInstance), 0);
        ControllerTable::Find(kInstance)->GetToolPath()->WaitForGeneration();
        std::vector<ToolPathDisplayRecord> records;
        void* record = nullptr;
        while (tvToolPathGetExecution(kInstance, int(records.size()), &record, nullptr) == 0)
            records.push_back(*static_cast<const ToolPathDisplayRecord*>(record));
        return records;
    }
};

TEST_F(DialectGenerationTest, AKnifeProgramRecordsTheLiftsAndTheBladeAngles)
{
    UseMachine(3);  // in inches, the profile's units
    const auto records = Generate("G20 G90 F100\nG0 X0 Y0 Z1\nG1 Z-1\nG1 X10\nG1 Y5\nG0 Z1\nM30\n");
    // The rapid, the plunge, the turn in place and the cut along X, the lift, the turn and the
    // way down, the cut along Y, the rapid up.
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records[3].end[0], 10.0f);
    EXPECT_EQ(records[3].end[3], 0.0f);
    EXPECT_TRUE(records[4].IsRapid());
    EXPECT_EQ(records[4].end[2], 0.5f);
    EXPECT_EQ(records[5].end[3], 90.0f);
    EXPECT_EQ(records[6].end[2], -1.0f);
    EXPECT_EQ(records[7].end[1], 5.0f);
    EXPECT_EQ(records[7].end[3], 90.0f);
}

TEST_F(DialectGenerationTest, APrinterProgramRecordsTheExtruderOnC)
{
    UseMachine(4);
    const auto records = Generate("G21 G90 F1200\nM83\nG1 X10 E0.5\nG1 Y5 E0.25\nG1 X0 E0.5\nG1 Y0 E0.25\nM30\n");
    ASSERT_EQ(records.size(), 4u);
    const float extruded[] = {0.5f, 0.75f, 1.25f, 1.5f};
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].end[5], extruded[i]) << i;
}

}  // namespace
