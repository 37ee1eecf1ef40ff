// Links between cuts, loops cut in pieces with corner excursions, and contours clipped by
// regions.
#include "tests/geometry/cam/Toolpath.h"

#include "geometry/cam/pocket/Emission.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <utility>

namespace {

MovesPtr standingAt(const geo_point& p)
{
    MovesPtr moves(cam_moves_new());
    cam_moves_add_plunge(moves.get(), 0, &p);
    return moves;
}

TEST(EmissionTest, LinksStayDownWithinTheDistanceAndLeadInBesideTheTargetBeyondIt)
{
    const geo_point origin = {0, 0}, near = {0.5, 0}, far = {3, 0}, tangent = {1, 0};
    MovesPtr moves = standingAt(origin);
    cam_link_to(1, 0, false, &tangent, &near, moves.get());
    EXPECT_EQ(moveLetters(moves.get()), "PF");

    moves = standingAt(origin);
    cam_link_to(1, 0, false, &tangent, &far, moves.get());
    EXPECT_EQ(moveLetters(moves.get()), "PRTLF");
    const auto* rapid = static_cast<const cam_move_segment*>(movesOf(moves.get())[2]->payload);
    EXPECT_EQ(rapid->bx, 3);
    EXPECT_EQ(rapid->by, 1); // left of the tangent for side 0

    moves = standingAt(origin);
    cam_link_to(1, 0, true, nullptr, &origin, moves.get());
    EXPECT_EQ(moveLetters(moves.get()), "P");

    MovesPtr empty(cam_moves_new());
    cam_link_to(1, 0, false, &tangent, &far, empty.get());
    EXPECT_EQ(moveLetters(empty.get()), "P");
}

TEST(EmissionTest, LinksThatWouldLeaveTheRegionLiftInstead)
{
    // A U: the straight way across the gap between the arms leaves the region.
    RegionPtr u(regionOf({polygonContour({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}})}));
    const geo_point left = {1.5, 8}, right = {8.5, 8}, tangent = {0, 1};
    MovesPtr moves = standingAt(left);
    cam_link_to(100, 0, false, &tangent, &right, moves.get(), u.get());
    EXPECT_EQ(moveLetters(moves.get()), "PRTL");
    moves = standingAt(left);
    const geo_point below = {1.5, 1};
    cam_link_to(100, 0, false, &tangent, &below, moves.get(), u.get());
    EXPECT_EQ(moveLetters(moves.get()), "PF");
}

// A strip 1.8 high, the target 0.2 above its floor and the lead point 1 above the target, 0.6
// below the top wall: with a clearance of 0.7 the tool goes down at the target instead; with 0.5
// (or none) it leads in as usual.
TEST(EmissionTest, LeadPointsNearerTheWallsThanTheClearancePlungeAtTheTargetInstead)
{
    RegionPtr strip(regionOf({polygonContour(rectangle(0, 0, 10, 1.8))}));
    const geo_point start = {1, 0.2}, target = {8, 0.2}, tangent = {1, 0};
    const struct {
        double clearance;
        const char* letters;
        double plungeY;
    } cases[] = {{0.7, "PRTL", 0.2}, {0.5, "PRTLF", 1.2}, {0, "PRTLF", 1.2}};
    for (const auto& c : cases) {
        MovesPtr moves = standingAt(start);
        cam_link_to(1, 0, false, &tangent, &target, moves.get(), strip.get(), c.clearance);
        EXPECT_EQ(moveLetters(moves.get()), c.letters) << c.clearance;
        const auto* plunge = static_cast<const cam_move_point*>(movesOf(moves.get())[3]->payload);
        EXPECT_DOUBLE_EQ(plunge->y, c.plungeY) << c.clearance;
    }
}

TEST(EmissionTest, LoopWithTwoMarkedCornersIsCutInThreePiecesWithExcursions)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 4, 4)));
    const std::vector<cam_excursion> corners = {{0, {4.5, -0.5}}, {2, {-0.5, 4.5}}};
    MovesPtr moves = standingAt({0, 0});
    ASSERT_TRUE(cam_emit_contour_pieces(moves.get(), 2, 1, square.get(), corners));
    EXPECT_EQ(moveLetters(moves.get()), "PCFCFC");
    const std::vector<const cam_move*> list = movesOf(moves.get());
    const auto* back = static_cast<const cam_move_segment*>(list[2]->payload);
    EXPECT_EQ(back->ax, 4.5);
    EXPECT_EQ(back->bx, 4);
    EXPECT_EQ(back->by, 0);
    // Without a link distance beyond the split limit the loop is cut whole.
    MovesPtr whole = standingAt({0, 0});
    ASSERT_TRUE(cam_emit_contour_pieces(whole.get(), 1, 1, square.get(), corners));
    EXPECT_EQ(moveLetters(whole.get()), "PC");
}

