/*
 * Checks edits that join, split, restart and offset contours, and the corner code given to the
 * joint of two uses. Shapes start as point lists turned into contours, go through one edit, and
 * are then judged by use counts, end points, area or connectivity, so the expected values can be
 * worked out by hand. The joint and outer-offset suites each run one test body over a table of
 * cases. Contours and regions sit in owning pointers, so a failed ASSERT still frees them.
 */
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"

#include <gtest/gtest.h>

namespace {

struct JointCase {
    const char* name;
    std::vector<geo_point> path; // three points: the joint is the middle one
    int code;
};

// GoogleTest finds this operator when it prints a parameter, so a failure shows the case's name;
// without it the struct would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const JointCase& c)
{
    return os << "{ " << c.name << " }";
}

class JointConvexity : public testing::TestWithParam<JointCase> {};

TEST_P(JointConvexity, IsClassifiedAndStoredOnTheFirstUse)
{
    // Passing false leaves the path open, so three points give two uses and a single joint.
    ContourPtr path(polygonContour(GetParam().path, false));
    cam_edge_use* a = useAt(path.get(), 0);
    EXPECT_EQ(cam_edge_use_convexity(a, useAt(path.get(), 1)), GetParam().code);
    // The call also writes the code to the use that ends at the joint, so the field must agree
    // with the returned value.
    EXPECT_EQ(a->corner, GetParam().code);
}

// A joint at (1, 0) of a path along +x that then turns by the angle: turns either side of the
// least that counts, going on or turning back.
JointCase turnCase(const char* name, double angle, int code)
{
    // The second side has length 1, so the angle is exactly the turn: 0 ends it at (2, 0), a
    // quarter turn to the left at (1, 1), and GEO_PI back at about (0, 0).
    return {name, {{0, 0}, {1, 0}, {1 + std::cos(angle), std::sin(angle)}}, code};
}

// Left turns are convex and right turns concave, as on a counter-clockwise contour with its inside
// on the left. An exact reversal has no side to turn to and counts as concave.
INSTANTIATE_TEST_SUITE_P(Cases, JointConvexity,
                         testing::Values(JointCase{"left turn", {{0, 0}, {1, 0}, {1, 1}}, CAM_CORNER_CONVEX},
                                         JointCase{"right turn", {{0, 0}, {1, 0}, {1, -1}}, CAM_CORNER_CONCAVE},
                                         JointCase{"straight on", {{0, 0}, {1, 0}, {2, 0}}, CAM_CORNER_TANGENT},
                                         JointCase{"lines turning back", {{0, 0}, {1, 0}, {0.5, 0}}, CAM_CORNER_CONCAVE}));

// Factors of 1.01 and 0.99 put each turn just past or just short of the threshold, on both sides.
// The last case parts to the left by only 1e-13, so it is expected as an exact reversal: concave,
// not convex.
INSTANTIATE_TEST_SUITE_P(
    TurnsAtTheLeastThatCounts, JointConvexity,
    testing::Values(turnCase("left just past no turn", 1.01 * kTurnThreshold, CAM_CORNER_CONVEX),
                    turnCase("left just short of a turn", 0.99 * kTurnThreshold, CAM_CORNER_TANGENT),
                    turnCase("right just past no turn", -1.01 * kTurnThreshold, CAM_CORNER_CONCAVE),
                    turnCase("right just short of a turn", -0.99 * kTurnThreshold, CAM_CORNER_TANGENT),
                    turnCase("left nearly turning back", GEO_PI - 1.01 * kTurnThreshold, CAM_CORNER_CONVEX),
                    turnCase("right nearly turning back", 1.01 * kTurnThreshold - GEO_PI, CAM_CORNER_CONCAVE),
                    // Lines turning back within no turn still part visibly, and turn the way they part.
                    turnCase("left turning back within no turn", GEO_PI - 0.99 * kTurnThreshold, CAM_CORNER_CONVEX),
                    turnCase("right turning back within no turn", 0.99 * kTurnThreshold - GEO_PI, CAM_CORNER_CONCAVE),
                    JointCase{"lines turning back to the left within the tolerance", {{0, 0}, {1, 0}, {0.5, 1e-13}},
                              CAM_CORNER_CONCAVE}));

TEST(ContourEditsTest, AppendingMakesTheEndsMeetAndEmptiesTheSecond)
{
    ContourPtr first(polygonContour({{0, 0}, {5, 0}}, false));
    ContourPtr second(polygonContour({{5, 0.001}, {5, 5}}, false));
    ASSERT_TRUE(cam_contour_append(first.get(), second.get()));
    EXPECT_EQ(geo_list_count(first->uses), 2);
    // The uses are moved, not copied; the emptied second contour still belongs to its own pointer.
    EXPECT_EQ(geo_list_count(second->uses), 0);
    EXPECT_TRUE(cam_contour_is_connected(first.get(), 1e-9));
    EXPECT_EQ(useAt(first.get(), 1)->contour, first.get());
    // Two lines are joined where their carriers cross, not halfway across the gap.
    const geo_point joint = endOf(useAt(first.get(), 0));
    // The carriers y = 0 and x = 5 cross at (5, 0). Meeting halfway would give y = 0.0005 and fail
    // the check below.
    EXPECT_NEAR(joint.x, 5, 1e-12);
    EXPECT_NEAR(joint.y, 0, 1e-12);
    EXPECT_FALSE(cam_contour_append(first.get(), nullptr));
}

TEST(ContourEditsTest, AppendingAnArcASmallGapPastALineJoinsItTangentiallyOnTheLine)
{
    // A quarter circle about (5, 1.001) starting 0.001 above the line's end: the arc is rebuilt
    // from its far end, with the tangent there kept, to meet the line's carrier tangentially.
    ContourPtr first(polygonContour({{0, 0}, {5, 0}}, false));
    ContourPtr second(cam_contour_new(nullptr, nullptr));
    const geo_point centre = {5, 1.001}, from = {5, 0.001}, to = {6, 1.001};
    ASSERT_TRUE(cam_contour_push_edge(second.get(), geo_edge_new_arc_center(&centre, &from, &to, 1), 0));
    ASSERT_TRUE(cam_contour_append(first.get(), second.get()));
    ASSERT_EQ(geo_list_count(first->uses), 2);
    const cam_edge_use* line = useAt(first.get(), 0);
    const cam_edge_use* arc = useAt(first.get(), 1);
    const geo_point joint = endOf(line), arcStart = startOf(arc), farEnd = endOf(arc);
    // An arc that touches y = 0 and still reaches (6, 1.001) heading straight up has radius 1.001
    // and centre (4.999, 1.001). The joint therefore moves back to about (4.999, 0), so x is
    // compared only between the line's end and the arc's start.
    EXPECT_NEAR(joint.y, 0, 1e-12);
    EXPECT_NEAR(arcStart.x, joint.x, 1e-12);
    EXPECT_NEAR(arcStart.y, joint.y, 1e-12);
    EXPECT_NEAR(farEnd.x, 6, 1e-12);
    EXPECT_NEAR(farEnd.y, 1.001, 1e-12);
    geo_point t = {0, 0};
    ASSERT_TRUE(cam_edge_use_start_tangent(arc, &t) && geo_vec_normalize(&t, &t));
    EXPECT_NEAR(t.x, 1, 1e-9);
    EXPECT_NEAR(t.y, 0, 1e-9);
}

TEST(ContourEditsTest, PiecesSharingEndsJoinIntoOneClosedContour)
{
    geo_list* pieces = geo_list_new();
    geo_list_append(pieces, polygonContour({{0, 0}, {10, 0}, {10, 10}}, false));
    // The chain reaches (0, 10) and has to run down to (0, 0), so this piece can close it only
    // when reversed.
    geo_list_append(pieces, polygonContour({{0, 0}, {0, 10}}, false)); // met the wrong way round
    geo_list_append(pieces, polygonContour({{10, 10}, {0, 10}}, false));
    geo_list_append(pieces, polygonContour({{20, 0}, {30, 0}}, false)); // meets nothing
    ContourListPtr joined(cam_contours_join_shared_ends(pieces));
    // Joining takes the contours out of the list but leaves the list itself to the caller, who
    // deletes it here.
    EXPECT_EQ(geo_list_count(pieces), 0);
    geo_list_delete(pieces);
    ASSERT_EQ(geo_list_count(joined.get()), 2);
    auto* square = static_cast<cam_contour*>(geo_list_first_data(joined.get()));
    EXPECT_TRUE(square->closed);
    EXPECT_EQ(geo_list_count(square->uses), 4);
    // Either direction of travel is accepted for the joined square, so the sign of the area is
    // dropped.
    EXPECT_NEAR(std::fabs(cam_contour_area(square)), 100, 1e-9);
    EXPECT_TRUE(cam_contour_is_connected(square, 1e-9));
}

TEST(ContourEditsTest, RunsOfOneOriginBecomeContoursOfTheirOwn)
{
    ContourPtr c(polygonContour({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}, false));
    const std::uint32_t flags[] = {CAM_USE_BOUNDARY, CAM_USE_BOUNDARY, CAM_USE_ISLAND, CAM_USE_ISLAND, 0, CAM_USE_BOUNDARY};
    for (int i = 0; i < 6; ++i)
        useAt(c.get(), i)->flags = flags[i];
    cam_contour_add_use_flags(c.get(), 0x100);
    EXPECT_EQ(useAt(c.get(), 4)->flags, 0x100u);
    ContourListPtr runs(cam_contour_split_by_origin(c.get()));
    // The fifth use has neither origin bit and stays with the island run before it, so the six
    // uses fall into runs of 2, 3 and 1.
    ASSERT_EQ(geo_list_count(runs.get()), 3);
    const int counts[] = {2, 3, 1};
    const std::uint32_t origins[] = {CAM_USE_BOUNDARY, CAM_USE_ISLAND, CAM_USE_BOUNDARY};
    int k = 0;
    for (geo_list_node* n = geo_list_first(runs.get()); n; n = geo_node_next(n), ++k) {
        const auto* run = static_cast<cam_contour*>(geo_node_data(n));
        EXPECT_EQ(geo_list_count(run->uses), counts[k]);
        EXPECT_EQ(run->flags, origins[k]);
    }
    // The runs hold uses of their own; the source contour keeps all six.
    EXPECT_EQ(geo_list_count(c->uses), 6);
}

TEST(ContourEditsTest, StartingAtTheNearestPositionSplitsTheSideThere)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    // The nearest point is (4, 0) on the bottom side, which is cut into lengths 4 and 6, making
    // five uses with the area unchanged.
    const geo_point p = {4, -3};
    geo_point start;
    ASSERT_EQ(cam_contour_start_at_nearest(square.get(), &p, &start), 1);
    EXPECT_NEAR(start.x, 4, 1e-12);
    EXPECT_NEAR(start.y, 0, 1e-12);
    EXPECT_EQ(geo_list_count(square->uses), 5);
    EXPECT_NEAR(cam_contour_area(square.get()), 100, 1e-9);
    ContourPtr open(polygonContour({{0, 0}, {1, 0}}, false));
    EXPECT_EQ(cam_contour_start_at_nearest(open.get(), &p, nullptr), 0);
}

