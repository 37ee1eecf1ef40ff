/*
 * Checks what a straight probe finds when it meets closed contours and regions, against hits
 * worked out by hand on squares, a circle and slotted outlines. Two routes are exercised: the
 * first-hit calls, which go straight from a point and an angle to a hit, and the list route, where
 * a caller-made list is filled with crossings and then read for its ends or its first hit. The
 * interior point tests rest on the same idea, since they expect a point midway between two
 * crossings of a probe. Crossings point back at uses of the contour, so the tests keep the contour
 * alive while they read the list.
 */
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/Probes.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

namespace {

// The list owns the crossing records put in it, so the deleter hands over geo_free_data to release
// them along with the list. The uses the crossings refer to belong to the contour and are not
// freed here.
struct CrossingListFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, geo_free_data); }
};
using CrossingListPtr = std::unique_ptr<geo_list, CrossingListFree>;
using ProbePtr = std::unique_ptr<geo_edge, void (*)(void*)>;

// The point is taken by value so that callers can pass a braced pair and the kernel call still
// gets an address.
ProbePtr probeFrom(geo_point p, double angle)
{
    return ProbePtr(geo_edge_new_line_at_angle(&p, angle), geo_edge_free);
}

// The hit alone cannot tell which wall was met when the probe goes through a corner, where two
// uses share the point. The start of the crossed use settles it: at (10, 10) it must be the use
// leaving that corner, in either direction of travel.
struct ProbeCase {
    const char* name;
    bool clockwise;
    geo_point from;
    double angle;
    geo_point hit;
    geo_point useStart; // the crossed use's start as travelled
};

// Two cases share the name "through a corner", so the direction has to be printed to tell their
// failures apart.
std::ostream& operator<<(std::ostream& os, const ProbeCase& c)
{
    return os << "{ " << c.name << (c.clockwise ? ", clockwise" : "") << " }";
}

class SquareProbe : public testing::TestWithParam<ProbeCase> {};

// The 10 by 10 square; the clockwise one has the same corners.
TEST_P(SquareProbe, FirstHitIsTheNearestCrossingAheadOnTheUseStartingThere)
{
    const ProbeCase& c = GetParam();
    const std::vector<geo_point> corners = rectangle(0, 0, 10, 10);
    ContourPtr square(polygonContour(c.clockwise ? reversed(corners) : corners));
    geo_point hit, start;
    cam_contour_pos pos;
    ASSERT_TRUE(cam_contour_probe_first_hit(square->uses, &c.from, c.angle, &hit, &pos));
    EXPECT_NEAR(hit.x, c.hit.x, 1e-9);
    EXPECT_NEAR(hit.y, c.hit.y, 1e-9);
    ASSERT_TRUE(cam_edge_use_start_point(pos.use, &start));
    EXPECT_NEAR(start.x, c.useStart.x, 1e-12);
    EXPECT_NEAR(start.y, c.useStart.y, 1e-12);
    // The position must agree with the hit: evaluating the use at the returned parameter has to
    // lead back to the same point.
    geo_point at;
    ASSERT_TRUE(cam_edge_use_point_at(pos.use, &pos.param, &at));
    EXPECT_NEAR(geo_point_dist(&at, &hit), 0, 1e-9);
}

// For "from outside" the probe along y = 5 crosses x = 0 and then x = 10, so the nearer hit is (0,
// 5). The left wall is travelled downwards in the counter-clockwise square, hence its start at (0,
// 10).
INSTANTIATE_TEST_SUITE_P(
    Cases, SquareProbe,
    testing::Values(ProbeCase{"to the right wall", false, {5, 5}, 0, {10, 5}, {10, 0}},
                    ProbeCase{"to the top wall", false, {5, 5}, GEO_HALF_PI, {5, 10}, {10, 10}},
                    // Through a corner: the use ending there does not count it, the next does.
                    ProbeCase{"through a corner", false, {5, 5}, GEO_PI / 4, {10, 10}, {10, 10}},
                    ProbeCase{"through a corner", true, {5, 5}, GEO_PI / 4, {10, 10}, {10, 10}},
                    ProbeCase{"from outside", false, {-5, 5}, 0, {0, 5}, {0, 10}},
                    // Starting on a wall without the boundary option: the wall across.
                    ProbeCase{"from a wall", false, {0, 5}, 0, {10, 5}, {10, 0}},
                    // Along the bottom: the near end of the coincident stretch.
                    ProbeCase{"along a wall", false, {-5, 0}, 0, {0, 0}, {0, 0}}));

