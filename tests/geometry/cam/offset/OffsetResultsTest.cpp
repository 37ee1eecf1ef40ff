// Judging offset results against their source, and sorting open loops and shut-out points.
#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/offset/OffsetResults.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct OffsetPointCase {
    const char* name;
    geo_point p;
    bool valid;
};

TEST(OffsetResultsTest, PointsAreValidAtTheDistanceBesideSidesAndRoundVertices)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const double h = std::sqrt(0.5);
    const OffsetPointCase cases[] = {
        {"beside the bottom", {5, -1}, true},
        {"too near the bottom", {5, -0.5}, false},
        {"on the join arc round a vertex", {10 + h, -h}, true},
        {"at the sharp corner's apex", {11, -1}, false},
        {"inside, on the wrong side", {5, 1}, false},
    };
    for (const OffsetPointCase& c : cases)
        EXPECT_EQ(cam_offset_point_is_valid(square.get(), 1, nullptr, &c.p), c.valid) << c.name;
    // The bottom side keeps 2 of its own.
    cam_offset_options options;
    ASSERT_TRUE(cam_offset_options_set_distance(&options, useAt(square.get(), 0), 2));
    const geo_point two = {5, -2}, one = {5, -1};
    EXPECT_TRUE(cam_offset_point_is_valid(square.get(), 1, &options, &two));
    EXPECT_FALSE(cam_offset_point_is_valid(square.get(), 1, &options, &one));
}

struct CornerPointCase {
    const char* name;
    int mode;
    geo_point p;
    bool valid;
};

// Nearest a vertex, a sharp or square corner mode keeps the points of its own corner polygon:
// the two offsets extended, and with square corners the cut across the middle of the join.
TEST(OffsetResultsTest, PointsOnTheCornerPolygonOfTheModeAreValid)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const double h = std::sqrt(0.5);
    const geo_point onCut = {10 + h + 0.2, -h + 0.2};
    const CornerPointCase cases[] = {
        {"sharp apex", CAM_CORNER_MODE_SHARP, {11, -1}, true},
        {"sharp, the bottom offset extended", CAM_CORNER_MODE_SHARP, {10.5, -1}, true},
        {"sharp, the side offset extended", CAM_CORNER_MODE_SHARP, {11, -0.5}, true},
        {"sharp, on the square cut", CAM_CORNER_MODE_SHARP, onCut, false},
        {"sharp, inside the corner", CAM_CORNER_MODE_SHARP, {10.5, -0.9}, false},
        {"square, on the cut", CAM_CORNER_MODE_SQUARE, onCut, true},
        {"square, the bottom offset extended", CAM_CORNER_MODE_SQUARE, {10.2, -1}, true},
        {"square, the sharp apex", CAM_CORNER_MODE_SQUARE, {11, -1}, false},
        {"round, the sharp apex", CAM_CORNER_MODE_ROUND, {11, -1}, false},
        {"round, on the square cut", CAM_CORNER_MODE_ROUND, onCut, false},
    };
    for (const CornerPointCase& c : cases) {
        cam_offset_options options;
        ASSERT_TRUE(cam_offset_options_set_corner_mode(&options, c.mode));
        EXPECT_EQ(cam_offset_point_is_valid(square.get(), 1, &options, &c.p), c.valid) << c.name;
        EXPECT_EQ(cam_offset_point_is_valid(cam_nearest_uses(square.get()), 1, &options, &c.p), c.valid) << c.name;
    }
}

TEST(OffsetResultsTest, OpenResultOfAClosedSourceIsRejected)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ContourPtr open(polygonContour({{0, -1}, {10, -1}}, false));
    ContourPtr closed(polygonContour(rectangle(-1, -1, 11, 11)));
    ContourPtr near(polygonContour(rectangle(-0.5, -0.5, 10.5, 10.5)));
    EXPECT_FALSE(cam_offset_result_is_valid(square.get(), open.get(), 1, nullptr));
    // The loop starts at (-1, -1), the apex of a sharp corner: not at the distance.
    EXPECT_FALSE(cam_offset_result_is_valid(square.get(), closed.get(), 1, nullptr));
    EXPECT_TRUE(cam_offset_result_is_valid(square.get(), near.get(), std::sqrt(0.5), nullptr));
}