TEST(EmissionTest, ClippingALineAcrossASquareKeepsTheTwoPiecesOutside)
{
    RegionListPtr regions(geo_list_new());
    geo_list_append(regions.get(), regionOf({polygonContour(rectangle(0, 0, 4, 4))}));
    ContourPtr line(polygonContour({{-2, 2}, {6, 2}}, false));
    geo_list* pieces = cam_contour_clip_by_regions(line.get(), regions.get(), nullptr);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(geo_list_count(pieces), 2);
    for (geo_list_node* n = geo_list_first(pieces); n; n = geo_node_next(n))
        EXPECT_NEAR(cam_contour_length(static_cast<cam_contour*>(geo_node_data(n))), 2, 1e-9);
    geo_list_delete_with(pieces, cam_contour_free);

    // A loop round the square, crossing it twice, keeps the part outside as one piece.
    ContourPtr loop(polygonContour(rectangle(2, 1, 8, 3)));
    pieces = cam_contour_clip_by_regions(loop.get(), regions.get(), nullptr);
    ASSERT_EQ(geo_list_count(pieces), 1);
    EXPECT_NEAR(cam_contour_length(static_cast<cam_contour*>(geo_list_first_data(pieces))), 4 + 4 + 2, 1e-9);
    geo_list_delete_with(pieces, cam_contour_free);
}

cam_edge_use* lineFrom(geo_point a, geo_point b, std::uint32_t flags = 0)
{
    cam_edge_use* use = cam_edge_use_new(nullptr, geo_edge_new_line(&a, &b), 1);
    use->flags = flags;
    return use;
}

std::vector<int> useCounts(const geo_list* paths)
{
    std::vector<int> counts;
    for (geo_list_node* n = geo_list_first(paths); n; n = geo_node_next(n))
        counts.push_back(geo_list_count(static_cast<cam_contour*>(geo_node_data(n))->uses));
    return counts;
}

TEST(EmissionTest, PathAssemblyJoinsUsesThatMeetAndStartsANewPathWhereTheyDoNot)
{
    RegionListPtr paths(geo_list_new());
    geo_point end;
    ASSERT_TRUE(cam_path_add_use(paths.get(), &end, lineFrom({0, 0}, {1, 0})));
    ASSERT_TRUE(cam_path_add_use(paths.get(), &end, lineFrom({1, 0}, {1, 1})));
    EXPECT_EQ(useCounts(paths.get()), (std::vector<int>{2}));
    EXPECT_EQ(end.y, 1);
    // A loose end starting where the next use starts gives way to it.
    ASSERT_TRUE(cam_path_add_use(paths.get(), &end, lineFrom({1, 1}, {2, 1}, CAM_USE_LOOSE_END)));
    ASSERT_TRUE(cam_path_add_use(paths.get(), &end, lineFrom({1, 1}, {1, 2})));
    EXPECT_EQ(useCounts(paths.get()), (std::vector<int>{3}));
    // A use that does not meet the path starts one of its own.
    ASSERT_TRUE(cam_path_add_use(paths.get(), &end, lineFrom({5, 5}, {6, 5})));
    EXPECT_EQ(useCounts(paths.get()), (std::vector<int>{3, 1}));

    // A joined list goes whole onto the path it continues, or becomes a new one.
    for (const auto& [from, counts] : {std::pair{geo_point{6, 5}, std::vector<int>{3, 3}},
                                       std::pair{geo_point{9, 9}, std::vector<int>{3, 3, 2}}}) {
        geo_list* uses = geo_list_new();
        geo_list_append(uses, lineFrom(from, {from.x, from.y + 1}));
        geo_list_append(uses, lineFrom({from.x, from.y + 1}, {from.x + 1, from.y + 1}));
        ASSERT_TRUE(cam_path_add_uses(true, &end, uses, paths.get()));
        EXPECT_EQ(geo_list_count(uses), 0);
        geo_list_delete(uses);
        EXPECT_EQ(useCounts(paths.get()), counts);
        EXPECT_EQ(end.x, from.x + 1);
        EXPECT_EQ(end.y, from.y + 1);
    }
    geo_list_for_each(paths.get(), cam_contour_free);
    geo_list_clear(paths.get());
}

