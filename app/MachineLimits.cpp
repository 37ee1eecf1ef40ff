#include "app/MachineLimits.h"

#include "common/Numbers.h"

#include <wx/config.h>

const std::array<MachineLimits::Field, 3> MachineLimits::Fields = {{
    {"MaxRPM", &MachineLimits::MaxRPM, 1},
    {"MaxFeed", &MachineLimits::MaxFeed, 2},
    {"MaxPlunge", &MachineLimits::MaxPlunge, 2},
}};

namespace {
wxString KeyPath(const MachineLimits::Field& field)
{
    return wxString("/MachineSettings/") + field.key;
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
}

void MachineLimits::Save(wxConfigBase& settings) const
{
    for (const auto& field : Fields) settings.Write(KeyPath(field), wxString::FromUTF8(Text(field)));
}

void MachineLimits::ApplyTo(JobSetup& job) const
{
    job.MaxRPM = MaxRPM;
    job.MaxFeed = MaxFeed;
    job.MaxPlunge = MaxPlunge;
}