TEST(OffsetResultsTest, OpenLoopsAreDroppedOrGivenRegionsOfTheirOwn)
{
    ContourListPtr loops(geo_list_new());
    geo_list_append(loops.get(), polygonContour(rectangle(0, 0, 1, 1)));
    geo_list_append(loops.get(), polygonContour({{0, 0}, {5, 0}}, false));
    geo_list_append(loops.get(), polygonContour({{0, 2}, {5, 2}}, false));
    RegionListPtr regions(cam_contours_open_to_regions(loops.get(), nullptr));
    EXPECT_EQ(geo_list_count(regions.get()), 2);
    EXPECT_EQ(geo_list_count(loops.get()), 1);
    geo_list_append(loops.get(), polygonContour({{0, 3}, {5, 3}}, false));
    cam_contours_drop_open(loops.get(), nullptr);
    ASSERT_EQ(geo_list_count(loops.get()), 1);
    EXPECT_TRUE(static_cast<cam_contour*>(geo_list_first_data(loops.get()))->closed);
}

TEST(OffsetResultsTest, ContourShuttingAPointOutIsTheOneItLiesOutsideOf)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10)),
                               polygonContour(reversed(rectangle(4, 4, 6, 6)))}));
    const geo_point inIsland = {5, 5}, inMaterial = {1, 1}, beyond = {20, 20}, onIsland = {4, 5};
    EXPECT_EQ(cam_region_contour_excluding(0, region.get(), &inIsland), region->contours->last);
    EXPECT_EQ(cam_region_contour_excluding(0, region.get(), &beyond), geo_list_first(region->contours));
    EXPECT_EQ(cam_region_contour_excluding(0, region.get(), &inMaterial), nullptr);
    EXPECT_EQ(cam_region_contour_excluding(0, region.get(), &onIsland), nullptr);
}

struct BusySource {
    const char* name;
    std::function<cam_contour*()> make;
};

struct JudgedPoint {
    geo_point p;
    const cam_edge_use* hint; // the use the point was made beside, else the source's first
};

// Points beside the middle of every use of the source at the distance on its right, and a
// little nearer, some far inside the tolerances a point may keep and some just past them; and a
// grid over the source's box.
std::vector<JudgedPoint> pointsToJudge(const cam_contour* source, double d)
{
    const double p = geo_point_tolerance();
    const double nearer[] = {0, 0.5 * p, 3 * p, 999 * p, 1001 * p, 1e-3, 0.5 * d};
    const cam_edge_use* first = useAt(source, 0);
    std::vector<JudgedPoint> points;
    for (geo_list_node* n = geo_list_first(source->uses); n; n = geo_node_next(n)) {
        auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        geo_param mid = {(cam_edge_use_start_param(use).t + cam_edge_use_end_param(use).t) / 2, 0};
        geo_edge_param_span(use->edge, &mid);
        geo_point at, t;
        if (!cam_edge_use_point_tangent_at(use, &mid, &at, &t) || !geo_vec_normalize(&t, &t))
            continue;
        for (double less : nearer)
            points.push_back({{at.x + (d - less) * t.y, at.y - (d - less) * t.x}, use});
        points.push_back({endOf(use), use});
    }
    constexpr int kGrid = 15;
    const geo_bbox& box = source->box;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            points.push_back({{box.xmin - d + (box.xmax - box.xmin + 2 * d) * i / (kGrid - 1),
                               box.ymin - d + (box.ymax - box.ymin + 2 * d) * j / (kGrid - 1)},
                              first});
    return points;
}

class BusyIndexValidity : public testing::TestWithParam<double> {};

