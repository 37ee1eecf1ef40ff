// Controller values by id: which ids and indexes each direction accepts, what a write
// changes, the # parameters with their computed numbers and mirrors, and the readers.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/controller/ControllerValue.h"
#include "core/toolpath/ToolPath.h"
#include "tests/core/ControllerFixture.h"

#include <wx/datetime.h>

#include <cfloat>
#include <cmath>

namespace {

class ControllerValuesTest : public ControllerFixture {
protected:
    Controller& C() { return *ControllerTable::Find(kInstance); }
    // Direct access to the stored state. Writes made here skip the checks, mirrors and copies that
    // SetValue applies, which lets a test set up any starting point.
    MachineState& State() { return C().CurrentState(); }
    double Read(int id, int index = 0)
    {
        // Starts from a number no test expects, so a read that succeeds without filling the output
        // is noticed.
        double value = -99.0;
        EXPECT_EQ(C().GetValue(id, index, &value), ApiResult::Ok) << id << " " << index;
        return value;
    }
};

constexpr double kUntouched = -12345.5;

struct IdCase {
    int id;
    int index;
    int read;   // result of reading
    int write;  // result of writing 1.0
};

// The rows sit on both sides of each limit: 2005 takes indexes 0 to 9, 2046 takes 0 to 5, reading
// 2039 takes 0 to 6, and 2017 takes 0 to 14999, except that index 0 can be read but not written.
// Which error a bad index gives depends on the id, BadArgument or BadValueIndex. An id that cannot
// be written answers UnknownValueId whatever the index, as 2039 shows.
const IdCase kIdCases[] = {
    {2001, 0, ApiResult::UnknownValueId, ApiResult::Ok},
    {2005, 0, ApiResult::Ok, ApiResult::Ok},
    {2005, 9, ApiResult::Ok, ApiResult::Ok},
    {2005, 10, ApiResult::BadArgument, ApiResult::BadArgument},
    {2005, -1, ApiResult::BadArgument, ApiResult::BadArgument},
    {2006, 0, ApiResult::Ok, ApiResult::Ok},
    {2007, 0, ApiResult::Ok, ApiResult::UnknownValueId},
    {2009, 0, ApiResult::UnknownValueId, ApiResult::UnknownValueId},
    {2011, 0, ApiResult::Ok, ApiResult::Ok},
    {2013, 0, ApiResult::Ok, ApiResult::Ok},
    {2014, 6, ApiResult::Ok, ApiResult::UnknownValueId},
    {2016, 0, ApiResult::Ok, ApiResult::UnknownValueId},
    {2017, 0, ApiResult::Ok, ApiResult::BadArgument},
    {2017, 14999, ApiResult::Ok, ApiResult::Ok},
    {2017, 15000, ApiResult::BadArgument, ApiResult::BadArgument},
    {2017, -1, ApiResult::BadArgument, ApiResult::BadArgument},
    {2018, 0, ApiResult::Ok, ApiResult::UnknownValueId},
    {2026, 0, ApiResult::Ok, ApiResult::Ok},
    {2028, 0, ApiResult::Ok, ApiResult::UnknownValueId},
    {2030, 0, ApiResult::Ok, ApiResult::Ok},
    {2031, 0, ApiResult::Ok, ApiResult::Ok},
    {2033, 0, ApiResult::UnknownValueId, ApiResult::UnknownValueId},
    {2037, 0, ApiResult::Ok, ApiResult::Ok},
    {2038, 0, ApiResult::Ok, ApiResult::UnknownValueId},
    {2039, 6, ApiResult::Ok, ApiResult::UnknownValueId},
    {2039, 7, ApiResult::BadValueIndex, ApiResult::UnknownValueId},
    {2039, -1, ApiResult::BadValueIndex, ApiResult::UnknownValueId},
    {2042, 0, ApiResult::UnknownValueId, ApiResult::UnknownValueId},
    {2046, 5, ApiResult::Ok, ApiResult::Ok},
    {2046, 6, ApiResult::BadValueIndex, ApiResult::BadValueIndex},
    {2046, -1, ApiResult::BadValueIndex, ApiResult::BadValueIndex},
    {2047, 0, ApiResult::Ok, ApiResult::UnknownValueId},
    {2048, 0, ApiResult::Ok, ApiResult::UnknownValueId},
    {2050, 0, ApiResult::Ok, ApiResult::UnknownValueId},
    {2051, 0, ApiResult::UnknownValueId, ApiResult::UnknownValueId},
    {0, 0, ApiResult::UnknownValueId, ApiResult::UnknownValueId},
};

TEST_F(ControllerValuesTest, EachIdAnswersItsResultAndARefusedReadLeavesTheOutput)
{
    for (const IdCase& c : kIdCases) {
        double value = kUntouched;
        EXPECT_EQ(tvCntlGetValue(kInstance, c.id, c.index, &value), c.read) << c.id << " index " << c.index;
        // CV_OUTPUT is the exception among accepted reads: it answers its result without touching
        // the output.
        if (c.read != ApiResult::Ok || c.id == CV_OUTPUT) {
            EXPECT_EQ(value, kUntouched) << c.id << " index " << c.index;
        }
        // The rows share one controller, so what an accepted write changes stays in force for the
        // rows after it.
        EXPECT_EQ(tvCntlSetValue(kInstance, c.id, c.index, 1.0), c.write) << c.id << " index " << c.index;
    }
}

TEST_F(ControllerValuesTest, SwitchesFollowTheirWrites)
{
    // The switches turn numbers into on and off by different rules. Block delete is on above zero,
    // so 0.5 is on and -1 is off; single block takes any sign, so -3 is on; follow mode is on for
    // exactly 1, so 2 and 0.5 are off. The overrides keep their fraction, while the machine type
    // is cut toward zero, 1.9 to 1 and -2.5 to -2.
    struct Case {
        int id;
        double written;
        double read;
    } cases[] = {
        {CV_BLOCK_DELETE, 0.5, 1.0},  {CV_BLOCK_DELETE, 0.0, 0.0},  {CV_BLOCK_DELETE, -1.0, 0.0},
        {CV_OPTIONAL_STOP, 2.0, 1.0}, {CV_OPTIONAL_STOP, 0.0, 0.0},
        {CV_FOLLOW_MODE, 1.0, 1.0},   {CV_FOLLOW_MODE, 2.0, 0.0},   {CV_FOLLOW_MODE, 0.5, 0.0},
        {CV_SINGLE_BLOCK, -3.0, 1.0}, {CV_SINGLE_BLOCK, 0.0, 0.0},
        {CV_FEED_OVERRIDE, 0.25, 0.25}, {CV_RAPID_OVERRIDE, 1.5, 1.5},
        {CV_MACHINE_TYPE, 1.9, 1.0},  {CV_MACHINE_TYPE, -2.5, -2.0},
        {CV_AXIS_SCALE, 2.5, 2.5},
    };
    for (const Case& c : cases) {
        // Index 3 is passed for all ids. Block delete and axis scale use it as a level and an
        // axis; the others accept it without needing it.
        ASSERT_EQ(C().SetValue(c.id, 3, c.written), ApiResult::Ok) << c.id << " " << c.written;
        EXPECT_EQ(Read(c.id, 3), c.read) << c.id << " " << c.written;
    }
    EXPECT_EQ(State().axis_scale[3], 2.5);
}

TEST_F(ControllerValuesTest, BlockDeleteLevelsAreIndependent)
{
    int on = -1;
    ASSERT_EQ(tvCntlSetBlockDelete(kInstance, 3, 1), 0);
    ASSERT_EQ(tvCntlSetBlockDelete(kInstance, 7, 1), 0);
    // Level 3 goes on and off again around level 7, so a switch shared by the levels would show up
    // as a wrong answer in the loop.
    ASSERT_EQ(tvCntlSetBlockDelete(kInstance, 3, 0), 0);
    for (int level = 0; level <= 9; ++level) {
        ASSERT_EQ(tvCntlGetBlockDelete(kInstance, level, &on), 0);
        EXPECT_EQ(on, level == 7 ? 1 : 0) << level;
    }
}

TEST_F(ControllerValuesTest, WritesThatNoIntegerOrFractionHoldsAreRefused)
{
    // Not a number, infinite, and finite but far outside the range of an integer: each must be
    // refused before any conversion.
    for (double bad : {std::nan(""), HUGE_VAL, -1e300}) {
        EXPECT_EQ(C().SetValue(CV_MACHINE_TYPE, 0, bad), ApiResult::BadArgument) << bad;
        EXPECT_EQ(C().SetValue(CV_DISPLAY_INDEX, 0, bad), ApiResult::BadArgument) << bad;
        EXPECT_EQ(C().SetValue(CV_FEED_OVERRIDE, 0, bad), ApiResult::BadArgument) << bad;
        EXPECT_EQ(C().SetValue(CV_RAPID_OVERRIDE, 0, bad), ApiResult::BadArgument) << bad;
    }
    // A finite number can be refused as well: a feed override may not be negative.
    EXPECT_EQ(C().SetValue(CV_FEED_OVERRIDE, 0, -0.5), ApiResult::BadArgument);
    // Both overrides still read 1, so the refused writes left nothing behind.
    EXPECT_EQ(Read(CV_FEED_OVERRIDE), 1.0);
    EXPECT_EQ(Read(CV_RAPID_OVERRIDE), 1.0);
}

TEST_F(ControllerValuesTest, SingleBlockIsRefusedWhileControlWordOneLocksIt)
{
    // The lock is the lowest bit of #3003: the value 1 locks, while the value 2, set further down,
    // does not.
    State().parameters[3003] = 1.0;
    EXPECT_EQ(tvCntlSetSingleBlock(kInstance, 1), ApiResult::Refused);
    int on = -1;
    ASSERT_EQ(tvCntlGetSingleBlock(kInstance, &on), 0);
    EXPECT_EQ(on, 0);
    char text[64];
    ASSERT_EQ(tvCntlGetLastError(kInstance, text, sizeof text), 0);
    EXPECT_STREQ(text, "Single Block disabled by CNTL1");
    EXPECT_EQ(tvCntlSetSingleBlock(kInstance, 0), 0) << "switching off is never locked";
    State().parameters[3003] = 2.0;
    // A switch value other than 0 and 1 is accepted and reads back as 1.
    EXPECT_EQ(tvCntlSetSingleBlock(kInstance, 5), 0);
    ASSERT_EQ(tvCntlGetSingleBlock(kInstance, &on), 0);
    EXPECT_EQ(on, 1);
}

TEST_F(ControllerValuesTest, PlannerAndToolPathValuesWithoutAQueue)
{
    EXPECT_EQ(Read(CV_DISPLAY_INDEX), -1.0) << "an empty planner has no current block";
    // The write succeeds although there is nothing to show, so the index itself has to be checked
    // afterwards.
    ASSERT_EQ(C().SetValue(CV_DISPLAY_INDEX, 0, 7.9), 0);
    EXPECT_EQ(C().GetToolPath()->GetDisplayIndex(), 0) << "no records: no index to show";
    EXPECT_EQ(Read(CV_MOTION_PERIOD), 0.001);
    EXPECT_EQ(Read(CV_GENERATING), 0.0);
    EXPECT_EQ(Read(CV_LINE_NUMBER), 0.0);
    // Counts through the ids from the first flag to the last, so it relies on their being
    // consecutive.
    for (int id = CV_RUN_FLAG_1; id <= CV_RUN_FLAG_3; ++id) EXPECT_EQ(Read(id), 0.0) << id;
}

TEST_F(ControllerValuesTest, PositionsAndToolOffsetsComeFromTheMachineState)
{
    for (int axis = 0; axis < 6; ++axis) State().parameters[5001 + axis] = 10.0 + axis;
    // The offset kinds do not follow the parameter numbers: kind 0 reads #2033, kind 1 #2036 and
    // kind 2 #2035. Three different values make a swap visible.
    State().parameters[2033] = 1.5;
    State().parameters[2036] = 2.5;
    State().parameters[2035] = 3.5;
    double value = 0.0;
    for (int axis = 0; axis < 6; ++axis) {
        ASSERT_EQ(tvCntlGcodeInterpGetPos(kInstance, axis, &value), 0);
        EXPECT_EQ(value, 10.0 + axis);
    }
    // An axis out of range is no error here: the call succeeds and gives 0, so a caller cannot
    // tell it from an axis standing at zero.
    for (int axis : {6, -1, 1000}) {
        ASSERT_EQ(tvCntlGcodeInterpGetPos(kInstance, axis, &value), 0) << axis;
        EXPECT_EQ(value, 0.0) << axis;
    }
    const double expected[] = {1.5, 2.5, 3.5, 0.0, 0.0, 0.0, 0.0};
    for (int kind = 0; kind <= 6; ++kind) {
        ASSERT_EQ(tvCntlGetToolOffset(kInstance, kind, &value), 0);
        EXPECT_EQ(value, expected[kind]) << kind;
    }
    EXPECT_EQ(tvCntlGetDistToGo(kInstance, 0, &value), ApiResult::UnknownValueId);
}

TEST_F(ControllerValuesTest, ComputedParameters)
{
    // #4001 and #4022 are read as a tenth of what is stored, 10 giving 1.0 and 25 giving 2.5,
    // whereas #4023 gives back its 25 unchanged. Storing 25 in both neighbours shows where the
    // scaling stops.
    State().parameters[4001] = 10.0;
    State().parameters[4022] = 25.0;
    State().parameters[4023] = 25.0;
    State().parameters[4014] = 2.0;  // G55
    struct Case {
        int number;
        double value;
    } cases[] = {{3100, -DBL_MAX}, {3101, 3.141592653589793}, {3102, 2.718281828459045},
                 {4001, 1.0},      {4022, 2.5},               {4023, 25.0},
                 {4014, 2.0},      {0, -DBL_MAX},             {500, 0.0}};
    for (const Case& c : cases) EXPECT_EQ(Read(CV_PARAMETER, c.number), c.value) << c.number;
    // Writes to the computed numbers land in the state but never change what is read.
    ASSERT_EQ(tvCntlSetPoundVar(kInstance, 3101, 3.0), 0);
    // The constant is still read although the state now holds 3.0, so the getter computes the
    // number and does not look it up.
    EXPECT_EQ(Read(CV_PARAMETER, 3101), 3.141592653589793);
    EXPECT_EQ(State().parameters[3101], 3.0);
}

TEST_F(ControllerValuesTest, TimersDateAndTime)
{
    const double first = Read(CV_PARAMETER, 3001);
    EXPECT_GE(first, 0.0);
    // Compared with an earlier reading only, because the timer runs on between the two.
    EXPECT_GE(Read(CV_PARAMETER, 3001), first);
    EXPECT_GE(Read(CV_PARAMETER, 3002), 0.0);
    EXPECT_LT(Read(CV_PARAMETER, 3002), 1.0);

    // Packs a date as year, month and day digits: 7 March 2024 gives 20240000 + 300 + 7 =
    // 20240307. The toolkit counts months from 0, hence the 1 added.
    const auto dateNumber = [](const wxDateTime& d) { return d.GetYear() * 10000.0 + (d.GetMonth() + 1) * 100.0 + d.GetDay(); };
    const double before = dateNumber(wxDateTime::Now());
    const double date = Read(CV_PARAMETER, 3011);
    const double after = dateNumber(wxDateTime::Now());
    // The date is taken before and after the read and either may match, so the test also holds
    // across midnight.
    EXPECT_TRUE(date == before || date == after) << date;
    const double time = Read(CV_PARAMETER, 3012);
    EXPECT_GE(time, 0.0);
    // The time is packed the same way as hours, minutes and seconds, so its largest value is
    // 235959 and the last two digits never pass 59.
    EXPECT_LE(time, 235959.0);
    EXPECT_LE(std::fmod(time, 100.0), 59.0);

    // Single-digit month, day, hour, minute and second, so that a missing leading zero would show
    // in the formatted text.
    const wxDateTime moment(7, wxDateTime::Mar, 2024, 9, 5, 3);
    EXPECT_EQ(FormatDateString(moment), "2024-03-07");
    EXPECT_EQ(FormatTimeString(moment), "09:05:03");
}

TEST_F(ControllerValuesTest, WritesToTheActiveWorkOffsetReachItsCopy)
{
    // Offsets 1 to 6 start at #5221 in steps of 20, so offset 6 begins at 5221 + 5 * 20 = 5321 and
    // its sixth axis is #5326, copied to #4145. From 7 on they start at #7001: offset 45 begins at
    // 7001 + 38 * 20 = 7761. The copy follows only a write that falls inside the active offset.
    struct Case {
        double active;  // #4014
        int written;
        int copy;  // #4140 + axis that follows, or -1
    } cases[] = {
        {1.0, 5221, 4140},  // G54 X
        {1.0, 5223, 4142},  // G54 Z
        {1.0, 5241, -1},    // G55 X while G54 is active
        {2.0, 5241, 4140},  // G55 X
        {6.0, 5326, 4145},  // G59 C
        {7.0, 7001, 4140},  // G54.1 P1 X
        {45.0, 7761, 4140}, // the last fixture of the table
        {46.0, 7781, -1},   // beyond the table: tool 1's X offset, no work offset
        {0.0, 5221, -1},
    };
    for (const Case& c : cases) {
        State().parameters[4014] = c.active;
        // Cleared for each row, since a copy left by the row before would look like one made by
        // this write.
        for (int axis = 0; axis < 6; ++axis) State().parameters[4140 + axis] = 0.0;
        ASSERT_EQ(tvCntlSetPoundVar(kInstance, c.written, 1.5), 0);
        EXPECT_EQ(State().parameters[c.written], 1.5);
        for (int number = 4140; number <= 4145; ++number)
            EXPECT_EQ(State().parameters[number], number == c.copy ? 1.5 : 0.0) << c.active << " #" << c.written;
    }
}

TEST_F(ControllerValuesTest, PartsCountersAreMirrored)
{
    // Each pair is tried in both directions. The written value comes from the number itself,
    // 3901.5 and later 6711.5, so a value left by an earlier pair cannot pass for a mirrored one.
    const int pairs[][2] = {{3901, 6711}, {3902, 6713}, {6711, 3901}, {6713, 3902}};
    double value = 0.0;
    for (const auto& pair : pairs) {
        ASSERT_EQ(tvCntlSetPoundVar(kInstance, pair[0], pair[0] + 0.5), 0);
        ASSERT_EQ(tvCntlGetPoundVar(kInstance, pair[1], &value), 0);
        EXPECT_EQ(value, pair[0] + 0.5) << pair[0];
    }
}

TEST_F(ControllerValuesTest, ReadersOfAMachineState)
{
    // A state of its own, apart from the controller's: these readers work on whatever state they
    // are handed.
    MachineState state;
    for (int axis = 0; axis < 6; ++axis) {
        state.parameters[5201 + axis] = 1.0 + axis;
        state.parameters[5241 + axis] = 20.0 + axis;  // G55
    }
    state.parameters[4014] = 2.0;
    // Offset 2 starts at #5241, so axis 1 is #5242, which holds 20 + 1 = 21. The common offset of
    // axis 5 below is #5206, which holds 6.
    EXPECT_EQ(Controller::GetActiveFixtureOffset(1, &state), 21.0);
    EXPECT_EQ(GetStateCommonOffset(5, &state), 6.0);
    for (int axis : {-1, 6}) {
        EXPECT_EQ(Controller::GetActiveFixtureOffset(axis, &state), 0.0) << axis;
        EXPECT_EQ(GetStateCommonOffset(axis, &state), 0.0) << axis;
    }
    // Just below and just above the valid offsets 1 to 45, then two numbers that cannot be turned
    // into an index. All must give 0 without reading the table.
    for (double beyond : {0.0, 46.0, -DBL_MAX, std::nan("")}) {
        state.parameters[4014] = beyond;
        EXPECT_EQ(Controller::GetActiveFixtureOffset(0, &state), 0.0) << beyond;
    }
    // A null state is accepted by the three readers and reads as 0.
    EXPECT_EQ(Controller::GetActiveFixtureOffset(0, nullptr), 0.0);
    EXPECT_EQ(GetStateToolOffset(0, nullptr), 0.0);
    EXPECT_EQ(GetStateCommonOffset(0, nullptr), 0.0);
}

TEST_F(ControllerValuesTest, FeedOverrideLockSetsAndClearsBitOneOfControlWordTwo)
{
    // Starts with the feed-hold lock, value 1, already set. The override lock has the value 2, so
    // locking gives 3 and unlocking goes back to 1, leaving the other lock alone.
    State().parameters[3004] = 1.0;
    C().SetFeedOverrideEnabled(false);
    EXPECT_EQ(State().parameters[3004], 3.0);
    // The lock also clears the state's own flag, so the control word and the flag have to change
    // together.
    EXPECT_FALSE(State().feed_override_enabled);
    C().SetFeedOverrideEnabled(true);
    EXPECT_EQ(State().parameters[3004], 1.0);
    EXPECT_TRUE(State().feed_override_enabled) << "switching on after a lock enables the override";
}

}  // namespace
