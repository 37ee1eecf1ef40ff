// The rest area CONTOUR PASSES leaves between two round islands that nearly touch (inch,
// tolerance 1e-6): an hourglass of four arcs, the islands' sides and the tool's, offset inwards
// by the passes' tool radius. Each lobe shrinks to nothing at the distance where the three
// circles about it, grown by the distance, meet in one point; about that distance they cross
// within the point tolerance of one another, and the raw offsets of the tool's arcs run past
// the islands to end at the distance beyond them. Checked against the circles themselves.
#include "tests/geometry/kernel/ToleranceScope.h"
#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/cam/Toolpath.h"

#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace hourglass_offset_test {

constexpr double kTolerance = 1e-6;
constexpr double kIslandRadius = 0.078740157480314918; // 2 mm
constexpr double kIslandGap = 3.164006014527987e-4;
constexpr double kToolRadius = 0.020546719445634;
// What the lobes' offset is sampled at.
constexpr double kSampleStep = 1e-4;
// Halving steps of the search for the distance at which the lobes vanish.
constexpr int kHalvings = 100;

struct Circle {
    geo_point centre;
    double radius;
};

// The islands about (-c, 0) and (c, 0), the tool about (0, y) and (0, -y) touching both.
struct Hourglass {
    std::vector<Circle> circles;
    double islandCentre, toolCentre;

    Hourglass()
    {
        islandCentre = kIslandRadius + kIslandGap / 2;
        const double reach = kIslandRadius + kToolRadius;
        toolCentre = std::sqrt(reach * reach - islandCentre * islandCentre);
        circles = {{{-islandCentre, 0}, kIslandRadius},
                   {{islandCentre, 0}, kIslandRadius},
                   {{0, toolCentre}, kToolRadius},
                   {{0, -toolCentre}, kToolRadius}};
    }

    // Where the island about (side * c, 0) touches the tool about (0, end * y).
    geo_point touch(double side, double end) const
    {
        const double dx = -side * islandCentre, dy = end * toolCentre, length = std::hypot(dx, dy);
        return {side * islandCentre + kIslandRadius * dx / length, kIslandRadius * dy / length};
    }

    // Counter-clockwise: down the left island's side, along the lower tool's, up the right
    // island's and back along the upper tool's.
    ContourPtr contour() const
    {
        const geo_point upperLeft = touch(-1, 1), lowerLeft = touch(-1, -1), lowerRight = touch(1, -1),
                        upperRight = touch(1, 1);
        const double neck = kIslandGap / 2, waist = toolCentre - kToolRadius;
        return ringOfUses({{true, upperLeft, {-neck, 0}, lowerLeft},
                           {true, lowerLeft, {0, -waist}, lowerRight},
                           {true, lowerRight, {neck, 0}, upperRight},
                           {true, upperRight, {0, waist}, upperLeft}});
    }

    // The distance at which the islands' circles, grown by it, cross on the tool's grown circle:
    // past it nothing of the lobes keeps the distance.
    double vanishingDistance() const
    {
        double below = 0, above = toolCentre;
        for (int k = 0; k < kHalvings; ++k) {
            const double d = (below + above) / 2;
            const double grown = kIslandRadius + d;
            const double crossing = std::sqrt(std::max(0.0, grown * grown - islandCentre * islandCentre));
            (crossing < toolCentre - kToolRadius - d ? below : above) = d;
        }
        return below;
    }

    // How far the point lies off the nearest circle (it lies outside all of them).
    double clearance(const geo_point& p) const
    {
        double least = std::numeric_limits<double>::infinity();
        for (const Circle& c : circles)
            least = std::min(least, std::hypot(p.x - c.centre.x, p.y - c.centre.y) - c.radius);
        return least;
    }
};

TEST(HourglassOffset, EachLobeShrinksToNothingWhereItsGrownCirclesMeetInOnePoint)
{
    ToleranceScope tolerance{kTolerance};
    const Hourglass hourglass;
    const double vanishing = hourglass.vanishingDistance();
    struct DistanceCase {
        double distance;
        int loops;
    };
    const DistanceCase cases[] = {
        {0.9 * vanishing, 2},
        {0.99 * vanishing, 2},
        // The passes' tool radius of the sample it came from: 1.8e-6 past the vanishing
        // distance, where the grown circles cross within 6e-6 of one another.
        {0.0067681752097671303, 0},
        {1.01 * vanishing, 0},
        {1.1 * vanishing, 0},
    };
    ContourPtr source = hourglass.contour();
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " (vanishing at " << vanishing << ")");
        ContourListPtr loops(geo_list_new());
        ASSERT_EQ(cam_contour_offset(source.get(), -c.distance, loops.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(loops.get()), c.loops);
        // One loop in each lobe, every point of it at the distance from the nearest circle.
        for (geo_list_node* n = geo_list_first(loops.get()); n; n = geo_node_next(n)) {
            const auto* loop = static_cast<const cam_contour*>(geo_node_data(n));
            EXPECT_TRUE(loop->closed);
            for (const geo_point& p : contourSamples(loop, kSampleStep))
                EXPECT_NEAR(hourglass.clearance(p), c.distance, geo_point_tolerance()) << p.x << " " << p.y;
        }
        if (c.loops == 2) {
            const auto* first = static_cast<const cam_contour*>(geo_list_first_data(loops.get()));
            const auto* second = static_cast<const cam_contour*>(geo_list_last_data(loops.get()));
            EXPECT_LT(first->box.ymax * second->box.ymax, 0) << "both loops in one lobe";
        }
    }
}

} // namespace hourglass_offset_test
