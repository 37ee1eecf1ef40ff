// PROFILE: the path runs at the tool radius beside the contour on the side asked for, with
// its lead-in and lead-out; corners come out round, sharp or squared.
#include "tests/geometry/cam/Toolpath.h"

#include "geometry/cam/offset/OffsetOptions.h"
#include "geometry/cam/strategy/Profile.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Runs the profile functions on small contours and regions and judges the cuts by sampling them
// and measuring back to the source boundary. A typical test builds the shape, fills a parameter
// block, runs one profile into a fresh move list, picks the contour moves out of it and drops the
// first and last use as leads before measuring. Distance is unsigned, so where the side matters a
// separate classification of the point settles it. Both fixtures set the kernel's global tolerance
// before each test and put 1e-12 back afterwards. The parameter block and the source contour can
// be changed by a run, and some tests read them back for that reason.
constexpr double kRadius = 0.5;
// Slack for measured distances, a thousand times the 1e-6 the fixtures give the kernel, yet only
// 0.2% of the radius, so a cut on a wrong offset still fails.
constexpr double kTol = 1e-3;

// Deleter for the C parameter block, so that it is freed also when a failing ASSERT leaves the
// test early.
struct ProfileFree {
    void operator()(cam_profile_params* p) const { cam_profile_params_free(p); }
};
using ProfilePtr = std::unique_ptr<cam_profile_params, ProfileFree>;

// The contour moves of the list.
std::vector<const cam_contour*> contoursOf(const cam_move_list* moves)
{
    // The payload carries no type of its own, so the cast is right only after the check of the
    // move's type. The pointers are borrowed from the moves, not copies: keep the list alive while
    // they are used.
    std::vector<const cam_contour*> out;
    for (const cam_move* m : movesOf(moves))
        if (m->type == CAM_MOVE_CONTOUR)
            out.push_back(static_cast<const cam_contour*>(m->payload));
    return out;
}

// Samples of the uses between the lead-in (first use) and the lead-out (last use).
std::vector<geo_point> pathWithoutLeads(const cam_contour* c)
{
    std::vector<const cam_edge_use*> uses;
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n))
        uses.push_back(static_cast<const cam_edge_use*>(geo_node_data(n)));
    std::vector<geo_point> pts;
    // Written as i + 1 < size because size() - 1 would wrap round on an empty list. With six uses
    // it samples 1 to 4; with two uses or fewer the result is empty, and a loop over it checks
    // nothing.
    for (size_t i = 1; i + 1 < uses.size(); ++i)
        sampleUse(uses[i], 0.05, pts);
    return pts;
}

// Measures to the nearest point of the contour. The result is the same on either side of it, so it
// can't tell an inside cut from an outside one.
double distanceTo(const cam_contour* c, const geo_point& p)
{
    geo_point foot;
    cam_contour_nearest_point(c, &p, nullptr, &foot);
    return geo_point_dist(&p, &foot);
}

// One row of the table. It holds a factory and not a contour, because the table is built before
// any fixture has set the tolerance, and each test needs a contour of its own to hand to the
// profile and free.
struct ProfileCase {
    const char* name;
    std::function<cam_contour*()> make;
    int side; // CAM_PROFILE_SIDE_*
    unsigned char direction;
    int lead;
    bool outside; // where the path must lie for a closed contour
    friend std::ostream& operator<<(std::ostream& os, const ProfileCase& c) { return os << c.name; }
};

// Side is taken along the direction of travel, so it fixes inside or outside only together with
// direction: on the square with direction 1, right is outside and left is inside, while the L with
// direction 0 has right inside. Change one of the two in a row and its last value must flip as
// well.
const ProfileCase kProfiles[] = {
    {"square_outside_arc_leads", [] { return polygonContour(rectangle(0, 0, 10, 10)); }, CAM_PROFILE_SIDE_RIGHT, 1,
     CAM_LEAD_ARC, true},
    {"square_inside_normal_leads", [] { return polygonContour(rectangle(0, 0, 10, 10)); }, CAM_PROFILE_SIDE_LEFT, 1,
     CAM_LEAD_NORMAL, false},
    {"l_shape_inside_reversed", [] { return polygonContour({{0, 0}, {16, 0}, {16, 6}, {6, 6}, {6, 14}, {0, 14}}); },
     CAM_PROFILE_SIDE_RIGHT, 0, CAM_LEAD_ARC, false},
    {"circle_outside_tangent_lead", [] { return circleContour(0, 0, 4); }, CAM_PROFILE_SIDE_RIGHT, 1,
     CAM_LEAD_TANGENT, true},
    {"circle_inside_arc_leads", [] { return circleContour(0, 0, 4); }, CAM_PROFILE_SIDE_LEFT, 1, CAM_LEAD_ARC, false},
};

