/*
 * Checks the kernel's tolerances, which move together and are held per thread, and the angle
 * function that snaps to the axes. Tests that change the tolerance do so under a ToleranceScope,
 * because later tests on the same thread expect the initial values.
 */
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

TEST(Tolerance, StartsAtTheInitialValues)
{
    EXPECT_EQ(geo_numeric_tolerance(), 1e-12);
    EXPECT_EQ(geo_point_tolerance(), 1e-11);
    EXPECT_EQ(geo_tiny_tolerance(), 1e-14);
    EXPECT_NEAR(geo_tolerance_ratio(), 10.0, 1e-12);
}

TEST(Tolerance, SettingScalesThePointToleranceAndRestoringGivesItBack)
{
    ToleranceScope scope(1e-6);
    EXPECT_EQ(geo_get_tolerance(), 1e-6);
    EXPECT_NEAR(geo_point_tolerance(), 1e-5, 1e-18);
    EXPECT_NEAR(geo_tiny_tolerance(), 1e-8, 1e-20);
    // Going down and up again must not let the derived tolerances drift: point stays ten times the
    // numeric one.
    geo_set_tolerance(1e-8);
    geo_set_tolerance(1e-6);
    EXPECT_NEAR(geo_point_tolerance(), 1e-5, 1e-18);
    EXPECT_NEAR(geo_tolerance_ratio(), 10.0, 1e-9);
}

TEST(Tolerance, RefusesValuesThatAreNotPositiveFiniteNumbers)
{
    for (const double bad : {0.0, -1e-6, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // A refused value leaves nothing to restore, so no scope is needed here.
        geo_set_tolerance(bad);
        EXPECT_EQ(geo_numeric_tolerance(), 1e-12) << bad;
        EXPECT_EQ(geo_point_tolerance(), 1e-11) << bad;
    }
}

TEST(Tolerance, IsHeldPerThreadSoAnotherThreadsBuildNeverSeesIt)
{
    ToleranceScope scope(1e-6);
    double seen = 0.0;
    std::thread other([&seen] { seen = geo_numeric_tolerance(); });
    // Joining first makes the other thread's write to `seen` visible before it is read.
    other.join();
    EXPECT_EQ(seen, 1e-12);
    EXPECT_EQ(geo_numeric_tolerance(), 1e-6);
}

struct AngleCase {
    double y, x, expected;
};

// An angle of -1e-13 beside the x axis gives 0, not almost a full turn, and (-1, 1) wraps to 7/4
// pi. The bound of 1e-15 is far below the 1e-12 offset of the last case, so only real snapping
// passes.
TEST(AngleOf, SnapsToTheAxesAndWrapsIntoOneTurn)
{
    const AngleCase cases[] = {
        {0, 0, 0},           {1, 0, GEO_HALF_PI}, {-1, 0, GEO_THREE_HALF_PI}, {0, -1, GEO_PI},
        {-1e-13, 1, 0},      {-1, 1, 7 * GEO_PI / 4}, {1, 1, GEO_PI / 4},     {1e-12, -1, GEO_PI},
    };
    for (const AngleCase& c : cases)
        EXPECT_NEAR(geo_angle_of(c.y, c.x), c.expected, 1e-15) << c.y << ", " << c.x;
}

} // namespace
