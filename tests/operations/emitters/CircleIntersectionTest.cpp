/*
 * Checks where two circles meet, and in which order the two points come back. The first point lies
 * to the left of the direction from the first centre to the second, so the row towards -x has its
 * signs swapped. Touching circles give the same point twice; coinciding ones count as not meeting.
 */
#include "operations/emitters/CircleIntersection.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using test_cases::PrintTo;

struct Case {
    const char* name;
    PlaneCircle c1, c2;
    bool meet;
    PlanePoint p1, p2;
};

class CircleIntersection : public testing::TestWithParam<Case> {};

TEST_P(CircleIntersection, PointsLeftThenRightOfTheCentreLine)
{
    const auto& c = GetParam();
    // Values no row expects: when the circles do not meet, both points must still hold them, so a
    // failed call leaves its outputs alone.
    PlanePoint p1{42, 42}, p2{42, 42};
    ASSERT_EQ(CircleCircleIntersection(c.c1, c.c2, p1, p2), c.meet) << c.name;
    const PlanePoint w1 = c.meet ? c.p1 : PlanePoint{42, 42}, w2 = c.meet ? c.p2 : PlanePoint{42, 42};
    EXPECT_NEAR(p1.x, w1.x, 1e-12) << c.name;
    EXPECT_NEAR(p1.y, w1.y, 1e-12) << c.name;
    EXPECT_NEAR(p2.x, w2.x, 1e-12) << c.name;
    EXPECT_NEAR(p2.y, w2.y, 1e-12) << c.name;
}

// Half the chord of two unit circles one apart: the square root of 1 - 0.5 x 0.5.
const double s = std::sqrt(0.75);

INSTANTIATE_TEST_SUITE_P(
    Cases, CircleIntersection,
    testing::Values(Case{"crossing", {0, 0, 1}, {1, 0, 1}, true, {0.5, s}, {0.5, -s}},
                    Case{"towards -x", {0, 0, 1}, {-1, 0, 1}, true, {-0.5, -s}, {-0.5, s}},
                    Case{"touching outside", {0, 0, 1}, {2, 0, 1}, true, {1, 0}, {1, 0}},
                    Case{"touching inside", {0, 0, 2}, {1, 0, 1}, true, {2, 0}, {2, 0}},
                    Case{"too far apart", {0, 0, 1}, {3, 0, 1}, false, {}, {}},
                    Case{"one inside the other", {0, 0, 3}, {0.5, 0, 1}, false, {}, {}},
                    Case{"concentric", {1, 1, 1}, {1, 1, 1}, false, {}, {}},
                    Case{"negative radius", {0, 0, -1}, {1, 0, 1}, false, {}, {}}),
    CaseName<Case>);

}  // namespace
