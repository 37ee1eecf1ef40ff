#include "operations/base/DepthPasses.h"

#include "common/Numbers.h"
#include "operations/base/JobLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct PassCase {
    const char* strategy;
    double top, depth, step;
    double count, result;
};

void PrintTo(const PassCase& c, std::ostream* os)
{
    *os << '"' << c.strategy << "\" from " << c.top << " to " << c.depth << " by " << c.step;
}

class DepthPasses : public testing::TestWithParam<PassCase> {
protected:
    void TearDown() override { SetZStepStrategy(""); }
};

TEST_P(DepthPasses, CountAndStep)
{
    const auto& c = GetParam();
    SetZStepStrategy(c.strategy);
    double count = -99;
    const double step = CalcZPasses(c.top, c.depth, c.step, count);
    EXPECT_NEAR(count, c.count, 1e-12);
    EXPECT_NEAR(step, c.result, 1e-12);
    EXPECT_TRUE(std::isfinite(count));
}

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

// A job line holds the step a cut wrote back with four decimals: read again, it must cut the
// same passes and write the same step. Four-decimal depths and steps, from several tops.
TEST(EqualPasses, AStepSavedAndReadBackCutsTheSamePasses)
{
    SetZStepStrategy("Equal ");
    auto saved = [](double v) {
        double back = 0;
        Numbers::ParseDouble(JobLine::FormatDouble(v), back);
        return back;
    };
    constexpr int kMaxDepth = 3000;  // 0.3000, in the last decimal
    constexpr int kStepsPerDepth = 34;
    size_t pairs = 0;
    std::vector<std::string> changed;
    for (const double top : {0.0, 0.5, -1.2345}) {
        for (int d = 1; d <= kMaxDepth; ++d) {
            const double depth = saved(top - d * 1e-4);
            for (int k = 0; k < kStepsPerDepth && k < d; ++k) {
                const double step = (1 + (k * 7919 + d * 31) % d) * 1e-4;
                double count = 0, again = 0;
                const double written = saved(CalcZPasses(top, depth, step, count));
                const double rewritten = saved(CalcZPasses(top, depth, written, again));
                ++pairs;
                if ((again != count || rewritten != written) && changed.size() < 5)
                    changed.push_back("depth " + JobLine::FormatDouble(top - depth) + " step " +
                                      JobLine::FormatDouble(step) + ": " + std::to_string(count) + " passes, then " +
                                      std::to_string(again));
                else if (again != count || rewritten != written)
                    changed.push_back({});
            }
        }
    }
    EXPECT_GT(pairs, 250000u);
    EXPECT_TRUE(changed.empty()) << changed.size() << " pairs change, among them\n"
                                 << changed[0] << "\n" << (changed.size() > 1 ? changed[1] : "");
    SetZStepStrategy("");
}

TEST(CutArithmetic, DegreesAndLegs)
{
    EXPECT_DOUBLE_EQ(DegToRad(180), 3.141592653589793);
    EXPECT_DOUBLE_EQ(RightTriangleLeg(3, 5), 4);
}

}  // namespace
