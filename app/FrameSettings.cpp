#include "app/FrameSettings.h"

#include "common/Numbers.h"

#include <wx/confbase.h>

namespace {

std::optional<long> ReadColor(wxConfigBase& config, const char* key)
{
    long value = 0;
    if (config.Read(key, &value)) return value;
    return std::nullopt;
}

// A number from the start of the text; a text without one leaves the value as it was.
void ReadNumber(wxConfigBase& config, const char* key, const char* fallback, double& value)
{
    Numbers::ParseDouble(config.Read(key, fallback).utf8_string(), value);
}

}  // namespace

FrameSettings FrameSettings::Read(wxConfigBase& config)
{
    FrameSettings s;
    config.SetPath("/Colors");
    s.colors = {ReadColor(config, "TPbackgroundTop"), ReadColor(config, "TPbackgroundBot"),
                ReadColor(config, "TPrapColor"),      ReadColor(config, "TPlinColor"),
                ReadColor(config, "TParcColor"),      ReadColor(config, "TPhighColor")};
    config.SetPath("/MachineSettings");
    ReadNumber(config, "MaxRPM", "4500", s.maxima.rpm);
    ReadNumber(config, "MaxFeed", "100", s.maxima.feed);
    ReadNumber(config, "MaxPlunge", "60", s.maxima.plunge);
    config.SetPath("/OutpuSettings");
    s.controllerDir = config.Read("Torvo4Dir", "").utf8_string();
    config.SetPath("/");
    return s;
}