class ProfileOfContour : public ::testing::TestWithParam<ProfileCase> {
protected:
    // The tolerance is global to the process, so it is set for each test and changed again in
    // TearDown; otherwise it would carry over into whatever test runs next.
    void SetUp() override { geo_set_tolerance(1e-6); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

TEST_P(ProfileOfContour, RunsAtTheRadiusOnTheSideAskedWithItsLeads)
{
    const ProfileCase& c = GetParam();
    ContourPtr contour(c.make());
    ProfilePtr params(cam_profile_params_new());
    cam_profile_params_set_offset(params.get(), kRadius);
    cam_profile_params_set_side(params.get(), c.side);
    cam_profile_params_set_direction(params.get(), c.direction);
    cam_profile_params_set_lead_type(params.get(), c.lead);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_profile_contour(contour.get(), params.get(), moves.get()), CAM_OK);
    // The whole string is compared, so a move too many, missing or out of order fails even when
    // the cut itself is right.
    EXPECT_EQ(moveLetters(moves.get()), "TPCR");
    const std::vector<const cam_contour*> cuts = contoursOf(moves.get());
    ASSERT_EQ(cuts.size(), 1u);
    const std::vector<geo_point> path = pathWithoutLeads(cuts[0]);
    // Without this an empty path would pass, as the loop below would have nothing to check.
    ASSERT_FALSE(path.empty());
    for (const geo_point& p : path) {
        // Checked from both sides, which works at the square's outer corners only because they are
        // rounded: an arc about the corner stays at 0.5, where a sharp corner would be about 0.707
        // away.
        EXPECT_NEAR(distanceTo(contour.get(), p), kRadius, kTol) << p.x << ", " << p.y;
        EXPECT_EQ(cam_contour_classify_point(contour.get(), &p) == CAM_OUTSIDE, c.outside) << p.x << ", " << p.y;
    }
    // The leads start and end away from the contour, on the side of the cut.
    geo_point s, e;
    cam_contour_start_point(cuts[0], &s);
    cam_contour_end_point(cuts[0], &e);
    for (const geo_point& p : {s, e}) {
        // Asks only for clearly more than the radius, 0.6 here, and so holds for normal, arc and
        // tangent leads without knowing the exact reach of each.
        EXPECT_GT(distanceTo(contour.get(), p), kRadius + 0.1);
        EXPECT_EQ(cam_contour_classify_point(contour.get(), &p) == CAM_OUTSIDE, c.outside);
    }
    // A tangent lead needs a corner to start at: a circle has none, and gets arc leads.
    const cam_edge_use* lead = cam_contour_first_use(cuts[0]);
    // Reads the lead type back from the block and not from the case: the profile rewrites it when
    // it falls back, so the tangent row on the circle ends with an arc here although the case
    // asked for a tangent.
    EXPECT_EQ(lead->edge->type, params->lead_type == CAM_LEAD_ARC ? GEO_EDGE_ARC : GEO_EDGE_LINE);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Contours, ProfileOfContour, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Same tolerance handling as ProfileOfContour, for tests without a parameter. Change both
// together, or the two groups run at different tolerances.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { geo_set_tolerance(1e-6); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

// Compares the end tangent of each use with the start tangent of the next and counts the joints
// where they differ in direction. The joint from the last use back to the first is not looked at,
// which loses nothing on a cut whose two ends are free ends of leads. An empty list gives 0.
int countCorners(const cam_contour* c)
{
    int corners = 0;
    for (geo_list_node* n = geo_list_first(c->uses); n && n->next; n = geo_node_next(n)) {
        geo_point t1, t2;
        cam_edge_use_end_tangent(static_cast<cam_edge_use*>(geo_node_data(n)), &t1);
        cam_edge_use_start_tangent(static_cast<cam_edge_use*>(geo_node_data(n->next)), &t2);
        corners += !geo_vec_parallel(&t1, &t2);
    }
    return corners;
}

TEST_F(ProfileTest, CornerModesMakeRoundSharpOrSquaredCorners)
{
    // The added 2 is the lead-in and lead-out arc, since the count below runs over all the uses.
    // The added 1 is the side cut in two by the start: sharp gives three whole sides and two
    // halves, five lines, and squared adds four diagonals, nine.
    struct Expect {
        int mode, arcs, lines;
    };
    // Outside a square, with arc leads: four round corners and the start where the offset
    // starts; four sharp corners and a side split for the start; or four squared corners,
    // each a diagonal between the sides.
    for (const Expect& x : {Expect{CAM_PROFILE_CORNER_ROUND, 4 + 2, 4}, Expect{CAM_PROFILE_CORNER_SHARP, 2, 4 + 1},
                            Expect{CAM_PROFILE_CORNER_SQUARE, 2, 8 + 1}}) {
        SCOPED_TRACE(x.mode);
        ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
        ProfilePtr params(cam_profile_params_new());
        cam_profile_params_set_offset(params.get(), kRadius);
        cam_profile_params_set_side(params.get(), CAM_PROFILE_SIDE_RIGHT);
        cam_profile_params_set_lead_type(params.get(), CAM_LEAD_ARC);
        cam_profile_params_set_corner_mode(params.get(), x.mode);
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(cam_profile_contour(square.get(), params.get(), moves.get()), CAM_OK);
        const cam_contour* cut = contoursOf(moves.get()).at(0);
        int arcs = 0, lines = 0;
        for (geo_list_node* n = geo_list_first(cut->uses); n; n = geo_node_next(n))
            (static_cast<cam_edge_use*>(geo_node_data(n))->edge->type == GEO_EDGE_ARC ? arcs : lines)++;
        EXPECT_EQ(arcs, x.arcs);
        EXPECT_EQ(lines, x.lines);
        // Only a lower bound, since sharp corners run wider than the radius: the one at (10.5,
        // -0.5) is about 0.707 from the square's corner (10, 0).
        for (const geo_point& p : pathWithoutLeads(cut))
            EXPECT_GE(distanceTo(square.get(), p), kRadius - kTol);
    }
}

TEST_F(ProfileTest, SharpCornersStartTheArcLeadsInTheMiddleOfASide)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ProfilePtr params(cam_profile_params_new());
    cam_profile_params_set_offset(params.get(), kRadius);
    cam_profile_params_set_side(params.get(), CAM_PROFILE_SIDE_RIGHT);
    cam_profile_params_set_lead_type(params.get(), CAM_LEAD_ARC);
    cam_profile_params_set_corner_mode(params.get(), CAM_PROFILE_CORNER_SHARP);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_profile_contour(square.get(), params.get(), moves.get()), CAM_OK);
    const cam_contour* cut = contoursOf(moves.get()).at(0);
    // The lead arcs end and start where the path crosses the middle of a side, smoothly.
    geo_point join;
    cam_edge_use_end_point(cam_contour_first_use(cut), &join);
    // The offset square runs from -0.5 to 10.5 about the centre (5, 5), so the middles of its
    // sides are (5, -0.5), (5, 10.5), (-0.5, 5) and (10.5, 5). Any of the four will do; the test
    // does not fix which side is taken.
    const bool middleOfSide = (std::fabs(join.x - 5) < kTol && std::fabs(std::fabs(join.y - 5) - 5.5) < kTol) ||
                              (std::fabs(join.y - 5) < kTol && std::fabs(std::fabs(join.x - 5) - 5.5) < kTol);
    EXPECT_TRUE(middleOfSide) << join.x << ", " << join.y;
    // The cut is lead, half side, three sides, half side, lead: six joints, four of them at the
    // square's corners. A lead that met the path at an angle would raise the count to five or six.
    EXPECT_EQ(countCorners(cut), 4);
}

