#pragma once
// Polylines for the tests: job-file lines built from a header and a few entities, and the
// shapes the pocket and profile tests cut.
#include "operations/params/PolylineParams.h"
#include "operations/records/opPolyline.h"

#include <initializer_list>
#include <string>

namespace PolylineShapes {

struct Header {
    int Direction = 1, InOut = 2, ZigSpiral = 1;
    double ZigAngle = 0, Finish = 0, Ztop = 0, Zdepth = -0.1, Zstep = 0.1, StepOver = 50;
};

inline PolylineParams Record(const Header& h, std::initializer_list<PolylineEntity> entities)
{
    PolylineParams p;
    p.Direction = h.Direction, p.InOut = h.InOut, p.ZigSpiral = h.ZigSpiral, p.ZigAngle = h.ZigAngle;
    p.Finish = h.Finish, p.Ztop = h.Ztop, p.Zdepth = h.Zdepth, p.Zstep = h.Zstep, p.StepOver = h.StepOver;
    int i = 0;
    for (const PolylineEntity& e : entities) p.Entities[i++] = e;
    return p;
}

inline PolylineEntity Open(double x, double y) { return {kPolylineOpen, x, y}; }
inline PolylineEntity Close() { return {kPolylineClose}; }
inline PolylineEntity Line(double x, double y) { return {kPolylineLine, x, y}; }
// A centre arc given absolutely; ccw picks the direction.
inline PolylineEntity ArcAbout(double x, double y, double cx, double cy, bool ccw)
{
    return {ccw ? kPolylineCcwAbsCentre : kPolylineCwAbsCentre, x, y, cx, cy};
}

// The complete job-file line of the record ("22|1|POLYLINE|...|").
inline std::string FullLine(const PolylineParams& p)
{
    return "22|1|" + opPolyline(p).GetJobLine();
}

}  // namespace PolylineShapes
