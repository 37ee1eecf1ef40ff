// Crossings of a contour with itself: the joints of consecutive uses, the seam of a closed
// contour among them, are no crossings, nor are those a run of uses shorter than the point
// tolerance stands in for; uses that meet elsewhere are, whichever way the sweep finds them.
#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/model/Intersections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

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

// An open path east along the x axis to the origin, up by rise point tolerances, and on down to
// the left, falling by the slope: it crosses the axis rise over slope tolerances left of the
// origin, inside the first line.
cam_contour* hookBack(double rise, double slope)
{
    const double up = rise * geo_point_tolerance();
    return polygonContour({{-5, 0}, {0, 0}, {0, up}, {-5, up - 5 * slope}}, false);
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
        {"line meeting the line before a use under the tolerance at their joint", [] { return hookBack(0.3, 1); }, 0},
        {"line crossing the line before a use over the tolerance", [] { return hookBack(3, 1); }, 2},
        {"line crossing the line before a use under the tolerance away from their joint",
         [] { return hookBack(0.3, 0.01); }, 2},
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

// Open lines across a grid: the verticals at scattered places, each listed before a horizontal,
// so that the left sides of the uses' boxes rise and fall in short runs and tie at every
// horizontal. Every vertical crosses every horizontal once, whatever order the sweep sorts them
// into, and each line's vertices run in its travel order.
TEST_P(SelfCrossings, LinesListedInScatteredOrderFindEveryCrossingOnce)
{
    ToleranceScope tolerance{GetParam()};
    const double columns[] = {7, 2, 9, 0, 5, 3, 8, 1, 6, 4, 4.5};
    const double rows[] = {3, 8, 1, 9, 0, 6, 2, 7, 5};
    constexpr double kReach = 1; // how far each line runs past the outermost lines across it
    ContourListPtr list(geo_list_new());
    std::vector<cam_contour*> verticals, horizontals;
    const size_t count = std::max(std::size(columns), std::size(rows));
    for (size_t i = 0; i < count; ++i) {
        if (i < std::size(columns)) {
            verticals.push_back(polygonContour({{columns[i], -kReach}, {columns[i], 9 + kReach}}, false));
            ASSERT_TRUE(geo_list_append(list.get(), verticals.back()));
        }
        if (i < std::size(rows)) {
            // Every other row runs right to left.
            const double from = i % 2 ? 9 + kReach : -kReach, to = i % 2 ? -kReach : 9 + kReach;
            horizontals.push_back(polygonContour({{from, rows[i]}, {to, rows[i]}}, false));
            ASSERT_TRUE(geo_list_append(list.get(), horizontals.back()));
        }
    }
    ASSERT_TRUE(cam_contours_make_vertices(list.get(), true, false));
    const auto expectCrossings = [](const std::vector<cam_contour*>& lines, size_t crossings, const char* kind) {
        for (size_t k = 0; k < lines.size(); ++k) {
            const cam_contour* line = lines[k];
            ASSERT_EQ(geo_list_count(line->vertices), static_cast<int>(crossings)) << kind << " " << k;
            const cam_isect_vertex* previous = nullptr;
            for (geo_list_node* n = geo_list_first(line->vertices); n; n = geo_node_next(n)) {
                const auto* v = static_cast<const cam_isect_vertex*>(geo_node_data(n));
                ASSERT_NE(v->partner, nullptr) << kind << " " << k;
                EXPECT_NE(v->partner->use->contour, line) << kind << " " << k;
                if (previous) {
                    EXPECT_LT(cam_isect_vertex_compare(previous, v), 0) << kind << " " << k;
                }
                previous = v;
            }
        }
    };
    expectCrossings(verticals, std::size(rows), "vertical");
    expectCrossings(horizontals, std::size(columns), "horizontal");
    for (geo_list_node* n = geo_list_first(list.get()); n; n = geo_node_next(n))
        cam_contour_clear_vertices(static_cast<cam_contour*>(geo_node_data(n)));
}

INSTANTIATE_TEST_SUITE_P(Tolerances, SelfCrossings, testing::Values(1e-12, 1e-6));

} // namespace self_crossings_test
