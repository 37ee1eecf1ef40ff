// The raw offset: working copies with caps, pieces cut at concave corners and distance changes,
// corner joins in the three corner modes, the fallback for failed edge offsets and gap repair.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/offset/RawOffset.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polyline.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace raw_offset_test {

using test_cases::PrintTo;

// Points, radii and boxes are held to the kernel's finest tolerance even in runs at 1e-6, so a
// result that is only right to within the coarser working tolerance fails. Sums over many values,
// such as areas, get the wider room of 1e-9.
constexpr double kExact = 1e-12;
constexpr double kPi = 3.141592653589793;

// The kernel's default tolerance and the one the polyline operation works at.
constexpr double kTolerances[] = {1e-12, 1e-6};

// Sets the kernel tolerance for a scope.
struct ToleranceScope {
    explicit ToleranceScope(double t) { geo_set_tolerance(t); }
    // The tolerance is one global value and goes back to the default of 1e-12, not to what it was
    // before. Scopes therefore must not be nested: after an inner one ends, the rest of the outer
    // one would run at 1e-12.
    ~ToleranceScope() { geo_set_tolerance(kTolerances[0]); }
};

// Frees the list together with the records in it. A record's key is just an address and is not
// freed with it: OverrideListsFollowTheSignRules uses the addresses of ints on the stack as keys.
struct OverrideListFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, geo_free_data); }
};
using OverrideListPtr = std::unique_ptr<geo_list, OverrideListFree>;

// The raw offset of a contour as the offset pipeline builds it: copy, pieces, offset.
struct RawRun {
    // Keyed by the loose working uses, whose addresses differ from those of the contour's own
    // uses. The cutting reads it to see where the distance changes from one use to the next.
    OverrideListPtr working{geo_list_new()};
    // Written while cutting, for the pieces that have a distance of their own. After the run the
    // raw contours can be looked up in it by address, as
    // ADistanceChangeStartsAPieceWithItsOwnDistance does with run.contour(1).
    OverrideListPtr pieceOverrides{geo_list_new()};
    int pieces = 0;
    ContourListPtr result;

    // Runs the three steps in order and keeps what the tests look at. Overrides, where given, are
    // keyed by the contour's uses or by points; the copy step turns them into records on the
    // working uses, and the cutting turns those into records on pieces.
    RawRun(const cam_contour* contour, double d, int mode, const geo_list* overrides = nullptr)
    {
        cam_offset_options options;
        options.corner_mode = mode;
        // The list of working uses is not deleted here: the cutting takes it over and moves its
        // uses into the pieces.
        geo_list* uses = cam_contour_offset_copy(contour, d, overrides, working.get());
        geo_list* list = uses ? cam_contour_offset_pieces(contour, uses, d, working.get(), pieceOverrides.get()) : nullptr;
        // The count has to be read before the raw offset runs, because that empties the list of
        // pieces as it goes. Read after it, it would be zero.
        pieces = geo_list_count(list);
        result.reset(list ? cam_contour_offset_raw(list, d, &options, pieceOverrides.get()) : nullptr);
        // By now the raw offset has taken the pieces out, so this plain delete has no contours
        // left to look after.
        geo_list_delete(list);
    }
    // Steps k nodes on from the first and gives null when the list is shorter than that, so
    // contour(1) of a run with one result is null. The tests check the count of results before
    // they use what they get.
    cam_contour* contour(int k) const
    {
        geo_list_node* n = geo_list_first(result.get());
        while (n && k--)
            n = geo_node_next(n);
        return n ? static_cast<cam_contour*>(geo_node_data(n)) : nullptr;
    }
};

// The corners of a contour of lines: every use's start, then the last use's end.
std::vector<geo_point> linePath(const cam_contour* c)
{
    // A contour of n lines gives n + 1 points, and a closed one repeats its first point at the
    // end. Between two uses just the start of the later one is taken, so a gap at a joint does not
    // show here; the tests that care about gaps look at both ends.
    std::vector<geo_point> pts;
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        EXPECT_EQ(use->edge->type, GEO_EDGE_LINE);
        pts.push_back(startOf(use));
    }
    if (!pts.empty())
        pts.push_back(endOf(cam_contour_last_use(c)));
    return pts;
}

// Compares the points in order. The sizes are asserted first because the loop reads got at each
// index of want. An ASSERT in a helper returns from the helper alone, so the calling test carries
// on after a failure here.
void expectPath(const std::vector<geo_point>& got, const std::vector<geo_point>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, kExact) << "point " << k;
        EXPECT_NEAR(got[k].y, want[k].y, kExact) << "point " << k;
    }
}

// Adds up comparisons, each counting as 0 or 1. The tests use it to tell the joins from the sides:
// in an offset polygon an arc can only come from a round corner, while in a piece not yet offset
// the corners are uses of their own type.
int countType(const cam_contour* c, int type)
{
    int count = 0;
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n))
        count += static_cast<cam_edge_use*>(geo_node_data(n))->edge->type == type;
    return count;
}

// --- The square offset outward in the three corner modes --------------------------------

struct SquareCase {
    const char* name;
    int mode;
    // Each side gives one line, and the corners add theirs: none in the round mode, which has an
    // arc instead, two each in the sharp mode (4 + 4 * 2 = 12) and three each in the square mode
    // (4 + 4 * 3 = 16). A join's lines are not merged with the sides they run on from.
    int lines, arcs;
    double area;
};

// The box is the same in the three modes, since the offset sides alone already reach -1 and 11 and
// no corner shape goes past them. The modes are told apart by the counts and the area.
void expectSquare(const RawRun& run, const SquareCase& c)
{
    ASSERT_EQ(run.pieces, 1) << "a convex loop is one piece";
    ASSERT_EQ(geo_list_count(run.result.get()), 1);
    const cam_contour* loop = run.contour(0);
    EXPECT_TRUE(loop->closed);
    EXPECT_EQ(countType(loop, GEO_EDGE_LINE), c.lines);
    EXPECT_EQ(countType(loop, GEO_EDGE_ARC), c.arcs);
    EXPECT_NEAR(cam_contour_area(loop), c.area, 1e-9);
    EXPECT_NEAR(loop->box.xmin, -1, kExact);
    EXPECT_NEAR(loop->box.ymax, 11, kExact);
}

class RawSquare : public testing::TestWithParam<SquareCase> {};

// The square is built inside the tolerance scope, so that building it, offsetting it and checking
// it all work at one tolerance. The expected numbers do not depend on the tolerance.
TEST_P(RawSquare, JoinsTheFourConvexCornersInTheCornerMode)
{
    const SquareCase& c = GetParam();
    for (double tolerance : kTolerances) {
        SCOPED_TRACE(tolerance);
        ToleranceScope scope(tolerance);
        ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
        RawRun run(square.get(), 1, c.mode);
        expectSquare(run, c);
    }
}

// At distance 1 the four side strips add 40 to the square's 100. Round corners add four quarter
// circles, pi together; sharp ones add four unit squares, giving 144. In the square mode a corner
// loses (2 - sqrt 2)^2 / 2 = 3 - 2 sqrt 2 of its unit square, so the area is 144 - 12 + 8 sqrt 2,
// about 143.31.
INSTANTIATE_TEST_SUITE_P(Modes, RawSquare,
                         testing::Values(SquareCase{"round: quarter circles", CAM_CORNER_MODE_ROUND, 4, 4, 140 + kPi},
                                         SquareCase{"sharp: the 12 by 12 square", CAM_CORNER_MODE_SHARP, 12, 0, 144},
                                         // Each corner loses the triangle with legs 2 - sqrt 2.
                                         SquareCase{"square: corners cut", CAM_CORNER_MODE_SQUARE, 16, 0,
                                                    132 + 8 * std::sqrt(2.0)}));

// A convex polygon offset outward by d grows by its perimeter times d plus, at every corner
// turning by theta, d^2 times theta / 2 (round), tan(theta / 2) (sharp) or 2 tan(theta / 4)
// (square: the arc's middle tangent cut by the two side tangents).
double cornerGrowth(int mode, double theta)
{
    // For a right angle this gives pi / 4, 1 and about 0.828. Four corners at distance 1 then add
    // 3.14, 4 or 3.31, which agrees with the areas expected of the square above. The sharp value
    // grows without bound towards a half turn, so theta has to stay below pi there.
    return mode == CAM_CORNER_MODE_ROUND ? theta / 2
         : mode == CAM_CORNER_MODE_SHARP ? std::tan(theta / 2)
                                         : 2 * std::tan(theta / 4);
}

// Works out the expected area from the points alone, without the kernel. The points must run
// counter-clockwise and be convex: the shoelace sum would be negative for a clockwise polygon, and
// a concave corner would be counted as one that adds area.
double convexOffsetArea(const std::vector<geo_point>& pts, double d, int mode)
{
    double area = 0, perimeter = 0, corners = 0;
    const size_t n = pts.size();
    for (size_t k = 0; k < n; ++k) {
        const geo_point& p = pts[k];
        // Points k, k + 1 and k + 2, taken round the end, make the side p to q and the corner at
        // q. Over n steps each side and each corner is counted once.
        const geo_point& q = pts[(k + 1) % n];
        const geo_point& r = pts[(k + 2) % n];
        area += (p.x * q.y - q.x * p.y) / 2;
        perimeter += std::hypot(q.x - p.x, q.y - p.y);
        // The difference of two headings can be off by a full turn. Going from heading pi to -pi /
        // 2, as at the square's top left corner, gives 3 pi / 2; the remainder by 2 pi brings it
        // to -pi / 2, and the absolute value is the quarter turn wanted.
        const double turn = std::atan2(q.y - p.y, q.x - p.x) - std::atan2(r.y - q.y, r.x - q.x);
        corners += cornerGrowth(mode, std::fabs(std::remainder(turn, 2 * kPi)));
    }
    return area + perimeter * d + corners * d * d;
}

struct ConvexCase {
    const char* name;
    std::vector<geo_point> pts;
};

class RawConvex : public testing::TestWithParam<ConvexCase> {};

TEST_P(RawConvex, GrowsByTheCornerShapeOfEachMode)
{
    const ConvexCase& c = GetParam();
    for (double tolerance : kTolerances)
    for (int mode : {CAM_CORNER_MODE_ROUND, CAM_CORNER_MODE_SHARP, CAM_CORNER_MODE_SQUARE}) {
        SCOPED_TRACE(tolerance);
        ToleranceScope scope(tolerance);
        ContourPtr polygon(polygonContour(c.pts));
        // At 1.5 the strips grow with d and the corners with d squared by different factors, 1.5
        // and 2.25. At distance 1 the two could not be told apart, so a corner scaled wrongly
        // would go unnoticed.
        RawRun run(polygon.get(), 1.5, mode);
        ASSERT_EQ(geo_list_count(run.result.get()), 1) << "mode " << mode;
        EXPECT_TRUE(run.contour(0)->closed) << "mode " << mode;
        EXPECT_NEAR(cam_contour_area(run.contour(0)), convexOffsetArea(c.pts, 1.5, mode), 1e-9) << "mode " << mode;
    }
}

// The needle's point at (20, 0) turns by about 177 degrees. Its sharp corner factor is sqrt 401 +
// 20, about 40.02, so at distance 1.5 the corner runs some 60 units past the side's end and adds
// about 90 to the area. The expected area has that in full, so the sharp mode may not cut off such
// a corner.
INSTANTIATE_TEST_SUITE_P(Shapes, RawConvex,
                         testing::Values(ConvexCase{"triangle", {{0, 0}, {8, 0}, {2, 5}}},
                                         ConvexCase{"needle", {{0, 0}, {20, 0}, {0, 1}}},
                                         ConvexCase{"hexagon", ellipse(4, 4, 6)},
                                         ConvexCase{"pentagon", {{0, 0}, {5, -1}, {9, 2}, {6, 7}, {-1, 4}}}));