TEST_F(ProfileTest, LeadBuildersPutOneUseArrivingAtTheStartAlongItsTangent)
{
    struct LeadCase {
        const char* name;
        std::function<bool(cam_contour*)> add;
        geo_point from;
        int uses;
        int type; // of the first use
    };
    // A line from (0, 0) to (4, 0): leads of size 1 from the left (+1) or right (-1) of it.
    const LeadCase cases[] = {
        {"normal_left", [](cam_contour* c) { return cam_profile_lead_normal(c, 1, 1); }, {0, 1}, 2, GEO_EDGE_LINE},
        {"normal_right", [](cam_contour* c) { return cam_profile_lead_normal(c, 1, -1); }, {0, -1}, 2, GEO_EDGE_LINE},
        // In line with the first use: the two become one line.
        {"tangent", [](cam_contour* c) { return cam_profile_lead_tangent(c, 1); }, {-1, 0}, 1, GEO_EDGE_LINE},
        {"arc_left", [](cam_contour* c) { return cam_profile_lead_arc(c, 1, 1); }, {-1, 1}, 2, GEO_EDGE_ARC},
        {"arc_right", [](cam_contour* c) { return cam_profile_lead_arc(c, 1, -1); }, {-1, -1}, 2, GEO_EDGE_ARC},
    };
    for (const LeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new line for each case, because the builders add the lead to the contour they are
        // given.
        ContourPtr line(polygonContour({{0, 0}, {4, 0}}, false));
        ASSERT_TRUE(c.add(line.get()));
        ASSERT_EQ(geo_list_count(line->uses), c.uses);
        const cam_edge_use* lead = cam_contour_first_use(line.get());
        EXPECT_EQ(lead->edge->type, c.type);
        geo_point from, to, t;
        cam_edge_use_start_point(lead, &from);
        EXPECT_NEAR(from.x, c.from.x, 1e-9);
        EXPECT_NEAR(from.y, c.from.y, 1e-9);
        cam_edge_use_end_point(lead, &to);
        // Where the lead stays a use of its own it ends at x = 0, the start of the line. The
        // tangent lead has merged with the line, so the first use runs from -1 right through to 4.
        EXPECT_NEAR(to.x, c.uses == 1 ? 4 : 0, 1e-9);
        EXPECT_NEAR(to.y, 0, 1e-9);
        // The left arc comes down from (-1, 1) to (0, 0) and must leave it heading along +x. The
        // sign of x is checked too, as y = 0 alone would also accept an arc arriving against the
        // line.
        if (c.type == GEO_EDGE_ARC) {
            cam_edge_use_end_tangent(lead, &t);
            EXPECT_NEAR(t.y, 0, 1e-9);
            EXPECT_GT(t.x, 0);
        }
    }
    // Nothing is added for a lead of no size or to an empty contour.
    ContourPtr line(polygonContour({{0, 0}, {4, 0}}, false));
    EXPECT_FALSE(cam_profile_lead_arc(line.get(), 0, 1));
    // A refused lead must leave the contour as it was, not merely return false.
    EXPECT_EQ(geo_list_count(line->uses), 1);
    ContourPtr empty(cam_contour_new(nullptr, nullptr));
    EXPECT_FALSE(cam_profile_lead_normal(empty.get(), 1, 1));
}

