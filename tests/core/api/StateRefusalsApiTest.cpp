// The exported functions that depend on the machine's state, in every state it can be in.
#include "core/controller/ControllerTable.h"
#include "core/controller/ControllerValue.h"
#include "core/exec/StateMachine.h"
#include "core/tvApi.h"

#include "tests/core/ControllerFixture.h"
#include "tests/core/exec/StateMachineRig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

// The two bounds are inclusive, so this holds for the states numbered from kStateFileRunning to
// kStateFileSingleBlock, less the two macro states named here. It relies on the numeric order of
// the states: a state added between the bounds counts as a file run unless it is excluded too.
bool IsFileRunNotInMacroHold(StateNumber state)
{
    return state >= kStateFileRunning && state <= kStateFileSingleBlock && state != kStateFileMacroHold &&
           state != kStateFileMacroJogging;
}

class StateRefusalsApiTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // Lies under the fixture's home folder, so the base SetUp has to come first.
        program = (home.Path() / "part.tap").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(program) << "G0 X1\nG0 X2\n";
        ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\nG0 X2\nG0 X3\n"), 0);
    }

    Controller& C() { return *ControllerTable::Find(kInstance); }

    std::string program;
};

TEST_F(StateRefusalsApiTest, EachFunctionAnswersByTheStateItIsCalledIn)
{
    // Builds the expectation of a function that works in idle alone. The inner lambda copies the
    // refusal code, because it is called long after this parameter is gone.
    const auto onlyIdle = [](int refusal) {
        return [refusal](StateNumber state) { return state == kStateIdle ? 0 : refusal; };
    };
    const struct {
        const char* name;
        std::function<int()> call;
        std::function<int(StateNumber)> expected;
    } functions[] = {
        {"tvCntlLoadGcodeFile", [&] { return tvCntlLoadGcodeFile(kInstance, program.c_str()); }, onlyIdle(-18)},
        {"tvCntlRewindFile", [] { return tvCntlRewindFile(kInstance); }, onlyIdle(-18)},
        {"tvCntlSetValue of the line", [] { return tvCntlSetValue(kInstance, CV_LINE_NUMBER, 0, 1.0); }, onlyIdle(-18)},
        {"tvCntlDryRunToEntity", [] { return tvCntlDryRunToEntity(kInstance, 1); }, onlyIdle(-18)},
        {"tvCntlConfigStart", [] { return tvCntlConfigStart(kInstance); }, onlyIdle(-25)},
        {"tvCntlConfigStop", [] { return tvCntlConfigStop(kInstance); },
         [](StateNumber state) { return state == kStateConfig ? 0 : -25; }},
        {"tvToolPathGenerate",
         [this] {
             // The result is kept first, then the preview is stopped, so a generation that was
             // accepted does not run on into the next row.
             const int result = tvToolPathGenerate(kInstance);
             C().StopPreview();
             return result;
         },
         [](StateNumber state) { return IsFileRunNotInMacroHold(state) ? -18 : 0; }},
        {"tvCntlGetState",
         [] {
             int state = -1;
             return tvCntlGetState(kInstance, &state) == 0 ? state : -100;
         },
         [](StateNumber state) { return state; }},
        {"tvCntlIsInCycle",
         [] {
             int flag = -1;
             return tvCntlIsInCycle(kInstance, &flag) == 0 ? flag : -100;
         },
         [](StateNumber state) { return IsFileRunNotInMacroHold(state) ? 1 : 0; }},
    };
    // The state is entered again for every function and not once per state, because an accepted
    // call can move the machine: tvCntlConfigStart in idle leaves it in config, and the next row
    // would otherwise be asked in the wrong state.
    for (const StateNumber state : state_rig::kAllStates)
        for (const auto& f : functions) {
            SCOPED_TRACE(std::string(f.name) + " in " + StateMachineGetStateName(state).utf8_string() + " " +
                         std::to_string(state));
            ASSERT_TRUE(state_rig::Enter(C(), state));
            EXPECT_EQ(f.call(), f.expected(state));
        }
}

TEST_F(StateRefusalsApiTest, ConfigStartAndStopMoveTheMachineInAndOutOfConfig)
{
    EXPECT_EQ(tvCntlConfigStart(kInstance), 0);
    int state = -1;
    ASSERT_EQ(tvCntlGetState(kInstance, &state), 0);
    EXPECT_EQ(state, kStateConfig);
    // The first start has left idle, so the second gets the same refusal as in other states that
    // are not idle.
    EXPECT_EQ(tvCntlConfigStart(kInstance), -25);
    EXPECT_EQ(tvCntlConfigStop(kInstance), 0);
    ASSERT_EQ(tvCntlGetState(kInstance, &state), 0);
    EXPECT_EQ(state, kStateIdle);
}

TEST_F(StateRefusalsApiTest, ADryRunNeedsALoadedProgram)
{
    // Loading an empty text succeeds but leaves nothing to run. The refusal below therefore comes
    // in idle, where the state alone would allow the dry run.
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, ""), 0);
    EXPECT_EQ(tvCntlDryRunToEntity(kInstance, 1), -18);
    EXPECT_EQ(C().GetState(), kStateIdle);
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\n"), 0);
    EXPECT_EQ(tvCntlDryRunToEntity(kInstance, 1), 0);
    EXPECT_EQ(C().GetState(), kStateDryRun);
}

}  // namespace
