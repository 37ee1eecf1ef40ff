#pragma once
// The record of a polyline: a free contour of up to twenty entities (a start point, lines,
// arcs of five kinds and a return to the start), cut on its line, beside it or as a pocket.
#include <array>
#include <string_view>

// What an entity adds to the contour from the current point (the end of the entity before it).
enum PolylineEntityType : int {
    kPolylineBlank = -1,        // an empty slot, or a blank waiting to be filled in the dialog
    kPolylineUnused = 0,        // an empty slot as older job files store it
    kPolylineOpen = 1,          // starts a contour at (x, y)
    kPolylineClose = 2,         // line back to the contour's start point
    kPolylineLine = 3,          // line to (x, y)
    kPolylinePointOnArc = 4,    // arc to (x, y) through (cx, cy)
    kPolylineCwAbsCentre = 5,   // clockwise arc to (x, y) about (cx, cy)
    kPolylineCwIncCentre = 6,   // clockwise arc to (x, y) about the current point + (cx, cy)
    kPolylineCwRadius = 7,      // clockwise arc to (x, y) of radius r
    kPolylineCcwAbsCentre = 8,  // counter-clockwise arc to (x, y) about (cx, cy)
    kPolylineCcwIncCentre = 9,  // counter-clockwise arc to (x, y) about the current point + (cx, cy)
    kPolylineCcwRadius = 10,    // counter-clockwise arc to (x, y) of radius r
};

// The entity's name in lists and messages; empty for a blank or an unknown type.
std::string_view PolylineEntityName(int type);
inline bool IsPolylineEntity(int type)
{
    return type >= kPolylineOpen && type <= kPolylineCcwRadius;
}

struct PolylineEntity {
    int type = kPolylineBlank;
    double x = 0, y = 0;    // the point of an Open, the end point of a line or an arc
    double cx = 0, cy = 0;  // a centre, a centre offset or a point on the arc
    double r = 0;           // the radius of a radius arc
    bool operator==(const PolylineEntity&) const = default;
};

struct PolylineParams {
    static constexpr int kEntities = 20;

    int Direction = 0;      // 0 clockwise, 1 counter-clockwise
    int InOut = 0;          // 0 inside, 1 outside, 2 on the line, 3 pocket
    int ZigSpiral = 0;      // pocket pattern: non-zero offset rings, 0 raster rows
    double ZigAngle = 0;    // raster angle, degrees
    double Finish = 0;      // material the pocket leaves for the finishing profile
    double Ztop = 0, Zdepth = 0;
    double Zstep = 0;       // replaced by the step used
    double StepOver = 0;    // percent of the tool diameter
    std::array<PolylineEntity, kEntities> Entities{};
    bool operator==(const PolylineParams&) const = default;

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        HeaderFields(r, v);
        for (auto& e : r.Entities) EntityFields(e, v);
    }

    // What validation looks at: the entities in use, whatever the empty slots keep.
    template <class Self, class Visitor>
    static void CheckedFields(Self& r, Visitor&& v)
    {
        HeaderFields(r, v);
        for (auto& e : r.Entities)
            if (IsPolylineEntity(e.type)) EntityFields(e, v);
    }

private:
    template <class Self, class Visitor>
    static void HeaderFields(Self& r, Visitor&& v)
    {
        v("Direction", r.Direction), v("InOut", r.InOut), v("ZigSpiral", r.ZigSpiral), v("ZigAngle", r.ZigAngle),
            v("Finish", r.Finish), v("Ztop", r.Ztop), v("Zdepth", r.Zdepth), v("Zstep", r.Zstep),
            v("StepOver", r.StepOver);
    }
    template <class Entity, class Visitor>
    static void EntityFields(Entity& e, Visitor&& v)
    {
        v("Type", e.type), v("X", e.x), v("Y", e.y), v("CX", e.cx), v("CY", e.cy), v("R", e.r);
    }
};