TEST_F(ProfileTest, MergingLinesJoinsOnlyLinesThatMeetInLine)
{
    // Two lines along x, a turn, two lines along y, an arc and a line in line with its chord.
    cam_contour* c = polygonContour({{0, 0}, {1, 0}, {3, 0}, {3, 2}, {3, 5}}, false);
    const geo_point a = {3, 5}, b = {5, 5}, e = {7, 5};
    cam_contour_push_edge(c, geo_edge_new_arc_bulge(&a, &b, 0.5), 0);
    cam_contour_push_edge(c, geo_edge_new_line(&b, &e), 0);
    // Ownership is taken once the chain is complete; from here on the contour is freed with the
    // test.
    ContourPtr contour(c);
    cam_profile_merge_lines(contour.get());
    // Six uses go in and four remain: the two lines along x become one to (3, 0), the two along y
    // one to (3, 5), and the arc and the last line stay. The arc's ends lie on y = 5 like that
    // line, so a merge that looked only at end points would swallow it. Stopping here on another
    // count also keeps i within ends below.
    ASSERT_EQ(geo_list_count(contour->uses), 4);
    const geo_point ends[] = {{3, 0}, {3, 5}, {5, 5}, {7, 5}};
    int i = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n), ++i) {
        geo_point end;
        cam_edge_use_end_point(static_cast<cam_edge_use*>(geo_node_data(n)), &end);
        EXPECT_NEAR(end.x, ends[i].x, 1e-9) << i;
        EXPECT_NEAR(end.y, ends[i].y, 1e-9) << i;
    }
}

