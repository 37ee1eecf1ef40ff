// The spindle through the exported Spindle family and its own operations.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "tests/core/ControllerFixture.h"

#include <array>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

class SpindleTest : public ControllerFixture {
protected:
    Spindle& spindle() { return ControllerTable::Find(kInstance)->GetSpindle(); }

    // Neither call compares the two limits, so a minimum above the maximum can be set, which the
    // 300..200 case below needs.
    void SetLimits(int range, double min, double max)
    {
        ASSERT_EQ(tvSpindleSetMaxRPM(kInstance, range, max), 0);
        ASSERT_EQ(tvSpindleSetMinRPM(kInstance, range, min), 0);
    }

    // Each read removes a message, so the helper serves both to collect the errors and to throw
    // away those of earlier steps.
    std::vector<std::string> DrainErrors()
    {
        std::vector<std::string> errors;
        char buffer[256];
        while (tvCntlGetLastError(kInstance, buffer, sizeof buffer) == 0) errors.push_back(buffer);
        return errors;
    }
};

TEST_F(SpindleTest, CommandsAreClampedByTheCurrentRange)
{
    struct Case {
        double min, max, command;
        double stored;      // the commanded RPM kept
        double effective;   // what GetCommandRPM answers
        bool capped;        // "Spindle speed capped by current range!" reported
    } cases[] = {
        {0, 1000, 500, 500, 500, false},
        {0, 1000, -500, 500, 500, false},
        {0, 400, 500, 400, 400, true},
        {300, 1000, 100, 300, 300, true},
        {300, 200, 250, 300, 300, true},  // MinRPM wins over a lower MaxRPM
        {0, 0, 1200, 0, 0, true},         // a range never set turns nothing
    };
    // All cases reuse range 5. The limits are set before the range is selected, and the errors of
    // both steps are drained, so the last error seen afterwards belongs to the command alone.
    for (const Case& k : cases) {
        SetLimits(5, k.min, k.max);
        ASSERT_EQ(tvSpindleSetRange(kInstance, 5), 0);
        DrainErrors();
        ASSERT_EQ(tvSpindleSetCommandRPM(kInstance, k.command), 0);
        double effective = -1.0;
        tvSpindleGetCommandRPM(kInstance, &effective);
        EXPECT_EQ(effective, k.effective) << k.command << " in " << k.min << ".." << k.max;
        // Parameter 2132 holds the command after clamping and without its sign: -500 is kept as
        // 500, and 500 under a maximum of 400 is kept as 400.
        EXPECT_EQ(ControllerTable::Find(kInstance)->CurrentState().parameters[2132], k.stored) << k.command;
        const std::vector<std::string> errors = DrainErrors();
        // Compares two truths, so a case fails both when the message is missing and when it
        // appears for a command inside the range.
        EXPECT_EQ(!errors.empty() && errors.back() == "Spindle speed capped by current range!", k.capped) << k.command;
    }
}

TEST_F(SpindleTest, SelectingARangeClampsTheCommandAndBadRangesAreRefused)
{
    SetLimits(0, 0, 5000);
    SetLimits(1, 100, 800);
    // 2000 fits range 0 (0..5000) but not range 1 (100..800), so it is the selection of range 1
    // that brings the command down to 800.
    tvSpindleSetCommandRPM(kInstance, 2000);
    ASSERT_EQ(tvSpindleSetRange(kInstance, 1), 0);
    double rpm = 0.0;
    tvSpindleGetCommandRPM(kInstance, &rpm);
    EXPECT_EQ(rpm, 800.0);

    for (int bad : {20, -1, 1000}) {
        // Values no getter would answer here: finding them again shows that a refused call leaves
        // its output argument alone.
        double out = -9.0;
        int flag = -9;
        EXPECT_EQ(tvSpindleSetRange(kInstance, bad), ApiResult::BadRange);
        EXPECT_EQ(tvSpindleGetMaxRPM(kInstance, bad, &out), ApiResult::BadRange);
        EXPECT_EQ(tvSpindleSetMinRPM(kInstance, bad, 1.0), ApiResult::BadRange);
        EXPECT_EQ(tvSpindleGetReverse(kInstance, bad, &flag), ApiResult::BadRange);
        EXPECT_EQ(out, -9.0);
        EXPECT_EQ(flag, -9);
    }
    int range = -1;
    tvSpindleGetCurrentRange(kInstance, &range);
    EXPECT_EQ(range, 1);
}

