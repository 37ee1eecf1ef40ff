#include "operations/base/DepthPasses.h"

#include "common/Numbers.h"
#include "operations/base/JobLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A value as a job line's four decimals give it back.
double Saved(double v)
{
    double back = 0;
    Numbers::ParseDouble(JobLine::FormatDouble(v), back);
    return back;
}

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
    constexpr int kMaxDepth = 3000;  // 0.3000, in the last decimal
    constexpr int kStepsPerDepth = 34;
    size_t pairs = 0;
    std::vector<std::string> changed;
    for (const double top : {0.0, 0.5, -1.2345}) {
        for (int d = 1; d <= kMaxDepth; ++d) {
            const double depth = Saved(top - d * 1e-4);
            for (int k = 0; k < kStepsPerDepth && k < d; ++k) {
                const double step = (1 + (k * 7919 + d * 31) % d) * 1e-4;
                double count = 0, again = 0;
                const double written = Saved(CalcZPasses(top, depth, step, count));
                const double rewritten = Saved(CalcZPasses(top, depth, written, again));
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

// Heights of more than four decimals round at the first save, the depth with them: the step
// written back must still read back as the same passes from the saved heights, and save as the
// same text again. The first case is a polyline's from a job file (2 passes, not 3 after a save).
TEST(EqualPasses, HeightsOfMoreDecimalsSavedAndReadBackCutTheSamePasses)
{
    SetZStepStrategy("Equal ");
    struct Cut {
        double top, bottom, step;
    };
    std::vector<Cut> cuts = {{-0.051444027102243647, -0.30625284951303527, 0.23632435774775848}};
    // Heights and steps spread over the decimals by a fixed sequence: two passes or more, of
    // steps from 0.001 (four decimals cannot keep the count of finer ones).
    constexpr int kCuts = 20000;
    for (int i = 1; i <= kCuts; ++i) {
        const double top = std::fmod(i * 0.7548776662466927, 2.0) - 1;
        const double depth = 0.002 + std::fmod(i * 0.5698402909980532, 0.5);
        const double step = 0.001 + std::fmod(i * 0.3819660112501051, depth / 2);
        cuts.push_back({top, top - depth, step});
    }
    std::vector<std::string> changed;
    for (const Cut& c : cuts) {
        double count = 0, again = 0, third = 0;
        const double written = Saved(CalcZPasses(c.top, c.bottom, c.step, count));
        const double top = Saved(c.top), bottom = Saved(c.bottom);
        const double rewritten = Saved(CalcZPasses(top, bottom, written, again));
        const double thirdTime = Saved(CalcZPasses(top, bottom, rewritten, third));
        if (again != count || rewritten != written || third != count || thirdTime != written)
            changed.push_back(JobLine::FormatDouble(c.top) + " to " + JobLine::FormatDouble(c.bottom) + " step " +
                              JobLine::FormatDouble(c.step) + ": " + std::to_string(count) + " passes, then " +
                              std::to_string(again));
    }
    EXPECT_TRUE(changed.empty()) << changed.size() << " cuts change, among them\n" << changed[0];
    SetZStepStrategy("");
}

TEST(CutArithmetic, DegreesAndLegs)
{
    EXPECT_DOUBLE_EQ(DegToRad(180), 3.141592653589793);
    EXPECT_DOUBLE_EQ(RightTriangleLeg(3, 5), 4);
}

}  // namespace