TEST_F(ProfileTest, AContourWithADistanceOfItsOwnIsProfiledAtThatDistance)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ProfilePtr params(cam_profile_params_new());
    cam_profile_params_set_offset(params.get(), kRadius);
    cam_profile_params_set_side(params.get(), CAM_PROFILE_SIDE_RIGHT);
    cam_profile_params_set_lead_type(params.get(), CAM_LEAD_ARC);
    // Set on the very contour that is profiled, and before the run. The 0.5 set above stays in the
    // block, so a cut that ignored the contour's own distance would measure 0.5 and not 2.
    ASSERT_TRUE(cam_offset_options_set_distance(&params->offset_options, square.get(), 2));
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_profile_contour(square.get(), params.get(), moves.get()), CAM_OK);
    for (const geo_point& p : pathWithoutLeads(contoursOf(moves.get()).at(0)))
        EXPECT_NEAR(distanceTo(square.get(), p), 2, kTol);
}

TEST_F(ProfileTest, TangentLeadWithoutACornerTurnsTheBlockToArcLeads)
{
    ContourPtr circle(circleContour(0, 0, 3));
    ProfilePtr params(cam_profile_params_new());
    cam_profile_params_set_lead_type(params.get(), CAM_LEAD_TANGENT);
    cam_profile_params_set_side(params.get(), CAM_PROFILE_SIDE_RIGHT);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_profile_contour(circle.get(), params.get(), moves.get()), CAM_OK);
    // The fallback is written into the caller's block, so a block used again for another contour
    // goes on with arc leads, even if that contour has corners.
    EXPECT_EQ(params->lead_type, CAM_LEAD_ARC);
}

TEST_F(ProfileTest, OpenContourIsCutBesideItOnTheSideAsked)
{
    for (int side : {CAM_PROFILE_SIDE_LEFT, CAM_PROFILE_SIDE_RIGHT}) {
        SCOPED_TRACE(side);
        ContourPtr path(polygonContour({{0, 0}, {10, 0}, {10, 6}}, false));
        ProfilePtr params(cam_profile_params_new());
        cam_profile_params_set_offset(params.get(), kRadius);
        cam_profile_params_set_side(params.get(), side);
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(cam_profile_contour(path.get(), params.get(), moves.get()), CAM_OK);
        const cam_contour* cut = contoursOf(moves.get()).at(0);
        for (const geo_point& p : pathWithoutLeads(cut)) {
            EXPECT_NEAR(distanceTo(path.get(), p), kRadius, kTol) << p.x << ", " << p.y;
            // Left of the path is inside the corner it turns round.
            const bool inner = p.x < 10 && p.y > 0;
            // The path turns left at (10, 0), so a left cut passes points like (5, 0.5) and a
            // right cut (5, -0.5) or (10.5, 3). The last has y above 0 as well, which is why inner
            // needs both conditions.
            EXPECT_EQ(inner, side == CAM_PROFILE_SIDE_LEFT) << p.x << ", " << p.y;
        }
    }
}

TEST_F(ProfileTest, OpenContourWithTheStartPointNearerItsEndIsCutFromItsEnd)
{
    ContourPtr path(polygonContour({{0, 0}, {10, 0}}, false));
    ProfilePtr params(cam_profile_params_new());
    // One unit from the end of the line at (10, 0) and eleven from its start.
    const geo_point near = {11, 0};
    cam_profile_params_set_start(params.get(), &near);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_profile_contour(path.get(), params.get(), moves.get()), CAM_OK);
    geo_point s;
    // Asks the source contour, not the cut: the profile turns the caller's own contour round, so
    // it now starts at x = 10. A caller that needs the old direction must pass a copy.
    cam_contour_start_point(path.get(), &s);
    EXPECT_NEAR(s.x, 10, 1e-9);
}

