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
    EXPECT_EQ(Text(*settings), "[MachineSettings]\nMaxRPM=3000.6\nMaxFeed=12.00\nMaxPlunge=7.13\n");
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
    MachineLimits limits{8000, 250, 80};
    JobSetup job;
    limits.ApplyTo(job);
    EXPECT_EQ(job.MaxRPM, 8000);
    EXPECT_EQ(job.MaxFeed, 250);
    EXPECT_EQ(job.MaxPlunge, 80);
}

}  // namespace
