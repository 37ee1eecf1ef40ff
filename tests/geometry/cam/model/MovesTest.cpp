// Move lists: the position the tool is left at, the approach of a path and the end at
// clearance; the parameter blocks' defaults and setters.
#include "tests/geometry/cam/Toolpath.h"

#include "geometry/cam/strategy/Strategies.h"

#include "geometry/kernel/Memory.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Finishing reports 1 in all five cases, the empty list included, so its result does not tell
// whether moves were added; the letters do.
TEST(MovesTest, FinishingEndsAtClearanceOnlyWhenTheToolIsDown)
{
    const geo_point a = {1, 2}, b = {3, 4};
    struct Case {
        const char* name;
        std::function<void(cam_move_list*)> fill;
        const char* letters;
    };
    // Letters cover the moves filled in as well as those finishing adds. A feed gains a retract
    // and a rapid ("FRT"), a plunge already retracted gains only the rapid ("PRT"), and a list
    // ending in a rapid gains nothing. A lone retract gives no position to leave from, so no rapid
    // follows it.
    const Case cases[] = {
        {"empty", [](cam_move_list*) {}, ""},
        {"after a feed", [&](cam_move_list* m) { cam_moves_add_feed(m, 0, &a, &b); }, "FRT"},
        {"after a rapid", [&](cam_move_list* m) { cam_moves_add_rapid(m, 0, &a, &b); }, "T"},
        {"after a retract", [&](cam_move_list* m) { cam_moves_add_plunge(m, 0, &a), cam_moves_add_retract(m, 0, &a); },
         "PRT"},
        {"only retracts", [&](cam_move_list* m) { cam_moves_add_retract(m, 0, &a); }, "R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovesPtr moves(cam_moves_new());
        c.fill(moves.get());
        EXPECT_EQ(cam_moves_finish(moves.get()), 1);
        EXPECT_EQ(moveLetters(moves.get()), c.letters);
    }
    // The final rapid leaves from where the tool stood, to nowhere in particular.
    MovesPtr moves(cam_moves_new());
    cam_moves_add_feed(moves.get(), 0, &a, &b);
    cam_moves_finish(moves.get());
    // The cast relies on the last move being the added rapid, whose payload is a segment; its
    // start must be the feed's end, (3, 4).
    const auto* rapid = static_cast<const cam_move_segment*>(movesOf(moves.get()).back()->payload);
    EXPECT_TRUE(rapid->a_given);
    EXPECT_FALSE(rapid->b_given);
    EXPECT_EQ(rapid->ax, 3);
    EXPECT_EQ(rapid->ay, 4);
}

TEST(MovesTest, LastPointWalksBackOverMovesWithoutAPosition)
{
    const geo_point a = {1, 2}, b = {5, 6};
    MovesPtr moves(cam_moves_new());
    geo_point p;
    EXPECT_FALSE(cam_moves_last_point(moves.get(), &p));
    // Without an end, the feed's start (1, 2) counts as its position. The rapid has no points, and
    // the retract's (5, 6) is passed over.
    cam_moves_add_feed(moves.get(), 0, &a, nullptr);
    cam_moves_add_rapid(moves.get(), 0, nullptr, nullptr);
    cam_moves_add_retract(moves.get(), 0, &b);
    ASSERT_TRUE(cam_moves_last_point(moves.get(), &p));
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    // With both points given, the end of the rapid wins over its start.
    cam_moves_add_rapid(moves.get(), 0, &a, &b);
    ASSERT_TRUE(cam_moves_last_point(moves.get(), &p));
    EXPECT_EQ(p.x, 5);
}

TEST(MovesTest, PathApproachDependsOnWhereTheToolStands)
{
    MovesPtr moves(cam_moves_new());
    // A new list has no position to lift from, so the approach is a rapid and a plunge without a
    // retract.
    ASSERT_EQ(cam_moves_add_path(polygonContour(rectangle(0, 0, 1, 1)), nullptr, nullptr, moves.get()), 1);
    EXPECT_EQ(moveLetters(moves.get()), "TPC");
    // Standing at the start already: the contour alone.
    ASSERT_EQ(cam_moves_add_path(polygonContour(rectangle(0, 0, 2, 2)), nullptr, nullptr, moves.get()), 1);
    EXPECT_EQ(moveLetters(moves.get()), "TPCC");
    // Elsewhere: lift, travel, plunge.
    ASSERT_EQ(cam_moves_add_path(polygonContour(rectangle(2e-11, 0, 2, 2)), nullptr, nullptr, moves.get()), 1);
    // A start only 2e-11 away from the tool already counts as elsewhere, so "RTPC" is added.
    // Loosening that comparison would drop the lift.
    EXPECT_EQ(moveLetters(moves.get()), "TPCCRTPC");
}

TEST(MovesTest, PathRestartedAtAPositionBeginsThere)
{
    MovesPtr moves(cam_moves_new());
    cam_contour* square = polygonContour(rectangle(0, 0, 4, 4));
    // Parameter 0.5 on the first side, from (0, 0) to (4, 0), is (2, 0), the same place as the
    // start point passed along with it.
    const cam_contour_pos pos = {cam_contour_first_use(square), {0.5, 1}};
    const geo_point start = {2, 0};
    ASSERT_EQ(cam_moves_add_path(square, &start, &pos, moves.get()), 1);
    geo_point s;
    // The path is restarted in the contour itself, so the change shows through the pointer passed
    // in.
    cam_contour_start_point(square, &s);
    EXPECT_NEAR(s.x, 2, 1e-12);
    EXPECT_TRUE(square->flags & CAM_CONTOUR_CUT);
}

TEST(MovesTest, FreeingAUserMoveFreesItsData)
{
    // Being static, the counter can be used by the callback without a capture, which lets the
    // lambda convert to a plain function pointer.
    static int freed = 0;
    MovesPtr moves(cam_moves_new());
    auto* user = static_cast<cam_move_user*>(geo_alloc(sizeof(cam_move_user)));
    *user = {0, geo_alloc(8), [](void* data) { ++freed, geo_free(data); }};
    auto* move = static_cast<cam_move*>(geo_alloc(sizeof(cam_move)));
    *move = {CAM_MOVE_USER, user};
    geo_list_append(moves->moves, move);
    geo_point p;
    // A user move has no position, so a list holding nothing else has no last point.
    EXPECT_FALSE(cam_moves_last_point(moves.get(), &p));
    moves.reset();
    // Exactly one call: 0 would mean the data leaked, 2 that it was freed twice.
    EXPECT_EQ(freed, 1);
}

TEST(ParameterBlockTest, DefaultsAndSetters)
{
    // Given no block, the setter makes one with the defaults, sets its value and returns it for
    // the caller to free.
    cam_pocket_params* pocket = cam_pocket_params_set_stepover(nullptr, 0.4);
    ASSERT_NE(pocket, nullptr);
    EXPECT_EQ(pocket->stepover, 0.4);
    EXPECT_EQ(pocket->offset, 0);
    EXPECT_EQ(pocket->aux_flag, 1);
    EXPECT_EQ(pocket->radius_limit, 1);
    EXPECT_EQ(pocket->start_given, 0);
    // A limit of 7 is not taken, and the field still holds 1.
    cam_pocket_params_set_radius_limit(pocket, 7);
    EXPECT_EQ(pocket->radius_limit, 1);
    const geo_point p = {1, 2};
    cam_pocket_params_set_start(pocket, &p);
    EXPECT_EQ(pocket->start_given, 1);
    EXPECT_EQ(pocket->start_point.y, 2);
    cam_pocket_params_free(pocket);

    cam_profile_params* profile = cam_profile_params_set_lead_radius(nullptr, 2);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->lead_radius, 2);
    EXPECT_EQ(profile->offset, 0.1);
    EXPECT_EQ(profile->lead_length, 0.25);
    EXPECT_EQ(profile->corner_mode, CAM_PROFILE_CORNER_ROUND);
    EXPECT_EQ(profile->reverse_closed, 1);
    cam_profile_params_free(profile);
}

