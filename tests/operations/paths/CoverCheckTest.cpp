// The cover check on programs made by hand, where what they leave is known: passes closer than
// the tool's width leave nothing, a pass left out leaves the strip or ring between its
// neighbours, and only cuts at the depth (to the program's last decimal) count.
#include "CoverCheck.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace cover_check_test {

using Rs274Reference::Move;
using Rs274Reference::MoveKind;

constexpr double kRadius = 1, kDepth = -2;
// How far the check grows a move: a little less than the radius, never more.
constexpr double kGrown = kRadius * (1 - CoverCheck::kChordShare) - 1 / CoverCheck::kScale;
// Chords and Clipper's round ends take off no more than this from the areas below.
constexpr double kAreaTolerance = 0.05;

Move Feed(double x0, double y0, double x1, double y1, double z = kDepth)
{
    Move m;
    m.start = {x0, y0, z};
    m.end = {x1, y1, z};
    return m;
}

// A whole turn about the origin, counter-clockwise from (r, 0).
Move Circle(double r, double z = kDepth)
{
    Move m;
    m.kind = MoveKind::Arc;
    m.start = m.end = {r, 0, z};
    m.centre = {0, 0, z};
    m.normal = {0, 0, 1};
    m.plane = 170;
    m.turn = 1;
    return m;
}

// The 10 x 10 square from the origin, and the circle of radius 5 about it; the tool centre
// reaches [1, 9] x [1, 9] in the one and the disc of radius 4 in the other.
WallCheck::Wall Side(WallCheck::Pt a, WallCheck::Pt b)
{
    WallCheck::Wall w;
    w.a = a, w.b = b;
    return w;
}

const std::vector<WallCheck::Contour> kSquare = {
    {Side({0, 0}, {10, 0}), Side({10, 0}, {10, 10}), Side({10, 10}, {0, 10}), Side({0, 10}, {0, 0})}};
const std::vector<WallCheck::Contour> kDisc = {
    {WallCheck::ArcWall({5, 0}, {-5, 0}, {0, 0}, true, 1), WallCheck::ArcWall({-5, 0}, {5, 0}, {0, 0}, true, 1)}};

// Passes along y through the reach, 1.5 apart, the one at x = 5.5 at the height given (none
// when NaN).
std::vector<Move> Passes(double middleZ)
{
    std::vector<Move> moves;
    for (double x : {1.0, 2.5, 4.0, 5.5, 7.0, 8.5, 9.0})
        if (x != 5.5 || !std::isnan(middleZ)) moves.push_back(Feed(x, 1, x, 9, x == 5.5 ? middleZ : kDepth));
    return moves;
}

// The strip between the passes at x = 4 and x = 7, the reach's height long.
const double kStrip = (3 - 2 * kGrown) * 8;

struct CoverCase {
    const char* name;
    const std::vector<WallCheck::Contour>* walls;
    std::vector<Move> moves;
    double uncut;
};
using test_cases::PrintTo;

class CoverCheckOnPrograms : public testing::TestWithParam<CoverCase> {};

TEST_P(CoverCheckOnPrograms, FindsWhatTheCutsLeave)
{
    const CoverCase& c = GetParam();
    Rs274Reference::Trace trace;
    trace.moves = c.moves;
    const CoverCheck::Uncut uncut = CoverCheck::UncutArea(*c.walls, trace, kRadius, kDepth, false);
    EXPECT_NEAR(uncut.area, c.uncut, kAreaTolerance) << uncut.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CoverCheckOnPrograms,
    testing::Values(CoverCase{"PassesCloserThanTheToolLeaveNothing", &kSquare, Passes(kDepth), 0},
                    CoverCase{"APassLeftOutLeavesTheStripBetweenItsNeighbours", &kSquare, Passes(NAN), kStrip},
                    CoverCase{"APassAboveTheDepthCutsNothingThere", &kSquare, Passes(kDepth + 2e-4), kStrip},
                    CoverCase{"APassWithinTheLastDecimalOfTheDepthCuts", &kSquare, Passes(kDepth + 0.5e-4), 0},
                    CoverCase{"RingsCloserThanTheToolLeaveNothing", &kDisc, {Circle(3.2), Circle(1.6), Circle(0.5)}, 0},
                    CoverCase{"ARingLeftOutLeavesTheRingBetweenItsNeighbours", &kDisc, {Circle(3.2), Circle(0.5)},
                              std::numbers::pi * ((3.2 - kGrown) * (3.2 - kGrown) - (0.5 + kGrown) * (0.5 + kGrown))},
                    CoverCase{"NoCutLeavesTheWholeReach", &kSquare, {}, 64}),
    CaseName<CoverCase>);

TEST(CoverCheck, CountsOnlyTheCuttingMovesAtDepth)
{
    Rs274Reference::Trace trace;
    trace.moves = Passes(kDepth + 2e-4);
    Move rapid = Feed(1, 1, 9, 9);
    rapid.kind = MoveKind::Traverse;
    trace.moves.push_back(rapid);
    EXPECT_EQ(CoverCheck::UncutArea(kSquare, trace, kRadius, kDepth, false).movesAtDepth, 6);
}

} // namespace cover_check_test
