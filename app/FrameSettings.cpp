#include "app/FrameSettings.h"

#include <wx/confbase.h>

namespace {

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
    config.SetPath("/Colors");
    s.colors = {ReadColor(config, "TPbackgroundTop"), ReadColor(config, "TPbackgroundBot"),
                ReadColor(config, "TPrapColor"),      ReadColor(config, "TPlinColor"),
                ReadColor(config, "TParcColor"),      ReadColor(config, "TPhighColor")};
    s.maxima.Load(config);
    config.SetPath("/OutpuSettings");
    s.controllerDir = config.Read("Torvo4Dir", "").utf8_string();
    config.SetPath("/");
    return s;
}
