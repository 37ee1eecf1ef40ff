// Crossings of a contour with itself: the joints of consecutive uses, the seam of a closed
// contour among them, are no crossings; uses that meet elsewhere are, whichever way the sweep
// finds them.
#include "Shapes.h"

#include "../kernel/ToleranceScope.h"
#include "geometry/cam/Intersections.h"

#include <gtest/gtest.h>

#include <functional>

namespace self_crossings_test {

// Where the arc of lineIntoArc ends, short of a full turn (radians clockwise from the x axis).
constexpr double kSelfArcEnd = 3.141592653589793 / 3;

// A line from (0, 0) to (10, 0) and an arc bulging below it back to the start.
cam_contour* lens()
{
    const geo_point a = {0, 0}, b = {10, 0};
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    cam_contour_push_edge(c, geo_edge_new_line(&a, &b), 0);
    cam_contour_push_edge(c, geo_edge_new_arc_bulge(&b, &a, 0.5), 0);
    cam_contour_update_closed(c);
    return c;
}

// An open line from (-6, -8) to (5, 0) and on from there an arc about the origin, counter-
// clockwise through 300 degrees. They run on the same way at their joint, but the line
// crosses the arc's circle once more, at about (-1.54, -4.76), on both of them (when tangent,
// the line runs on along the circle's tangent and touches it at the joint alone).
cam_contour* lineIntoArc(bool tangent)
{
    const geo_point start = tangent ? geo_point{5, -8} : geo_point{-6, -8}, joint = {5, 0}, centre = {0, 0};
    const geo_point end = {5 * std::cos(-kSelfArcEnd), 5 * std::sin(-kSelfArcEnd)};
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    cam_contour_push_edge(c, geo_edge_new_line(&start, &joint), 0);
    cam_contour_push_edge(c, geo_edge_new_arc_center(&centre, &joint, &end, 1), 0);
    cam_contour_update_closed(c);
    return c;
}

struct SelfCase {
    const char* name;
    std::function<cam_contour*()> make;
    int vertices;
};

class SelfCrossings : public testing::TestWithParam<double> {};

TEST_P(SelfCrossings, OnlyUsesMeetingAwayFromTheirJointsMakeVertices)
{
    ToleranceScope tolerance{GetParam()};
    const SelfCase cases[] = {
        {"closed square", [] { return polygonContour(rectangle(0, 0, 10, 10)); }, 0},
        {"line and arc closing on it", lens, 0},
        {"closed bowtie", [] { return polygonContour({{0, 0}, {10, 10}, {10, 0}, {0, 10}}); }, 2},
        {"open path crossing its first use",
         [] { return polygonContour({{0, 0}, {10, 0}, {10, 10}, {5, -5}}, false); }, 2},
        {"line crossing the circle of the arc after it", [] { return lineIntoArc(false); }, 2},
        {"line running on along the tangent of the arc after it", [] { return lineIntoArc(true); }, 0},
        {"lines running on straight", [] { return polygonContour({{0, 0}, {4, 0}, {10, 0}}, false); }, 0},
        {"line turning back over itself", [] { return polygonContour({{0, 0}, {10, 0}, {4, 0}}, false); }, 4},
    };
    for (const SelfCase& c : cases) {
        ContourPtr contour(c.make());
        ContourListPtr list(geo_list_new());
        ASSERT_TRUE(geo_list_append(list.get(), contour.get()));
        ASSERT_TRUE(cam_contours_make_vertices(list.get(), true, contour->closed));
        EXPECT_EQ(geo_list_count(contour->vertices), c.vertices) << c.name << ", sweep of the list";
        cam_contour_clear_vertices(contour.get());
        geo_list_clear(list.get());

        geo_list* scratch = geo_list_new();
        cam_contour_intersect_contour(contour.get(), contour.get(), 0, scratch);
        geo_list_delete(scratch);
        EXPECT_EQ(geo_list_count(contour->vertices), c.vertices) << c.name << ", contour with itself";
        cam_contour_clear_vertices(contour.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Tolerances, SelfCrossings, testing::Values(1e-12, 1e-6));

} // namespace self_crossings_test
