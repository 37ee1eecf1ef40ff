/*
 * Calls the hooks of a plain BackEndHooks object and compares each answer with a fixed number. A
 * table pairs a hook's name with a closure that calls it with sample arguments and with the
 * expected result, and one loop runs the table. Switching an output, asking whether motion is
 * done, and beginning or finishing a tool change answer 1, while the other rows answer 0. The rows
 * share one const object and do not depend on their order.
 */
#include "core/interp/BackEndHooks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every hook's fixed answer: the callers take their path of nothing to wait for and
// nothing failed.
TEST(BackEndHooks, AnswerWithTheirFixedResults)
{
    // Const on purpose of the check: a hook that lost its const qualifier would no longer compile
    // here.
    const BackEndHooks hooks;
    const double values[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* hook;
        // Returning double lets hooks with different arithmetic result types share one table, with
        // true arriving as 1 and false as 0.
        std::function<double()> call;
        double result;
    };
    // The closures capture by reference, which holds because the hooks object and the values
    // outlive the table.
    const Case cases[] = {
        {"SetOutputSignal", [&] { return hooks.SetOutputSignal(SIGNAL_MACRO_ALARM, 1); }, 1},
        {"GetInputSignal", [&] { return hooks.GetInputSignal(SIGNAL_MACRO_RUN); }, 0},
        {"HasMoveTag", [&] { return hooks.HasMoveTag(); }, 0},
        {"GetMoveTag", [&] { return hooks.GetMoveTag(); }, 0},
        {"IsMotionDone", [&] { return hooks.IsMotionDone(); }, 1},
        {"IsMotionBusy", [&] { return hooks.IsMotionBusy(); }, 0},
        {"MotionMoveLinear", [&] { return hooks.MotionMoveLinear(values, "", nullptr); }, 0},
        {"MotionMoveFull", [&] { return hooks.MotionMoveFull(values, values, values, values, 1, "", nullptr); }, 0},
        {"MotionSend", [&] { return hooks.MotionSend("hold", nullptr); }, 0},
        {"MotionStartProbe", [&] { return hooks.MotionStartProbe(); }, 0},
        {"MotionStopProbe", [&] { return hooks.MotionStopProbe(); }, 0},
        {"MotionCycleStart", [&] { return hooks.MotionCycleStart(); }, 0},
        {"MotionStop", [&] { return hooks.MotionStop(); }, 0},
        {"MotionStopHoming", [&] { return hooks.MotionStopHoming(); }, 0},
        {"SetMotionMode", [&] { return hooks.SetMotionMode(3); }, 0},
        {"CallEventMacro", [&] { return hooks.CallEventMacro("m6end", 3, {}); }, 0},
        {"CallSpindleToolMacro", [&] { return hooks.CallSpindleToolMacro("spindlespeed", 4, {1500.0, 0.0}, 1); }, 0},
        {"ToolChangeBegin", [&] { return hooks.ToolChangeBegin(5); }, 1},
        {"ToolChangeFinish", [&] { return hooks.ToolChangeFinish(5); }, 1},
        {"GetExtraOffset", [&] { return hooks.GetExtraOffset(2, nullptr); }, 0},
        {"GetToolPathViewValue", [&] { return hooks.GetToolPathViewValue(3); }, 0},
        {"ProbeFileOpen", [&] { return hooks.ProbeFileOpen("probe.txt", "%f", true); }, 0},
        {"ProbeFileClose", [&] { return hooks.ProbeFileClose(); }, 0},
        {"MpgMoveCounts", [&] { return hooks.MpgMoveCounts(0, 10); }, 0},
        {"ConfigExitHookA", [&] { return hooks.ConfigExitHookA(); }, 0},
        {"ConfigExitHookC", [&] { return hooks.ConfigExitHookC(); }, 0},
    };
    // The expectation does not stop the loop, so one run names every hook whose answer has
    // changed.
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), c.result) << c.hook;
}

}  // namespace