// An index asked many questions answers through its tree, and stops early at points clearly
// nearer the source than the distance, first weighing the uses about a hint; every answer must
// still be the one a walk over every use gives (each question to a fresh index).
TEST_P(BusyIndexValidity, JudgesEveryPointAsTheWalkOverEveryUseDoes)
{
    ToleranceScope tolerance{GetParam()};
    const BusySource sources[] = {
        {"square", [] { return polygonContour(rectangle(0, 0, 10, 10)); }},
        {"ellipse of 300 sides", [] { return polygonContour(ellipse(20, 8, 300)); }},
        {"ellipse of 300 sides, clockwise", [] { return polygonContour(reversed(ellipse(20, 8, 300))); }},
        {"circle", [] { return circleContour(3, 4, 5); }},
        {"open zigzag", [] { return polygonContour({{0, 0}, {4, 3}, {8, 0}, {12, 3}, {16, 0}}, false); }},
    };
    const int modes[] = {CAM_CORNER_MODE_ROUND, CAM_CORNER_MODE_SHARP, CAM_CORNER_MODE_SQUARE};
    for (const BusySource& s : sources)
        for (double d : {0.5, 4.0})
            for (int mode : modes) {
                ContourPtr source(s.make());
                cam_offset_options options;
                ASSERT_TRUE(cam_offset_options_set_corner_mode(&options, mode));
                // A question asked again is answered from memory: the hinted ones go to an index
                // of their own.
                const cam_nearest_uses busy(source.get()), hinted(source.get());
                int valid = 0, invalid = 0;
                for (const auto& [p, hint] : pointsToJudge(source.get(), d)) {
                    const bool want = cam_offset_point_is_valid(cam_nearest_uses(source.get()), d, &options, &p);
                    EXPECT_EQ(cam_offset_point_is_valid(busy, d, &options, &p), want)
                        << s.name << ", d " << d << ", mode " << mode << " at " << p.x << ", " << p.y;
                    EXPECT_EQ(cam_offset_point_is_valid(hinted, d, &options, &p, hint), want)
                        << s.name << ", d " << d << ", mode " << mode << ", hinted, at " << p.x << ", " << p.y;
                    ++(want ? valid : invalid);
                }
                EXPECT_GT(valid, 0) << s.name;
                EXPECT_GT(invalid, 0) << s.name;
            }
}

// About the centre of curvature of a finely divided circle the offset at nearly its radius
// crosses itself all round, and every point of it lies within tolerances of the distance from
// much of the source: the index passes over the chain of near ties where the rule cannot climb
// from the nearest to the distance, and must still judge every point as the walk does.
TEST_P(BusyIndexValidity, NearTheCentreOfCurvatureJudgesEveryPointAsTheWalkOverEveryUseDoes)
{
    ToleranceScope tolerance{GetParam()};
    constexpr int kSides = 400, kEvery = 7, kAlong = 24;
    ContourPtr source(polygonContour(ellipse(1, 1, kSides)));
    for (double d : {-0.95, -0.99}) {
        const cam_nearest_uses busy(source.get()), hinted(source.get());
        int valid = 0, invalid = 0;
        // Points along the raw offset of every few sides, where the raw offsets cross.
        for (int i = 0; i < kSides; i += kEvery) {
            const cam_edge_use* use = useAt(source.get(), i);
            const geo_point a = startOf(use), b = endOf(use);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const geo_point right = {(b.y - a.y) / length, -(b.x - a.x) / length};
            for (int k = 0; k <= kAlong; ++k) {
                const double s = double(k) / kAlong;
                const geo_point p = {a.x + s * (b.x - a.x) + d * right.x, a.y + s * (b.y - a.y) + d * right.y};
                const bool want = cam_offset_point_is_valid(cam_nearest_uses(source.get()), d, nullptr, &p);
                EXPECT_EQ(cam_offset_point_is_valid(busy, d, nullptr, &p), want)
                    << "d " << d << " at " << p.x << ", " << p.y;
                EXPECT_EQ(cam_offset_point_is_valid(hinted, d, nullptr, &p, use), want)
                    << "d " << d << ", hinted, at " << p.x << ", " << p.y;
                ++(want ? valid : invalid);
            }
        }
        EXPECT_GT(valid, 0) << "d " << d;
        EXPECT_GT(invalid, 0) << "d " << d;
    }
}

struct DistanceEdgeCase {
    const char* name;
    double nearer; // in point tolerances, towards the source from the distance
    bool valid;
};

