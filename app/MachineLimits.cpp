/*
 * Carries the machine's limits between this record, the settings store and a job. One table of
 * key, member and decimals drives loading, saving and formatting, so a limit is read and written
 * under the same key.
 */
#include "app/MachineLimits.h"

#include "common/Numbers.h"

#include <wx/config.h>

// The Machine Max Settings dialog pairs these entries with its own fields by index, so the order
// must stay the same in both.
const std::array<MachineLimits::Field, 3> MachineLimits::Fields = {{
    {"MaxRPM", &MachineLimits::MaxRPM, 1},
    {"MaxFeed", &MachineLimits::MaxFeed, 2},
    {"MaxPlunge", &MachineLimits::MaxPlunge, 2},
}};

namespace {
constexpr const char* kGroup = "/MachineSettings/";

wxString KeyPath(const MachineLimits::Field& field)
{
    return wxString(kGroup) + field.key;
}

wxString FeedUnitsPath()
{
    return wxString(kGroup) + MachineLimits::kFeedUnitsKey;
}
}  // namespace

std::string MachineLimits::Text(const Field& field) const
{
    return Numbers::Fixed(this->*field.value, field.decimals);
}

void MachineLimits::Load(wxConfigBase& settings)
{
    for (const auto& field : Fields) {
        wxString text;
        if (settings.Read(KeyPath(field), &text)) Numbers::ParseDouble(text.utf8_string(), this->*field.value);
    }
    wxString text;
    // Parsed into a copy, so that a number that is no known unit, such as 7, never reaches
    // FeedUnits.
    int units = FeedUnits;
    if (settings.Read(FeedUnitsPath(), &text) && Numbers::ParseInt(text.utf8_string(), units) &&
        (units == UnitSystem::kInch || units == UnitSystem::kMetric))
        FeedUnits = units;
}

void MachineLimits::Save(wxConfigBase& settings) const
{
    for (const auto& field : Fields) settings.Write(KeyPath(field), wxString::FromUTF8(Text(field)));
    settings.Write(FeedUnitsPath(), wxString::FromUTF8(Numbers::Int(FeedUnits)));
}

void MachineLimits::ApplyTo(JobSetup& job) const
{
    job.MaxRPM = MaxRPM;
    // The job's units must be set before this: a feed of 100 inches a minute becomes 2540 in a
    // metric job. Spindle speed needs no conversion.
    job.MaxFeed = UnitSystem::Convert(MaxFeed, FeedUnits, job.Units);
    job.MaxPlunge = UnitSystem::Convert(MaxPlunge, FeedUnits, job.Units);
}