// A half disc: its arc's offset adds its length times d plus d^2 times half its turn, and the
// two right-angled corners grow as above.
// The working copy is of loose uses, each a deep copy of the contour's use in its place, run
// forward or backwards as that use, traced to where that use first came from and given the
// distance of its own that use has; an open contour's lie between its two caps.
TEST(RawOffsetTest, TheWorkingCopyIsLooseDeepAndTracedToTheFirstSource)
{
    // The square and the path have lines only and the ring adds arcs, so the copying of both curve
    // types is covered. The reversed copy brings in uses that are themselves copies, which matters
    // for the source check further down.
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ContourPtr copyOfSquare(cam_contour_copy_span(square.get(), nullptr, nullptr));
    cam_contour_reverse(copyOfSquare.get());
    ContourPtr path(polygonContour({{0, 0}, {4, 1}, {6, 5}}, false));
    ContourPtr ring = barrelRing();
    // On the path the first and the last use take the override in turn. Each time one cap must
    // have a distance of its own and the other none, so a cap that takes it from the wrong end is
    // caught.
    const struct {
        const char* name;
        const cam_contour* contour;
        int ownUse; // the use with a distance of its own
    } cases[] = {{"square", square.get(), 1},
                 {"copy of the square run backwards", copyOfSquare.get(), 2},
                 {"open path, its first use with a distance", path.get(), 0},
                 {"open path, its last use with a distance", path.get(), 1},
                 {"ring of lines and arcs", ring.get(), 3}};
    constexpr double kOwnDistance = 2.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverrideListPtr overrides(geo_list_new()), working(geo_list_new());
        ASSERT_TRUE(cam_offset_overrides_set(overrides.get(), useAt(c.contour, c.ownUse), nullptr, kOwnDistance));
        // The base distance is 1, and the override of 2.5 is keyed by a use of the contour. The
        // copy has to write it into the working list under the address of the copied use, since
        // the later steps meet the copies and not the originals.
        UseListPtr uses(cam_contour_offset_copy(c.contour, 1, overrides.get(), working.get()));
        ASSERT_TRUE(uses);
        const int count = geo_list_count(c.contour->uses);
        const int caps = c.contour->closed ? 0 : 1;
        ASSERT_EQ(geo_list_count(uses.get()), count + 2 * caps);
        // A cap has the distance of the use it caps.
        const auto expectCap = [&](const geo_list_node* n, int capped) {
            // The flags are compared as a whole, so a cap may carry no boundary or island mark
            // besides the cap flag. The lookup must find a record exactly when the use beside the
            // cap is the one with its own distance.
            const auto* cap = static_cast<cam_edge_use*>(geo_node_data(n));
            EXPECT_EQ(cap->flags, CAM_USE_CAP);
            EXPECT_EQ(cam_offset_override_find(working.get(), cap, nullptr) != nullptr, capped == c.ownUse);
        };
        geo_list_node* n = geo_list_first(uses.get());
        if (caps) {
            expectCap(n, 0);
            n = geo_node_next(n);
        }
        // With caps, n already stands on the second use, so k counts the contour's uses while n
        // walks the copies. After the loop n stands on the end cap, which the last check needs.
        for (int k = 0; k < count; ++k, n = geo_node_next(n)) {
            const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
            const cam_edge_use* from = useAt(c.contour, k);
            EXPECT_EQ(use->contour, nullptr) << k;
            // A use that already names a source passes that source on, so a copy of a copy points
            // at the first original and not at the one in between. Results can then be traced back
            // after the copies in between have been freed.
            EXPECT_EQ(use->source, from->source ? from->source : from) << k;
            EXPECT_EQ(use->direction, from->direction) << k;
            // The last use of an open contour runs on tangent into its end cap.
            EXPECT_EQ(use->corner, caps && k + 1 == count ? CAM_CORNER_TANGENT : from->corner) << k;
            // Both the edge record and its curve must be new. If the curve were shared, changing
            // the copy in place, as the raw offset does, would change the caller's contour too.
            EXPECT_NE(use->edge, from->edge) << k;
            EXPECT_NE(use->edge->curve, from->edge->curve) << k;
            EXPECT_EQ(use->edge->type, from->edge->type) << k;
            const geo_point s = startOf(use), e = endOf(use), fs = startOf(from), fe = endOf(from);
            // The bytes are compared, not the values within a tolerance: the copy may not
            // recompute an end point. This also tells 0 from -0, which an ordinary comparison
            // would take as equal.
            EXPECT_EQ(std::memcmp(&s, &fs, sizeof s), 0) << k;
            EXPECT_EQ(std::memcmp(&e, &fe, sizeof e), 0) << k;
            const cam_offset_override* own = cam_offset_override_find(working.get(), use, nullptr);
            EXPECT_EQ(own != nullptr, k == c.ownUse) << k;
            if (own) {
                EXPECT_EQ(own->distance, kOwnDistance);
            }
        }
        if (caps)
            expectCap(n, count - 1);
    }
}

// With radius 5 and distance 1.5 the arc becomes one of radius 6.5. Half its disc is 21.125 pi,
// made up of 12.5 pi for the old half disc, 7.5 pi for its length times d and 1.125 pi for d^2
// times pi / 2. That last share is the pi / 2 added to the two corners below.
TEST(RawOffsetTest, AHalfDiscGrowsByItsArcAndTwoCorners)
{
    const geo_point centre = {0, 0}, bottom = {0, -5}, top = {0, 5};
    ContourPtr half(cam_contour_new(nullptr, nullptr));
    cam_contour_push_edge(half.get(), geo_edge_new_arc_center(&centre, &bottom, &top, 1), 0);
    cam_contour_push_edge(half.get(), geo_edge_new_line(&top, &bottom), 0);
    // Nothing closed the contour by hand: pushing the line whose end meets the arc's start did it.
    // Were it still open, the raw offset would cap its ends and the area formula would not apply.
    ASSERT_TRUE(half->closed);
    const double d = 1.5, area = 12.5 * kPi, perimeter = 5 * kPi + 10;
    for (int mode : {CAM_CORNER_MODE_ROUND, CAM_CORNER_MODE_SHARP, CAM_CORNER_MODE_SQUARE}) {
        RawRun run(half.get(), d, mode);
        ASSERT_EQ(geo_list_count(run.result.get()), 1);
        const double corners = 2 * cornerGrowth(mode, kPi / 2) + kPi / 2;
        EXPECT_NEAR(cam_contour_area(run.contour(0)), area + perimeter * d + corners * d * d, 1e-9) << "mode " << mode;
    }
}

TEST(RawOffsetTest, RoundCornersAreQuarterArcsAboutTheVertices)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    RawRun run(square.get(), 1, CAM_CORNER_MODE_ROUND);
    ASSERT_EQ(geo_list_count(run.result.get()), 1);
    // In the order the joins are made. The contour starts at (0, 0) along the bottom, so the first
    // corner met is (10, 0), and the corner at the start comes last, as the closing one.
    const geo_point vertices[] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
    int k = 0;
    for (geo_list_node* n = geo_list_first(run.contour(0)->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        if (use->edge->type != GEO_EDGE_ARC)
            continue;
        geo_point centre;
        double r = 0, sweep = 0;
        ASSERT_TRUE(geo_edge_arc_center(use->edge, &centre) && geo_edge_arc_radius(use->edge, &r) &&
                    geo_edge_arc_sweep(use->edge, &sweep));
        EXPECT_NEAR(centre.x, vertices[k].x, kExact);
        EXPECT_NEAR(centre.y, vertices[k].y, kExact);
        EXPECT_NEAR(r, 1, kExact);
        // Only the size of the sweep is compared, because its sign tells which way the edge itself
        // runs and not which way the use travels along it.
        EXPECT_NEAR(std::fabs(sweep), kPi / 2, 1e-12);
        ++k;
    }
    EXPECT_EQ(k, 4);
}

TEST(RawOffsetTest, SharpAndSquareCornersHaveTheirExactPoints)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    RawRun sharp(square.get(), 1, CAM_CORNER_MODE_SHARP);
    ASSERT_EQ(geo_list_count(sharp.result.get()), 1);
    // The first line, the corner at (10, 0) and on into the second line.
    const std::vector<geo_point> path = linePath(sharp.contour(0));
    ASSERT_GE(path.size(), 4u);
    // The side's offset ends at (10, -1), straight below the vertex, and is not lengthened. The
    // corner is two lines of its own, out to (11, -1) and up to the next side's offset at (11, 0),
    // so the point at (10, -1) stays in the path.
    expectPath({path.begin(), path.begin() + 4}, {{0, -1}, {10, -1}, {11, -1}, {11, 0}});

    RawRun cut(square.get(), 1, CAM_CORNER_MODE_SQUARE);
    ASSERT_EQ(geo_list_count(cut.result.get()), 1);
    const std::vector<geo_point> cutPath = linePath(cut.contour(0));
    ASSERT_GE(cutPath.size(), 5u);
    // This is tan(pi / 8), about 0.414. The cut touches the unit circle about (10, 0) at its
    // middle, (10.707, -0.707), and meets the two offset sides at (10.414, -1) and (11, -0.414).
    // The cut corner too is thus nowhere nearer to the vertex than the distance.
    const double along = std::sqrt(2.0) - 1; // the cut's ends lie this far past the square's sides
    expectPath({cutPath.begin(), cutPath.begin() + 5}, {{0, -1}, {10, -1}, {10 + along, -1}, {11, -along}, {11, 0}});
}

// Turns below the convexity threshold get no corner: the offsets of the two sides open a gap
// of about d times the turn (or overlap by as much), which gap repair closes.
TEST(RawOffsetTest, NearlyStraightJointsAreClosedByGapRepair)
{
    // The bottom turns left by 1e-4 at (5, 0) and right by as much at (10, 5e-4). At distance 1
    // the first opens a gap of about 1e-4 and the second an overlap of the same size. The right
    // turn must not count as concave, or there would be more than one piece.
    ContourPtr polygon(polygonContour({{0, 0}, {5, 0}, {10, 5e-4}, {15, 5e-4}, {15, 10}, {0, 10}}));
    RawRun run(polygon.get(), 1, CAM_CORNER_MODE_ROUND);
    ASSERT_EQ(run.pieces, 1);
    ASSERT_EQ(geo_list_count(run.result.get()), 1);
    EXPECT_TRUE(run.contour(0)->closed);
    EXPECT_TRUE(cam_contour_is_connected(run.contour(0), geo_point_tolerance()));
    EXPECT_EQ(countType(run.contour(0), GEO_EDGE_ARC), 4) << "only the four real corners are joined";
}

