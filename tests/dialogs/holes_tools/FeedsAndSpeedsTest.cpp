#include "dialogs/holes_tools/FeedsAndSpeeds.h"
#include "common/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>

namespace {

using namespace FeedsAndSpeeds;

JobSetup Inch()
{
    JobSetup job;
    job.SfmHss = 95;
    job.SfmHssTin = 130;
    job.SfmCarbide = 250;
    job.SfmCarbideTin = 300;
    job.FeedFactor = 1;
    job.PlungeFactor = 0.5;
    job.MaxRPM = 4500;
    job.MaxFeed = 100;
    job.MaxPlunge = 60;
    return job;
}

JobSetup Metric()
{
    JobSetup job = Inch();
    job.Units = 1;
    return job;
}

// A tool as the dialog computes it, and the texts its fields then show.
struct Case {
    const char* name;
    JobSetup job;
    double diameter;
    int type;
    int flutes;
    const char* surfaceSpeed;  // "%.0f"
    const char* chipLoad;      // "%.4f"
    const char* speed;         // "%.0f", held to the maximum
    const char* feed;          // "%.2f", held to the maximum
    const char* plunge;        // "%.2f", held to the maximum
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class WorkedTool : public testing::TestWithParam<Case> {};

// The fields are read back as shown before the speeds are worked out, so the rounding of the
// surface speed and chip load carries into them.
TEST_P(WorkedTool, ShowsTheValuesWorkedOutFromTheMaterialAndTheMachine)
{
    const Case& c = GetParam();
    const double surface = SurfaceSpeed(c.type, c.job);
    EXPECT_EQ(Numbers::Fixed(surface, 0), c.surfaceSpeed);
    const auto load = ChipLoad(c.diameter, c.type, c.job);
    ASSERT_TRUE(load);
    EXPECT_EQ(Numbers::Fixed(*load, 4), c.chipLoad);
    double shownSurface = 0, shownLoad = 0;
    Numbers::ParseDouble(c.surfaceSpeed, shownSurface);
    Numbers::ParseDouble(c.chipLoad, shownLoad);
    const auto cutting = Compute(c.diameter, shownSurface, shownLoad, c.flutes, c.job);
    ASSERT_TRUE(cutting);
    EXPECT_EQ(Numbers::Fixed(Limited(cutting->speed, c.job.MaxRPM, kSpeedDecimals), 0), c.speed);
    EXPECT_EQ(Numbers::Fixed(Limited(cutting->feed, c.job.MaxFeed, 2), 2), c.feed);
    EXPECT_EQ(Numbers::Fixed(Limited(cutting->plunge, c.job.MaxPlunge, kPlungeDecimals), 2), c.plunge);
}

JobSetup WithoutPlunge()
{
    JobSetup job = Inch();
    job.PlungeFactor = 0;
    return job;
}

JobSetup FastCarbide()
{
    JobSetup job = Inch();
    job.SfmCarbide = 850;
    return job;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, WorkedTool,
    testing::Values(
        Case{"half_inch_HSS_in_steel", Inch(), 0.5, kHss, 2, "95", "0.0017", "726", "2.47", "1.23"},
        // 250 sfm are 76.2 m/min; the feed of 967.66 is held to 100, the plunge worked out from
        // the unheld feed (483.83) to 60.
        Case{"ten_mm_carbide_in_a_metric_job", Metric(), 10, kCarbide, 4, "76", "0.1000", "2419", "100.00", "60.00"},
        // 25,974 rpm held to 4500; the feed follows from 4500.
        Case{"eighth_inch_carbide_too_fast", FastCarbide(), 0.125, kCarbide, 2, "850", "0.0013", "4500", "11.70", "5.85"},
        Case{"no_plunge_factor", WithoutPlunge(), 0.5, kHss, 2, "95", "0.0017", "726", "2.47", "0.01"},
        Case{"hundredth_inch_HSS_at_the_least_load", Inch(), 0.01, kHss, 2, "95", "0.0001", "4500", "0.90", "0.45"},
        Case{"unknown_type", Inch(), 1, 7, 2, "100", "0.0100", "382", "7.64", "3.82"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ChipLoad, TheBaseStopsGrowingAtAnInchOrAtTwentyFiveMillimetres)
{
    const struct {
        JobSetup job;
        double diameter;
        double load;
    } cases[] = {{Inch(), 1.0, 0.01}, {Inch(), 2.0, 0.01}, {Inch(), 0.999, 0.00999},
                 {Metric(), 25.4, 0.254}, {Metric(), 40, 0.254}, {Metric(), 25.3, 0.253}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diameter);
        EXPECT_DOUBLE_EQ(*ChipLoad(c.diameter, kCarbide, c.job), c.load);
        EXPECT_DOUBLE_EQ(*ChipLoad(c.diameter, kHssTin, c.job), c.load * 0.333);
    }
}

TEST(FeedsAndSpeeds, ADiameterNotAboveZeroGivesNoChipLoadAndNoSpeeds)
{
    for (double diameter : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(ChipLoad(diameter, kHss, Inch())) << diameter;
        EXPECT_FALSE(Compute(diameter, 95, 0.001, 2, Inch())) << diameter;
    }
}

TEST(FeedsAndSpeeds, TheDiameterIsTakenInTheJobsUnits)
{
    EXPECT_DOUBLE_EQ(DiameterInJobUnits(0.5, 0, Metric()), 12.7);
    EXPECT_DOUBLE_EQ(DiameterInJobUnits(12.7, 1, Inch()), 0.5);
    EXPECT_EQ(DiameterInJobUnits(0.5, 0, Inch()), 0.5);
    EXPECT_EQ(DiameterInJobUnits(6, 1, Metric()), 6);
}

TEST(FeedsAndSpeeds, AValueAtTheMaximumIsShownAsTheMaximumAndMarked)
{
    EXPECT_TRUE(AtMaximum(4500, 4500, 0));
    EXPECT_FALSE(AtMaximum(4499.9, 4500, 0));
    EXPECT_EQ(Limited(5000, 4500, 0), 4500);
    EXPECT_EQ(Limited(100, 4500, 0), 100);
}

// A machine maximum of 400 mm/min is 15.748 in/min: a field of two decimals offers 15.74, which
// the checks accept, and marks it; 15.75 would be over the maximum.
TEST(FeedsAndSpeeds, AMaximumBetweenTheShownDecimalsIsOfferedRoundedDown)
{
    const double maximum = 400 / 25.4;
    EXPECT_EQ(Numbers::Fixed(Limited(500, maximum, 2), 2), "15.74");
    EXPECT_EQ(Numbers::Fixed(Limited(500, maximum, 3), 3), "15.748");
    EXPECT_EQ(Numbers::Fixed(Limited(3000.6, 3000.55, kSpeedDecimals), 0), "3000");
    EXPECT_TRUE(AtMaximum(15.74, maximum, 2));
    EXPECT_FALSE(AtMaximum(15.73, maximum, 2));
    EXPECT_EQ(Limited(15.73, maximum, 2), 15.73);
}

// Maxima of every size and fraction, as the machine settings and the unit conversion give
// them: the text a field shows for a value over the maximum reads back as a number not above
// it and less than one last decimal below it.
TEST(FeedsAndSpeeds, TheOfferedMaximumReadsBackWithinTheMaximum)
{
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> size(0.01, 30000);
    for (int i = 0; i < 20000; ++i) {
        const double raw = size(random);
        const double maximum = i % 3 == 0 ? raw / 25.4 : i % 3 == 1 ? raw * 25.4 : raw;
        for (int decimals : {0, 2, 3}) {
            const std::string shown = Numbers::Fixed(Limited(maximum * 2, maximum, decimals), decimals);
            const double read = std::strtod(shown.c_str(), nullptr);
            ASSERT_LE(read, maximum) << shown << " for " << maximum;
            ASSERT_GT(read, maximum - std::pow(10.0, -decimals) * (1 + 1e-9)) << shown << " for " << maximum;
            ASSERT_TRUE(AtMaximum(read, maximum, decimals)) << shown;
        }
    }
}

}  // namespace