// Beside the middle of a use, a point keeps the distance within a tolerance either way and not
// beyond: so the index judges it asked first, through its tree and with the use as a hint, on
// either side of the source, at the limit where it stops early as well.
TEST_P(BusyIndexValidity, APointBesideAUseKeepsTheDistanceOnlyWithinATolerance)
{
    ToleranceScope tolerance{GetParam()};
    const double tol = geo_point_tolerance();
    const DistanceEdgeCase cases[] = {
        {"at the distance", 0, true},
        {"half a tolerance nearer", 0.5, true},
        {"half a tolerance farther", -0.5, true},
        {"two tolerances nearer", 2, false},
        {"two tolerances farther", -2, false},
        {"at the early stop", 1000, false},
        {"just past the early stop", 1001, false},
        {"just short of the early stop", 999, false},
    };
    ContourPtr source(polygonContour(ellipse(20, 8, 300)));
    for (double d : {2.0, -2.0}) {
        const cam_nearest_uses busy(source.get());
        busy.expectQuestions(2);
        for (int at = 0; at < geo_list_count(source->uses); at += 37) {
            const cam_edge_use* use = useAt(source.get(), at);
            geo_param mid = {(cam_edge_use_start_param(use).t + cam_edge_use_end_param(use).t) / 2, 0};
            geo_edge_param_span(use->edge, &mid);
            geo_point foot, t;
            ASSERT_TRUE(cam_edge_use_point_tangent_at(use, &mid, &foot, &t) && geo_vec_normalize(&t, &t));
            for (const DistanceEdgeCase& c : cases) {
                const double r = d - std::copysign(c.nearer * tol, d);
                const geo_point p = {foot.x + r * t.y, foot.y - r * t.x};
                EXPECT_EQ(cam_offset_point_is_valid(source.get(), d, nullptr, &p), c.valid) << c.name << ", d " << d;
                EXPECT_EQ(cam_offset_point_is_valid(cam_nearest_uses(source.get()), d, nullptr, &p, use), c.valid)
                    << c.name << ", d " << d << ", first";
                EXPECT_EQ(cam_offset_point_is_valid(busy, d, nullptr, &p, use), c.valid)
                    << c.name << ", d " << d << ", use " << at;
            }
        }
    }
}

struct RepeatedQuestion {
    const char* name;
    geo_point p;
    double d;
    int mode;
    bool valid;
};

// The untangling asks one point twice in a row, and the index recalls what it concluded: only
// where the distance and the corner mode are the same too, as asking again with either changed
// must judge afresh.
TEST_P(BusyIndexValidity, APointAskedAgainIsJudgedByItsOwnDistanceAndCornerMode)
{
    ToleranceScope tolerance{GetParam()};
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const geo_point beside = {5, -1}, apex = {11, -1};
    // In turn on one index: each question repeats the point of the one before.
    const RepeatedQuestion questions[] = {
        {"beside the bottom", beside, 1, CAM_CORNER_MODE_ROUND, true},
        {"the same again", beside, 1, CAM_CORNER_MODE_ROUND, true},
        {"the same point offset the other way", beside, -1, CAM_CORNER_MODE_ROUND, false},
        {"and back again", beside, 1, CAM_CORNER_MODE_ROUND, true},
        {"at the apex, round", apex, 1, CAM_CORNER_MODE_ROUND, false},
        {"at the apex, sharp", apex, 1, CAM_CORNER_MODE_SHARP, true},
        {"at the apex, square", apex, 1, CAM_CORNER_MODE_SQUARE, false},
        {"at the apex, sharp again", apex, 1, CAM_CORNER_MODE_SHARP, true},
    };
    const cam_nearest_uses busy(square.get());
    busy.expectQuestions(2);
    for (const RepeatedQuestion& q : questions) {
        cam_offset_options options;
        ASSERT_TRUE(cam_offset_options_set_corner_mode(&options, q.mode));
        EXPECT_EQ(cam_offset_point_is_valid(square.get(), q.d, &options, &q.p), q.valid) << q.name << ", fresh";
        EXPECT_EQ(cam_offset_point_is_valid(busy, q.d, &options, &q.p, useAt(square.get(), 0)), q.valid) << q.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tolerances, BusyIndexValidity, testing::Values(1e-12, 1e-6));

} // namespace