// The one cut of an inside profile with arc leads of the radius, leads included, as points.
std::vector<geo_point> insideProfileWithArcLeads(const cam_contour* contour, double offset, double leadRadius,
                                                 bool* leadsKept)
{
    ProfilePtr params(cam_profile_params_new());
    cam_profile_params_set_offset(params.get(), offset);
    cam_profile_params_set_side(params.get(), CAM_PROFILE_SIDE_LEFT);
    cam_profile_params_set_direction(params.get(), 1);
    cam_profile_params_set_lead_type(params.get(), CAM_LEAD_ARC);
    cam_profile_params_set_lead_radius(params.get(), leadRadius);
    MovesPtr moves(cam_moves_new());
    // The profile may change the contour it is given, so it gets a copy, and distances are
    // measured to the untouched original.
    ContourPtr copy(cam_contour_copy_span(contour, nullptr, nullptr));
    EXPECT_EQ(cam_profile_contour(copy.get(), params.get(), moves.get()), CAM_OK);
    const std::vector<const cam_contour*> cuts = contoursOf(moves.get());
    std::vector<geo_point> path;
    // ASSERT can't be used in a function that returns a value, so the failure is recorded by hand.
    // leadsKept is then left as the caller set it.
    if (cuts.size() != 1u) {
        ADD_FAILURE() << cuts.size() << " cuts";
        return path;
    }
    // A lead begins and ends the cut away from the loop, towards its middle.
    geo_point start, end;
    // Without leads the cut begins and ends on the loop itself, at just the offset. Both ends must
    // therefore lie farther from the contour than that, by more than kTol, before the leads count
    // as kept.
    cam_contour_start_point(cuts[0], &start);
    cam_contour_end_point(cuts[0], &end);
    *leadsKept = distanceTo(contour, start) > offset + kTol && distanceTo(contour, end) > offset + kTol;
    // Takes in the first and last use too, at a finer step than pathWithoutLeads, because here the
    // leads are what might come too near the wall.
    for (geo_list_node* n = geo_list_first(cuts[0]->uses); n; n = geo_node_next(n))
        sampleUse(static_cast<const cam_edge_use*>(geo_node_data(n)), 0.01, path);
    return path;
}

// A lead of its full radius would leave a loop narrower than itself and cut into the wall;
// where a lead finds no room on its side at any start, it is left out.
TEST_F(ProfileTest, LeadsThatWouldLeaveTheirSideOfTheLoopAreLeftOut)
{
    // Offset 0.9 in a circle of radius 1 leaves a loop of radius 0.1, only 0.2 across, in which a
    // lead of radius 0.5 has no room from any start.
    constexpr double kOffset = 0.9;
    ContourPtr contour(circleContour(0, 0, 1));
    // Starts as the opposite of what is expected, so the check at the end fails if the helper
    // returns before setting it.
    bool leadsKept = true;
    for (const geo_point& p : insideProfileWithArcLeads(contour.get(), kOffset, 0.5, &leadsKept))
        EXPECT_GE(distanceTo(contour.get(), p), kOffset - kTol) << p.x << ", " << p.y;
    EXPECT_FALSE(leadsKept);
}

// With room on the loop's free side the leads stay, arriving and leaving there.
TEST_F(ProfileTest, LeadsKeepToTheFreeSideOfANarrowLoop)
{
    // The loop is 19 by 1, with its long sides at y = 0.5 and 1.5. An arc lead of radius 0.4 from
    // the lower side reaches y = 0.9, well clear of both walls.
    constexpr double kOffset = 0.5;
    ContourPtr contour(polygonContour(rectangle(0, 0, 20, 2)));
    bool leadsKept = false;
    for (const geo_point& p : insideProfileWithArcLeads(contour.get(), kOffset, 0.4, &leadsKept)) {
        EXPECT_GE(distanceTo(contour.get(), p), kOffset - kTol) << p.x << ", " << p.y;
        // Needed beside the distance, which would also accept a point 0.5 or more outside the
        // rectangle.
        EXPECT_EQ(cam_contour_classify_point(contour.get(), &p), CAM_INSIDE) << p.x << ", " << p.y;
    }
    EXPECT_TRUE(leadsKept);
}