// Star polygons with every other side run backwards: in the round mode every raw offset use
// keeps the distance from the side it came from (a join arc from the vertex ending that side),
// and the uses of each raw contour meet end to start.
double segmentDistance(const geo_point& p, const geo_point& a, const geo_point& b)
{
    // Holding t between 0 and 1 turns the distance from the line into that from the segment. For a
    // join arc the nearest point of the side before it is its end, the arc's centre, so the result
    // is the radius. The segment must have some length, or the division is by zero.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Makes the same star for the same seed on each run, as unsigned arithmetic wraps in a defined
// way. The low 8 bits are dropped because they repeat after short periods in such a generator.
// Radii lie from 3 to 9.993 at even angles, which gives convex and concave corners in a mixed
// order.
cam_contour* starWithBackwardSides(unsigned seed, int points, bool closed)
{
    std::vector<geo_point> pts;
    for (int k = 0; k < points; ++k) {
        seed = seed * 1103515245u + 12345u;
        const double r = 3 + 7 * ((seed >> 8) % 1000) / 1000.0, a = 2 * kPi * k / points;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    cam_contour* star = polygonContour(pts, closed);
    for (geo_list_node* n = geo_list_first(star->uses); n; n = geo_node_next(n)) {
        auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        geo_point s = startOf(use), e = endOf(use);
        // Which sides are turned depends on where they lie, so forward and backward sides meet at
        // some joints and like ones at others.
        if ((s.x * 7 + e.y * 3) > 0)
            continue;
        // The ends were copied out before the edge is freed. The new edge runs from the old end to
        // the old start and the use runs along it backwards, so the path travels as before and
        // only the way it is stored differs.
        geo_edge_free(use->edge);
        use->edge = geo_edge_new_line(&e, &s);
        use->direction = -1;
    }
    return star;
}

TEST(RawOffsetTest, RoundRawOffsetsKeepTheirDistanceAndMeetEndToStart)
{
    for (double tolerance : kTolerances)
        for (unsigned seed : {1u, 7u, 42u, 1234u})
            for (bool closed : {true, false})
                for (double d : {0.3, 1.5}) {
                    SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << " seed " << seed
                                                    << (closed ? " closed" : " open") << " d " << d);
                    ToleranceScope scope(tolerance);
                    ContourPtr star(starWithBackwardSides(seed, 24, closed));
                    RawRun run(star.get(), d, CAM_CORNER_MODE_ROUND);
                    // A star with concave corners comes apart into several raw contours, and each
                    // is checked by itself. Uses must meet within a contour; the ends of
                    // neighbouring contours overlap at the concave corners and are not compared
                    // here.
                    ASSERT_GT(geo_list_count(run.result.get()), 0);
                    for (geo_list_node* c = geo_list_first(run.result.get()); c; c = geo_node_next(c)) {
                        const auto* raw = static_cast<cam_contour*>(geo_node_data(c));
                        EXPECT_TRUE(cam_contour_is_connected(raw, geo_point_tolerance()));
                        for (geo_list_node* n = geo_list_first(raw->uses); n; n = geo_node_next(n)) {
                            const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
                            geo_point mid;
                            ASSERT_TRUE(cam_edge_use_mid_point(use, &mid));
                            // The source is a side of the star itself, not a working copy, so it
                            // is still there to measure from. One middle point per use is enough
                            // for the round mode's shapes: a line parallel to its side, or an arc
                            // about the side's end.
                            EXPECT_NEAR(segmentDistance(mid, startOf(use->source), endOf(use->source)), d, 1e-9);
                        }
                    }
                }
}

// The raw offset turns most working uses into their offsets where they lie; what it makes must
// be, record for record, what cam_edge_use_offset makes of the same pieces' uses.
void expectSameOffsetUse(const cam_edge_use* got, const cam_edge_use* want)
{
    // The type comes first and ends the check on a mismatch, since the curves are cast by it
    // further down. The numbers are compared for equality, without room: both ways have to do the
    // same arithmetic in the same order.
    ASSERT_EQ(got->edge->type, want->edge->type);
    EXPECT_EQ(got->direction, want->direction);
    EXPECT_EQ(got->flags, want->flags);
    EXPECT_EQ(got->corner, want->corner);
    EXPECT_EQ(got->source, want->source);
    EXPECT_EQ(got->edge->tag, want->edge->tag);
    EXPECT_EQ(got->corner_values[0], want->corner_values[0]);
    EXPECT_EQ(got->corner_values[1], want->corner_values[1]);
    EXPECT_EQ(got->edge->start.t, want->edge->start.t);
    EXPECT_EQ(got->edge->start.span, want->edge->start.span);
    EXPECT_EQ(got->edge->end.t, want->edge->end.t);
    EXPECT_EQ(got->edge->end.span, want->edge->end.span);
    const geo_bbox &a = got->edge->box, &b = want->edge->box;
    EXPECT_TRUE(a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax);
    if (got->edge->type == GEO_EDGE_LINE) {
        const auto &l = *static_cast<geo_line*>(got->edge->curve), &m = *static_cast<geo_line*>(want->edge->curve);
        EXPECT_TRUE(l.x0 == m.x0 && l.y0 == m.y0 && l.x1 == m.x1 && l.y1 == m.y1);
    } else if (got->edge->type == GEO_EDGE_ARC) {
        const auto &r = *static_cast<geo_arc*>(got->edge->curve), &q = *static_cast<geo_arc*>(want->edge->curve);
        EXPECT_TRUE(r.x0 == q.x0 && r.y0 == q.y0 && r.bulge == q.bulge && r.x1 == q.x1 && r.y1 == q.y1 &&
                    r.degenerate == q.degenerate);
    }
}

// Shapes whose joints take every path of the raw offset's shortcuts: a closed star with sides
// run backwards, the same open (capped), a half disc (an arc, a line).
constexpr int kShortcutShapes = 3;

// Shape 0 is the closed star, shape 1 the same star open and shape 2 the half disc, so callers
// loop from 0 to kShortcutShapes. The half disc closes by itself when its second edge is pushed.
ContourPtr shortcutShape(int shape)
{
    if (shape < 2)
        return ContourPtr(starWithBackwardSides(7, 24, shape == 0));
    ContourPtr half(cam_contour_new(nullptr, nullptr));
    const geo_point centre = {0, 0}, bottom = {0, -5}, top = {0, 5};
    cam_contour_push_edge(half.get(), geo_edge_new_arc_center(&centre, &bottom, &top, 1), 0);
    cam_contour_push_edge(half.get(), geo_edge_new_line(&top, &bottom), 0);
    return half;
}

// Cutting into pieces weighs each joint once, from tangents it reads off the records: every
// corner use carries the unit tangents cam_edge_use_convexity gives its joint, bit for bit,
// and stands at the middle of the joint.
TEST(RawOffsetTest, CornerUsesCarryTheTangentsConvexityGivesTheirJoints)
{
    for (double tolerance : kTolerances)
        for (int shape = 0; shape < kShortcutShapes; ++shape) {
            SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << " shape " << shape);
            ToleranceScope scope(tolerance);
            ContourPtr source = shortcutShape(shape);
            struct Convex {
                geo_point t1, t2, vertex;
            };
            std::vector<Convex> convex;
            // The convexity call writes its verdict into the first use's corner field, so the
            // joints are weighed on a copy. The contour that is offset below then still has its
            // joints as they were made.
            ContourPtr copy(cam_contour_copy_span(source.get(), nullptr, nullptr));
            for (geo_list_node* n = geo_list_first(copy->uses); n; n = geo_node_next(n)) {
                // The last use is followed by the first one if the contour is closed. In an open
                // contour it has no joint after it: a cap goes there instead, and the loop ends.
                geo_list_node* next = geo_node_next(n) ? geo_node_next(n) : source->closed ? geo_list_first(copy->uses) : nullptr;
                if (!next)
                    break;
                auto* a = static_cast<cam_edge_use*>(geo_node_data(n));
                auto* b = static_cast<cam_edge_use*>(geo_node_data(next));
                Convex c;
                if (cam_edge_use_convexity(a, b, &c.t1, &c.t2) == CAM_CORNER_CONVEX) {
                    const geo_point e = endOf(a), s = startOf(b);
                    // The ends of two neighbouring uses may differ by rounding, so the expected
                    // vertex is the middle of them. It is written as a sum halved because the
                    // comparison below is exact, and another way of taking the middle could differ
                    // in the last bit.
                    c.vertex = {(e.x + s.x) / 2, (e.y + s.y) / 2};
                    convex.push_back(c);
                }
            }
            ContourListPtr pieces(cam_contour_offset_pieces(
                source.get(), cam_contour_offset_copy(source.get(), 1, nullptr, nullptr), 1, nullptr, nullptr));
            size_t k = 0;
            for (geo_list_node* c = geo_list_first(pieces.get()); c; c = geo_node_next(c))
                for (geo_list_node* n = geo_list_first(static_cast<cam_contour*>(geo_node_data(c))->uses); n;
                     n = geo_node_next(n)) {
                    const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
                    // Caps are corner uses too, but they come from the ends of an open contour and
                    // not from a joint between two sides, so no expected entry belongs to them.
                    if (use->edge->type != GEO_EDGE_CORNER || use->flags == CAM_USE_CAP)
                        continue;
                    ASSERT_LT(k, convex.size());
                    const auto* corner = static_cast<geo_corner*>(use->edge->curve);
                    // The pieces follow each other in the order of the contour, so their corners
                    // come in the order the joints were weighed, the closing corner last. One
                    // shared index over the pieces is enough, and the check after the loops
                    // catches a corner that was left out.
                    const Convex& want = convex[k++];
                    EXPECT_TRUE(corner->tangent_in.x == want.t1.x && corner->tangent_in.y == want.t1.y) << k;
                    EXPECT_TRUE(corner->tangent_out.x == want.t2.x && corner->tangent_out.y == want.t2.y) << k;
                    EXPECT_TRUE(corner->vertex.x == want.vertex.x && corner->vertex.y == want.vertex.y) << k;
                }
            EXPECT_EQ(k, convex.size());
        }
}

TEST(RawOffsetTest, UsesOffsetWhereTheyLieAreTheUsesTheUseOffsetMakes)
{
    for (double tolerance : kTolerances)
        for (int shape = 0; shape < kShortcutShapes; ++shape)
            for (int mode : {CAM_CORNER_MODE_ROUND, CAM_CORNER_MODE_SQUARE}) {
                SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << " shape " << shape << " mode " << mode);
                ToleranceScope scope(tolerance);
                ContourPtr shapeContour = shortcutShape(shape);
                const cam_contour* source = shapeContour.get();
                cam_offset_options options;
                options.corner_mode = mode;
                const double d = 0.75;
                RawRun run(source, d, mode);
                // The run has already used up its own pieces, so the same contour is copied and
                // cut a second time to have uses that are not yet offset.
                ContourListPtr pieces(cam_contour_offset_pieces(source, cam_contour_offset_copy(source, d, nullptr, nullptr),
                                                                d, nullptr, nullptr));
                ASSERT_EQ(geo_list_count(pieces.get()), geo_list_count(run.result.get()));
                for (int k = 0; k < geo_list_count(pieces.get()); ++k) {
                    geo_list* made = geo_list_new();
                    const auto* piece = static_cast<cam_contour*>(geo_node_data(geo_list_first(pieces.get())));
                    EXPECT_TRUE(cam_edge_uses_offset(d, &options, piece->uses, made));
                    ASSERT_EQ(geo_list_count(made), geo_list_count(run.contour(k)->uses));
                    for (geo_list_node *m = geo_list_first(made), *n = geo_list_first(run.contour(k)->uses); m;
                         m = geo_node_next(m), n = geo_node_next(n))
                        expectSameOffsetUse(static_cast<cam_edge_use*>(geo_node_data(n)),
                                            static_cast<cam_edge_use*>(geo_node_data(m)));
                    geo_list_delete_with(made, cam_edge_use_free);
                    cam_contour_free(geo_list_first_data(pieces.get()));
                    geo_list_remove_first(pieces.get());
                }
            }
}

// One polyline edge round the 10 by 10 square, travelled counter-clockwise either way: the
// kernel joins its inner corners, the piece the corner at its seam.
TEST(RawOffsetTest, AClosedPolylineUseIsJoinedAtItsSeamToo)
{
    // Direction -1 stores the square clockwise and runs it backwards, so both rounds travel
    // counter-clockwise and positive distances go outwards in both.
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        geo_polyline* pl = geo_polyline_new(5, 5);
        ASSERT_NE(pl, nullptr);
        const std::vector<geo_point> corners = rectangle(0, 0, 10, 10);
        for (int i = 0; i < 5; ++i) {
            // Five vertices, the last repeating the first. Forward the corner indexes are 0, 1, 2,
            // 3, 0, and backwards (4 - i) % 4 gives 0, 3, 2, 1, 0.
            const geo_point& p = corners[direction > 0 ? i % 4 : (4 - i) % 4];
            geo_polyline_set_vertex(pl, i, p.x, p.y, 0);
        }
        ContourPtr square(cam_contour_new(nullptr, nullptr));
        ASSERT_TRUE(cam_contour_push_use(square.get(), cam_edge_use_new(nullptr, geo_edge_new_polyline(pl), direction), 0));
        // A single use whose end meets its own start closes the contour. Its seam at (0, 0) is
        // then a joint of the use with itself, and the offset needs a fourth quarter circle there
        // to reach the area of 140 + pi that the square of four lines has.
        ASSERT_TRUE(square->closed);
        RawRun run(square.get(), 1, CAM_CORNER_MODE_ROUND);
        ASSERT_EQ(geo_list_count(run.result.get()), 1);
        EXPECT_TRUE(run.contour(0)->closed);
        EXPECT_TRUE(cam_contour_is_connected(run.contour(0), geo_point_tolerance()));
        EXPECT_NEAR(cam_contour_area(run.contour(0)), 140 + kPi, 1e-9);
    }
}

// --- Pieces ---------------------------------------------------------------------------

