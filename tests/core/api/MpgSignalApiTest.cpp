// The exported hand-wheel, soft-limit, signal and dry-run functions on a controller that is
// never enabled.
#include "tests/core/ControllerFixture.h"

using MpgSignalApiTest = ControllerFixture;

TEST_F(MpgSignalApiTest, SlotsCheckTheirArguments)
{
    int axis = 0;
    double value = 0.0;
    int counts = 0;
    // The calls run while the table is built, from top to bottom, and the loop further down only
    // compares the stored codes. The order matters: "increment of the axis" reads slot 3 just
    // after the row that sets it to -1, and that setting is what yields -13.
    const struct {
        const char* call;
        int result;
        int expected;
    } cases[] = {
        {"axis 12", tvMpgSetAxis(0, 0, 12), -2},
        {"axis -2", tvMpgSetAxis(0, 0, -2), -2},
        {"axis 13", tvMpgSetAxis(0, 1, 13), 0},
        {"slot 12", tvMpgSetAxis(0, 12, 1), -2},
        {"slot -1", tvMpgGetAxis(0, -1, &axis), -2},
        {"null axis", tvMpgGetAxis(0, 0, nullptr), -2},
        {"increment -0.5", tvMpgSetInc(0, 0, -0.5), -2},
        {"increment 0", tvMpgSetInc(0, 2, 0.0), 0},
        {"increment -1", tvMpgSetInc(0, 3, -1.0), 0},
        {"increment of the axis", tvMpgGetInc(0, 3, &value), -13},
        {"counts -2", tvMpgSetCountsPerDetent(0, 0, -2), -2},
        {"counts 0", tvMpgSetCountsPerDetent(0, 0, 0), 0},
        {"counts slot 20", tvMpgGetCountsPerDetent(0, 20, &counts), -2},
        {"bad instance", tvMpgSetRate(6, 0, 1.0), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
}

TEST_F(MpgSignalApiTest, SlotValuesRoundTrip)
{
    int axis = 0;
    ASSERT_EQ(tvMpgGetAxis(kInstance, 5, &axis), 0);
    EXPECT_EQ(axis, -1) << "no axis at first";
    EXPECT_EQ(tvMpgSetAxis(kInstance, 5, 13), 0);
    EXPECT_EQ(tvMpgGetAxis(kInstance, 5, &axis), 0);
    EXPECT_EQ(axis, 13);

    double value = 0.0;
    EXPECT_EQ(tvMpgSetInc(kInstance, 5, 0.001), 0);
    EXPECT_EQ(tvMpgGetInc(kInstance, 5, &value), 0);
    EXPECT_EQ(value, 0.001);
    EXPECT_EQ(tvMpgSetInc(kInstance, 5, -1.0), 0);
    EXPECT_EQ(tvMpgGetInc(kInstance, 5, &value), -13);
    // A read that returns -13 still fills the output: value held 0.001 before the call and must
    // now hold the stored -1.
    EXPECT_EQ(value, -1.0);
    EXPECT_EQ(tvMpgSetAccel(kInstance, 5, 2.5), 0);
    EXPECT_EQ(tvMpgGetAccel(kInstance, 5, &value), 0);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(tvMpgSetRate(kInstance, 5, -7.0), 0) << "stored without a range check";
    EXPECT_EQ(tvMpgGetRate(kInstance, 5, &value), 0);
    EXPECT_EQ(value, -7.0);

    int counts = 0;
    EXPECT_EQ(tvMpgSetCountsPerDetent(kInstance, 5, 8), 0);
    // Ignoring 0 is not reported as a failure, so only the read-back, still 8 from the call
    // before, shows that nothing was stored.
    EXPECT_EQ(tvMpgSetCountsPerDetent(kInstance, 5, 0), 0);
    EXPECT_EQ(tvMpgGetCountsPerDetent(kInstance, 5, &counts), 0);
    EXPECT_EQ(counts, 8) << "0 is ignored";
    EXPECT_EQ(tvMpgSetCountsPerDetent(kInstance, 5, -1), 0);
    EXPECT_EQ(tvMpgGetCountsPerDetent(kInstance, 5, &counts), 0);
    EXPECT_EQ(counts, 4) << "-1 stores 4";
}

TEST_F(MpgSignalApiTest, DisabledMachineRefusesMovesAndWaits)
{
    EXPECT_EQ(tvMpgMoveCounts(kInstance, 0, 3), -18);
    EXPECT_EQ(tvMpgMoveCounts(kInstance, 40, 3), -18) << "refused before the slot is looked at";
    EXPECT_EQ(tvSignalWait(kInstance, 1, 1, 0.1), -31);
    EXPECT_EQ(tvSignalWait(kInstance, 1050, 0, 0.0), -31);
    // Signals 1 and 1050 get as far as -31 above, so these rows probe just outside the accepted
    // numbers: 0 and 65 around the low range, 1049 and 1114 around the high one. The last three
    // rows keep signal 1 and spoil the mode or the timeout. Getting -2 here rather than -31 shows
    // that arguments are checked before the machine's state.
    const struct {
        int signal;
        int mode;
        double timeout;
    } refused[] = {{0, 1, 0.0}, {65, 1, 0.0}, {1049, 1, 0.0}, {1114, 1, 0.0}, {1, 5, 0.0}, {1, -1, 0.0}, {1, 1, -1.0}};
    for (const auto& r : refused)
        EXPECT_EQ(tvSignalWait(kInstance, r.signal, r.mode, r.timeout), -2) << r.signal << " " << r.mode;
    EXPECT_EQ(tvCntlDryRunToEntity(kInstance, 10), -18) << "no program is loaded";
}

TEST_F(MpgSignalApiTest, SoftLimits)
{
    int state = 0;
    for (int axis = 0; axis < 6; ++axis) {
        EXPECT_EQ(tvSoftLimitGetState(kInstance, axis, &state), -13);
        EXPECT_EQ(tvSoftLimitSetState(kInstance, axis, 1), -13);
    }
    // Axis 0 gives -13 with a valid pointer, so -2 here means that the null pointer is checked
    // first.
    EXPECT_EQ(tvSoftLimitGetState(kInstance, 0, nullptr), -2);
    EXPECT_EQ(tvSoftLimitMaxMinsClear(kInstance), 0);
}