TEST(EmissionTest, ClippingByOneContourKeepsThePiecesInsideIt)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 4, 4)));
    ContourPtr line(polygonContour({{-2, 2}, {6, 2}}, false));
    geo_list* pieces = cam_contour_clip_by_region(line.get(), square.get(), nullptr);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(geo_list_count(pieces), 1);
    const auto* inside = static_cast<cam_contour*>(geo_list_first_data(pieces));
    geo_point a, b;
    cam_contour_start_point(inside, &a);
    cam_contour_end_point(inside, &b);
    EXPECT_NEAR(a.x, 0, 1e-9);
    EXPECT_NEAR(b.x, 4, 1e-9);
    geo_list_delete_with(pieces, cam_contour_free);

    // A loop crossing the square twice keeps the stretch inside it, appended to the list given.
    RegionListPtr kept(geo_list_new());
    ContourPtr loop(polygonContour(rectangle(2, 1, 8, 3)));
    ASSERT_EQ(cam_contour_clip_by_region(loop.get(), square.get(), kept.get()), kept.get());
    ASSERT_EQ(geo_list_count(kept.get()), 1);
    EXPECT_NEAR(cam_contour_length(static_cast<cam_contour*>(geo_list_first_data(kept.get()))), 2 + 2 + 2, 1e-9);
    geo_list_for_each(kept.get(), cam_contour_free);
    geo_list_clear(kept.get());
}

} // namespace

