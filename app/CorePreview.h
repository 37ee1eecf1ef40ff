#pragma once
// The main frame's one link to the in-process machine-control core (instance 0): the
// controller's life, and the program whose toolpath the preview panel shows.
#include "app/FrameSettings.h"

#include <string>

class CorePreview {
public:
    // Starts controller 0 in mill mode on the profile (the core appends ".ini").
    void Start(const std::string& profileName);
    // Creates the toolpath view inside the window of that id.
    void AttachTo(int windowId);
    // Colours missing from the settings keep the core's own.
    void SetColors(const FrameSettings::Colors& colors);
    // Replaces the preview's program; an empty program leaves the core without one.
    void Load(const std::string& program);
    // Draws what the core has generated so far into the window of that id.
    void Update(int windowId);
    // Ends controller 0; no call may follow. False when the core could not save its settings.
    bool Stop();

private:
    bool running = false;
};
