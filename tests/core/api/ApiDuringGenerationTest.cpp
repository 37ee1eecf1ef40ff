// The exported functions of values, tools, fixtures and the machine-state stack called from
// two threads while the preview generation runs the same machine state on its worker: every
// call answers, and the memory stays sound (run under the address and thread sanitizers).
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/controller/ControllerValue.h"
#include "core/toolpath/ToolPath.h"
#include "tests/core/ControllerFixture.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

// A program that writes parameters of every kind as it goes: common variables, work offsets
// (G10), tool offsets (G43 reads the tool table), positions and modal groups.
std::string ParameterHeavyProgram(int rounds)
{
    std::string text = "G21 G90 G17 F300\nT2 M6\nG43 H2\n";
    for (int i = 0; i < rounds; ++i) {
        const std::string n = std::to_string(i % 50);
        text += "#" + std::to_string(500 + i % 100) + "=[#500+" + n + "]\n";
        text += "#1" + std::to_string(100 + i % 400) + "=" + n + "\n";
        text += "G10 L2 P" + std::to_string(1 + i % 6) + " X" + n + " Y-" + n + "\n";
        text += "G0 X" + n + " Y" + n + " Z1\n";
        text += "G1 Z-1\n";
        text += "G2 X" + std::to_string(i % 50 + 10) + " Y" + n + " I5 J0\n";
    }
    return text + "M30\n";
}

class ApiDuringGenerationTest : public ControllerFixture {
protected:
    static constexpr int kGenerations = 4;

    // Runs `calls` on two threads until the generation has run kGenerations times.
    template <typename Calls>
    void HammerWhileGenerating(Calls calls)
    {
        ASSERT_EQ(tvCntlLoadGcodeString(kInstance, ParameterHeavyProgram(400).c_str()), 0);
        std::atomic<bool> done{false};
        std::thread first([&] {
            for (int round = 0; !done; ++round) calls(round);
        });
        std::thread second([&] {
            for (int round = 0; !done; ++round) calls(round + 7);
        });
        ToolPath& path = *ControllerTable::Find(kInstance)->GetToolPath();
        for (int generation = 0; generation < kGenerations; ++generation) {
            EXPECT_EQ(tvToolPathGenerate(kInstance), 0);
            path.WaitForGeneration();
        }
        done = true;
        first.join();
        second.join();
    }
};

TEST_F(ApiDuringGenerationTest, ParametersAndValuesAreReadAndWrittenSafely)
{
    HammerWhileGenerating([](int round) {
        double value = 0.0;
        const int number = round % 2 == 0 ? 500 + round % 100 : 5221 + round % 120;
        EXPECT_EQ(tvCntlSetPoundVar(kInstance, number, round), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetPoundVar(kInstance, 1100 + round % 400, &value), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetPoundVar(kInstance, 4003, &value), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetValue(kInstance, CV_INTERP_POSITION, round % 6, &value), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetValue(kInstance, CV_TOOL_OFFSET, 2, &value), ApiResult::Ok);
        EXPECT_EQ(tvCntlSetValue(kInstance, CV_AXIS_SCALE, round % 6, 1.0), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetValue(kInstance, CV_LINE_COUNT, 0, &value), ApiResult::Ok);
        double group = 0.0;
        EXPECT_EQ(tvCntlGetModalGroup(kInstance, round % 26, &group), ApiResult::Ok);
        int units = 0, flag = 0;
        EXPECT_EQ(tvCntlGetUnitsCurrent(kInstance, &units), ApiResult::Ok);
        EXPECT_EQ(tvCntlSetDiaMode(kInstance, 0), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetDiaMode(kInstance, &flag), ApiResult::Ok);
        InterpreterData data{};
        EXPECT_EQ(tvCntlGcodeInterpGetData(kInstance, &data), ApiResult::Ok);
        EXPECT_EQ(tvSpindleSetCommandRPM(kInstance, 100 + round % 50), ApiResult::Ok);
    });
}

TEST_F(ApiDuringGenerationTest, ToolsAndDescriptionsAreReadAndWrittenSafely)
{
    HammerWhileGenerating([](int round) {
        const int tool = 1 + round % 5;
        double value = 0.0;
        EXPECT_EQ(tvToolSetData(kInstance, round % 10, tool, round * 0.5), ApiResult::Ok);
        EXPECT_EQ(tvToolGetData(kInstance, round % 10, tool, &value), ApiResult::Ok);
        const std::string text = "tool " + std::to_string(round);
        EXPECT_EQ(tvToolSetDesc(kInstance, tool, text.c_str()), ApiResult::Ok);
        char description[32];
        EXPECT_EQ(tvToolGetDesc(kInstance, tool, description, sizeof description), ApiResult::Ok);
        int current = 0;
        EXPECT_EQ(tvToolGetCurrent(kInstance, &current), ApiResult::Ok);
        EXPECT_EQ(tvToolGetSelected(kInstance, &current), ApiResult::Ok);
        EXPECT_EQ(tvToolSetCurrent(kInstance, tool), ApiResult::Ok);
    });
}

TEST_F(ApiDuringGenerationTest, MachineStateStackAndFilesAreUsedSafely)
{
    const std::string tools = (home.Path() / "tools.ini").string();
    const std::string fixtures = (home.Path() / "fixtures.ini").string();
    ASSERT_EQ(tvToolLoadFile(kInstance, tools.c_str()), ApiResult::FileEmpty);
    ASSERT_EQ(tvFixtureLoadFile(kInstance, fixtures.c_str()), ApiResult::FileEmpty);
    HammerWhileGenerating([](int round) {
        EXPECT_EQ(tvCntlMachineStatePush(kInstance), ApiResult::Ok);
        EXPECT_EQ(tvCntlSetPoundVar(kInstance, 7000 + round % 500, round), ApiResult::Ok);
        EXPECT_EQ(tvCntlMachineStatePop(kInstance), ApiResult::Ok);
        if (round % 50 == 0) {
            EXPECT_EQ(tvCntlMachineStateClear(kInstance), ApiResult::Ok);
            EXPECT_EQ(tvToolSaveFile(kInstance), ApiResult::Ok);
            EXPECT_EQ(tvFixtureSaveFile(kInstance), ApiResult::Ok);
        }
    });
}

}  // namespace