TEST(RawOffsetTest, LShapeIsCutIntoTwoPiecesAtItsConcaveCorner)
{
    ContourPtr l(polygonContour({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}));
    // The list is handed to the cutting, which moves the uses into its pieces, so it is not freed
    // here. The two null lists mean that no use has a distance of its own and none is to be
    // recorded.
    geo_list* uses = cam_contour_offset_copy(l.get(), 1, nullptr, nullptr);
    ASSERT_NE(uses, nullptr);
    ContourListPtr pieces(cam_contour_offset_pieces(l.get(), uses, 1, nullptr, nullptr));
    ASSERT_EQ(geo_list_count(pieces.get()), 2);
    // Three sides with the two convex corners between them; then three sides, two corners
    // between them and the closing corner at the start.
    auto* first = static_cast<cam_contour*>(geo_list_first_data(pieces.get()));
    auto* second = static_cast<cam_contour*>(geo_list_last_data(pieces.get()));
    EXPECT_EQ(geo_list_count(first->uses), 5);
    EXPECT_EQ(countType(first, GEO_EDGE_CORNER), 2);
    EXPECT_EQ(geo_list_count(second->uses), 6);
    EXPECT_EQ(countType(second, GEO_EDGE_CORNER), 3);
    // The joint's verdict stays on the use before it, so the last use of a piece tells why the
    // piece ended there.
    EXPECT_EQ(cam_contour_last_use(first)->corner, CAM_CORNER_CONCAVE);
    EXPECT_EQ(first->source, l.get());
    EXPECT_EQ(second->source, l.get());
    // The closing corner goes to the end of the last piece and not to the front of the first, so
    // the first piece still begins with the contour's first side. A corner use starts at its
    // vertex, here (0, 0).
    const geo_point closing = startOf(cam_contour_last_use(second));
    EXPECT_NEAR(closing.x, 0, kExact);
    EXPECT_NEAR(closing.y, 0, kExact);

    // The side arriving at (5, 5) is moved up and runs from (10, 6) to (5, 6), and the one leaving
    // it is moved right and runs from (6, 5) to (6, 10). They cross at (6, 6), each having gone
    // one unit past the crossing.
    ContourListPtr raw(cam_contour_offset_raw(pieces.get(), 1, nullptr, nullptr));
    ASSERT_EQ(geo_list_count(raw.get()), 2);
    // The offsets of the sides at the concave corner overlap past it; untangling cuts them.
    EXPECT_NEAR(endOf(cam_contour_last_use(static_cast<cam_contour*>(geo_list_first_data(raw.get())))).x, 5, kExact);
    const geo_point next = startOf(cam_contour_first_use(static_cast<cam_contour*>(geo_list_last_data(raw.get()))));
    EXPECT_NEAR(next.x, 6, kExact);
    EXPECT_NEAR(next.y, 5, kExact);
}

// A raw contour whose offset walk finds closing would change nothing carries the orientation
// the walk proves only where the finished loop has it. Offset by nothing, each ring is its own
// raw contour, its joints as they were: a square, and a ring climbing by gaps within the
// tolerance, a sliver that only the gaps' share of the walk's bound keeps from being proven.
TEST(RawOffsetTest, TheOrientationAWalkProvesIsTheRawLoopsOwn)
{
    // Here walked is the orientation flag expected on the raw contour, zero where none may be set,
    // and orientation is what the finished loop is then found to have. A proof on the walk that
    // the loop itself does not bear out would show as a mismatch between the two.
    struct Case {
        const char* name;
        ContourPtr ring;
        std::uint32_t walked;
        int orientation;
    };
    Case cases[] = {
        {"square", ContourPtr(polygonContour(rectangle(0, 0, 10, 10))), CAM_CONTOUR_WALKED_CCW, CAM_CCW},
        {"ring climbing by gaps within the tolerance",
         ringOfUses(climbingRing(1000 * geo_point_tolerance(), 0.9 * geo_point_tolerance(), 20)), 0,
         CAM_NO_ORIENTATION},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourListPtr pieces(geo_list_new());
        // The list owns the ring from here on, which is why it is released, and the raw offset
        // takes it out of the list again. The ring serves as a piece as it is, without the copy
        // and the cutting.
        geo_list_append(pieces.get(), c.ring.release());
        ContourListPtr raw(cam_contour_offset_raw(pieces.get(), 0, nullptr, nullptr));
        ASSERT_EQ(geo_list_count(raw.get()), 1);
        const auto* contour = static_cast<const cam_contour*>(geo_list_first_data(raw.get()));
        // Both rings have joints that gap repair would leave alone, so both carry this flag.
        // Closed joints therefore do not decide the orientation flags: the climbing ring has the
        // first without the second.
        EXPECT_TRUE(contour->flags & CAM_CONTOUR_JOINTS_CLOSED);
        EXPECT_EQ(contour->flags & (CAM_CONTOUR_WALKED_CCW | CAM_CONTOUR_WALKED_CW), c.walked);
        EXPECT_EQ(cam_contour_orientation(contour), c.orientation);
    }
}

// A piece is closed when it runs all the way round (a convex loop is one piece, its closing
// corner at the start) and open when it ends at a concave corner.
TEST(RawOffsetTest, PiecesAreClosedOnlyWhenTheyRunAllTheWayRound)
{
    struct Case {
        const char* name;
        std::vector<geo_point> outline;
        // One flag for each piece in order, so its length is also the number of pieces expected.
        // The L shape's second piece holds the closing corner and is open all the same, since it
        // began at the concave corner and not at the contour's start.
        std::vector<bool> closed;
    };
    const Case cases[] = {
        {"square", rectangle(0, 0, 10, 10), {true}},
        {"L shape", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, {false, false}},
    };
    for (const Case& c : cases) {
        ContourPtr source(polygonContour(c.outline));
        geo_list* uses = cam_contour_offset_copy(source.get(), 1, nullptr, nullptr);
        ASSERT_NE(uses, nullptr) << c.name;
        ContourListPtr pieces(cam_contour_offset_pieces(source.get(), uses, 1, nullptr, nullptr));
        ASSERT_EQ(geo_list_count(pieces.get()), static_cast<int>(c.closed.size())) << c.name;
        size_t k = 0;
        for (geo_list_node* n = geo_list_first(pieces.get()); n; n = geo_node_next(n), ++k)
            EXPECT_EQ(static_cast<cam_contour*>(geo_node_data(n))->closed, c.closed[k]) << c.name << " piece " << k;
    }
}

TEST(RawOffsetTest, CornerUsesTakeTheOriginTheirSidesShare)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    cam_contour_mark_boundary(square.get());
    // The assignment replaces the boundary mark on this side and does not add to it, so the
    // contour has one island side and three boundary sides.
    useAt(square.get(), 0)->flags = CAM_USE_ISLAND;
    geo_list* uses = cam_contour_offset_copy(square.get(), 1, nullptr, nullptr);
    ASSERT_NE(uses, nullptr);
    ContourListPtr pieces(cam_contour_offset_pieces(square.get(), uses, 1, nullptr, nullptr));
    ASSERT_EQ(geo_list_count(pieces.get()), 1);
    const cam_contour* piece = static_cast<cam_contour*>(geo_list_first_data(pieces.get()));
    // Side, corner, side, ...: the corners after sides 0 and 3 touch the island side.
    const std::uint32_t expected[] = {CAM_USE_ISLAND, CAM_USE_BOUNDARY, CAM_USE_BOUNDARY, CAM_USE_ISLAND};
    ASSERT_EQ(geo_list_count(piece->uses), 8);
    for (int k = 0; k < 4; ++k) {
        // Sides stand at the even places and the corners at the odd ones after them, which makes
        // eight uses for four sides. The closing corner is at place 7.
        const cam_edge_use* side = useAt(piece, 2 * k);
        const cam_edge_use* corner = useAt(piece, 2 * k + 1);
        EXPECT_EQ(corner->edge->type, GEO_EDGE_CORNER);
        EXPECT_EQ(corner->flags, expected[k]) << "corner " << k;
        EXPECT_EQ(side->corner, CAM_CORNER_TANGENT) << "side " << k << " runs on into its corner";
        EXPECT_EQ(corner->corner, CAM_CORNER_TANGENT);
        EXPECT_EQ(corner->source, useAt(square.get(), k)) << "a corner belongs to the side before it";
    }
}

TEST(RawOffsetTest, ADistanceChangeStartsAPieceWithItsOwnDistance)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    OverrideListPtr overrides(geo_list_new());
    ASSERT_TRUE(cam_offset_overrides_set(overrides.get(), useAt(square.get(), 1), nullptr, 2));
    RawRun run(square.get(), 1, CAM_CORNER_MODE_ROUND, overrides.get());
    // The side at 2 on its own, the other three joined by their corners.
    ASSERT_EQ(run.pieces, 3);
    ASSERT_EQ(geo_list_count(run.result.get()), 3);
    EXPECT_EQ(geo_list_count(run.pieceOverrides.get()), 1);
    const cam_contour* side = run.contour(1);
    // Found by the address of the raw contour, not of the piece it was made from. The base
    // distance of 1 would come back if the record had been lost on the way, and the side would lie
    // at 11 instead of 12.
    EXPECT_DOUBLE_EQ(cam_offset_override_lookup(run.pieceOverrides.get(), side, nullptr, 1), 2);
    EXPECT_NEAR(startOf(cam_contour_first_use(side)).x, 12, kExact);
    EXPECT_NEAR(endOf(cam_contour_last_use(side)).x, 12, kExact);
    EXPECT_EQ(geo_list_count(run.contour(2)->uses), 4) << "two sides, their corner and the closing corner";
}

TEST(RawOffsetTest, APointOverrideGivesTheUseThroughItsDistance)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    OverrideListPtr overrides(geo_list_new());
    // Inside the right side, at neither of its ends, so exactly one use runs through it.
    const geo_point onRightSide = {10, 4};
    ASSERT_TRUE(cam_offset_overrides_set(overrides.get(), nullptr, &onRightSide, 2));
    OverrideListPtr working(geo_list_new());
    UseListPtr uses(cam_contour_offset_copy(square.get(), 1, overrides.get(), working.get()));
    ASSERT_NE(uses, nullptr);
    ASSERT_EQ(geo_list_count(working.get()), 1);
    // The record for the point has become one for a use: its key is the second working use, the
    // copy of the side from (10, 0) to (10, 10). The steps after the copy can then look distances
    // up by address alone.
    EXPECT_EQ(static_cast<cam_offset_override*>(geo_list_first_data(working.get()))->key,
              geo_node_data(geo_list_second(uses.get())));
}

// --- Cutting and offsetting in one walk ---------------------------------------------------

// A value's exact bits, as hexadecimal floating point.
std::string bits(double v)
{
    // The %a form writes a double without rounding, so equal texts mean equal bits, and 0 and -0
    // differ. The longest such text has 24 characters and fits the buffer.
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// Every record of a raw offset, one line each, with the exact bits of its numbers; pointers
// are told as the index of the source use (or contour) they name.
std::vector<std::string> rawRecords(const geo_list* raw, const cam_contour* source, const geo_list* pieceOverrides)
{
    // Addresses cannot be compared as text between two runs where they point at records made in
    // each run. An index into the source contour can. A pointer that is neither null nor in the
    // source becomes "other", so a use still tied to a working copy shows up.
    const auto sourceIndex = [source](const void* p) {
        int k = 0;
        for (geo_list_node* n = geo_list_first(source->uses); n; n = geo_node_next(n), ++k)
            if (geo_node_data(n) == p)
                return std::to_string(k);
        return std::string(p == source ? "contour" : p ? "other" : "none");
    };
    const auto boxOf = [](const geo_bbox& b) {
        return bits(b.xmin) + " " + bits(b.ymin) + " " + bits(b.xmax) + " " + bits(b.ymax);
    };
    std::vector<std::string> records;
    for (geo_list_node* c = geo_list_first(raw); c; c = geo_node_next(c)) {
        const auto* contour = static_cast<const cam_contour*>(geo_node_data(c));
        const cam_offset_override* own = cam_offset_override_find(pieceOverrides, contour, nullptr);
        // The distance belongs to the record too: both ways have to leave the piece overrides
        // keyed by the right raw contours, or one would print a number where the other prints a
        // dash.
        records.push_back("contour closed " + std::to_string(contour->closed) + " box " + boxOf(contour->box) +
                          " source " + sourceIndex(contour->source) + " distance " + (own ? bits(own->distance) : "-"));
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
            const geo_point s = startOf(use), e = endOf(use);
            const double bulge =
                use->edge->type == GEO_EDGE_ARC ? geo_arc_bulge(static_cast<const geo_arc*>(use->edge->curve)) : 0;
            // Whether the use names its own contour is told as 0 or 1, since the contours have
            // different addresses in the two runs. The ends are given as travelled and the range
            // as stored on the edge, so a use turned round along with its edge still differs.
            records.push_back("use type " + std::to_string(use->edge->type) + " direction " +
                              std::to_string(use->direction) + " flags " + std::to_string(use->flags) + " corner " +
                              std::to_string(use->corner) + " values " + bits(use->corner_values[0]) + " " +
                              bits(use->corner_values[1]) + " source " + sourceIndex(use->source) + " own contour " +
                              std::to_string(use->contour == contour) + " from " + bits(s.x) + " " + bits(s.y) +
                              " to " + bits(e.x) + " " + bits(e.y) + " bulge " + bits(bulge) + " range " +
                              bits(use->edge->start.t) + " " + bits(use->edge->end.t) + " box " +
                              boxOf(use->edge->box));
        }
    }
    return records;
}

