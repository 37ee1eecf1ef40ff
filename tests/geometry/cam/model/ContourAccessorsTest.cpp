/*
 * Checks what edge uses and contours report about themselves (ends, tangents, middles, offset
 * points, closedness, corner values, owning region) against shapes simple enough to work out by
 * hand. The getters return success and write their results through pointers, so a test asserts the
 * call before it reads the point. Contours are built by the shared shape helpers and held in
 * owning pointers, so that an assertion that leaves a test early still frees them. The later tests
 * change a contour, by reversing it or freeing its region's shell, and check what stays attached
 * to it.
 */
#include "tests/geometry/cam/Shapes.h"

#include "geometry/kernel/EdgeOperations.h"

#include <gtest/gtest.h>

namespace {

// One line use from (0, 0) to (10, 0) travelled either way: what it gives as travelled.
struct TravelCase {
    const char* name;
    int direction;
    geo_point start, end;
    double tangentX; // sign of the tangent's x as travelled
    geo_point startRightOfTravel; // the start offset point at distance 1
};

// GoogleTest prints a parameter through this operator when a case fails; without it the message
// would show the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const TravelCase& c)
{
    return os << "{ " << c.name << " }";
}

class UseTravelled : public testing::TestWithParam<TravelCase> {};

TEST_P(UseTravelled, GivesItsEndsTangentsAndOffsetsAsTravelled)
{
    const TravelCase& c = GetParam();
    const geo_point a = {0, 0}, b = {10, 0};
    cam_edge_use* raw = cam_edge_use_new(nullptr, geo_edge_new_line(&a, &b), c.direction);
    // The use is made with no contour to own it, so this pointer frees it, also when an ASSERT
    // returns early.
    std::unique_ptr<cam_edge_use, void (*)(void*)> use(raw, cam_edge_use_free);
    geo_point p, t;
    ASSERT_TRUE(cam_edge_use_start_point_tangent(use.get(), &p, &t));
    EXPECT_NEAR(p.x, c.start.x, 1e-12);
    // Only the sign is compared, so the tangent need not have unit length: travelled backward, a
    // negative t.x times -1 is above 0.
    EXPECT_GT(t.x * c.tangentX, 0);
    ASSERT_TRUE(cam_edge_use_end_point_tangent(use.get(), &p, &t));
    EXPECT_NEAR(p.x, c.end.x, 1e-12);
    EXPECT_GT(t.x * c.tangentX, 0);
    ASSERT_TRUE(cam_edge_use_mid_point_tangent(use.get(), &p, &t));
    EXPECT_NEAR(p.x, 5, 1e-12);
    EXPECT_GT(t.x * c.tangentX, 0);
    ASSERT_TRUE(cam_edge_use_start_offset_point(use.get(), 1, &p));
    EXPECT_NEAR(p.x, c.startRightOfTravel.x, 1e-12);
    EXPECT_NEAR(p.y, c.startRightOfTravel.y, 1e-12);
    const geo_param quarter = {0.25, 1};
    // Left of travel is +y going forward and -y going backward, so -2 gives y = 2 and y = -2. The
    // line lies on y = 0, so y does not depend on which end the parameter counts from.
    ASSERT_TRUE(cam_edge_use_offset_point_at(use.get(), &quarter, -2, &p));
    EXPECT_NEAR(p.y, 2 * c.tangentX, 1e-12) << "a negative distance goes left of travel";
}

// Right of travel is -y when heading along +x and +y when heading along -x. At distance 1 the
// start (0, 0) thus moves to (0, -1), and the backward start (10, 0) to (10, 1).
INSTANTIATE_TEST_SUITE_P(Directions, UseTravelled,
                         testing::Values(TravelCase{"forward", 1, {0, 0}, {10, 0}, 1, {0, -1}},
                                         TravelCase{"backward", -1, {10, 0}, {0, 0}, -1, {10, 1}}));

TEST(ContourAccessorsTest, NullUsesAndEmptyContoursAnswerFalse)
{
    geo_point p, t;
    cam_contour_pos pos;
    EXPECT_FALSE(cam_edge_use_start_point_tangent(nullptr, &p, &t));
    EXPECT_FALSE(cam_edge_use_mid_pos(nullptr, &p, &pos));
    EXPECT_FALSE(cam_edge_use_is_closed(nullptr));
    ContourPtr empty(cam_contour_new(nullptr, nullptr));
    EXPECT_FALSE(cam_contour_start_point_tangent(empty.get(), &p, &t));
    EXPECT_FALSE(cam_contour_end_point_tangent(empty.get(), &p, &t));
    EXPECT_FALSE(cam_contour_start_offset_point(empty.get(), 1, &p));
    EXPECT_FALSE(cam_contour_is_smooth_closed(empty.get()));
}

TEST(ContourAccessorsTest, MiddlePositionLiesOnTheUseAtItsMiddleParameter)
{
    ContourPtr c(polygonContour(rectangle(0, 0, 4, 2)));
    // The right side, from (4, 0) to (4, 2), so its middle is (4, 1).
    cam_edge_use* second = useAt(c.get(), 1);
    geo_point mid, again;
    cam_contour_pos pos;
    ASSERT_TRUE(cam_edge_use_mid_pos(second, &mid, &pos));
    EXPECT_NEAR(mid.x, 4, 1e-12);
    EXPECT_NEAR(mid.y, 1, 1e-12);
    EXPECT_EQ(pos.use, second);
    // Evaluating the returned use and parameter again must give the same point, which ties the
    // position to the point reported with it.
    ASSERT_TRUE(cam_edge_use_point_at(pos.use, &pos.param, &again));
    EXPECT_NEAR(geo_point_dist(&mid, &again), 0, 1e-12);
}

TEST(ContourAccessorsTest, OnlyAFullCircleIsClosedAndSmoothAtItsSeam)
{
    ContourPtr circle(circleContour(0, 0, 2));
    ContourPtr square(polygonContour(rectangle(0, 0, 1, 1)));
    // Its joint at (1, 0) has no turn, so being open is the only reason left for the answer to be
    // false.
    ContourPtr open(polygonContour({{0, 0}, {1, 0}, {2, 0}}, false));
    EXPECT_TRUE(cam_edge_use_is_closed(cam_contour_first_use(circle.get())));
    EXPECT_FALSE(cam_edge_use_is_closed(cam_contour_first_use(square.get())));
    EXPECT_TRUE(cam_contour_is_smooth_closed(circle.get()));
    EXPECT_FALSE(cam_contour_is_smooth_closed(square.get()));
    EXPECT_FALSE(cam_contour_is_smooth_closed(open.get())) << "straight on, but open";
}

TEST(ContourAccessorsTest, ContourStartOffsetIsRightOfTravel)
{
    ContourPtr ccw(polygonContour(rectangle(0, 0, 4, 2)));
    geo_point p;
    ASSERT_TRUE(cam_contour_start_offset_point(ccw.get(), 0.5, &p));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, -0.5, 1e-12) << "outside a counter-clockwise contour";
}

