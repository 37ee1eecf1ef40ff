/*
 * Reads the main frame's start-up settings from the configuration in one pass and writes back the
 * controller folder alone.
 */
#include "app/FrameSettings.h"

#include <wx/confbase.h>

namespace {

// Shared by reading and writing. The leading slash makes the key absolute, so it is found whatever
// group is current.
const char* const kControllerDirKey = "/OutpuSettings/Torvo4Dir";

std::optional<long> ReadColor(wxConfigBase& config, const char* key)
{
    long value = 0;
    if (config.Read(key, &value)) return value;
    return std::nullopt;
}

}  // namespace

FrameSettings FrameSettings::Read(wxConfigBase& config)
{
    FrameSettings s;
    // The colour keys below are relative to this group.
    config.SetPath("/Colors");
    s.colors = {ReadColor(config, "TPbackgroundTop"), ReadColor(config, "TPbackgroundBot"),
                ReadColor(config, "TPrapColor"),      ReadColor(config, "TPlinColor"),
                ReadColor(config, "TParcColor"),      ReadColor(config, "TPhighColor")};
    s.maxima.Load(config);
    s.controllerDir = config.Read(kControllerDirKey, "").utf8_string();
    // Leaves the shared configuration at its root, so that later relative keys don't land in a
    // group chosen here.
    config.SetPath("/");
    return s;
}

void FrameSettings::WriteControllerDir(wxConfigBase& config, const std::string& dir)
{
    config.Write(kControllerDirKey, wxString::FromUTF8(dir));
}
