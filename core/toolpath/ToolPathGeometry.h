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
// counter-clockwise for a positive turn and clockwise otherwise. A sweep of 0 (start on end) is
// the full turn to callers that draw.
double ArcSweep(const double start[3], const double end[3], const double centre[3], int turn, ArcPlane plane);

// The extreme directions of the plane an arc passes, as bits: kPassesPlusU, kPassesPlusV,
// kPassesMinusU, kPassesMinusV. The arc runs from start to end about the centre,
// counter-clockwise for a positive turn and clockwise otherwise; an end on a direction passes
// it, and an arc that ends on its start is a full turn, as ArcSweep has it. Found from where the
// ends lie, without trigonometry.
enum : unsigned { kPassesPlusU = 1, kPassesPlusV = 2, kPassesMinusU = 4, kPassesMinusV = 8 };
unsigned ArcDirectionsPassed(const double start[3], const double end[3], const double centre[3], int turn,
                             ArcPlane plane);

// The angle brought into 0 to 2 pi.
double NormalizeAngle(double angle);