TEST(ParameterBlockTest, OffsetSignComesFromDirectionAndSide)
{
    struct Case {
        unsigned char direction;
        int side, sign;
    };
    cam_profile_params* params = cam_profile_params_new();
    // For sides 1 and 2, changing the direction flips the sign: side 1 gives -1 with direction 1
    // and 1 with direction 0. Side 4 is answered like side 2 in direction 1.
    for (const Case& c : {Case{1, 1, -1}, Case{1, 2, 1}, Case{0, 1, 1}, Case{0, 2, -1}, Case{1, 4, 1}}) {
        params->direction = c.direction;
        params->side = c.side;
        // The direction is widened to int because a stream would print an unsigned char as a
        // character.
        EXPECT_EQ(cam_profile_offset_sign(params), c.sign) << int{c.direction} << " " << c.side;
    }
    // Only the first entry spells out the pair, as the list's type is deduced from it. Mode 5
    // shows that a value beyond the first three falls to sharp corners.
    for (const auto& [mode, join] : {std::pair{1, CAM_CORNER_MODE_ROUND}, {2, CAM_CORNER_MODE_SQUARE},
                                     {3, CAM_CORNER_MODE_SHARP}, {5, CAM_CORNER_MODE_SHARP}}) {
        params->corner_mode = mode;
        // The mode is translated into the nested offset options, so it must be applied again after
        // each change of the outer field.
        cam_profile_apply_corner_mode(params);
        EXPECT_EQ(params->offset_options.corner_mode, join) << mode;
    }
    cam_profile_params_free(params);
}

} // namespace
