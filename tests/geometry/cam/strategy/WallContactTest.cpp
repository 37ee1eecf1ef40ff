// Shapes that touch: islands on the outer wall, contours nested along a shared side and
// outlines that meet nearly tangentially. Each case runs at the kernel's initial tolerance and
// at the coarser one the polyline operations set.
#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/boolean/Boolean.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/strategy/Strategies.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.141592653589793;
// The bulge of a quarter circle turning left.
constexpr double kQuarterBulge = 0.41421356237309503;


class WallContact : public testing::TestWithParam<double> {
protected:
    ToleranceScope tolerance{GetParam()};
};

// The sum of the areas of the regions.
double totalArea(const geo_list* regions)
{
    double area = 0;
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n))
        area += cam_region_area(static_cast<cam_region*>(geo_node_data(n)));
    return area;
}

struct IslandCase {
    const char* name;
    double islandLeft; // the island is [left, left + 2] x [2, 8] in the 10 x 10 square
    double area;       // of the region offset by -0.25
};

TEST_P(WallContact, IslandOnOrNearTheWallStaysOutOfTheShrunkRegion)
{
    // The true offsets: the shrunk square less the grown island where it reaches in.
    const double corner = 0.0625 - kPi * 0.0625 / 4; // a rounded corner's missing area, radius 0.25
    const IslandCase cases[] = {
        {"island on the wall", 0, 90.25 - (2 * 6.5 - 2 * corner)},
        {"grown island touching the shrunk wall", 0.5, 90.25 - (2.5 * 6.5 - 4 * corner)},
    };
    for (const IslandCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10)),
                                   polygonContour(reversed(rectangle(c.islandLeft, 2, c.islandLeft + 2, 8)))}));
        RegionListPtr out(geo_list_new());
        ASSERT_EQ(cam_region_offset(region.get(), -0.25, out.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(out.get()), 1);
        EXPECT_NEAR(totalArea(out.get()), c.area, 1e-4);
        // The pocket must not reach into the island.
        const geo_point inIsland = {c.islandLeft + 1, 5};
        EXPECT_EQ(cam_regions_classify_point(out.get(), &inIsland), CAM_OUTSIDE);
    }
}

TEST_P(WallContact, IslandWhoseFirstLongestSideLiesOnTheWallIsAHole)
{
    const std::vector<geo_point> outer = rectangle(0, 0, 10, 10);
    // The island's first side, one of its two longest, runs along the outer wall.
    const std::vector<geo_point> island = {{0, 2}, {0, 8}, {2, 8}, {2, 2}};
    EdgeListPtr edges(geo_list_new());
    for (const auto* pts : {&outer, &island})
        for (size_t i = 0; i < pts->size(); ++i)
            geo_list_append(edges.get(), geo_edge_new_line(&(*pts)[i], &(*pts)[(i + 1) % pts->size()]));
    RegionListPtr out(geo_list_new());
    ASSERT_EQ(cam_regions_from_edge_list(edges.get(), nullptr, 0, 1e-3, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    EXPECT_NEAR(totalArea(out.get()), 88, 1e-9);
}

// The 10 x 10 square with its corners rounded to radius 1.
cam_contour* roundedSquare()
{
    const geo_point p[] = {{1, 0}, {9, 0}, {10, 1}, {10, 9}, {9, 10}, {1, 10}, {0, 9}, {0, 1}};
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (int i = 0; i < 8; ++i) {
        const geo_point& a = p[i];
        const geo_point& b = p[(i + 1) % 8];
        geo_edge* e = i % 2 ? geo_edge_new_arc_bulge(&a, &b, kQuarterBulge) : geo_edge_new_line(&a, &b);
        cam_contour_push_use(c, cam_edge_use_new(c, e, 1), 0);
    }
    return c;
}

TEST_P(WallContact, SquareLessItsRoundedCopyLeavesFourCorners)
{
    RegionPtr square(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    RegionPtr rounded(regionOf({roundedSquare()}));
    RegionListPtr out(cam_region_subtract(square.get(), rounded.get(), nullptr));
    ASSERT_EQ(geo_list_count(out.get()), 4);
    EXPECT_NEAR(totalArea(out.get()), 4 - kPi, 1e-6);
    for (geo_list_node* n = geo_list_first(out.get()); n; n = geo_node_next(n))
        EXPECT_NEAR(cam_region_area(static_cast<cam_region*>(geo_node_data(n))), 1 - kPi / 4, 1e-6);
}

TEST_P(WallContact, SquaresAHairApartUniteIntoOneRegion)
{
    RegionPtr a(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
    RegionPtr b(regionOf({polygonContour(rectangle(10 + 5e-12, 0, 20, 10))}));
    RegionListPtr out(cam_region_union(a.get(), b.get(), nullptr));
    ASSERT_EQ(geo_list_count(out.get()), 1);
    EXPECT_NEAR(totalArea(out.get()), 200, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Tolerances, WallContact, testing::Values(1e-12, 1e-6));

} // namespace