TEST(ContourEditsTest, InteriorPointLiesInsideWhateverTheOrientation)
{
    // An L with arms 1 wide: the centre of its box, (5, 5), and its centroid, near (2.87, 2.87),
    // both lie outside, so neither would pass as an interior point.
    const std::vector<geo_point> l = {{0, 0}, {10, 0}, {10, 1}, {1, 1}, {1, 10}, {0, 10}};
    for (const auto& pts : {l, reversed(l)}) {
        ContourPtr c(polygonContour(pts));
        geo_point p;
        ASSERT_TRUE(cam_contour_interior_point(c.get(), &p));
        // The point is always classified against the counter-clockwise L, so the expected answer
        // is the same for both orientations.
        ContourPtr ccw(polygonContour(l));
        EXPECT_EQ(cam_contour_classify_point(ccw.get(), &p), CAM_INSIDE) << p.x << ", " << p.y;
    }
    ContourPtr open(polygonContour({{0, 0}, {1, 0}}, false));
    geo_point p;
    EXPECT_FALSE(cam_contour_interior_point(open.get(), &p));
}

struct OuterCase {
    const char* name;
    std::vector<geo_point> island; // clockwise
    double d;
    int contours;
    double area;
};

std::ostream& operator<<(std::ostream& os, const OuterCase& c)
{
    return os << "{ " << c.name << " }";
}

