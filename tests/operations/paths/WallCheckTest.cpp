// The side test the polyline programs are checked with: which side of the walls a point lies.
#include "WallCheck.h"

#include <gtest/gtest.h>

namespace {

using WallCheck::Pt;

WallCheck::Wall StraightWall(Pt a, Pt b, int entity)
{
    return {false, a, b, {}, 0, 0, 0, entity};
}

// A quarter arc rising from (7, 0) to (12, 5), and from its end a wall straight up: a ray at the
// joint's height meets both walls there, and must count the crossing once.
TEST(WallCheckInside, ARayThroughTheJointWhereAnArcEndsCountsTheCrossingOnce)
{
    const WallCheck::Contour contour = {StraightWall({0, 0}, {7, 0}, 1), WallCheck::ArcWall({7, 0}, {12, 5}, {7, 5}, true, 2),
                                        StraightWall({12, 5}, {12, 10}, 3), StraightWall({12, 10}, {0, 10}, 4),
                                        StraightWall({0, 10}, {0, 0}, 5)};
    struct Case {
        Pt p;
        bool inside;
    };
    const Case cases[] = {
        {{3, 5}, true}, {{11, 5}, true}, {{3, 7}, true}, {{10, 2}, true}, {{13, 5}, false}, {{-1, 5}, false}, {{11.5, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WallCheck::Inside(contour, c.p), c.inside) << c.p.x << ", " << c.p.y;
    }
}

} // namespace
