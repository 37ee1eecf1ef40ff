// Crossings of a contour with itself: the joints of consecutive uses, the seam of a closed
// contour among them, are no crossings; uses that meet elsewhere are, whichever way the sweep
// finds them.
#include "Shapes.h"

#include "../kernel/ToleranceScope.h"
#include "geometry/cam/Intersections.h"

#include <gtest/gtest.h>

#include <functional>

namespace self_crossings_test {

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