// Each row pairs a setter with its getter and a value it refuses. A feedback ratio of 0 is refused
// as well as a negative one, while a maximum or minimum of 0 is accepted.
TEST_F(SpindleTest, RefusedRangeValuesLeaveTheRangeAsItWas)
{
    struct Case {
        int (*set)(int, int, double);
        int (*get)(int, int, double*);
        double bad;
    } cases[] = {
        {tvSpindleSetMaxRPM, tvSpindleGetMaxRPM, -1.0},
        {tvSpindleSetMinRPM, tvSpindleGetMinRPM, -0.5},
        {tvSpindleSetFeedbackRatio, tvSpindleGetFeedbackRatio, 0.0},
        {tvSpindleSetMotorAccel, tvSpindleGetMotorAccel, -3.0},
    };
    for (const Case& k : cases) {
        // The two start out different, so a getter that writes nothing makes the comparison fail
        // instead of passing by accident.
        double before = -9.0, after = -8.0;
        k.get(kInstance, 2, &before);
        EXPECT_EQ(k.set(kInstance, 2, k.bad), ApiResult::BadArgument);
        k.get(kInstance, 2, &after);
        EXPECT_EQ(before, after);
    }
}

TEST_F(SpindleTest, AtSpeedUsesTheToleranceOrOnePercent)
{
    SetLimits(0, 0, 5000);
    tvSpindleSetCommandRPM(kInstance, 1000);
    spindle().SetDirection(1);  // through the spindle itself: the machine is never enabled
    struct Case {
        double percent, trueRpm;
        // A percent of 0 stands for one percent: at 1000 RPM the window is 990..1010, so 1009
        // passes and 1011 does not. Five percent gives 950..1050, which takes 1049 and 951 but not
        // 940.
        bool atSpeed;
    } turning[] = {{0, 1009, true}, {0, 1011, false}, {5, 1049, true}, {5, 951, true}, {5, 940, false}};
    for (const Case& k : turning) {
        tvSpindleSetSensorRPM(kInstance, k.trueRpm);
        EXPECT_EQ(spindle().IsAtSpeed(k.percent), k.atSpeed) << k.percent << " " << k.trueRpm;
    }
    // With direction 0 the spindle is measured against rest, not against the 1000 RPM still
    // commanded: a reading of 1.0 passes and 1.5 does not.
    spindle().SetDirection(0);
    tvSpindleSetSensorRPM(kInstance, 1.0);
    EXPECT_TRUE(spindle().IsAtSpeed(0));
    tvSpindleSetSensorRPM(kInstance, -1.5);  // stored as its absolute value
    EXPECT_FALSE(spindle().IsAtSpeed(0));
}

