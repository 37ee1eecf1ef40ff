#pragma once
// The toolpath recorder of one controller. It is created with the controller and its
// trajectory control; generation, the display file and the tool-path windows join it when the
// toolpath preview is built.
class Controller;
class TrajectoryControl;

class ToolPath {
public:
    ToolPath(Controller* controller, TrajectoryControl* trajectory)
        : controller(controller), trajectory(trajectory)
    {
    }

private:
    Controller* controller;
    TrajectoryControl* trajectory;
};
