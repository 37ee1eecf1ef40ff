#pragma once
// What the main frame reads from "DevIzev.ini" at start-up: the toolpath colours, the machine's
// maxima and the folder of the external controller.
#include "app/MachineLimits.h"

#include <optional>
#include <string>

class wxConfigBase;

struct FrameSettings {
    // Colours as red + 256 x green + 65536 x blue; none when the key is missing or not a whole
    // number, so that the preview keeps its own colour.
    struct Colors {
        std::optional<long> backgroundTop, backgroundBottom;
        std::optional<long> rapid, linear, arc, highlight;
    } colors;
    MachineLimits maxima;
    std::string controllerDir;

    static FrameSettings Read(wxConfigBase& config);
    // Stores the controller folder (empty when cleared) for the next start.
    static void WriteControllerDir(wxConfigBase& config, const std::string& dir);
};
