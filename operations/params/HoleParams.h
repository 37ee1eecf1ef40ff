#pragma once
// The records of the four hole patterns. Depth, Peck, Type, HoleDia and Ztop mean the same in
// each and drive the hole cycle: Depth the Z of the hole bottom, Peck the peck depth (also the
// depth step of milled and pocketed holes), Type the cycle (HoleType), HoleDia the diameter of
// milled and pocketed holes, Ztop the Z of the top of the work. Lengths in job units.
#include <array>

// The cycle every hole of a pattern gets.
enum HoleType {
    kHoleDrill = 0,      // G81
    kHoleDeep = 1,       // G83 with the peck as Q
    kHolePeck = 2,       // G73 with the peck as Q
    kHoleHandDrill = 3,  // a rapid to the hole and an optional stop
    kHoleMilled = 4,     // an inside circle cut
    kHolePocketed = 5,   // a circular pocket
    kHoleTapped = 6,     // G84/G74 floating, G84.2/G84.3 rigid
};

// Holes evenly spaced on a bolt circle.
struct HoleCircleParams {
    double Xcen = 0, Ycen = 0;  // centre of the circle
    int Num = 0;                // number of holes
    double Dia = 0;             // diameter the hole centres lie on
    double StAng = 0;           // angle of the first hole, degrees counter-clockwise from +X
    double Depth = 0, Peck = 0;
    int Type = 0;
    double HoleDia = 0, Ztop = 0;

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xcen", r.Xcen), v("Ycen", r.Ycen), v("Num", r.Num), v("Dia", r.Dia), v("StAng", r.StAng),
            v("Depth", r.Depth), v("Peck", r.Peck), v("Type", r.Type), v("HoleDia", r.HoleDia), v("Ztop", r.Ztop);
    }
};

// Holes evenly spaced along a straight line from the first one.
struct HoleLineParams {
    double Xstart = 0, Ystart = 0;  // the first hole
    int Num = 0;
    double Inc = 0;                 // distance between neighbouring holes
    double Angle = 0;               // direction of the line, radians counter-clockwise from +X
    double Depth = 0, Peck = 0;
    int Type = 0;
    double HoleDia = 0, Ztop = 0;

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xstart", r.Xstart), v("Ystart", r.Ystart), v("Num", r.Num), v("Inc", r.Inc), v("Angle", r.Angle),
            v("Depth", r.Depth), v("Peck", r.Peck), v("Type", r.Type), v("HoleDia", r.HoleDia), v("Ztop", r.Ztop);
    }
};

struct HoleListEntry {
    double X = 0, Y = 0;
    bool Used = false;  // the entry holds a hole; unused entries may sit between used ones
};

// Up to twenty holes given one by one.
struct HoleListParams {
    static constexpr int kEntries = 20;

    double Depth = 0, Peck = 0;
    int Type = 0;
    double HoleDia = 0;
    std::array<HoleListEntry, kEntries> Holes{};
    double Ztop = 0;

    // Each entry is stored flag first: Used, X, Y.
    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Depth", r.Depth), v("Peck", r.Peck), v("Type", r.Type), v("HoleDia", r.HoleDia);
        for (auto& e : r.Holes) v("Used", e.Used), v("X", e.X), v("Y", e.Y);
        v("Ztop", r.Ztop);
    }

    // What validation looks at: the entries that hold a hole, whatever the others keep.
    template <class Self, class Visitor>
    static void CheckedFields(Self& r, Visitor&& v)
    {
        v("Depth", r.Depth), v("Peck", r.Peck), v("Type", r.Type), v("HoleDia", r.HoleDia);
        for (auto& e : r.Holes)
            if (e.Used) v("X", e.X), v("Y", e.Y);
        v("Ztop", r.Ztop);
    }
};

// A rectangular array of holes, its outline or all of it, turned about the reference point.
struct HoleRectangleParams {
    double Xstart = 0, Ystart = 0;  // the reference point
    double Length = 0;              // from the first to the last column, along X
    double Width = 0;               // from the first to the last row, along Y
    int NumLength = 0;              // holes per row
    int NumWidth = 0;               // holes per column
    int Orign = 0;                  // reference point: 0 top-left, 1 top-right, 2 centre, 3 bottom-left, 4 bottom-right
    int Pattern = 0;                // 0 outline only, anything else the full array
    double Depth = 0, Peck = 0;
    int Type = 0;
    double HoleDia = 0, Ztop = 0;
    double RotAngle = 0;            // degrees counter-clockwise about the reference point; 0 none

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xstart", r.Xstart), v("Ystart", r.Ystart), v("Length", r.Length), v("Width", r.Width),
            v("NumLength", r.NumLength), v("NumWidth", r.NumWidth), v("Orign", r.Orign), v("Pattern", r.Pattern),
            v("Depth", r.Depth), v("Peck", r.Peck), v("Type", r.Type), v("HoleDia", r.HoleDia), v("Ztop", r.Ztop),
            v("RotAngle", r.RotAngle);
    }
};
