// Intersection vertices made with flags of their own and put into a contour's list at its front,
// its back or in travel order (ties at one place settled by their flags when asked), vertices
// made plain crossings again, crossings of a contour with a region, and level lines.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/Intersections.h"
#include "geometry/kernel/EdgeOperations.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The x of every vertex of the contour's list, in list order.
std::vector<double> vertexXs(const cam_contour* contour)
{
    std::vector<double> xs;
    for (geo_list_node* n = geo_list_first(contour->vertices); n; n = geo_node_next(n))
        xs.push_back(static_cast<const cam_isect_vertex*>(geo_node_data(n))->point.x);
    return xs;
}

// The check is non-fatal because GoogleTest's fatal assertions cannot be used in a function that
// returns a value; a failed projection is reported and the test goes on.
geo_param paramAt(const cam_edge_use* use, geo_point p)
{
    geo_param param{};
    EXPECT_TRUE(cam_edge_use_project_point(use, &p, &param, nullptr));
    return param;
}

// The first use of a 10 by 10 square runs from (0, 0) to (10, 0).
struct SquareSide {
    ContourPtr square{polygonContour(rectangle(0, 0, 10, 10))};
    // Initialised from the square, so it must be declared after it. It is a plain pointer into
    // that contour and must not outlive it.
    cam_edge_use* bottom = cam_contour_first_use(square.get());

    // Takes only an x because the side lies on y = 0. No second use is passed, so these vertices
    // are made on the square alone.
    cam_isect_vertex* add(double x, std::uint32_t flags, int mode, bool tie = false)
    {
        const geo_param t = paramAt(bottom, {x, 0});
        return cam_isect_vertex_new_flags(bottom, &t, flags, nullptr, nullptr, nullptr, 0, nullptr, tie, mode);
    }
};

TEST(IsectVertices, TheInsertionModePutsANewVertexInOrderAtTheFrontOrAtTheBack)
{
    SquareSide side;
    // Neither plain appending (8, 2, 5) nor plain prepending (5, 2, 8) would give the sorted list
    // expected below.
    for (double x : {8.0, 2.0, 5.0})
        ASSERT_NE(side.add(x, CAM_ISECT_PLAIN, CAM_ISECT_INSERT_ORDERED), nullptr);
    EXPECT_EQ(vertexXs(side.square.get()), (std::vector<double>{2, 5, 8}));
    // Both values go to the end opposite their travel order: 9 would sort last and 1 first. A mode
    // that was ignored would give 1, 2, 5, 8, 9 instead.
    ASSERT_NE(side.add(9, CAM_ISECT_PLAIN, CAM_ISECT_INSERT_FRONT), nullptr);
    ASSERT_NE(side.add(1, CAM_ISECT_PLAIN, CAM_ISECT_INSERT_BACK), nullptr);
    EXPECT_EQ(vertexXs(side.square.get()), (std::vector<double>{9, 2, 5, 8, 1}));
}

struct TieCase {
    const char* name;
    std::uint32_t existing, added;
    // Handed over only with the second vertex; the first enters an empty list, where there is
    // nothing to tie with.
    bool tie;
    bool addedFirst;
};

// Lets GoogleTest print the case by name. The names contain spaces, so they serve as descriptions
// and not as test name suffixes.
std::ostream& operator<<(std::ostream& os, const TieCase& c)
{
    return os << "{ " << c.name << " }";
}

class IsectTies : public testing::TestWithParam<TieCase> {};

TEST_P(IsectTies, AVertexAtAnOccupiedPlaceGoesBeforeOnlyAsTheTieRuleSays)
{
    const TieCase& c = GetParam();
    SquareSide side;
    cam_isect_vertex* existing = side.add(5, c.existing, CAM_ISECT_INSERT_ORDERED);
    cam_isect_vertex* added = side.add(5, c.added, CAM_ISECT_INSERT_ORDERED, c.tie);
    ASSERT_NE(existing, nullptr);
    ASSERT_NE(added, nullptr);
    // Compares pointers, since both vertices lie at x = 5 and their coordinates could not tell
    // them apart.
    EXPECT_EQ(geo_list_first_data(side.square->vertices), c.addedFirst ? added : existing);
}

// The second and third rows swap the same two flags, showing that the outside one ends up first
// whichever was added last. The fourth repeats the first with the rule off, so the newcomer goes
// behind.
INSTANTIATE_TEST_SUITE_P(
    Table, IsectTies,
    testing::Values(TieCase{"plain before a sided one", CAM_ISECT_BEFORE_IN, CAM_ISECT_PLAIN, true, true},
                    TieCase{"outside before inside", CAM_ISECT_BEFORE_IN, CAM_ISECT_BEFORE_OUT, true, true},
                    TieCase{"inside stays after outside", CAM_ISECT_BEFORE_OUT, CAM_ISECT_BEFORE_IN, true, false},
                    TieCase{"without the rule after", CAM_ISECT_BEFORE_IN, CAM_ISECT_PLAIN, false, false}));

