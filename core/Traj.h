#pragma once
// The motion planner of a trajectory control. For now it holds the blending settings that the
// controller loads from its profile; the planner queue and its segment builders join it when
// motion planning is built.
class Traj {
public:
    int SetCvAngleStopEnabled(bool on) { cv_angle_stop_enabled = on; return 0; }
    int SetCvAngleStop(double degrees) { cv_angle_stop = degrees; return 0; }
    int SetCvDistanceEnabled(bool on) { cv_distance_enabled = on; return 0; }
    bool IsCvAngleStopEnabled() const { return cv_angle_stop_enabled; }
    double GetCvAngleStop() const { return cv_angle_stop; }
    bool IsCvDistanceEnabled() const { return cv_distance_enabled; }

private:
    bool cv_angle_stop_enabled = false;
    double cv_angle_stop = 0.0;  // degrees
    bool cv_distance_enabled = false;
};