TEST_F(SpindleTest, ConstantSurfaceSpeedSetsTheCommandForADiameter)
{
    // The maximum lies far above the speeds worked out below, so the range does not clamp them.
    SetLimits(0, 0, 100000);
    EXPECT_EQ(tvSpindleCalcCSSToRPM(kInstance, 2.0, 1), ApiResult::Refused) << "outside CSS mode";
    spindle().SetCSSMode(1);
    spindle().SetSurfaceSpeed(100.0);
    EXPECT_EQ(tvSpindleSetCommandRPM(kInstance, 500.0), ApiResult::Refused) << "in CSS mode";
    struct Case {
        int inch;
        // The surface speed of 100 is multiplied by 12 when inch is 1 and by 100 when it is 0,
        // then divided by pi times the diameter of 2: about 190.99 and 1591.55 RPM.
        double rpm;
    } cases[] = {{1, 1200.0 / (2.0 * 3.141592653589793)}, {0, 10000.0 / (2.0 * 3.141592653589793)}};
    for (const Case& k : cases) {
        ASSERT_EQ(tvSpindleCalcCSSToRPM(kInstance, 2.0, k.inch), 0);
        double rpm = 0.0;
        tvSpindleGetCommandRPM(kInstance, &rpm);
        EXPECT_NEAR(rpm, k.rpm, 1e-9) << k.inch;
    }
    // The limit is tried with inch 0, because only the 1591.55 RPM of that case exceeds 1000; the
    // 190.99 of the other would pass under it unchanged.
    spindle().SetCSSLimit(1000.0);
    tvSpindleCalcCSSToRPM(kInstance, 2.0, 0);
    double rpm = 0.0;
    tvSpindleGetCommandRPM(kInstance, &rpm);
    EXPECT_EQ(rpm, 1000.0);
}

// Only turning needs an enabled machine: a stop is accepted without one. The value 2 goes to the
// spindle directly, where the enabled state is not asked for, so the refusal comes from the value
// itself.
TEST_F(SpindleTest, DirectionNeedsAnEnabledMachineAndAValidValue)
{
    EXPECT_EQ(tvSpindleSetDirection(kInstance, 1), ApiResult::Refused);
    EXPECT_EQ(tvSpindleSetDirectionWait(kInstance, -1), ApiResult::Refused);
    EXPECT_EQ(tvSpindleSetDirection(kInstance, 0), 0);
    EXPECT_EQ(spindle().SetDirection(2), ApiResult::BadArgument);
    int direction = 9;
    tvSpindleGetDirection(kInstance, &direction);
    EXPECT_EQ(direction, 0);
}