// Two uses meet at (10, 10). Counting the vertex on both or on neither would give an even number
// from a point inside the square, so one crossing is required in both directions of travel.
TEST(ProbesTest, ThroughACornerEachUseCountsTheVertexAtItsStartOnly)
{
    for (bool clockwise : {false, true}) {
        const std::vector<geo_point> corners = rectangle(0, 0, 10, 10);
        ContourPtr square(polygonContour(clockwise ? reversed(corners) : corners));
        ProbePtr probe = probeFrom({5, 5}, GEO_PI / 4);
        CrossingListPtr crossings(geo_list_new());
        EXPECT_EQ(cam_contour_crossings(square.get(), probe.get(), CAM_CROSS_RAW, crossings.get()), 1) << clockwise;
    }
}

TEST(ProbesTest, CoincidentUseGivesItsTwoEndsAsOverlapEnds)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ProbePtr probe = probeFrom({-5, 0}, 0);
    CrossingListPtr crossings(geo_list_new());
    // Use 0 is the bottom, from (0, 0) to (10, 0), and the probe runs along it. In each hit, first
    // is the parameter on the probe and second the one on the use.
    ASSERT_EQ(cam_edge_use_crossings(useAt(square.get(), 0), probe.get(), CAM_CROSS_RAW, crossings.get()), 2);
    const auto* first = static_cast<cam_crossing*>(geo_list_first_data(crossings.get()));
    const auto* last = static_cast<cam_crossing*>(geo_list_last_data(crossings.get()));
    EXPECT_EQ(first->hit.order, GEO_HIT_OVERLAP_END);
    EXPECT_EQ(last->hit.order, GEO_HIT_OVERLAP_END);
    EXPECT_NEAR(first->hit.x, 0, 1e-12);
    EXPECT_NEAR(last->hit.x, 10, 1e-12);
    EXPECT_NEAR(first->hit.second.t, 0, 1e-12) << "the use's start parameter";
    EXPECT_LT(first->hit.first.t, last->hit.first.t);
}

TEST(ProbesTest, ProbeStartingOnTheContourFindsItsStartOnlyWithTheBoundaryOption)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ProbePtr probe = probeFrom({0, 5}, 0);
    // The start (0, 5) lies on the left wall. Without the boundary option that crossing is left
    // out and the first hit is the right wall at x = 10; with it the start itself is returned, at
    // x = 0.
    for (std::uint32_t options : {std::uint32_t{CAM_CROSS_RAW}, std::uint32_t{CAM_CROSS_RAW | CAM_CROSS_BOUNDARY}}) {
        CrossingListPtr crossings(geo_list_new());
        cam_contour_crossings(square.get(), probe.get(), options, crossings.get());
        const cam_crossing* first = cam_probe_first_hit(crossings.get());
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->hit.x, options & CAM_CROSS_BOUNDARY ? 0 : 10, 1e-9);
    }
}

// Even with the boundary option the hit at x = 0 is passed over, because it is the end of a
// coincident stretch and not a plain crossing. At x = 10 the far end of use 0 coincides with the
// start of use 1, and the tie goes to use 0.
TEST(ProbesTest, OverlapEndAtTheProbeStartIsNotTheFirstHit)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ProbePtr probe = probeFrom({0, 0}, 0);
    CrossingListPtr crossings(geo_list_new());
    cam_contour_crossings(square.get(), probe.get(), CAM_CROSS_RAW | CAM_CROSS_BOUNDARY, crossings.get());
    const cam_crossing* first = cam_probe_first_hit(crossings.get());
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->hit.x, 10, 1e-9);
    EXPECT_EQ(first->other, useAt(square.get(), 0)) << "the earlier of the equal crossings";
}

// The line y = 1 touches the unit circle at (0, 1) without passing through. Such a hit has an even
// order, which the raw option alone drops.
TEST(ProbesTest, TouchingHitIsKeptOnlyWithAnyOrder)
{
    ContourPtr circle(circleContour(0, 0, 1));
    ProbePtr probe = probeFrom({-5, 1}, 0);
    const struct {
        std::uint32_t options;
        int kept;
    } cases[] = {{CAM_CROSS_RAW, 0}, {CAM_CROSS_RAW | CAM_CROSS_ANY_ORDER, 1}};
    for (const auto& c : cases) {
        CrossingListPtr crossings(geo_list_new());
        EXPECT_EQ(cam_contour_crossings(circle.get(), probe.get(), c.options, crossings.get()), c.kept) << c.options;
        if (c.kept) {
            EXPECT_EQ(static_cast<cam_crossing*>(geo_list_first_data(crossings.get()))->hit.order % 2, 0);
        }
    }
}

TEST(ProbesTest, ProbeMissingEverythingFindsNothing)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_point from = {15, 5};
    // Preset to a value no hit here could have, so that a write on failure would show.
    geo_point hit = {-1, -1};
    EXPECT_FALSE(cam_contour_probe_first_hit(square->uses, &from, 0, &hit, nullptr));
    EXPECT_EQ(hit.x, -1) << "output untouched";
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(4, 4, 6, 6)))}));
    // To the right of (2, 5) the walls stand at x = 4, 6 and 10, the first two being the island's.
    const geo_point centre = {2, 5};
    ASSERT_TRUE(cam_region_probe_first_hit(region.get(), &centre, 0, &hit, nullptr));
    EXPECT_NEAR(hit.x, 4, 1e-9) << "the island's wall comes first";
}

