// The extreme directions an arc passes, found without angles, checked against arcs whose ends
// are placed by angle and walked in small steps.
#include "core/toolpath/ToolPathGeometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// One arc and the set of axis directions it should meet. A turn of 1 runs from +u towards +v, -1
// the other way; passed is a mask of kPasses bits.
struct PassedCase {
    std::string name;
    std::array<double, 3> start, end, centre;
    int turn;
    unsigned passed;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name when a case fails.
void PrintTo(const PassedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ArcDirections : public ::testing::TestWithParam<PassedCase> {};

TEST_P(ArcDirections, PassesTheDirectionsBetweenItsEnds)
{
    const PassedCase& c = GetParam();
    EXPECT_EQ(ArcDirectionsPassed(c.start.data(), c.end.data(), c.centre.data(), c.turn, ArcPlane{0, 1, 2}), c.passed);
}

constexpr unsigned kAll = kPassesPlusU | kPassesPlusV | kPassesMinusU | kPassesMinusV;

// A direction counts when the arc starts or ends on it. The first case starts at (5, 0), which is
// -u of the centre (7.5, 0), goes over +v and ends on +u, so three bits are set. The tests are
// named by index because the case names hold blanks, which GoogleTest does not allow in test
// names.
INSTANTIATE_TEST_SUITE_P(
    Arcs, ArcDirections,
    ::testing::Values(
        PassedCase{"half circle clockwise over the top", {5, 0, 0}, {10, 0, 0}, {7.5, 0, 0}, -1,
                   kPassesMinusU | kPassesPlusV | kPassesPlusU},
        PassedCase{"half circle counter-clockwise under", {10, 0, 0}, {5, 0, 0}, {7.5, 0, 0}, -1,
                   kPassesPlusU | kPassesMinusV | kPassesMinusU},
        PassedCase{"half circle counter-clockwise over", {10, 0, 0}, {5, 0, 0}, {7.5, 0, 0}, 1,
                   kPassesPlusU | kPassesPlusV | kPassesMinusU},
        PassedCase{"quarter between two directions", {1, 0.5, 0}, {-0.5, 1, 0}, {0, 0, 0}, 1, kPassesPlusV},
        PassedCase{"the long way round, clockwise", {1, 0.5, 0}, {-0.5, 1, 0}, {0, 0, 0}, -1,
                   kPassesPlusU | kPassesMinusV | kPassesMinusU},
        PassedCase{"short arc inside a quadrant", {1, 0.1, 0}, {1, 0.2, 0}, {0, 0, 0}, 1, 0},
        PassedCase{"short arc crossing +u clockwise", {1, 0.1, 0}, {1, -0.1, 0}, {0, 0, 0}, -1, kPassesPlusU},
        PassedCase{"ends on its start: a full turn", {3, 4, 0}, {3, 4, 0}, {0, 0, 0}, -1, kAll},
        PassedCase{"ends a hair short of its start: a full turn", {1, 0.5, 0}, {1, 0.5 - 1e-13, 0}, {0, 0, 0}, 1,
                   kAll},
        PassedCase{"starts and ends on directions", {0, -2, 0}, {0, 2, 0}, {0, 0, 0}, 1,
                   kPassesMinusV | kPassesPlusU | kPassesPlusV},
        PassedCase{"negative zero on +u", {1, -0.0, 0}, {0, 1, 0}, {0, 0, 0}, 1, kPassesPlusU | kPassesPlusV}),
    [](const ::testing::TestParamInfo<PassedCase>& info) { return "Case" + std::to_string(info.index); });

// Every pair of end angles on a grid of sixteenths of a turn, both ways round, in each plane,
// against the directions a walk along the arc meets.
TEST(ArcDirectionsWalk, AgreesWithAWalkAlongEveryGridArc)
{
    // Must be a multiple of 4, so that the four directions fall on grid steps: 0, 4, 8 and 12.
    constexpr int kSteps = 16;
    // These coordinates and the radius are exact in binary, so adding and subtracting them brings
    // in no rounding on the axis points.
    const std::array<double, 3> centre{1.5, -2.0, 0.25};
    const double radius = 3.0;
    for (const ArcPlane plane : {ArcPlane{0, 1, 2}, ArcPlane{2, 0, 1}, ArcPlane{1, 2, 0}}) {
        // Exact points on the directions, where sine and cosine would leave a rounding.
        auto at = [&](int step) {
            std::array<double, 3> p = centre;
            const double angle = 2 * kPi * step / kSteps;
            double u = radius * std::cos(angle), v = radius * std::sin(angle);
            if (step % (kSteps / 4) == 0) {
                const int quarter = step / (kSteps / 4) % 4;
                u = quarter == 0 ? radius : quarter == 2 ? -radius : 0.0;
                v = quarter == 1 ? radius : quarter == 3 ? -radius : 0.0;
            }
            // plane.u and plane.v are indices into the point; the third coordinate stays at the
            // centre's value.
            p[plane.u] += u;
            p[plane.v] += v;
            return p;
        };
        for (int from = 0; from < kSteps; ++from)
            for (int to = 0; to < kSteps; ++to)
                for (const int turn : {1, -1}) {
                    // Steps from start to end in the direction of turn; equal ends mean a full
                    // turn of 16. The double modulo lifts negative differences: from 14 to 2 with
                    // turn 1 gives -12, then 4, and with turn -1 it gives 12.
                    const int span = to == from ? kSteps : ((turn > 0 ? to - from : from - to) % kSteps + kSteps) % kSteps;
                    unsigned met = 0;
                    // The bound is inclusive so that the end point counts as met, like the start.
                    for (int walked = 0; walked <= span; ++walked) {
                        const int step = ((from + turn * walked) % kSteps + kSteps) % kSteps;
                        // Relies on the kPasses bits running +u, +v, -u, -v from bit 0: step 8
                        // sets bit 2, which is -u.
                        if (step % (kSteps / 4) == 0) met |= 1u << (step / (kSteps / 4));
                    }
                    const auto start = at(from), end = at(to);
                    EXPECT_EQ(ArcDirectionsPassed(start.data(), end.data(), centre.data(), turn, plane), met)
                        << "from " << from << " to " << to << " turn " << turn << " plane " << plane.u << plane.v;
                }
    }
}

}  // namespace
