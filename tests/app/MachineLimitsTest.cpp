/*
 * Checks the path of the machine limits from stored text through Load into MachineLimits, and on
 * through ApplyTo into a JobSetup. Save rounds what it stores but leaves the object alone, so a
 * saved and reloaded limit can differ slightly from the one in memory. Feeds carry their own unit,
 * 0 for inch and 1 for metric, and are converted when the job uses the other one.
 */
#include "app/MachineLimits.h"
#include "tests/app/SettingsText.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/sstream.h>

namespace {

TEST(MachineLimits, SaveStoresTheLimitsAsTheDialogShowsThem)
{
    wxInitializer toolkit;
    auto settings = Settings("");
    MachineLimits limits;
    limits.MaxRPM = 3000.55;
    limits.MaxFeed = 12;
    limits.MaxPlunge = 7.126;
    limits.Save(*settings);
    // The speed gets one decimal and the feeds two: 3000.55 becomes 3000.6, 7.126 becomes 7.13 and
    // 12 becomes 12.00. The unit was never set, so this also shows that it starts at 0.
    EXPECT_EQ(Text(*settings), "[MachineSettings]\nMaxRPM=3000.6\nMaxFeed=12.00\nMaxPlunge=7.13\nMaxFeedUnits=0\n");
    EXPECT_EQ(limits.MaxRPM, 3000.55);  // kept exact until read back

    MachineLimits read;
    read.Load(*settings);
    EXPECT_EQ(read.MaxRPM, 3000.6);
    EXPECT_EQ(read.MaxFeed, 12);
    EXPECT_EQ(read.MaxPlunge, 7.13);
}

TEST(MachineLimits, LoadTakesLeadingNumbersAndKeepsTheRestAsItWas)
{
    wxInitializer toolkit;
    MachineLimits empty;
    // With no stored keys the values a new object starts with survive; the later expectations of
    // 100 and 60 for unreadable or absent feeds rest on these.
    empty.Load(*Settings(""));
    EXPECT_EQ(empty.MaxRPM, 4500);
    EXPECT_EQ(empty.MaxFeed, 100);
    EXPECT_EQ(empty.MaxPlunge, 60);

    MachineLimits odd;
    odd.Load(*Settings("[MachineSettings]\nMaxRPM=3000.5rpm\nMaxFeed=abc\n"));
    EXPECT_EQ(odd.MaxRPM, 3000.5);
    EXPECT_EQ(odd.MaxFeed, 100);
    EXPECT_EQ(odd.MaxPlunge, 60);
}

TEST(MachineLimits, ApplyToPutsTheLimitsIntoTheJob)
{
    // The order of the members matters here: speed, feed, plunge, then the unit of the two feeds.
    MachineLimits limits{8000, 250, 80, UnitSystem::kInch};
    JobSetup job;
    limits.ApplyTo(job);
    EXPECT_EQ(job.MaxRPM, 8000);
    EXPECT_EQ(job.MaxFeed, 250);
    EXPECT_EQ(job.MaxPlunge, 80);
}

TEST(MachineLimits, TheFeedsReachAJobInTheJobsUnits)
{
    // Each row pairs the unit of the limits with that of the job. From inch to metric 100 becomes
    // 100 * 25.4 = 2540, and from metric to inch about 3.94; equal units leave the feeds
    // unchanged. The speed is 4500 in all four.
    struct Case {
        int limitUnits;
        int jobUnits;
        double feed, plunge;
    } cases[] = {
        {0, 0, 100, 60},
        {0, 1, 2540, 1524},  // the defaults are inches a minute: 100 mm/min would crawl
        {1, 1, 100, 60},
        {1, 0, 100 / 25.4, 60 / 25.4},
    };
    for (const Case& c : cases) {
        MachineLimits limits;
        limits.FeedUnits = c.limitUnits;
        JobSetup job;
        job.Units = c.jobUnits;
        limits.ApplyTo(job);
        EXPECT_EQ(job.MaxRPM, 4500);
        EXPECT_DOUBLE_EQ(job.MaxFeed, c.feed) << c.limitUnits << " to " << c.jobUnits;
        EXPECT_DOUBLE_EQ(job.MaxPlunge, c.plunge) << c.limitUnits << " to " << c.jobUnits;
    }
}

TEST(MachineLimits, TheFeedUnitsAreStoredBesideTheFeeds)
{
    wxInitializer toolkit;
    MachineLimits limits{4500, 2540, 1524, UnitSystem::kMetric};
    auto settings = Settings("");
    limits.Save(*settings);
    MachineLimits read;
    read.Load(*settings);
    EXPECT_EQ(read.FeedUnits, 1);
    EXPECT_EQ(read.MaxFeed, 2540);
    EXPECT_EQ(read.MaxPlunge, 1524);

    // Only 0 and 1 are units. A number outside them, a word or an empty value leaves a fresh
    // object at 0, so its feeds count as inches.
    for (const char* stored : {"2", "-1", "mm", ""}) {
        MachineLimits odd;
        odd.Load(*Settings((std::string("[MachineSettings]\nMaxFeedUnits=") + stored + "\n").c_str()));
        EXPECT_EQ(odd.FeedUnits, 0) << stored;
    }
}

}  // namespace
