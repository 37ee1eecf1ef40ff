// Crossings between the contours of a list: where an open contour ends at the next one's start,
// a crossing there is that joint, and its sides follow from the joint (the stretch before it on
// the first contour is outside, the one after it inside); elsewhere, closed contours included,
// they follow from the sign of the crossing.
#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/model/Intersections.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace list_crossings_test {

constexpr std::uint32_t kOutThenIn = CAM_ISECT_BEFORE_OUT | CAM_ISECT_AFTER_IN;
constexpr std::uint32_t kInThenOut = CAM_ISECT_BEFORE_IN | CAM_ISECT_AFTER_OUT;

struct ListCase {
    const char* name;
    std::function<std::vector<cam_contour*>()> make;
    int inspected;                      // the contour whose vertices are looked at
    std::vector<std::uint32_t> flags;   // of its vertices, in travel order
};

std::ostream& operator<<(std::ostream& os, const ListCase& c)
{
    return os << "{ " << c.name << " }";
}

// Along the x axis to (10, 0), and from there up.
cam_contour* alongX() { return polygonContour({{0, 0}, {10, 0}}, false); }
cam_contour* upFromJoint() { return polygonContour({{10, 0}, {10, 10}}, false); }
// A closed triangle starting and ending at (10, 0), below the x axis.
cam_contour* triangleBelow() { return polygonContour({{10, 0}, {20, 0}, {20, -10}}); }
cam_contour* farSquare() { return polygonContour(rectangle(50, 50, 60, 60)); }

class ListCrossings : public testing::TestWithParam<double> {};

TEST_P(ListCrossings, OnlyAnOpenContourJoinsTheNextWhereItEnds)
{
    ToleranceScope tolerance{GetParam()};
    const ListCase cases[] = {
        {"an open contour ending where the next starts", [] { return std::vector{alongX(), upFromJoint()}; }, 0,
         {kOutThenIn}},
        {"the same two after a closed contour elsewhere",
         [] { return std::vector{farSquare(), alongX(), upFromJoint()}; }, 1, {kOutThenIn}},
        // The first use turns left onto the next contour, the last one right.
        {"a closed contour ending where the next starts", [] { return std::vector{triangleBelow(), upFromJoint()}; },
         0, {kInThenOut, kOutThenIn}},
        {"an open contour ending where a later one, not the next, starts",
         [] { return std::vector{alongX(), farSquare(), upFromJoint()}; }, 0, {kInThenOut}},
    };
    for (const ListCase& c : cases) {
        const std::vector<cam_contour*> contours = c.make();
        std::vector<ContourPtr> owned;
        for (cam_contour* contour : contours) {
            cam_contour_update_bbox(contour);
            owned.emplace_back(contour);
        }
        std::unique_ptr<geo_list, decltype(&geo_list_delete)> list(contourList(contours), geo_list_delete);
        ASSERT_TRUE(cam_contours_make_vertices(list.get(), false, false)) << c;
        std::vector<std::uint32_t> flags;
        for (geo_list_node* n = geo_list_first(contours[c.inspected]->vertices); n; n = geo_node_next(n))
            flags.push_back(static_cast<const cam_isect_vertex*>(geo_node_data(n))->flags);
        EXPECT_EQ(flags, c.flags) << c;
        for (cam_contour* contour : contours)
            cam_contour_clear_vertices(contour);
    }
}

INSTANTIATE_TEST_SUITE_P(Tolerances, ListCrossings, testing::Values(1e-12, 1e-6));

} // namespace list_crossings_test
