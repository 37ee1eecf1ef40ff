/*
 * Checks how a cut from top to depth is divided into passes: CalcZPasses returns the step and
 * writes the count through its last argument, under a strategy set beforehand by SetZStepStrategy.
 * Two small geometry helpers are checked at the end.
 */
#include "operations/DepthPasses.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PassCase {
    const char* strategy;
    double top, depth, step;
    // The count is a double because it need not be whole: 1 deep by 0.3 as entered gives 1 / 0.3 +
    // 1, about 4.33.
    double count, result;
};

void PrintTo(const PassCase& c, std::ostream* os)
{
    *os << '"' << c.strategy << "\" from " << c.top << " to " << c.depth << " by " << c.step;
}

class DepthPasses : public testing::TestWithParam<PassCase> {
protected:
    // The strategy outlives the test that sets it, so it is put back to the empty one for whatever
    // runs next.
    void TearDown() override { SetZStepStrategy(""); }
};

TEST_P(DepthPasses, CountAndStep)
{
    const auto& c = GetParam();
    SetZStepStrategy(c.strategy);
    // A value no case expects, so a count left unwritten fails.
    double count = -99;
    const double step = CalcZPasses(c.top, c.depth, c.step, count);
    EXPECT_NEAR(count, c.count, 1e-12);
    EXPECT_NEAR(step, c.result, 1e-12);
    EXPECT_TRUE(std::isfinite(count));
}

// With "Equal " the count is rounded up and the step shrunk to fit: 1 by 0.3 becomes 4 passes of
// 0.25. A ratio barely above a whole number is not rounded up: 1 / 0.3333 is about 3.0003 and
// gives 3, while 1 / 0.3332, about 3.0012, gives 4.
INSTANTIATE_TEST_SUITE_P(
    Strategies, DepthPasses,
    testing::Values(PassCase{"", 0, -1, 0.25, 4, 0.25}, PassCase{"Equal ", 0, -1, 0.25, 4, 0.25},
                    PassCase{"", 0, -1, 0.3, 1 / 0.3 + 1, 0.3}, PassCase{" As Entered", 0, -1, 0.3, 1 / 0.3 + 1, 0.3},
                    PassCase{"Equal", 0, -1, 0.3, 1 / 0.3 + 1, 0.3},  // only "Equal " with the blank
                    PassCase{"Equal ", 0, -1, 0.3, 4, 0.25}, PassCase{"", 0, -1, 2, 1, 1},
                    PassCase{"Equal ", 0.5, -0.5, 5, 1, 1},
                    // An equal step as a job file gives it back divides the depth as before.
                    PassCase{"Equal ", 0, -1, 0.3333, 3, 1.0 / 3}, PassCase{"Equal ", 0, -1, 0.3334, 3, 1.0 / 3},
                    PassCase{"Equal ", 0, -1, 0.3332, 4, 0.25}, PassCase{"", 0, -1, 0.3333, 1 / 0.3333 + 1, 0.3333},
                    // Steps that could never finish become one pass at full depth.
                    PassCase{"", 0, -1, 0, 1, 1}, PassCase{"Equal ", 0, -1, -0.2, 1, 1},
                    PassCase{"", 0, -1, NAN, 1, 1}, PassCase{"", 0, -1, INFINITY, 1, 1},
                    PassCase{"", 0, 0, 0, 0, 0}, PassCase{"", NAN, -1, 0.1, 0, 0}));

TEST(CutArithmetic, DegreesAndLegs)
{
    EXPECT_DOUBLE_EQ(DegToRad(180), 3.141592653589793);
    // The second argument is the hypotenuse: the root of 25 - 9 is 4.
    EXPECT_DOUBLE_EQ(RightTriangleLeg(3, 5), 4);
}

}  // namespace