// The records of the contour's raw offset, made by cutting and then offsetting the pieces, or
// by both in one walk.
std::vector<std::string> rawOffsetRecords(const cam_contour* contour, double d, int mode, const geo_list* overrides,
                                          bool oneWalk)
{
    // Each call makes its own working copy, since both ways use up the uses they are given and
    // change them in place. The contour and the overrides are only read, so the two calls compared
    // start from the same input.
    cam_offset_options options;
    options.corner_mode = mode;
    OverrideListPtr working(geo_list_new());
    OverrideListPtr pieceOverrides(geo_list_new());
    geo_list* uses = cam_contour_offset_copy(contour, d, overrides, working.get());
    ContourListPtr raw;
    if (oneWalk) {
        raw.reset(uses ? cam_contour_offset_cut(contour, uses, d, &options, working.get(), pieceOverrides.get())
                       : nullptr);
    } else {
        ContourListPtr pieces(uses ? cam_contour_offset_pieces(contour, uses, d, working.get(), pieceOverrides.get())
                                   : nullptr);
        raw.reset(pieces ? cam_contour_offset_raw(pieces.get(), d, &options, pieceOverrides.get()) : nullptr);
    }
    return rawRecords(raw.get(), contour, pieceOverrides.get());
}

struct OneWalkCase {
    const char* name;
    // A function and not a contour, so that the contour can be built anew under each tolerance and
    // the table holds nothing to free.
    ContourPtr (*make)();
    double d;
    int overrideUse; // the use given distance 2.5, or -1
};

// A closed ring of a line, a clockwise half circle of radius 0.5 and a line back: offset by 1
// to its right the arc's radius would vanish, so its piece is rebuilt from what was made.
ContourPtr ringWithVanishingArc()
{
    // The ring runs clockwise, so a positive distance goes inwards. The arc bulges up to (0.5,
    // 0.5) about (0.5, 0), and moved inwards by 1 its radius would be 0.5 - 1, less than nothing.
    return ringOfUses({{false, {-5, 0}, {}, {0, 0}},
                       {true, {0, 0}, {0.5, 0.5}, {1, 0}},
                       {false, {1, 0}, {}, {6, 0}},
                       {false, {6, 0}, {}, {6, -4}},
                       {false, {6, -4}, {}, {-5, -4}},
                       {false, {-5, -4}, {}, {-5, 0}}});
}

ContourPtr openWithVanishingArc()
{
    ContourPtr ring = ringWithVanishingArc();
    // Only the flag changes. The last use still ends where the first one starts, at (-5, 0), but
    // the offset now has to treat these as two free ends with a cap each, not as a joint.
    ring->closed = 0;
    return ring;
}

// A ring of lines and arcs, run backwards: its uses have direction -1.
ContourPtr reversedRoundedSquare()
{
    // Only the two corners on the right are rounded, with radius 1 about (9, 1) and (9, 9). Run
    // backwards the ring is clockwise, so its case's distance of 1 goes inwards and the arcs
    // shrink to about nothing, while the other two corners stay plain joints of lines.
    ContourPtr ring = ringOfUses({{false, {1, 0}, {}, {9, 0}},
                                  {true, {9, 0}, {9.70710678118655, 0.29289321881345}, {10, 1}},
                                  {false, {10, 1}, {}, {10, 9}},
                                  {true, {10, 9}, {9.70710678118655, 9.70710678118655}, {9, 10}},
                                  {false, {9, 10}, {}, {0, 10}},
                                  {false, {0, 10}, {}, {0, 0}},
                                  {false, {0, 0}, {}, {1, 0}}});
    cam_contour_reverse(ring.get());
    return ring;
}

// The last number is the use that gets a distance of 2.5. Uses 0, 1 and 3 of the square put the
// change of distance at the contour's start, in its middle and at its closing joint, where one
// walk has to settle a piece it has already begun. The L shape starts at its concave corner for
// the same reason: there the seam is also a cut.
const OneWalkCase kOneWalkCases[] = {
    {"convex square, one piece", [] { return ContourPtr(polygonContour(rectangle(0, 0, 10, 10))); }, 1, -1},
    {"clockwise square, a piece per side", [] { return ContourPtr(polygonContour(reversed(rectangle(0, 0, 10, 10)))); },
     1, -1},
    {"L shape starting at its concave corner",
     [] { return ContourPtr(polygonContour({{5, 5}, {5, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 5}})); }, 1, -1},
    {"ellipse of many short lines", [] { return ContourPtr(polygonContour(ellipse(20, 12, 64))); }, 5, -1},
    {"side with a distance of its own", [] { return ContourPtr(polygonContour(rectangle(0, 0, 10, 10))); }, 1, 1},
    {"closing side with a distance of its own", [] { return ContourPtr(polygonContour(rectangle(0, 0, 10, 10))); }, 1,
     3},
    {"first side with a distance of its own", [] { return ContourPtr(polygonContour(rectangle(0, 0, 10, 10))); }, 1,
     0},
    {"open polyline with its caps", [] { return ContourPtr(polygonContour({{0, 0}, {10, 0}, {10, 10}, {20, 5}}, false)); },
     1, -1},
    {"rounded square run backwards", reversedRoundedSquare, 1, -1},
    {"closed ring whose arc vanishes", ringWithVanishingArc, 1, -1},
    {"open ring whose arc vanishes", openWithVanishingArc, 1, 2},
};

class OneWalk : public testing::TestWithParam<OneWalkCase> {};

