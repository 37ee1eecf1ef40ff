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

    // Records one motion of a generation as a display record (straight: 1 straight move,
    // 0 arc; turns: the arc's rotation, positive counter-clockwise; rapid: 1 rapid straight
    // move). Called by the canonical runner in display mode, on the generation worker.
    void AppendSegment(int straight, double endX, double endY, double endZ, double endA,
                       double endB, double endC, double centreX, double centreY, double centreZ,
                       double normalX, double normalY, double normalZ, int turns, int rapid,
                       int coordinateSystem, int axisMask, int toolOffset);

private:
    Controller* controller;
    TrajectoryControl* trajectory;
};
