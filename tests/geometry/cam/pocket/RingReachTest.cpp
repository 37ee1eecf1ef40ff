// The bound of what two pocket rings leave between them, against Clipper: where the bound says
// the tool on the ring and on the ring a step inside reach everything, Clipper's ring offset in
// by the radius, less its offset in by the step and out again by the radius (and less the
// corner excursions' sweeps), must leave nothing. Lobes the next ring drops, corners whose
// cusp it misses and steps over the tool's width must be refused, as Clipper shows material there.
// The nearest-point index kept from one question for the next changes no answer.
#include "tests/geometry/cam/ClipperReference.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/pocket/RingReach.h"
#include "geometry/cam/model/ReturnCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace ring_reach_test {

// Clipper's arcs stray under 1e-4 from the true ones; covered bands keep a margin far wider.
constexpr double kMostUncut = 1e-6;
// The least material a refused case leaves, so that each shows what the bound is for.
constexpr double kLeastStanding = 1e-3;

struct ReachCase {
    const char* name;
    std::vector<geo_point> wall;
    double inset; // the ring lies this far inside the wall (0: the wall itself)
    double step, radius;
    cam_reach_segments excursions;
    bool reached;
    friend std::ostream& operator<<(std::ostream& os, const ReachCase& c) { return os << c.name; }
};

// A rectangle's corner excursions at step 1.8 and radius 1: from each corner of the next ring
// out to the corner a radius inside the ring.
const cam_reach_segments kRectangleExcursions = {
    {{1.8, 1.8}, {1, 1}}, {{18.2, 1.8}, {19, 1}}, {{18.2, 8.2}, {19, 9}}, {{1.8, 8.2}, {1, 9}}};

// Legs 2.6 wide between the rings' walls: at step 1.5 the next ring no longer enters them,
// while at radius 1 it reaches every corner.
const std::vector<geo_point> kLegBetweenAWallAndANotch = {{0, 0},  {4.6, 0}, {4.6, 8}, {10, 8},
                                                          {10, 0}, {24, 0},  {24, 16}, {0, 16}};
const std::vector<geo_point> kFingerUpFromTheTopWall = {{0, 0},     {20, 0},  {20, 12}, {12.6, 12},
                                                        {12.6, 20}, {8, 20},  {8, 12},  {0, 12}};
const std::vector<geo_point> kLShape = {{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 16}, {0, 16}};

// The corner of the square [-20, 20]² outside a round island of the given radius about the
// origin (a polygon of 720 sides over the whole circle), counter-clockwise: two walls and the
// island's arc, which meets each wall at a thin tip. The rings of a pocket round a many-sided
// island in a square take this shape once they have split round the island.
std::vector<geo_point> cornerOutsideAnIsland(double islandRadius)
{
    constexpr double kHalf = 20;
    constexpr int kSides = 720;
    const double foot = std::sqrt(islandRadius * islandRadius - kHalf * kHalf);
    const double from = std::atan2(kHalf, foot), to = std::atan2(foot, kHalf), step = 2 * std::acos(-1.0) / kSides;
    std::vector<geo_point> pts = {{kHalf, foot}, {kHalf, kHalf}, {foot, kHalf}};
    for (int k = static_cast<int>(std::floor(from / step)); k * step > to; --k)
        pts.push_back({islandRadius * std::cos(k * step), islandRadius * std::sin(k * step)});
    return pts;
}

const ReachCase kReaches[] = {
    {"circle_of_200_sides", ellipse(20, 20, 200), 0, 2.5, 1.5, {}, true},
    {"thin_ellipse_past_the_centres_of_its_ends", ellipse(40, 8, 400), 0, 2.5, 1.5, {}, true},
    {"rectangle_whose_corners_the_next_ring_reaches", rectangle(0, 0, 20, 10), 0, 1.5, 1, {}, true},
    {"rectangle_whose_corners_the_next_ring_just_reaches", rectangle(0, 0, 20, 10), 0, 1.7, 1, {}, true},
    {"ring_round_a_concave_corner_with_arcs", kLShape, 1, 1.5, 1, {}, true},
    {"rectangle_whose_corners_the_excursions_reach", rectangle(0, 0, 20, 10), 0, 1.8, 1, kRectangleExcursions, true},
    {"rectangle_whose_corner_cusps_stand", rectangle(0, 0, 20, 10), 0, 1.8, 1, {}, false},
    {"leg_the_next_ring_no_longer_enters", kLegBetweenAWallAndANotch, 1, 1.5, 1, {}, false},
    {"finger_the_next_ring_no_longer_enters", kFingerUpFromTheTopWall, 1, 1.5, 1, {}, false},
    {"leg_with_an_excursion_far_above_it", kLegBetweenAWallAndANotch, 1, 1.5, 1, {{{2, 14}, {6, 14}}}, false},
    {"step_over_the_tools_width", ellipse(20, 20, 200), 0, 2.2, 1, {}, false},
    {"corner_outside_a_many_sided_island", cornerOutsideAnIsland(21), 0.5, 0.6, 0.5, {}, true},
    {"corner_outside_an_island_that_leaves_it_thin", cornerOutsideAnIsland(20.5), 0.5, 0.6, 0.5, {}, true},
    {"corner_outside_a_many_sided_island_whose_tips_a_wide_step_leaves", cornerOutsideAnIsland(21), 0.5, 0.95, 0.5, {},
     false},
    {"corner_outside_a_larger_island_whose_wider_tips_a_wide_step_leaves", cornerOutsideAnIsland(24), 0.5, 0.95, 0.5,
     {}, false},
};

