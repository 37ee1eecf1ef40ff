#pragma once
// Arc geometry shared by the recorder's extents and the vertex-array builder.

// The plane of an arc, by its normal: u and v span the plane (counter-clockwise seen from the
// normal's tip turns u towards v), w is the axial axis. Indices are 0 X, 1 Y, 2 Z.
struct ArcPlane {
    int u;
    int v;
    int w;

    // (0,0,1) XY, (0,1,0) ZX, anything else YZ.
    static ArcPlane FromNormal(double normalX, double normalY, double normalZ);
};

// The sweep (0 to 2 pi, never negative) of the arc from start to end about the centre,
// counter-clockwise for a positive turn and clockwise otherwise; radius receives the start's
// distance from the centre, and startAngle the start's angle about it (u towards v, 0 to
// 2 pi). A sweep of 0 (start on end) is the full turn to callers that draw.
double ArcSweep(const double start[3], const double end[3], const double centre[3], int turn,
                ArcPlane plane, double* radius, double* startAngle = nullptr);

// Whether angle lies inside the sweep that begins at startAngle, in the turn's direction.
bool AngleInSweep(double startAngle, double sweep, double angle, int turn);

// The angle brought into 0 to 2 pi.
double NormalizeAngle(double angle);
