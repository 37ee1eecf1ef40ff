#pragma once
// The machine's maximum spindle speed, feed and plunge rate: kept by the main frame, stored in
// "/MachineSettings" of "DevIzev.ini", edited in the Machine Max Settings dialog and copied into
// the current job, whose tool checks are bounded by them.
#include "operations/JobSetup.h"

#include <array>
#include <string>

class wxConfigBase;

struct MachineLimits {
    // The values when the settings file has none.
    double MaxRPM = 4500;
    double MaxFeed = 100;
    double MaxPlunge = 60;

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

    // Reads the three keys; a missing key or one that does not begin with a number leaves
    // its limit as it was.
    void Load(wxConfigBase& settings);
    // Writes the three keys (not flushed).
    void Save(wxConfigBase& settings) const;

    void ApplyTo(JobSetup& job) const;
};