TEST_F(ProfileTest, RegionProfileKeepsTheRadiusFromEveryWall)
{
    RegionPtr region(regionOf({polygonContour({{0, 0}, {20, 0}, {24, 8}, {14, 16}, {2, 14}}),
                               polygonContour(reversed(rectangle(8, 5, 13, 9)))}));
    ProfilePtr params(cam_profile_params_new());
    // Side and direction are left at their defaults, which must keep both cuts in the material:
    // within the outer wall and round the outside of the island.
    cam_profile_params_set_offset(params.get(), kRadius);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_profile_regions(region.get(), params.get(), moves.get()), CAM_OK);
    const std::vector<const cam_contour*> cuts = contoursOf(moves.get());
    ASSERT_EQ(cuts.size(), 2u);
    for (const cam_contour* cut : cuts)
        for (const geo_point& p : pathWithoutLeads(cut)) {
            EXPECT_NEAR(distanceToBoundary(region.get(), p), kRadius, kTol);
            EXPECT_EQ(cam_region_classify_point(region.get(), &p), CAM_INSIDE);
        }
}

TEST_F(ProfileTest, RegionProfileGivesEveryIslandTheCornersAsked)
{
    // Inside the walls the islands' offsets turn round their corners; sharp and squared modes
    // must reshape them on every island alike, whatever its place in the region.
    struct Expect {
        int mode, linesPerIsland;
    };
    for (const Expect& x : {Expect{CAM_PROFILE_CORNER_SHARP, 4}, Expect{CAM_PROFILE_CORNER_SQUARE, 8}}) {
        SCOPED_TRACE(x.mode);
        RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 40, 16)),
                                   polygonContour(reversed(rectangle(4, 5, 9, 9))),
                                   polygonContour(reversed(rectangle(16, 5, 21, 9))),
                                   polygonContour(reversed(rectangle(28, 5, 33, 9)))}));
        ProfilePtr params(cam_profile_params_new());
        cam_profile_params_set_offset(params.get(), kRadius);
        // Normal leads are lines, so any arc counted below can only be a rounded corner that the
        // mode failed to reshape.
        cam_profile_params_set_lead_type(params.get(), CAM_LEAD_NORMAL);
        cam_profile_params_set_corner_mode(params.get(), x.mode);
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(cam_profile_regions(region.get(), params.get(), moves.get()), CAM_OK);
        const std::vector<const cam_contour*> cuts = contoursOf(moves.get());
        ASSERT_EQ(cuts.size(), 4u);
        // Starts at 1 because the first cut is taken to be the one along the outer wall, and the
        // counts hold for islands only. The test relies on that order.
        for (size_t i = 1; i < cuts.size(); ++i) {
            SCOPED_TRACE(i);
            int arcs = 0, lines = 0;
            for (geo_list_node* n = geo_list_first(cuts[i]->uses); n; n = geo_node_next(n))
                (static_cast<cam_edge_use*>(geo_node_data(n))->edge->type == GEO_EDGE_ARC ? arcs : lines)++;
            EXPECT_EQ(arcs, 0);
            // The two leads and the side split for the start come on top of the island's own lines.
            EXPECT_EQ(lines, x.linesPerIsland + 3);
        }
    }
}

// Asked for the right side, the region profile runs outside the walls and inside the islands;
// the alternating form cuts inside the walls and outside the islands whatever side is asked.
TEST_F(ProfileTest, RegionProfileRunsOnTheSideAskedAndTheAlternateFormInsideTheMaterial)
{
    struct Case {
        const char* name;
        int (*profile)(cam_region*, cam_profile_params*, cam_move_list*);
        // Where the cut must lie, as cam_region_classify_point tells it, not the side asked for,
        // which is right in both cases. An island's interior is outside the region, so one value
        // serves for the wall's cut and the island's.
        int side;
    };
    for (const Case& c : {Case{"right side", cam_profile_regions, CAM_OUTSIDE},
                          Case{"alternate", cam_profile_regions_alternate, CAM_INSIDE}}) {
        SCOPED_TRACE(c.name);
        RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 20, 16)), polygonContour(reversed(rectangle(8, 5, 13, 9)))}));
        ProfilePtr params(cam_profile_params_new());
        cam_profile_params_set_offset(params.get(), kRadius);
        // Both cases get the same parameters, so a difference in the result can come only from the
        // function called.
        cam_profile_params_set_alternate(params.get(), 0);
        cam_profile_params_set_side(params.get(), CAM_PROFILE_SIDE_RIGHT);
        MovesPtr moves(cam_moves_new());
        ASSERT_EQ(c.profile(region.get(), params.get(), moves.get()), CAM_OK);
        const std::vector<const cam_contour*> cuts = contoursOf(moves.get());
        ASSERT_EQ(cuts.size(), 2u);
        for (const cam_contour* cut : cuts)
            for (const geo_point& p : pathWithoutLeads(cut)) {
                EXPECT_NEAR(distanceToBoundary(region.get(), p), kRadius, kTol);
                EXPECT_EQ(cam_region_classify_point(region.get(), &p), c.side);
            }
    }
}