TEST_F(SpindleTest, RunHoursGrowByTheWholeHoursOfARunOnlyOncePerRun)
{
    spindle().SetSpindleHours(2.0);
    spindle().SetDirection(1);
    // If a change of direction ended the run, the time before it would be counted apart and its
    // part of an hour lost.
    spindle().SetDirection(-1);  // changing direction does not end the run
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    spindle().SetDirection(0);
    EXPECT_EQ(spindle().GetSpindleHours(), 2.0) << "a run shorter than an hour adds none";
    spindle().SetDirection(0);
    EXPECT_EQ(spindle().GetSpindleHours(), 2.0) << "a second stop adds nothing";

    // An hour's run is too long to wait for, so the rounding is checked on the static function: 59
    // minutes and one millisecond short of an hour both give 0, two hours and a millisecond give
    // 2, and a negative time gives 0 rather than -1.
    constexpr long kHour = 3'600'000;
    const struct {
        long milliseconds;
        double hours;
    } runs[] = {{0, 0}, {59 * 60'000, 0}, {kHour - 1, 0}, {kHour, 1}, {2 * kHour + 1, 2}, {-kHour, 0}};
    for (const auto& run : runs) EXPECT_EQ(Spindle::WholeHours(run.milliseconds), run.hours) << run.milliseconds;
}

// The changed-timer's look at the command, as its notification makes it; without a toolkit
// application no timer exists to make it.
TEST_F(SpindleTest, TheChangedTimersLookKeepsTheLastEffectiveCommand)
{
    EXPECT_FALSE(spindle().HasTimers());
    EXPECT_EQ(spindle().GetLastSeenCommandRPM(), 0.0);
    SetLimits(0, 0, 1000);
    ASSERT_EQ(tvSpindleSetCommandRPM(kInstance, 1500), 0);
    // Called by hand in place of the timer. The value seen is the command after clamping and
    // override: 1500 becomes 1000 by the range, then 500 by the factor 0.5.
    spindle().NoteCommandRPM();
    EXPECT_EQ(spindle().GetLastSeenCommandRPM(), 1000.0) << "the command as the range lets it";
    ASSERT_EQ(tvSpindleSetOverride(kInstance, 0.5), 0);
    spindle().NoteCommandRPM();
    EXPECT_EQ(spindle().GetLastSeenCommandRPM(), 500.0);
}

TEST_F(SpindleTest, OverrideIsRefusedWhileDisabled)
{
    SetLimits(0, 0, 5000);
    tvSpindleSetCommandRPM(kInstance, 1000);
    // The factor multiplies the command: 1000 at 1.5 is read back as 1500.
    ASSERT_EQ(tvSpindleSetOverride(kInstance, 1.5), 0);
    double rpm = 0.0;
    tvSpindleGetCommandRPM(kInstance, &rpm);
    EXPECT_EQ(rpm, 1500.0);

    // Disabling keeps the factor but stops applying it, so GetOverride still answers 1.5 while the
    // command reads 1000 again.
    spindle().SetOverrideEnabled(false);
    DrainErrors();
    EXPECT_EQ(tvSpindleSetOverride(kInstance, 0.5), ApiResult::Refused);
    EXPECT_EQ(DrainErrors(), std::vector<std::string>{"Spindle Override disabled."});
    double factor = 0.0;
    tvSpindleGetOverride(kInstance, &factor);
    EXPECT_EQ(factor, 1.5);
    tvSpindleGetCommandRPM(kInstance, &rpm);
    EXPECT_EQ(rpm, 1000.0) << "a disabled override leaves the command as it is";
}

// A controller that keeps the last state of every output signal it is given.
class SignalRecorder : public Controller {
public:
    // The overridden method is const, which is why the map it writes to is mutable.
    bool SetOutputSignal(int signal, int state) const override
    {
        outputs[signal] = state;
        return true;
    }
    // On, forward and reverse, as last set (-1 when never set).
    std::array<int, 3> Outputs() const
    {
        std::array<int, 3> states{};
        int i = 0;
        for (const int signal : {Spindle::kSignalOn, Spindle::kSignalForward, Spindle::kSignalReverse}) {
            const auto found = outputs.find(signal);
            states[std::size_t(i++)] = found == outputs.end() ? -1 : found->second;
        }
        return states;
    }
    mutable std::map<int, int> outputs;
};

// The on, forward and reverse outputs (1141-1143) follow the direction asked for; a reversed
// range swaps forward and reverse; stopping clears all three, and an unchanged direction or a
// refused one leaves them.
TEST(SpindleSignals, OnForwardAndReverseFollowTheDirectionAndTheRangesTurning)
{
    struct Step {
        int direction;
        std::array<int, 3> normal, reversed;  // on, forward, reverse
    };
    // The steps build on one another: each row is the state after all rows above it, so the
    // refused 2 repeats the row before it, and the -1 after the stop shows a start straight into
    // reverse.
    const Step steps[] = {
        {1, {1, 1, 0}, {1, 0, 1}},
        {-1, {1, 0, 1}, {1, 1, 0}},
        {-1, {1, 0, 1}, {1, 1, 0}},
        {2, {1, 0, 1}, {1, 1, 0}},  // refused
        {0, {0, 0, 0}, {0, 0, 0}},
        {-1, {1, 0, 1}, {1, 1, 0}},
        {0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const bool reversed : {false, true}) {
        // A new recorder and spindle for each pass, so the outputs of the normal pass cannot hide
        // a signal the reversed pass fails to set.
        SignalRecorder controller;
        Spindle spindle;
        spindle.SetController(&controller);
        // Range 0 is the one a new spindle runs in; reversing another range would leave the
        // outputs unswapped.
        ASSERT_EQ(spindle.SetReverse(0, reversed), 0);
        for (const Step& step : steps) {
            // The result is not checked, since one of the steps is meant to be refused.
            spindle.SetDirection(step.direction);
            EXPECT_EQ(controller.Outputs(), reversed ? step.reversed : step.normal)
                << "reversed " << reversed << " direction " << step.direction;
        }
        // Detached while both objects still exist, so the spindle is not destroyed holding a
        // pointer to the recorder.
        spindle.SetController(nullptr);
    }
}

}  // namespace
