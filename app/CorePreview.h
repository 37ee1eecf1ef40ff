#pragma once
// The main frame's one link to the in-process machine-control core (instance 0): the
// controller's life, the program whose toolpath the preview panel shows, and whether the
// preview shows it.
#include "app/FrameSettings.h"

#include <string>

class CorePreview {
public:
    // What the preview shows of the program last loaded.
    enum class State {
        Empty,       // no program: an empty preview
        Generating,  // the core is still generating or building its path
        Shown,       // the program's path is drawn
        Failed,      // the core could not read the program: no path, and Error says why
    };

    // Starts controller 0 in mill mode on the profile (the core appends ".ini").
    void Start(const std::string& profileName);
    // Creates the toolpath view inside the window of that id.
    void AttachTo(int windowId);
    // Colours missing from the settings keep the core's own.
    void SetColors(const FrameSettings::Colors& colors);
    // Replaces the preview's program and starts its generation; an empty program leaves the
    // core without one.
    void Load(const std::string& program);
    // Shows the next path whole in the window of that id: the top view, no pan, and the zoom
    // at which the path fills the window.
    void FitView(int windowId);
    // Lets the core draw into the window of that id what changed since the last call and
    // follows the generation; true when the state changed.
    bool Update(int windowId);
    State GetState() const { return state; }
    // The core's first error about the program while the state is Failed, else empty.
    const std::string& Error() const { return error; }
    // Ends controller 0; no call may follow. False when the core could not save its settings.
    bool Stop();

private:
    // Empties the core's error list, so that what comes next is about the program.
    void ForgetErrors();
    // The oldest error the core has listed since; false when there is none.
    bool TakeError(std::string& text);

    bool running = false;
    State state = State::Empty;
    std::string error;
};