// Inside a slot a little narrower than the tool every form of the profile says there is nothing
// to cut, and adds no move; a little wider, each cuts.
TEST_F(ProfileTest, InsideASlotNarrowerThanTheToolNothingIsCutAndTheProfileSaysSo)
{
    struct Form {
        const char* name;
        int (*profile)(cam_region*, cam_profile_params*, cam_move_list*);
    };
    // Gives the contour profile the signature of the region forms by handing it the region's outer
    // loop, so that one table can hold all four.
    const auto ofContour = [](cam_region* region, cam_profile_params* params, cam_move_list* moves) {
        return cam_profile_contour(cam_region_outer(region), params, moves);
    };
    // The slot is 0.999 or 1.001 high for a tool 1 across. The first leaves no place for the tool
    // centre; the second leaves a loop about 29 by 0.001, which must still come out as one cut and
    // not be dropped as too thin.
    for (const double width : {0.999, 1.001}) {
        for (const Form& f : {Form{"region", cam_profile_regions}, Form{"alternate", cam_profile_regions_alternate},
                              Form{"outer loop", cam_profile_region_outer}, Form{"contour", +ofContour}}) {
            SCOPED_TRACE(testing::Message() << f.name << ", width " << width << " times the diameter");
            RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 30, width * 2 * kRadius))}));
            ProfilePtr params(cam_profile_params_new());
            cam_profile_params_set_offset(params.get(), kRadius);
            // With direction 1 the left side is the inside. The contour form needs both values, as
            // it sees a single loop and no material.
            cam_profile_params_set_direction(params.get(), 1);
            cam_profile_params_set_side(params.get(), CAM_PROFILE_SIDE_LEFT);
            MovesPtr moves(cam_moves_new());
            const int result = f.profile(region.get(), params.get(), moves.get());
            if (width < 1) {
                // Nothing to cut has a code of its own, apart from the CAM_OFFSET_FAILED that
                // broken contours give, so a caller can tell a slot too narrow from bad geometry.
                EXPECT_EQ(result, CAM_NO_REGIONS);
                EXPECT_EQ(geo_list_count(moves->moves), 0);
            } else {
                EXPECT_EQ(result, CAM_OK);
                EXPECT_EQ(contoursOf(moves.get()).size(), 1u);
            }
        }
    }
}

struct BadProfile {
    const char* name;
    std::vector<geo_point> points;
    bool closed;
};

TEST_F(ProfileTest, BrokenContoursFailWithTheOffsetCodeAndAddNoMove)
{
    // The first crosses itself at (5, 5), the second folds back along y = 0 and encloses no area,
    // and the third is an open line of no length.
    const BadProfile cases[] = {
        {"figure_eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
        {"flat", {{0, 0}, {10, 0}, {5, 0}}, true},
        {"single_point", {{1, 1}, {1, 1}}, false},
    };
    for (const BadProfile& c : cases) {
        SCOPED_TRACE(c.name);
        ContourPtr contour(polygonContour(c.points, c.closed));
        ProfilePtr params(cam_profile_params_new());
        MovesPtr moves(cam_moves_new());
        EXPECT_EQ(cam_profile_contour(contour.get(), params.get(), moves.get()), CAM_OFFSET_FAILED);
        // A failed run must not leave part of a path in the list, which may already hold the moves
        // of other cuts.
        EXPECT_EQ(geo_list_count(moves->moves), 0);
    }
    ProfilePtr params(cam_profile_params_new());
    MovesPtr moves(cam_moves_new());
    // A null contour or region is reported with the same code as broken geometry.
    EXPECT_EQ(cam_profile_contour(nullptr, params.get(), moves.get()), CAM_OFFSET_FAILED);
    EXPECT_EQ(cam_profile_regions(nullptr, params.get(), moves.get()), CAM_OFFSET_FAILED);
}

} // namespace