namespace emission_clip_test {

// A contour clipped against cutting contours: by a list of regions (each of one contour, the
// parts outside them all kept) or by one contour (the parts inside it kept).
struct ClipCase {
    const char* name;
    std::function<cam_contour*()> contour;
    std::vector<std::vector<geo_point>> cutters;
    bool byRegions;
    std::vector<double> lengths; // of the kept pieces, ascending
};

constexpr double kPi = 3.141592653589793;

const ClipCase kClipCases[] = {
    // Where the contour runs along a cutting outline it is on neither side: dropped.
    {"line_along_an_edge", [] { return polygonContour({{-2, 0}, {6, 0}}, false); }, {rectangle(0, 0, 4, 4)}, true,
     {2, 2}},
    {"line_along_an_edge_inside", [] { return polygonContour({{-2, 0}, {6, 0}}, false); }, {rectangle(0, 0, 4, 4)},
     false, {}},
    // Crossing into a second region that overlaps the first keeps nothing in between.
    {"line_across_overlapping_regions", [] { return polygonContour({{-2, 2}, {9, 2}}, false); },
     {rectangle(0, 0, 4, 4), rectangle(3, 0, 7, 4)}, true, {2, 2}},
    // A touch at a corner cuts nothing.
    {"line_touching_a_corner", [] { return polygonContour({{2, 6}, {6, 2}}, false); }, {rectangle(0, 0, 4, 4)}, true,
     {4 * std::sqrt(2.0)}},
    {"line_touching_a_corner_inside", [] { return polygonContour({{2, 6}, {6, 2}}, false); },
     {rectangle(0, 0, 4, 4)}, false, {}},
    // A contour starting on the outline is kept from there.
    {"line_leaving_from_the_outline", [] { return polygonContour({{4, 2}, {8, 2}}, false); },
     {rectangle(0, 0, 4, 4)}, true, {4}},
    // A loop sharing an edge with the region: the rest is one piece, joined round its start.
    {"loop_sharing_an_edge", [] { return polygonContour(rectangle(4, 0, 8, 4)); }, {rectangle(0, 0, 4, 4)}, true,
     {12}},
    // Circles: whole outside, whole inside, or cut by the outline into arcs.
    {"circle_outside", [] { return circleContour(10, 2, 1); }, {rectangle(0, 0, 4, 4)}, true, {2 * kPi}},
    {"circle_inside", [] { return circleContour(2, 2, 1); }, {rectangle(0, 0, 4, 4)}, true, {}},
    {"circle_inside_kept", [] { return circleContour(2, 2, 1); }, {rectangle(0, 0, 4, 4)}, false, {2 * kPi}},
    {"circle_across_the_outline", [] { return circleContour(4, 2, 1); }, {rectangle(0, 0, 4, 4)}, true, {kPi}},
    {"circle_across_the_outline_inside", [] { return circleContour(4, 2, 1); }, {rectangle(0, 0, 4, 4)}, false,
     {kPi}},
    // One contour keeps its material side: outside a clockwise one.
    {"line_across_a_clockwise_square", [] { return polygonContour({{-2, 2}, {6, 2}}, false); },
     {reversed(rectangle(0, 0, 4, 4))}, false, {2, 2}},
};

class Clipping : public testing::TestWithParam<double> {
protected:
    void SetUp() override { geo_set_tolerance(GetParam()); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

TEST_P(Clipping, KeepsThePiecesOnTheAskedSideAndLeavesItsInputsAlone)
{
    for (const ClipCase& c : kClipCases) {
        SCOPED_TRACE(c.name);
        ContourPtr contour(c.contour());
        RegionListPtr regions(geo_list_new());
        for (const auto& pts : c.cutters)
            geo_list_append(regions.get(), regionOf({polygonContour(pts)}));
        const auto* first = static_cast<const cam_region*>(geo_list_first_data(regions.get()));
        const cam_contour* outline = cam_region_outer(first);
        ContourListPtr pieces(c.byRegions ? cam_contour_clip_by_regions(contour.get(), regions.get(), nullptr)
                                          : cam_contour_clip_by_region(contour.get(), outline, nullptr));
        ASSERT_NE(pieces, nullptr);
        std::vector<double> lengths;
        for (geo_list_node* n = geo_list_first(pieces.get()); n; n = geo_node_next(n))
            lengths.push_back(cam_contour_length(static_cast<const cam_contour*>(geo_node_data(n))));
        std::sort(lengths.begin(), lengths.end());
        ASSERT_EQ(lengths.size(), c.lengths.size());
        for (size_t k = 0; k < lengths.size(); ++k)
            EXPECT_NEAR(lengths[k], c.lengths[k], 1e-9);
        // Neither the contour nor the cutting contours keep intersection vertices.
        EXPECT_EQ(contour->vertices, nullptr);
        for (geo_list_node* n = geo_list_first(regions.get()); n; n = geo_node_next(n))
            EXPECT_EQ(cam_region_outer(static_cast<const cam_region*>(geo_node_data(n)))->vertices, nullptr);
    }
}

TEST_P(Clipping, PiecesRunTheContoursWayFromItsCrossings)
{
    // The loop (2, 1) -> (8, 1) -> (8, 3) -> (2, 3) leaves the square at (4, 1) and comes back at
    // (4, 3): outside it runs from the one to the other; inside, from (4, 3) round its start.
    ContourPtr loop(polygonContour(rectangle(2, 1, 8, 3)));
    RegionListPtr regions(geo_list_new());
    geo_list_append(regions.get(), regionOf({polygonContour(rectangle(0, 0, 4, 4))}));
    for (const bool byRegions : {true, false}) {
        ContourListPtr pieces(
            byRegions ? cam_contour_clip_by_regions(loop.get(), regions.get(), nullptr)
                      : cam_contour_clip_by_region(
                            loop.get(), cam_region_outer(static_cast<cam_region*>(geo_list_first_data(regions.get()))),
                            nullptr));
        ASSERT_EQ(geo_list_count(pieces.get()), 1);
        const auto* piece = static_cast<const cam_contour*>(geo_list_first_data(pieces.get()));
        EXPECT_FALSE(piece->closed);
        geo_point a, b;
        ASSERT_TRUE(cam_contour_start_point(piece, &a));
        ASSERT_TRUE(cam_contour_end_point(piece, &b));
        EXPECT_NEAR(a.x, 4, 1e-9);
        EXPECT_NEAR(a.y, byRegions ? 1 : 3, 1e-9);
        EXPECT_NEAR(b.x, 4, 1e-9);
        EXPECT_NEAR(b.y, byRegions ? 3 : 1, 1e-9);
    }
}

TEST_P(Clipping, NothingClippedOrNothingToClipBy)
{
    RegionListPtr none(geo_list_new());
    ContourListPtr pieces(cam_contour_clip_by_regions(nullptr, none.get(), nullptr));
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(geo_list_count(pieces.get()), 0);
    // No region to keep out of: the contour is kept whole, a closed one still closed.
    ContourPtr square(polygonContour(rectangle(0, 0, 4, 4)));
    pieces.reset(cam_contour_clip_by_regions(square.get(), none.get(), nullptr));
    ASSERT_EQ(geo_list_count(pieces.get()), 1);
    const auto* whole = static_cast<const cam_contour*>(geo_list_first_data(pieces.get()));
    EXPECT_TRUE(whole->closed);
    EXPECT_NEAR(cam_contour_length(whole), 16, 1e-9);
    // No contour to keep inside: nothing is kept.
    pieces.reset(cam_contour_clip_by_region(square.get(), nullptr, nullptr));
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(geo_list_count(pieces.get()), 0);
}

// A star-shaped polygon about the centre with random radii between r / 2 and r.
std::vector<geo_point> randomStar(std::mt19937& rng, geo_point centre, double r, int corners)
{
    std::uniform_real_distribution<double> radius(r / 2, r);
    std::vector<geo_point> pts;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * kPi * i / corners;
        const double ri = radius(rng);
        pts.push_back({centre.x + ri * std::cos(angle), centre.y + ri * std::sin(angle)});
    }
    return pts;
}

// The length of the contour whose points pass `kept`, measured on short steps by their middles.
template <class Kept> double keptLength(const cam_contour* contour, double step, Kept kept)
{
    double length = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        const geo_point a = startOf(use), b = endOf(use);
        const double d = geo_point_dist(&a, &b);
        const int steps = std::max(1, static_cast<int>(std::ceil(d / step)));
        for (int i = 0; i < steps; ++i) {
            const double t = (i + 0.5) / steps;
            const geo_point p = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            length += kept(p) ? d / steps : 0;
        }
    }
    return length;
}

TEST_P(Clipping, KeptLengthIsTheLengthOfTheContourOnTheKeptSide)
{
    // Random star polygons clipped by two random overlapping stars; the kept pieces, measured,
    // against the contour's points on the kept side counted step by step.
    constexpr double kStep = 1e-3;
    std::mt19937 rng(45);
    std::uniform_real_distribution<double> shift(-4, 4);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ContourPtr contour(polygonContour(randomStar(rng, {shift(rng), shift(rng)}, 9, 9), round % 2 == 0));
        RegionListPtr regions(geo_list_new());
        for (int k = 0; k < 2; ++k)
            geo_list_append(regions.get(), regionOf({polygonContour(randomStar(rng, {shift(rng), shift(rng)}, 6, 7))}));
        const cam_contour* outline =
            cam_region_outer(static_cast<const cam_region*>(geo_list_first_data(regions.get())));
        const auto outside = [&](const geo_point& p) {
            return cam_regions_classify_point(regions.get(), &p) == CAM_OUTSIDE;
        };
        const auto inside = [&](const geo_point& p) { return cam_contour_classify_point(outline, &p) == CAM_INSIDE; };
        ContourListPtr byRegions(cam_contour_clip_by_regions(contour.get(), regions.get(), nullptr));
        ContourListPtr byOutline(cam_contour_clip_by_region(contour.get(), outline, nullptr));
        for (const auto& [pieces, expected] : {std::pair{byRegions.get(), keptLength(contour.get(), kStep, outside)},
                                               std::pair{byOutline.get(), keptLength(contour.get(), kStep, inside)}}) {
            double length = 0;
            for (geo_list_node* n = geo_list_first(pieces); n; n = geo_node_next(n)) {
                const auto* piece = static_cast<const cam_contour*>(geo_node_data(n));
                length += cam_contour_length(piece);
                // Each piece runs on: its uses meet end to start.
                for (geo_list_node* u = geo_list_first(piece->uses); u && geo_node_next(u); u = geo_node_next(u)) {
                    const geo_point end = endOf(static_cast<const cam_edge_use*>(geo_node_data(u)));
                    const geo_point start = startOf(static_cast<const cam_edge_use*>(geo_node_data(geo_node_next(u))));
                    EXPECT_TRUE(geo_point_equal(&end, &start));
                }
            }
            // Each crossing may put one step on the wrong side.
            EXPECT_NEAR(length, expected, 40 * kStep);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tolerances, Clipping, testing::Values(1e-12, 1e-6));

} // namespace emission_clip_test
