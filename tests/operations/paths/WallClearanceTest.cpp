// Exact distances between lines and arcs, against values worked out by hand: crossing pieces
// are at 0, others at their nearest ends or along a common normal.
#include "operations/paths/WallClearance.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DistanceCase {
    const char* name;
    PathPiece p, q;
    double distance;
};
using test_cases::PrintTo;

PathPiece L(double ax, double ay, double bx, double by) { return PathPiece::Line({ax, ay}, {bx, by}); }
// An arc about (cx, cy) from one point to the other.
PathPiece A(double cx, double cy, double ax, double ay, double bx, double by, bool ccw)
{
    return PathPiece::Arc({cx, cy}, {ax, ay}, {bx, by}, ccw);
}

class PieceDistance : public testing::TestWithParam<DistanceCase> {};

TEST_P(PieceDistance, IsTheNearestApproachOfTheTwoPieces)
{
    const DistanceCase& c = GetParam();
    EXPECT_NEAR(Distance(c.p, c.q), c.distance, 1e-12);
    EXPECT_NEAR(Distance(c.q, c.p), c.distance, 1e-12);
    EXPECT_LE(BoxGap(c.p, c.q), c.distance + 1e-12);
    EXPECT_EQ(Meet(c.p, c.q), c.distance == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceDistance,
    testing::Values(DistanceCase{"CrossingLines", L(0, 0, 2, 2), L(0, 2, 2, 0), 0},
                    DistanceCase{"ParallelLines", L(0, 0, 4, 0), L(1, 3, 2, 3), 3},
                    DistanceCase{"LineEndToLine", L(0, 0, 4, 0), L(2, 1, 3, 5), 1},
                    DistanceCase{"CollinearLinesApart", L(0, 0, 1, 0), L(3, 0, 5, 0), 2},
                    DistanceCase{"CollinearLinesOverlapping", L(0, 0, 3, 0), L(2, 0, 5, 0), 0},
                    // The arc's top, between its ends, is nearest the line above it.
                    DistanceCase{"ArcUnderALine", A(0, 0, 1, 0, -1, 0, true), L(-5, 3, 5, 3), 2},
                    // Clockwise the same ends give the lower half: its ends are nearest.
                    DistanceCase{"LowerArcUnderALine", A(0, 0, 1, 0, -1, 0, false), L(-5, 3, 5, 3), 3},
                    DistanceCase{"LineThroughAnArc", A(0, 0, 1, 0, -1, 0, true), L(0, 0, 0, 5), 0},
                    DistanceCase{"ArcsAlongTheirCentres", A(0, 0, 0, -1, 0, 1, true), A(5, 0, 5, 1, 5, -1, true), 3},
                    DistanceCase{"ConcentricArcs", A(0, 0, 1, 0, 0, 1, true), A(0, 0, 0, 3, 3, 0, false), 2},
                    DistanceCase{"CrossingArcs", A(0, 0, 1, 0, -1, 0, true), A(1, 0, 2, 0, 0, 0, true), 0},
                    DistanceCase{"PointOnALine", L(1, 1, 1, 1), L(0, 0, 4, 0), 1}),
    CaseName<DistanceCase>);

TEST(PieceTrim, ShortensALineAndAnArcAtTheirEnds)
{
    const PathPiece line = Trimmed(L(0, 0, 10, 0), 1, 2);
    EXPECT_NEAR(line.a.x, 1, 1e-12);
    EXPECT_NEAR(line.b.x, 8, 1e-12);
    // A quarter of the half circle's length is a quarter turn of its sweep.
    const double pi = std::acos(-1);
    const PathPiece arc = Trimmed(A(0, 0, 2, 0, -2, 0, true), pi, 0);
    EXPECT_NEAR(arc.a.x, 0, 1e-12);
    EXPECT_NEAR(arc.a.y, 2, 1e-12);
    EXPECT_NEAR(arc.sweep, pi / 2, 1e-12);
}

}  // namespace