// Unlike a probe, a given edge counts a vertex on both uses: the diagonal meets (0, 0) at the end
// of use 3 and at the start of use 0.
TEST(ProbesTest, EdgeThroughAVertexMeetsBothUsesThere)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_point a = {-1, -1}, b = {1, 1}, c = {-5, 5}, d = {15, 5};
    ProbePtr diagonal(geo_edge_new_line(&a, &b), geo_edge_free);
    ProbePtr across(geo_edge_new_line(&c, &d), geo_edge_free);
    CrossingListPtr crossings(geo_list_new());
    EXPECT_EQ(cam_contour_intersect_edge(square.get(), diagonal.get(), false, crossings.get()), 2);
    // The list was already used by the first call, so the result of 2 counts this call's own
    // crossings.
    EXPECT_EQ(cam_contour_intersect_edge(square.get(), across.get(), false, crossings.get()), 2);
    // Crossings follow the order of the uses, not the order along the edge: use 3, met at x = 0,
    // comes after use 1, met at x = 10. Its parameter is (0 + 5) / 20 = 0.25.
    const auto* last = static_cast<cam_crossing*>(geo_list_last_data(crossings.get()));
    EXPECT_EQ(last->other, useAt(square.get(), 3));
    EXPECT_NEAR(last->hit.first.t, 0.25, 1e-12) << "the first parameter lies on the given edge";
}

TEST(ProbesTest, InteriorPointIsInTheWidestStretchAcross)
{
    // A square with a slot cut in from the right between y = 2 and 3; its last use is the
    // bottom, whose probe goes up through the slot.
    ContourPtr slotted(polygonContour({{10, 0}, {10, 2}, {3, 2}, {3, 3}, {10, 3}, {10, 10}, {0, 10}, {0, 0}}));
    geo_point p;
    ASSERT_TRUE(cam_contour_interior_point(slotted.get(), &p));
    // The probe rises from the middle of the bottom, x = 5, and crosses y = 2, 3 and 10. The
    // stretches inside are 0 to 2 and 3 to 10; the second is wider and its middle is 6.5.
    EXPECT_NEAR(p.x, 5, 1e-9);
    EXPECT_NEAR(p.y, 6.5, 1e-9);
    ContourPtr empty(cam_contour_new(nullptr, nullptr));
    EXPECT_FALSE(cam_contour_interior_point(empty.get(), &p));
}

TEST(ProbesTest, InteriorPointTakesTheCrossingsInOrderAlongTheProbe)
{
    // The slot comes in from the left between y = 4.5 and 5.5, so the probe up from the bottom
    // meets the top's use before the slot's: halfway to the top would lie in the slot.
    ContourPtr slotted(polygonContour({{10, 0}, {10, 10}, {0, 10}, {0, 5.5}, {7, 5.5}, {7, 4.5}, {0, 4.5}, {0, 0}}));
    geo_point p;
    ASSERT_TRUE(cam_contour_interior_point(slotted.get(), &p));
    EXPECT_EQ(cam_contour_classify_point(slotted.get(), &p), CAM_INSIDE) << p.x << ", " << p.y;
    // Sorted, the crossings are y = 4.5, 5.5 and 10, which leaves two inside stretches of equal
    // width 4.5. The first one is kept, so the point is at 4.5 / 2 = 2.25.
    EXPECT_NEAR(p.y, 2.25, 1e-9);
}

} // namespace

namespace {

TEST(ProbesTest, PointsThatAreNotNumbersFindNothing)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    const double nan = std::nan("");
    // One point has a bad x and the other an infinite y, so both coordinates and both kinds of
    // value are covered. The ray count reports failure as a negative number, since 0 would read as
    // a valid count.
    for (const geo_point& p : {geo_point{nan, 5}, geo_point{5, INFINITY}}) {
        geo_point hit;
        EXPECT_FALSE(cam_contour_probe_first_hit(square->uses, &p, 0, &hit, nullptr));
        EXPECT_FALSE(cam_region_probe_first_hit(region.get(), &p, 0, &hit, nullptr));
        EXPECT_LT(cam_contour_ray_crossings(square.get(), &p, true), 0);
        EXPECT_EQ(cam_region_classify_point(region.get(), &p), CAM_UNDETERMINED);
    }
    // Here the point is sound and the angle alone is not a number.
    const geo_point centre = {5, 5};
    geo_point hit;
    EXPECT_FALSE(cam_contour_probe_first_hit(square->uses, &centre, nan, &hit, nullptr));
}

} // namespace
