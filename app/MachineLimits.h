#pragma once
// The machine's maximum spindle speed, feed and plunge rate: kept by the main frame, stored in
// "/MachineSettings" of "DevIzev.ini", edited in the Machine Max Settings dialog and copied into
// the current job, whose tool checks are bounded by them. The two feeds carry their units
// ("MaxFeedUnits": 0 inches a minute, as files without the key hold them, 1 millimetres) and
// reach a job in the job's units.
#include "operations/base/UnitSystem.h"
#include "operations/params/JobSetup.h"

#include <array>
#include <string>

class wxConfigBase;

struct MachineLimits {
    // The values when the settings file has none.
    double MaxRPM = 4500;
    double MaxFeed = 100;
    double MaxPlunge = 60;
    int FeedUnits = UnitSystem::kInch;  // of MaxFeed and MaxPlunge, a minute

    // One per limit, in the order spindle, feed, plunge: the settings key (also the JobSetup
    // field's name), the member and the decimals it is shown and stored with.
    struct Field {
        const char* key;
        double MachineLimits::*value;
        int decimals;
    };
    static const std::array<Field, 3> Fields;

    // The limit as shown and stored: "%.1f" for the spindle, "%.2f" for the feeds.
    std::string Text(const Field& field) const;

    // The settings key of FeedUnits.
    static constexpr const char* kFeedUnitsKey = "MaxFeedUnits";

    // Reads the keys; a missing key or one that does not begin with a number (units other than
    // 0 and 1 included) leaves its value as it was.
    void Load(wxConfigBase& settings);
    // Writes the three limits and their feed units (not flushed).
    void Save(wxConfigBase& settings) const;

    // The three limits, the feeds in the job's units.
    void ApplyTo(JobSetup& job) const;
};