TEST_P(OneWalk, MakesTheRecordsOfCuttingThenOffsetting)
{
    const OneWalkCase& c = GetParam();
    for (const double tolerance : kTolerances) {
        ToleranceScope scope(tolerance);
        ContourPtr contour = c.make();
        OverrideListPtr overrides(geo_list_new());
        // Overrides are keyed by the address of a use, so they are set again for each contour
        // built and cannot be part of the table.
        if (c.overrideUse >= 0) {
            ASSERT_TRUE(cam_offset_overrides_set(overrides.get(), useAt(contour.get(), c.overrideUse), nullptr, 2.5));
        }
        for (const int mode : {CAM_CORNER_MODE_ROUND, CAM_CORNER_MODE_SHARP, CAM_CORNER_MODE_SQUARE}) {
            // Cutting first and offsetting afterwards is the reference. It must not be empty, or
            // two runs that made nothing would pass as equal.
            const std::vector<std::string> stepwise = rawOffsetRecords(contour.get(), c.d, mode, overrides.get(), false);
            ASSERT_FALSE(stepwise.empty()) << mode;
            EXPECT_EQ(rawOffsetRecords(contour.get(), c.d, mode, overrides.get(), true), stepwise)
                << "mode " << mode << ", tolerance " << tolerance;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Contours, OneWalk, testing::ValuesIn(kOneWalkCases), CaseName<OneWalkCase>);

TEST(RawOffsetTest, AVanishingArcRebuildsItsPieceInOneWalkToo)
{
    // The failure path is taken: what was made is chained again, and the chain breaks.
    ContourPtr ring = ringWithVanishingArc();
    OverrideListPtr working(geo_list_new());
    OverrideListPtr pieceOverrides(geo_list_new());
    cam_offset_options options;
    ContourListPtr raw(cam_contour_offset_cut(ring.get(), cam_contour_offset_copy(ring.get(), 1, nullptr, working.get()),
                                              1, &options, working.get(), pieceOverrides.get()));
    ASSERT_NE(raw, nullptr);
    int broken = 0;
    // An unknown corner is the mark that chaining leaves on the use after which the chain broke. A
    // count above zero therefore shows that the piece was rebuilt, where a piece offset in the
    // ordinary way keeps the verdicts of its joints.
    for (geo_list_node* c = geo_list_first(raw.get()); c; c = geo_node_next(c))
        for (geo_list_node* n = geo_list_first(static_cast<cam_contour*>(geo_node_data(c))->uses); n; n = geo_node_next(n))
            broken += static_cast<cam_edge_use*>(geo_node_data(n))->corner == CAM_CORNER_UNKNOWN;
    EXPECT_GT(broken, 0);
}

// --- Open contours and their caps -----------------------------------------------------------

TEST(RawOffsetTest, AnOpenContourIsCappedAtBothEnds)
{
    ContourPtr line(polygonContour({{0, 0}, {10, 0}}, false));
    OverrideListPtr overrides(geo_list_new());
    // The record is on the line alone, and the caps have to take it over. Offset at the base
    // distance of 1 they would not meet the line's offset at 3.
    ASSERT_TRUE(cam_offset_overrides_set(overrides.get(), useAt(line.get(), 0), nullptr, 3));
    OverrideListPtr working(geo_list_new());
    UseListPtr uses(cam_contour_offset_copy(line.get(), 1, overrides.get(), working.get()));
    ASSERT_EQ(geo_list_count(uses.get()), 3);
    // Cap, line, cap, in the order of travel. The start cap turns from the left side of the line
    // round to its right, the end cap back from the right to the left, so both run on tangent into
    // what follows or comes before.
    auto* start = static_cast<cam_edge_use*>(geo_list_first_data(uses.get()));
    auto* middle = static_cast<cam_edge_use*>(geo_node_data(geo_list_second(uses.get())));
    auto* end = static_cast<cam_edge_use*>(geo_list_last_data(uses.get()));
    for (const cam_edge_use* cap : {start, end}) {
        EXPECT_EQ(cap->edge->type, GEO_EDGE_CORNER);
        EXPECT_EQ(cap->flags, CAM_USE_CAP);
        EXPECT_DOUBLE_EQ(cam_offset_override_lookup(working.get(), cap, nullptr, 1), 3) << "the cap's distance";
    }
    EXPECT_EQ(start->corner, CAM_CORNER_TANGENT);
    EXPECT_EQ(middle->corner, CAM_CORNER_TANGENT);
    EXPECT_EQ(middle->source, useAt(line.get(), 0));
}

struct CapCase {
    const char* name;
    int mode;
    // Points in the order of travel from the first point of the cap to its last, the side's own
    // start and end included. Three lines thus have four points.
    std::vector<geo_point> startCap, endCap; // empty: a half circle
};

class OpenLineCaps : public testing::TestWithParam<CapCase> {};

void expectCaps(const CapCase& c);

TEST_P(OpenLineCaps, TurnAroundBothEnds)
{
    for (double tolerance : kTolerances) {
        SCOPED_TRACE(tolerance);
        ToleranceScope scope(tolerance);
        // The checks stand in a function of their own, so a failed ASSERT ends them for this
        // tolerance and the loop still goes on to the next.
        expectCaps(GetParam());
    }
}

void expectCaps(const CapCase& c)
{
    ContourPtr line(polygonContour({{0, 0}, {10, 0}}, false));
    RawRun run(line.get(), 1, c.mode);
    ASSERT_EQ(geo_list_count(run.result.get()), 1);
    const cam_contour* path = run.contour(0);
    EXPECT_FALSE(path->closed);
    // A round cap is one arc. A cap of four points is three lines, so the path has 2 * 3 + 1 = 7
    // uses, with the side at index 3 between the two caps.
    const int capUses = c.startCap.empty() ? 1 : static_cast<int>(c.startCap.size()) - 1;
    ASSERT_EQ(geo_list_count(path->uses), 2 * capUses + 1);
    // From beside the start on the left, round the start, along the right side, round the end.
    EXPECT_NEAR(startOf(cam_contour_first_use(path)).y, 1, kExact);
    const cam_edge_use* side = useAt(path, capUses);
    expectPath({startOf(side), endOf(side)}, {{0, -1}, {10, -1}});
    EXPECT_EQ(side->edge->type, GEO_EDGE_LINE);
    EXPECT_NEAR(endOf(cam_contour_last_use(path)).y, 1, kExact);
    if (c.startCap.empty()) {
        // With round caps the path is arc, line, arc, so the caps are uses 0 and 2, about (0, 0)
        // and (10, 0). Each sweeps a half turn where a corner of the square swept a quarter.
        for (int k : {0, 2}) {
            const cam_edge_use* cap = useAt(path, k);
            geo_point centre;
            double r = 0, sweep = 0;
            ASSERT_TRUE(geo_edge_arc_center(cap->edge, &centre) && geo_edge_arc_radius(cap->edge, &r) &&
                        geo_edge_arc_sweep(cap->edge, &sweep));
            EXPECT_NEAR(centre.x, k ? 10 : 0, kExact);
            EXPECT_NEAR(centre.y, 0, kExact);
            EXPECT_NEAR(r, 1, kExact);
            EXPECT_NEAR(std::fabs(sweep), kPi, 1e-12);
            EXPECT_EQ(cap->flags, CAM_USE_CAP);
        }
        return;
    }
    std::vector<geo_point> got;
    // The starts of the three cap lines and then the start of the side give the four points of the
    // start cap. At the other end the starts of uses 4 to 6 are followed by the end of the last
    // use, as no use comes after it.
    for (int k = 0; k < capUses; ++k)
        got.push_back(startOf(useAt(path, k)));
    got.push_back(startOf(side));
    expectPath(got, c.startCap);
    got.clear();
    for (int k = capUses + 1; k <= 2 * capUses; ++k)
        got.push_back(startOf(useAt(path, k)));
    got.push_back(endOf(cam_contour_last_use(path)));
    expectPath(got, c.endCap);
}

// The square caps agree with the corner formula further up: at a half turn 2 tan(theta / 4) is 2,
// the area of the box 1 deep and 2 wide that a cap at distance 1 adds.
INSTANTIATE_TEST_SUITE_P(
    Modes, OpenLineCaps,
    testing::Values(CapCase{"round: half circles", CAM_CORNER_MODE_ROUND, {}, {}},
                    // At a half turn the sharp corner lies at infinity: the cap is squared.
                    CapCase{"sharp: square caps",
                            CAM_CORNER_MODE_SHARP,
                            {{0, 1}, {-1, 1}, {-1, -1}, {0, -1}},
                            {{10, -1}, {11, -1}, {11, 1}, {10, 1}}},
                    CapCase{"square: square caps",
                            CAM_CORNER_MODE_SQUARE,
                            {{0, 1}, {-1, 1}, {-1, -1}, {0, -1}},
                            {{10, -1}, {11, -1}, {11, 1}, {10, 1}}}));

// --- Offset uses --------------------------------------------------------------------------

TEST(RawOffsetTest, AUseRunBackwardsIsOffsetToTheRightOfItsTravel)
{
    // The edge is stored from (10, 0) to (0, 0) and the use runs along it backwards. An offset
    // that took the side from the stored edge instead of the travel would land at y = 1.
    const geo_point a = {10, 0}, b = {0, 0};
    std::unique_ptr<cam_edge_use, void (*)(void*)> use(cam_edge_use_new(nullptr, geo_edge_new_line(&a, &b), -1),
                                                       cam_edge_use_free);
    use->flags = CAM_USE_ISLAND;
    use->corner = CAM_CORNER_CONCAVE;
    UseListPtr out(geo_list_new());
    ASSERT_TRUE(cam_edge_use_offset(use.get(), 1, nullptr, out.get()));
    ASSERT_EQ(geo_list_count(out.get()), 1);
    const auto* offset = static_cast<cam_edge_use*>(geo_list_first_data(out.get()));
    // Travelling from (0, 0) to (10, 0): the right side is below.
    expectPath({startOf(offset), endOf(offset)}, {{0, -1}, {10, -1}});
    EXPECT_EQ(offset->direction, -1);
    EXPECT_EQ(offset->flags, CAM_USE_ISLAND);
    // This use has no source of its own, so its offset names the use itself. Flags, direction and
    // the joint's verdict are taken over as they were, since the later steps read them off the
    // offset uses.
    EXPECT_EQ(offset->source, use.get());
    EXPECT_EQ(offset->corner, CAM_CORNER_CONCAVE);
}

TEST(RawOffsetTest, OffsetUsesTraceBackToTheSourceContour)
{
    ContourPtr l(polygonContour({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}));
    RawRun run(l.get(), 1, CAM_CORNER_MODE_SHARP);
    ASSERT_EQ(geo_list_count(run.result.get()), 2);
    for (geo_list_node* c = geo_list_first(run.result.get()); c; c = geo_node_next(c))
        for (geo_list_node* n = geo_list_first(static_cast<cam_contour*>(geo_node_data(c))->uses); n;
             n = geo_node_next(n)) {
            const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
            // The working copies were freed during the run, so a source that pointed at one would
            // dangle. Looking the pointer up in the source contour's list proves where it points
            // without following it.
            EXPECT_NE(geo_list_find(l->uses, use->source), nullptr) << "the working copies are gone";
        }
}

TEST(RawOffsetTest, OffsetUsesCarryNoJointValuesOfTheirSources)
{
    // Values a strategy left on the source's joints belong to those joints, not to the offsets.
    ContourPtr l(polygonContour({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}));
    for (geo_list_node* n = geo_list_first(l->uses); n; n = geo_node_next(n)) {
        auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        // Set on each use of the source, so that a value copied along anywhere on the way, through
        // the working copy, a corner or the offset itself, shows up as 1 or 2 where 0 is expected.
        use->corner_values[0] = 1;
        use->corner_values[1] = 2;
    }
    for (const int mode : {CAM_CORNER_MODE_ROUND, CAM_CORNER_MODE_SHARP}) {
        RawRun run(l.get(), 1, mode);
        ASSERT_EQ(geo_list_count(run.result.get()), 2) << mode;
        for (geo_list_node* c = geo_list_first(run.result.get()); c; c = geo_node_next(c))
            for (geo_list_node* n = geo_list_first(static_cast<cam_contour*>(geo_node_data(c))->uses); n;
                 n = geo_node_next(n)) {
                const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
                EXPECT_EQ(use->corner_values[0], 0) << mode;
                EXPECT_EQ(use->corner_values[1], 0) << mode;
                // Offset uses were loose while they were made, so each must have been tied to the
                // raw contour it ended up in.
                EXPECT_EQ(use->contour, static_cast<cam_contour*>(geo_node_data(c))) << mode;
            }
    }
}

// A cw arc of radius 0.5 between two lines: offset by 1 to its right (towards its centre) it
// vanishes, and its piece is rebuilt from the two offset lines, which lie apart.
TEST(RawOffsetTest, APieceWhoseArcVanishesIsRebuiltFromWhatWasMade)
{
    const geo_point p0 = {-5, 0}, p1 = {0, 0}, centre = {0.5, 0}, p2 = {1, 0}, p3 = {6, 0};
    cam_contour* piece = cam_contour_new(nullptr, nullptr);
    // The verdict is set by hand so that the check below means something: the offset line would
    // carry this tangent mark on if the piece had not been rebuilt, and a break in the chain has
    // to replace it.
    cam_contour_push_edge(piece, geo_edge_new_line(&p0, &p1), 0)->corner = CAM_CORNER_TANGENT;
    cam_contour_push_edge(piece, geo_edge_new_arc_center(&centre, &p1, &p2, -1), 0);
    cam_contour_push_edge(piece, geo_edge_new_line(&p2, &p3), 0);
    // The second piece starts a unit above the end of the first. Its offset runs from (6, 0) to
    // (8, 0), a whole unit from the first piece's end at (6, -1), far too much for gap repair to
    // close.
    const geo_point q0 = {6, 1}, q1 = {8, 1};
    cam_contour* later = cam_contour_new(nullptr, nullptr);
    cam_contour_push_edge(later, geo_edge_new_line(&q0, &q1), 0);
    ContourListPtr pieces(geo_list_new());
    geo_list_append(pieces.get(), piece);
    geo_list_append(pieces.get(), later);
    ContourListPtr raw(cam_contour_offset_raw(pieces.get(), 1, nullptr, nullptr));
    EXPECT_EQ(geo_list_count(pieces.get()), 0);
    ASSERT_NE(raw, nullptr);
    // The two lines' offsets lie apart: one contour each; the later piece keeps its own.
    ASSERT_EQ(geo_list_count(raw.get()), 3);
    const auto* first = static_cast<cam_contour*>(geo_list_first_data(raw.get()));
    EXPECT_EQ(first->source, piece);
    EXPECT_EQ(cam_contour_first_use(first)->corner, CAM_CORNER_UNKNOWN) << "the chain broke after it";
    expectPath(linePath(first), {{-5, -1}, {0, -1}});
    EXPECT_EQ(geo_list_count(static_cast<cam_contour*>(geo_list_last_data(raw.get()))->uses), 1);
}

// A piece whose every use fails leaves nothing; its distance, keyed by its address, must not
// pass to a contour made later in the run.
TEST(RawOffsetTest, AVanishedPieceLendsItsDistanceToNoLaterContour)
{
    // A clockwise arc of radius 0.5 on its own. Offset to the right by 5, its distance, or by the
    // base of 1, it has no radius left, so the piece yields no use at all.
    const geo_point centre = {0.5, 0}, p1 = {0, 0}, p2 = {1, 0};
    cam_contour* vanishing = cam_contour_new(nullptr, nullptr);
    cam_contour_push_edge(vanishing, geo_edge_new_arc_center(&centre, &p1, &p2, -1), 0);
    const geo_point a0 = {-5, 3}, a1 = {0, 3}, above = {0.5, 3}, b0 = {1, 3}, b1 = {6, 3};
    cam_contour* broken = cam_contour_new(nullptr, nullptr);
    cam_contour_push_edge(broken, geo_edge_new_line(&a0, &a1), 0);
    cam_contour_push_edge(broken, geo_edge_new_arc_center(&above, &a1, &b0, -1), 0);
    cam_contour_push_edge(broken, geo_edge_new_line(&b0, &b1), 0);
    OverrideListPtr pieceOverrides(geo_list_new());
    // The record is keyed by the address of a piece that the run is going to free. The second
    // piece breaks in two and so makes new contours afterwards, and one of these may be given the
    // very same memory.
    ASSERT_TRUE(cam_offset_overrides_set(pieceOverrides.get(), vanishing, nullptr, 5));
    ContourListPtr pieces(geo_list_new());
    geo_list_append(pieces.get(), vanishing);
    geo_list_append(pieces.get(), broken);
    ContourListPtr raw(cam_contour_offset_raw(pieces.get(), 1, nullptr, pieceOverrides.get()));
    ASSERT_EQ(geo_list_count(raw.get()), 2);
    // Neither of the two contours may find a distance. If the stale record had stayed, a contour
    // made at the old address would be taken for one offset by 5.
    for (geo_list_node* n = geo_list_first(raw.get()); n; n = geo_node_next(n))
        EXPECT_EQ(cam_offset_override_find(pieceOverrides.get(), geo_node_data(n), nullptr), nullptr);
}

// --- Chaining by nearest ends -----------------------------------------------------------

struct ChainCase {
    const char* name;
    geo_point from, to; // the candidate line
    int index;          // where it ends up in the chain
    int direction;
};

class ChainNearest : public testing::TestWithParam<ChainCase> {};

TEST_P(ChainNearest, JoinsAUseAtTheNearerChainEnd)
{
    const ChainCase& c = GetParam();
    const geo_point a = {0, 0}, b = {1, 0};
    // The line from (0, 0) to (1, 0) is first in the list, so the chain starts with it. The
    // candidate touches one of its ends exactly, which is why a tolerance of 0 will do.
    UseListPtr uses(geo_list_new());
    geo_list_append(uses.get(), cam_edge_use_new(nullptr, geo_edge_new_line(&a, &b), 1));
    geo_list_append(uses.get(), cam_edge_use_new(nullptr, geo_edge_new_line(&c.from, &c.to), 1));
    UseListPtr chain(geo_list_new());
    ASSERT_EQ(cam_uses_chain_nearest(uses.get(), 0, chain.get()), 1);
    ASSERT_EQ(geo_list_count(chain.get()), 2);
    const auto* joined = static_cast<cam_edge_use*>(c.index ? geo_list_last_data(chain.get()) : geo_list_first_data(chain.get()));
    EXPECT_EQ(joined->direction, c.direction);
    // Whichever end the candidate went to, these are the end of the use in front and the start of
    // the one behind it. That they meet shows that a reversed use was really turned as travelled
    // and not just marked.
    const geo_point joint = c.index ? endOf(static_cast<cam_edge_use*>(geo_list_first_data(chain.get())))
                                    : endOf(joined);
    const geo_point next = c.index ? startOf(joined)
                                   : startOf(static_cast<cam_edge_use*>(geo_list_last_data(chain.get())));
    EXPECT_TRUE(geo_point_equal(&joint, &next));
}

// Each end of the chain is met once by a candidate's start and once by its end. A use can be
// appended as it is only if its start touches, and put in front only if its end touches; the other
// two have to be reversed, which turns their direction to -1.
INSTANTIATE_TEST_SUITE_P(Kinds, ChainNearest,
                         testing::Values(ChainCase{"starting at the end: appended", {1, 0}, {2, 1}, 1, 1},
                                         ChainCase{"ending at the end: reversed, appended", {2, 1}, {1, 0}, 1, -1},
                                         ChainCase{"starting at the start: reversed, in front", {0, 0}, {-1, 1}, 0, -1},
                                         ChainCase{"ending at the start: in front", {-1, 1}, {0, 0}, 0, 1}));

TEST(RawOffsetTest, ChainingStopsAtAGapBeyondTheTolerance)
{
    const geo_point a = {0, 0}, b = {1, 0}, c = {1.001, 0}, d = {2, 0};
    UseListPtr uses(geo_list_new());
    geo_list_append(uses.get(), cam_edge_use_new(nullptr, geo_edge_new_line(&a, &b), 1));
    geo_list_append(uses.get(), cam_edge_use_new(nullptr, geo_edge_new_line(&c, &d), 1));
    UseListPtr chain(geo_list_new());
    // The gap of 0.001 is ten times the tolerance given. The call answers 0, keeps what it has
    // chained and leaves the use it could not reach in the source list; used ones are moved out.
    // The second call gets just that one left over.
    EXPECT_EQ(cam_uses_chain_nearest(uses.get(), 1e-4, chain.get()), 0);
    EXPECT_EQ(geo_list_count(chain.get()), 1);
    EXPECT_EQ(geo_list_count(uses.get()), 1);
    UseListPtr wide(geo_list_new());
    EXPECT_EQ(cam_uses_chain_nearest(uses.get(), 0.1, wide.get()), 1);
}

// --- Gap repair -----------------------------------------------------------------------------

// The contour's box is the one a fresh copy of its uses gets.
void expectBoxOfItsUses(const cam_contour* contour)
{
    ContourPtr fresh(cam_contour_copy_span(contour, nullptr, nullptr));
    ASSERT_TRUE(fresh);
    EXPECT_DOUBLE_EQ(contour->box.xmin, fresh->box.xmin);
    EXPECT_DOUBLE_EQ(contour->box.ymin, fresh->box.ymin);
    EXPECT_DOUBLE_EQ(contour->box.xmax, fresh->box.xmax);
    EXPECT_DOUBLE_EQ(contour->box.ymax, fresh->box.ymax);
}

struct GapCase {
    const char* name;
    geo_point aFrom, aTo, bFrom, bTo;
    double d;
    bool closes;
    // Counts only where closes is true; the cases that are left alone give an empty point, and
    // their ends are checked against the input instead.
    geo_point meet; // where both ends are afterwards
    double tolerance = 1e-12;
};

class GapRepair : public testing::TestWithParam<GapCase> {};

TEST_P(GapRepair, ClosesOnlyGapsInsideTheWindow)
{
    const GapCase& c = GetParam();
    ToleranceScope scope(c.tolerance);
    ContourPtr pair(cam_contour_new(nullptr, nullptr));
    cam_contour_push_edge(pair.get(), geo_edge_new_line(&c.aFrom, &c.aTo), 0);
    cam_contour_push_edge(pair.get(), geo_edge_new_line(&c.bFrom, &c.bTo), 0);
    ContourListPtr list(geo_list_new());
    geo_list_append(list.get(), pair.release());
    // The step grows with the distance: about 1.745e-4 at distance 1 and 1.745e-6 at 0.01. A gap
    // of 1e-5 is thus well within reach in the first case and beyond it in the second.
    const double step = std::fabs(c.d) * 0.01 * 0.0174532925199433;
    cam_contours_close_gaps(list.get(), step);
    auto* contour = static_cast<cam_contour*>(geo_list_first_data(list.get()));
    const geo_point e = endOf(useAt(contour, 0)), s = startOf(useAt(contour, 1));
    if (!c.closes) {
        expectPath({e, s}, {c.aTo, c.bFrom});
        return;
    }
    expectPath({e, s}, {c.meet, c.meet});
    // The far ends stay.
    expectPath({startOf(useAt(contour, 0)), endOf(useAt(contour, 1))}, {c.aFrom, c.bTo});
}

// Two lines of like length share the move. Where one is far longer it takes the whole of it, since
// moving its end by 1e-5 over a length of 21 hardly turns it, while the short one would turn
// noticeably. The joint then lies at the short line's end: (1, 1e-5) in one case and (1, 0) in the
// other.
INSTANTIATE_TEST_SUITE_P(
    Cases, GapRepair,
    // Gaps up to the floor (1e-6, or at a finer tolerance the 100 point tolerances a loop of
    // untangled pieces reaches across) are left.
    testing::Values(GapCase{"1e-7 apart at a tolerance of 1e-6: left", {0, 0}, {1, 0}, {1, 1e-7}, {1, 1}, 1, false, {},
                            1e-6},
                    GapCase{"1e-7 apart: meet in the middle", {0, 0}, {1, 0}, {1, 1e-7}, {1, 1}, 1, true, {1, 0.5e-7}},
                    GapCase{"5e-10 apart, within a loop's reach: left", {0, 0}, {1, 0}, {1, 5e-10}, {1, 1}, 1, false, {}},
                    GapCase{"1e-5 apart with d 1: meet in the middle", {0, 0}, {1, 0}, {1, 1e-5}, {1, 1}, 1, true, {1, 0.5e-5}},
                    GapCase{"1.2e-6 apart, just above the floor: meet in the middle", {0, 0}, {1, 0}, {1, 1.2e-6}, {1, 1}, 1,
                            true, {1, 0.6e-6}},
                    GapCase{"1e-5 apart with d 0.01: beyond the window", {0, 0}, {1, 0}, {1, 1e-5}, {1, 1}, 0.01, false, {}},
                    // The window is 1.1 steps: 1.91986e-4 with d 1.
                    GapCase{"just inside the window: meet in the middle", {0, 0}, {1, 0}, {1, 1.919e-4}, {1, 1}, 1, true,
                            {1, 0.9595e-4}},
                    GapCase{"just beyond the window", {0, 0}, {1, 0}, {1, 1.9199e-4}, {1, 1}, 1, false, {}},
                    GapCase{"a little beyond the window", {0, 0}, {1, 0}, {1, 1.93e-4}, {1, 1}, 1, false, {}},
                    GapCase{"crossing near the gap: meet there",
                            {0, 0}, {1, 0}, {1 - 1e-5, -1e-5}, {1 - 1e-5, 1}, 1, true, {1 - 1e-5, 0}},
                    GapCase{"a long use: stretched to the short one", {-20, 0}, {1, 0}, {1, 1e-5}, {1, 1}, 1, true, {1, 1e-5}},
                    GapCase{"a short use: stretched to the long one", {0.9, 0}, {1, 0}, {1, 1e-5}, {1, 20}, 1, true, {1, 0}}));

// Gaps between one contour's end and the next one's start, and from the last back to the
// first, close too; the boxes of the contours whose ends moved follow them.
TEST(RawOffsetTest, GapsBetweenContoursCloseAndTheirBoxesFollow)
{
    const double gap = 1e-5;
    ContourListPtr list(geo_list_new());
    // Two of the four joints are near misses: from the second contour to the third at (6, 5), and
    // from the last back to the first at (0, 0). The other two are whole units wide.
    geo_list_append(list.get(), polygonContour({{0, 0}, {1, 0}}, false));
    geo_list_append(list.get(), polygonContour({{5, 5}, {6, 5}}, false));
    geo_list_append(list.get(), polygonContour({{6, 5 + gap}, {6, 6}}, false));
    geo_list_append(list.get(), polygonContour({{1, 2}, {0, gap}}, false));
    cam_contours_close_gaps(list.get(), 0.01 * 0.0174532925199433);
    std::vector<cam_contour*> c;
    for (geo_list_node* n = geo_list_first(list.get()); n; n = geo_node_next(n))
        c.push_back(static_cast<cam_contour*>(geo_node_data(n)));
    // No pair crosses within its lines: each meets in the middle of its gap. The other joints
    // lie far apart.
    expectPath({endOf(useAt(c[1], 0)), startOf(useAt(c[2], 0))}, {{6, 5 + gap / 2}, {6, 5 + gap / 2}});
    expectPath({endOf(useAt(c[3], 0)), startOf(useAt(c[0], 0))}, {{0, gap / 2}, {0, gap / 2}});
    expectPath({endOf(useAt(c[0], 0)), startOf(useAt(c[1], 0))}, {{1, 0}, {5, 5}});
    for (const cam_contour* contour : c)
        expectBoxOfItsUses(contour);
    // Half a gap is 5e-6. The first contour was flat at y = 0 and now reaches up to that, and the
    // last begins that much lower than before. A box kept from before the repair would miss this
    // by far more than the room of 1e-12.
    EXPECT_NEAR(c[0]->box.ymax, gap / 2, 1e-12);
    EXPECT_NEAR(c[1]->box.ymax, 5 + gap / 2, 1e-12);
    EXPECT_NEAR(c[2]->box.ymin, 5 + gap / 2, 1e-12);
    EXPECT_NEAR(c[3]->box.ymin, gap / 2, 1e-12);
}

// A bottom side bent by turns too small for corners: left turns below the convexity threshold
// open gaps inside a piece, right turns just above it cut pieces whose offsets overlap by a
// little less than the window. Gap repair after the raw offset closes every one of them, and
// the contours' boxes and closed flags are those of their uses as they end up.
struct BentSideCase {
    const char* name;
    std::vector<double> turns;
    int pieces;
};

class BentSide : public testing::TestWithParam<BentSideCase> {};

TEST_P(BentSide, TheRawOffsetClosesTheGapsWithinAndBetweenItsPieces)
{
    const BentSideCase& c = GetParam();
    // The first side is 5 long, and each turn adds another of that length at the new heading. A
    // vertical side up to y = 10 and the top then close the outline, so the four large corners are
    // there whatever the turns.
    std::vector<geo_point> pts = {{0, 0}, {5, 0}};
    double heading = 0;
    for (const double turn : c.turns) {
        heading += turn;
        pts.push_back({pts.back().x + 5 * std::cos(heading), pts.back().y + 5 * std::sin(heading)});
    }
    pts.push_back({pts.back().x, 10});
    pts.push_back({0, 10});
    for (double tolerance : kTolerances) {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        ToleranceScope scope(tolerance);
        ContourPtr polygon(polygonContour(pts));
        RawRun run(polygon.get(), 1, CAM_CORNER_MODE_ROUND);
        ASSERT_EQ(run.pieces, c.pieces);
        ASSERT_EQ(geo_list_count(run.result.get()), c.pieces);
        // Starting from the last use of the last contour, the first joint compared is the one
        // across the contour's seam. The variable then carries over from one contour to the next,
        // so joints between contours are checked as well as those within one.
        const cam_edge_use* before = cam_contour_last_use(run.contour(c.pieces - 1));
        for (int k = 0; k < c.pieces; ++k) {
            const cam_contour* raw = run.contour(k);
            for (geo_list_node* n = geo_list_first(raw->uses); n; n = geo_node_next(n)) {
                const auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
                const geo_point e = endOf(before), s = startOf(use);
                EXPECT_LT(geo_point_dist(&e, &s), 1e-9) << "contour " << k;
                before = use;
            }
            expectBoxOfItsUses(raw);
            EXPECT_EQ(raw->closed, c.pieces == 1) << "a piece that ends at a concave corner is open";
        }
    }
}

// At distance 1 a turn of 1.8e-4 gives an overlap of about 1.8e-4, just inside the window of
// 1.92e-4. Two such right turns cut the ring at two places besides its start, hence three pieces.
// The names have underscores because they are used as test names, which may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Turns, BentSide,
                         testing::Values(BentSideCase{"gaps_inside_a_piece", {1e-4, 1e-4, 1e-4}, 1},
                                         BentSideCase{"gaps_between_pieces", {-1.8e-4, -1.8e-4}, 3},
                                         BentSideCase{"both", {1e-4, -1.8e-4, 1e-4, -1.8e-4}, 3}),
                         [](const testing::TestParamInfo<BentSideCase>& info) { return std::string(info.param.name); });

// --- Moving a use's end -------------------------------------------------------------------

TEST(RawOffsetTest, SetEndPointMovesTheEndAsTravelled)
{
    const geo_point a = {0, 0}, b = {10, 0}, centre = {0, 0}, r = {1, 0}, top = {0, 1};
    // The point for the arcs lies on their unit circle, halfway along, so the arc can be cut back
    // to it without changing its radius. A line can take an end anywhere.
    const geo_point target = {12, 1}, onCircle = {std::sqrt(0.5), std::sqrt(0.5)};
    struct Case {
        geo_edge* edge;
        int direction;
        geo_point to;
    };
    // Each shape comes twice, stored forward and stored backwards with direction -1. In the second
    // form the end as travelled is the stored edge's start, so that is the one that has to move.
    for (const Case& c : {Case{geo_edge_new_line(&a, &b), 1, target}, Case{geo_edge_new_line(&b, &a), -1, target},
                          Case{geo_edge_new_arc_center(&centre, &r, &top, 1), 1, onCircle},
                          Case{geo_edge_new_arc_center(&centre, &top, &r, -1), -1, onCircle}}) {
        std::unique_ptr<cam_edge_use, void (*)(void*)> use(cam_edge_use_new(nullptr, c.edge, c.direction),
                                                           cam_edge_use_free);
        const geo_point start = startOf(use.get());
        ASSERT_TRUE(cam_edge_use_set_end_point(use.get(), &c.to));
        expectPath({startOf(use.get()), endOf(use.get())}, {start, c.to});
        EXPECT_EQ(use->direction, c.direction);
    }
    const geo_point v = {0, 0}, tin = {1, 0}, tout = {0, 1};
    std::unique_ptr<cam_edge_use, void (*)(void*)> corner(cam_edge_use_new(nullptr, geo_edge_new_corner(&v, &tin, &tout), 1),
                                                          cam_edge_use_free);
    // A corner has no length, just a vertex and two tangents, so there is no end to move and the
    // call refuses.
    EXPECT_FALSE(cam_edge_use_set_end_point(corner.get(), &target));
}

// --- Corner classification ---------------------------------------------------------------

struct JointCase {
    const char* name;
    int first;  // 0 a line, else an arc ending at the origin heading +x, curving left (+) or right (-), radius |first|
    int second; // 0 a line, else an arc starting at the origin heading -x, likewise
    int code;
};

// The centre lies at right angles to the heading: at (0, r) for a left turn and at (0, -r) for a
// right one. Starting from (-r, r) or (-r, -r), a quarter turn comes into the origin heading +x in
// both cases.
geo_edge* arrivingEdge(int kind)
{
    const geo_point o = {0, 0}, from = {-1, 0};
    if (!kind)
        return geo_edge_new_line(&from, &o);
    const double r = std::abs(kind);
    const int turn = kind > 0 ? 1 : -1;
    const geo_point centre = {0, turn * r}, start = {-r, turn * r};
    return geo_edge_new_arc_center(&centre, &start, &o, turn);
}

// Heading -x, left is down, so the signs are the other way round: the centre is at (0, -r) for a
// left turn and at (0, r) for a right one.
geo_edge* leavingEdge(int kind)
{
    const geo_point o = {0, 0}, to = {-1, 0};
    if (!kind)
        return geo_edge_new_line(&o, &to);
    const double r = std::abs(kind);
    const int turn = kind > 0 ? 1 : -1;
    const geo_point centre = {0, -turn * r}, end = {-r, -turn * r};
    return geo_edge_new_arc_center(&centre, &o, &end, turn);
}

class CuspConvexity : public testing::TestWithParam<JointCase> {};

TEST_P(CuspConvexity, TheCurvaturesDecideATurnBack)
{
    const JointCase& c = GetParam();
    std::unique_ptr<cam_edge_use, void (*)(void*)> a(cam_edge_use_new(nullptr, arrivingEdge(c.first), 1),
                                                     cam_edge_use_free);
    std::unique_ptr<cam_edge_use, void (*)(void*)> b(cam_edge_use_new(nullptr, leavingEdge(c.second), 1),
                                                     cam_edge_use_free);
    geo_point t1, t2;
    EXPECT_EQ(cam_edge_use_convexity(a.get(), b.get(), &t1, &t2), c.code);
    // The verdict is also left on the first use of the joint, where the cutting and the joins read
    // it. The tangents are the same in every case, (1, 0) and (-1, 0), so they alone cannot tell
    // the cases apart.
    EXPECT_EQ(a->corner, c.code);
    EXPECT_NEAR(t1.x, 1, kExact);
    EXPECT_NEAR(t2.x, -1, kExact);
}

// In these eight cases the joint is convex exactly when the two curvatures, left positive and
// right negative, add up to less than zero. Right with radius 1, then left with radius 2 gives -1
// + 0.5 = -0.5, convex; right with radius 2, then left with radius 1 gives -0.5 + 1 = 0.5,
// concave. Two lines give 0, which counts as concave.
INSTANTIATE_TEST_SUITE_P(Cases, CuspConvexity,
                         testing::Values(JointCase{"two lines", 0, 0, CAM_CORNER_CONCAVE},
                                         JointCase{"line, then curving left", 0, 1, CAM_CORNER_CONCAVE},
                                         JointCase{"line, then curving right", 0, -1, CAM_CORNER_CONVEX},
                                         JointCase{"right, then tighter left", -2, 1, CAM_CORNER_CONCAVE},
                                         JointCase{"right, then wider left", -1, 2, CAM_CORNER_CONVEX},
                                         JointCase{"left, then wider right", 1, -2, CAM_CORNER_CONCAVE},
                                         JointCase{"left, then tighter right", 2, -1, CAM_CORNER_CONVEX},
                                         JointCase{"left, then left", 1, 1, CAM_CORNER_CONCAVE}));

// The curvature of any edge type counts, a polyline's arcs as much as an arc's.
TEST(RawOffsetTest, APolylineCurvingAwayFromALineTurnsBackConvex)
{
    // The bulge is the tangent of a quarter of the sweep, so tan(pi / 8) stands for a quarter
    // turn, and the minus makes it clockwise. This is the same shape as the case of a line and
    // then an arc curving right with radius 1, and must get the same answer.
    geo_polyline* pl = geo_polyline_new(2, 2);
    ASSERT_NE(pl, nullptr);
    // A quarter turn clockwise about (0, 1), leaving the origin heading -x.
    geo_polyline_set_vertex(pl, 0, 0, 0, -std::tan(kPi / 8));
    geo_polyline_set_vertex(pl, 1, -1, 1, 0);
    std::unique_ptr<cam_edge_use, void (*)(void*)> a(cam_edge_use_new(nullptr, arrivingEdge(0), 1), cam_edge_use_free);
    std::unique_ptr<cam_edge_use, void (*)(void*)> b(cam_edge_use_new(nullptr, geo_edge_new_polyline(pl), 1),
                                                     cam_edge_use_free);
    ASSERT_NE(b->edge, nullptr);
    EXPECT_EQ(cam_edge_use_convexity(a.get(), b.get()), CAM_CORNER_CONVEX);
}

TEST(RawOffsetTest, CurvatureIsSignedAsTravelled)
{
    const geo_point centre = {0, 0}, s = {2, 0}, e = {0, 2}, a = {0, 0}, b = {1, 1};
    struct Case {
        geo_edge* edge;
        int direction;
        geo_param at;
        double k;
        int sign;
    };
    for (const Case& c : {Case{geo_edge_new_arc_center(&centre, &s, &e, 1), 1, {0.5, 0}, 0.5, 1},
                          Case{geo_edge_new_arc_center(&centre, &s, &e, 1), -1, {0.5, 0}, -0.5, -1},
                          Case{geo_edge_new_arc_center(&centre, &e, &s, -1), 1, {0.5, 0}, -0.5, -1},
                          Case{geo_edge_new_circle(&centre, &s), 1, {1.5, 1}, 0.5, 1},
                          Case{geo_edge_new_line(&a, &b), 1, {0.5, 1}, 0, 0}}) {
        std::unique_ptr<cam_edge_use, void (*)(void*)> use(cam_edge_use_new(nullptr, c.edge, c.direction),
                                                           cam_edge_use_free);
        // Neither start value can pass for a result: a comparison with NaN fails, and 7 is no
        // sign. A call that reports success without setting both would be caught.
        double k = NAN;
        int sign = 7;
        ASSERT_TRUE(cam_edge_curvature_sign(&c.at, use.get(), &k, &sign));
        EXPECT_NEAR(k, c.k, 1e-12);
        EXPECT_EQ(sign, c.sign);
    }
}

// --- Override lists -------------------------------------------------------------------------

TEST(RawOffsetTest, OverrideListsFollowTheSignRules)
{
    int use = 0, contour = 0, other = 0;
    // The first point is 1e-13 off the vertex, within the default tolerance of 1e-12, and counts
    // as the same point; the second is 1e-3 off and does not.
    const geo_point vertex = {3, 4}, near = {3 + 1e-13, 4}, far = {3.001, 4};
    OverrideListPtr list(geo_list_new());
    ASSERT_TRUE(cam_offset_overrides_set(list.get(), &use, nullptr, 2));
    ASSERT_TRUE(cam_offset_overrides_set(list.get(), &contour, nullptr, -0.5));
    ASSERT_TRUE(cam_offset_overrides_set(list.get(), nullptr, &vertex, 3));
    ASSERT_TRUE(cam_offset_overrides_set(list.get(), nullptr, &near, -4)); // the same point: replaced
    EXPECT_EQ(geo_list_count(list.get()), 3);
    // A record needs a key or a point to be found by, so with neither the call refuses and the
    // list stays at three.
    EXPECT_FALSE(cam_offset_overrides_set(list.get(), nullptr, nullptr, 1));
    struct Case {
        const void* key;
        const geo_point* point;
        double d, expected;
    };
    // An override gives the size and the base distance gives the side: 2 looked up at -1 is -2,
    // and -0.5 looked up at 1 is 0.5. At a base of 0 there is no side to follow and the override
    // keeps its own sign. Where both the use and the point have a record, the use's 2 comes out
    // and not the point's 4.
    for (const Case& c : {Case{&use, nullptr, -1, -2}, Case{&contour, nullptr, 1, 0.5}, Case{&other, nullptr, 1, 1},
                          Case{&contour, nullptr, 0, -0.5}, Case{nullptr, &vertex, 1, 4}, Case{nullptr, &far, 1, 1},
                          Case{nullptr, &vertex, 0, -4}, Case{&use, &vertex, 1, 2}})
        EXPECT_DOUBLE_EQ(cam_offset_override_lookup(list.get(), c.key, c.point, c.d), c.expected);
    // The largest magnitude, on the side of the base unless the base is nothing.
    EXPECT_DOUBLE_EQ(cam_offset_override_max(list.get(), 1), 4);
    EXPECT_DOUBLE_EQ(cam_offset_override_max(list.get(), -5), -5);
    EXPECT_DOUBLE_EQ(cam_offset_override_max(list.get(), 0), -4);
    EXPECT_DOUBLE_EQ(cam_offset_override_max(nullptr, -2), -2);
}

TEST(RawOffsetTest, CopiedOptionsOwnTheirOverrides)
{
    int key = 0;
    cam_offset_options options;
    ASSERT_TRUE(cam_offset_options_set_distance(&options, &key, 2));
    cam_offset_options copy(options);
    // Setting the same key again replaces its distance in the first options. The copy still
    // answers 2, so it must have records of its own and not share the list.
    ASSERT_TRUE(cam_offset_options_set_distance(&options, &key, 5));
    EXPECT_DOUBLE_EQ(cam_offset_options_lookup(&copy, &key, 1), 2);
    copy = options;
    EXPECT_DOUBLE_EQ(cam_offset_options_lookup(&copy, &key, 1), 5);
    EXPECT_NE(copy.overrides, options.overrides);
}

} // namespace raw_offset_test