class OuterOnlyOffset : public testing::TestWithParam<OuterCase> {};

TEST_P(OuterOnlyOffset, KeepsTheIslandsAsTheyAre)
{
    const OuterCase& c = GetParam();
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(c.island)}));
    RegionListPtr out(geo_list_new());
    ASSERT_EQ(cam_region_offset_outer(region.get(), c.d, nullptr, out.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(out.get()), 1);
    auto* r = static_cast<cam_region*>(geo_list_first_data(out.get()));
    EXPECT_EQ(geo_list_count(r->contours), c.contours);
    EXPECT_NEAR(cam_region_area(r), c.area, 1e-9);
}

// Shrinking by 1 leaves the square from 1 to 9, area 64. The first island keeps its 16; the second
// overlaps by 1.5 by 2 and becomes a notch of 3, leaving one contour. Growing by 1 adds 40 along
// the sides and a quarter disc at each corner, pi in total.
INSTANTIATE_TEST_SUITE_P(
    Cases, OuterOnlyOffset,
    testing::Values(OuterCase{"island well inside", reversed(rectangle(3, 3, 7, 7)), -1, 2, 64 - 16},
                    OuterCase{"island cut by the shrunk side", reversed(rectangle(0.5, 4, 2.5, 6)), -1, 1, 64 - 3},
                    OuterCase{"grown outer contour", reversed(rectangle(3, 3, 7, 7)), 1, 2, 140 + 3.141592653589793 - 16}));

TEST(ContourEditsTest, OuterOnlyOffsetRefusesCrossingIslands)
{
    RegionPtr region(
        regionOf({polygonContour(rectangle(0, 0, 10, 10)), polygonContour(reversed(rectangle(8, 4, 12, 6)))}));
    RegionListPtr out(geo_list_new());
    // The island runs from x = 8 to 12 across the side at x = 10; the call must fail and add
    // nothing to the output list.
    EXPECT_EQ(cam_region_offset_outer(region.get(), -1, nullptr, out.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(geo_list_count(out.get()), 0);
}

} // namespace