TEST(IsectVertices, APartnerTakesItsOwnFlagsAndTheVertexsPoint)
{
    SquareSide side;
    // An open vertical line that crosses the bottom side at (5, 0), the middle of both uses.
    ContourPtr cut(polygonContour({{5, -5}, {5, 5}}, false));
    cam_edge_use* across = cam_contour_first_use(cut.get());
    const geo_param onBottom = paramAt(side.bottom, {5, 0}), onCut = paramAt(across, {5, 0});
    cam_isect_vertex* v = cam_isect_vertex_new_flags(side.bottom, &onBottom, CAM_ISECT_BEFORE_IN, nullptr, across,
                                                     &onCut, CAM_ISECT_AFTER_OUT, nullptr, false,
                                                     CAM_ISECT_INSERT_ORDERED);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->partner, nullptr);
    EXPECT_EQ(v->partner->partner, v);
    EXPECT_EQ(v->partner->flags, CAM_ISECT_AFTER_OUT);
    // Exact equality is meant: the two points must be identical, not merely close, though each
    // vertex has its own parameter on its own use.
    EXPECT_EQ(v->partner->point.x, v->point.x);
    EXPECT_EQ(v->partner->point.y, v->point.y);
    EXPECT_EQ(geo_list_count(cut->vertices), 1);
    // Without a first use nothing is made, even though a parameter is given.
    EXPECT_EQ(cam_isect_vertex_new_flags(nullptr, &onBottom, 0, nullptr, nullptr, nullptr, 0, nullptr, false,
                                         CAM_ISECT_INSERT_ORDERED),
              nullptr);
}

TEST(IsectVertices, SettingACrossingForgetsTheSidesOfBothPartners)
{
    SquareSide side;
    ContourPtr cut(polygonContour({{5, -5}, {5, 5}}, false));
    cam_edge_use* across = cam_contour_first_use(cut.get());
    const geo_param onBottom = paramAt(side.bottom, {5, 0}), onCut = paramAt(across, {5, 0});
    cam_isect_vertex* v = cam_isect_vertex_new(side.bottom, &onBottom, across, &onCut, CAM_ISECT_KIND_IN_OUT, nullptr);
    ASSERT_NE(v, nullptr);
    // Passing false does not clear the mark: the checks below expect it on this vertex and not on
    // its partner.
    cam_isect_set_done(v, false);
    cam_isect_set_crossing(v);
    // Making it a plain crossing drops the sides that the in-out kind gave it but must keep the
    // done mark.
    EXPECT_EQ(v->flags, CAM_ISECT_PLAIN | CAM_ISECT_DONE);
    EXPECT_EQ(v->partner->flags, CAM_ISECT_PLAIN);
    // A null vertex must be accepted; the test passes here simply by not crashing.
    cam_isect_set_crossing(nullptr);
}

TEST(IsectVertices, AContourCrossesEveryContourOfARegion)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(3, 3, 7, 7)))}));
    ContourPtr line(polygonContour({{-1, 5}, {11, 5}}, false));
    geo_list* scratch = geo_list_new();
    // At y = 5 the line meets the outer square at x = 0 and 10 and the hole at x = 3 and 7, which
    // makes four. Stopping after the first contour would give two.
    EXPECT_EQ(cam_contour_intersect_region(line.get(), region.get(), scratch), 4);
    EXPECT_EQ(geo_list_count(line->vertices), 4);
    EXPECT_EQ(cam_contour_intersect_region(line.get(), nullptr, scratch), 0);
    geo_list_delete(scratch);
}

TEST(IsectVertices, OnlyALineWithLevelEndsIsHorizontal)
{
    // The arc shares both level ends with the first line but passes through (2.5, 2), so comparing
    // end heights alone would wrongly accept it. The sloped line rises by just 0.1 over 5.
    const geo_point a = {0, 1}, b = {5, 1}, c = {5, 1.1}, m = {2.5, 2};
    EdgeListPtr edges(geo_list_new());
    geo_edge* level = geo_edge_new_line(&a, &b);
    geo_edge* sloped = geo_edge_new_line(&a, &c);
    geo_edge* arc = geo_edge_new_arc_3pt(&a, &m, &b);
    for (geo_edge* e : {level, sloped, arc})
        geo_list_append(edges.get(), e);
    EXPECT_TRUE(cam_edge_is_horizontal_line(level));
    EXPECT_FALSE(cam_edge_is_horizontal_line(sloped));
    EXPECT_FALSE(cam_edge_is_horizontal_line(arc));
    EXPECT_FALSE(cam_edge_is_horizontal_line(nullptr));
}

} // namespace