// What Clipper leaves standing between the ring and its offset in by the step: the ring in by
// the radius, less that offset grown back by the radius and the excursions' sweeps.
double clipperStanding(const std::vector<geo_point>& ring, double step, double radius,
                       const cam_reach_segments& excursions)
{
    const ClipperLib::Paths ringPaths = {toClipper(ring)};
    ClipperLib::Paths reached = clipperGrow(clipperGrow(ringPaths, -step), radius);
    for (const auto& [from, to] : excursions) {
        ClipperLib::ClipperOffset sweep;
        sweep.ArcTolerance = 1e-4 * kClipperScale;
        sweep.AddPath(toClipper({from, to}), ClipperLib::jtRound, ClipperLib::etOpenRound);
        ClipperLib::Paths swept;
        sweep.Execute(swept, radius * kClipperScale);
        reached = clipperClip(reached, swept, ClipperLib::ctUnion);
    }
    return clipperArea(clipperClip(clipperGrow(ringPaths, -radius), reached, ClipperLib::ctDifference));
}

class RingReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(RingReach, IsShownOnlyWhereNothingStandsBetweenTheRings)
{
    ToleranceScope tolerance{1e-6};
    const ReachCase& c = GetParam();
    ContourPtr ring(polygonContour(c.wall));
    if (c.inset > 0) {
        ContourListPtr insets(geo_list_new());
        ASSERT_EQ(cam_contour_offset(ring.get(), -c.inset, insets.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(insets.get()), 1);
        ring.reset(static_cast<cam_contour*>(geo_list_first_data(insets.get())));
        geo_list_remove_first(insets.get());
    }
    ContourListPtr next(geo_list_new());
    ASSERT_EQ(cam_contour_offset(ring.get(), -c.step, next.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(next.get()), 1);
    const auto* nextRing = static_cast<const cam_contour*>(geo_list_first_data(next.get()));

    EXPECT_EQ(cam_ring_band_reached(ring.get(), nextRing, c.excursions, c.step, c.radius), c.reached);
    // The ring's area, handed over by a caller that measured it, changes no answer.
    EXPECT_EQ(cam_ring_band_reached(ring.get(), nextRing, c.excursions, c.step, c.radius, nullptr,
                                    cam_contour_area(ring.get())),
              c.reached);
    // The next ring's index, kept from that question, serves the question a level in and
    // changes no answer there.
    cam_ring_reach_index index;
    EXPECT_EQ(cam_ring_band_reached(ring.get(), nextRing, c.excursions, c.step, c.radius, &index), c.reached);
    ContourListPtr after(geo_list_new());
    ASSERT_EQ(cam_contour_offset(nextRing, -c.step, after.get()), CAM_OK);
    for (geo_list_node* n = geo_list_first(after.get()); n; n = geo_node_next(n)) {
        const auto* afterRing = static_cast<const cam_contour*>(geo_node_data(n));
        const bool fresh = cam_ring_band_reached(nextRing, afterRing, {}, c.step, c.radius);
        EXPECT_EQ(cam_ring_band_reached(nextRing, afterRing, {}, c.step, c.radius, &index), fresh);
    }
    // Kept for another loop, it serves no other ring.
    EXPECT_EQ(cam_ring_band_reached(ring.get(), nextRing, c.excursions, c.step, c.radius, &index), c.reached);
    // A polygon goes to Clipper as it is; the arcs of an inset ring as fine chords.
    const double standing = clipperStanding(c.inset > 0 ? contourSamples(ring.get(), 0.01) : c.wall, c.step, c.radius,
                                            c.excursions);
    if (c.reached)
        EXPECT_LT(standing, kMostUncut);
    else
        EXPECT_GT(standing, kLeastStanding);
}

INSTANTIATE_TEST_SUITE_P(Rings, RingReach, testing::ValuesIn(kReaches),
                         [](const testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

} // namespace ring_reach_test
