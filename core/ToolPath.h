#pragma once
// The toolpath recorder of one controller. It is created with the controller and its
// trajectory control and holds the follow mode, the display index and the generation
// progress; generation, the display file and the tool-path windows join it when the toolpath
// preview is built.
#include <atomic>

class Controller;
class TrajectoryControl;

class ToolPath {
public:
    ToolPath(Controller* controller, TrajectoryControl* trajectory)
        : controller(controller), trajectory(trajectory)
    {
    }

    void SetFollowMode(bool on) { follow_mode = on; }
    bool IsFollowMode() const { return follow_mode; }
    void SetDisplayIndex(int index) { display_index = index; }
    int GetDisplayIndex() const { return display_index; }
    // Percent of the running or last generation; the generation worker writes it.
    int GetProgress() const { return progress; }

private:
    Controller* controller;
    TrajectoryControl* trajectory;
    std::atomic<bool> follow_mode{false};
    std::atomic<int> display_index{0};
    std::atomic<int> progress{0};
};