TEST(ContourAccessorsTest, CornerValuesTravelWithTheirCodeOnCopyAndReversal)
{
    ContourPtr c(polygonContour(rectangle(0, 0, 1, 1)));
    for (int i = 0; i < 4; ++i) {
        // Each joint gets its own pair, (1, -1) to (4, -4), so a value that lands on the wrong use
        // shows. Only the first joint is convex, which makes its code traceable too.
        useAt(c.get(), i)->corner = i == 0 ? CAM_CORNER_CONVEX : CAM_CORNER_TANGENT;
        useAt(c.get(), i)->corner_values[0] = i + 1;
        useAt(c.get(), i)->corner_values[1] = -(i + 1);
    }
    std::unique_ptr<cam_edge_use, void (*)(void*)> copy(cam_edge_use_copy(useAt(c.get(), 0)), cam_edge_use_free);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->corner_values[0], 1);
    EXPECT_EQ(copy->corner_values[1], -1);
    // The joint at the end of the first use (values 1, -1) ends the use before it once the
    // contour is reversed: the second use from the end, with the code turned to concave.
    cam_contour_reverse(c.get());
    const cam_edge_use* joint = useAt(c.get(), 2);
    EXPECT_EQ(joint->corner, CAM_CORNER_CONCAVE);
    EXPECT_EQ(joint->corner_values[0], 1);
    EXPECT_EQ(joint->corner_values[1], -1);
    // The last use takes what the first use had before the walk.
    EXPECT_EQ(useAt(c.get(), 3)->corner_values[0], 4);
    // The first values now read 3, 2, 1, 4 along the reversed contour; a second reversal must
    // bring back 1, 2, 3, 4.
    cam_contour_reverse(c.get());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(useAt(c.get(), i)->corner_values[0], i + 1) << i;
}

TEST(ContourAccessorsTest, FreeingARegionShellKeepsItsContours)
{
    cam_contour* outer = polygonContour(rectangle(0, 0, 10, 10));
    cam_region* region = regionOf({outer});
    EXPECT_EQ(cam_region_of_contour(outer), region);
    cam_region_free_shell(region);
    // Ownership passes here: the shell is gone and did not free the contour, so from now on this
    // pointer must. The region pointer may no longer be used.
    ContourPtr kept(outer);
    EXPECT_EQ(cam_region_of_contour(outer), nullptr);
    EXPECT_EQ(geo_list_count(outer->uses), 4);
}

} // namespace
