#pragma once
// What the emitters that cut in depth passes share: the depth of each pass, the approach to
// it and the rings that widen a slot to its width.
#include "operations/writer/GCodeWriter.h"

// Z of pass i (1-based): top - i * step, not below the final depth.
double PassZ(double top, double depth, double pass, double step);

// Up to the rapid height, over (x, y), down to the clearance above floor; then the plunge feed.
void ApproachPass(GCodeWriter& w, double x, double y, double floor, const JobSetup& job, const ToolRecord& tool);

// The height at which the tool crosses a pocket's floor after a pass, on its way to the next
// entry: the clearance above the floor when the rings cleared it whole, the clearance above the
// top of the work when rings farther apart than the tool left ridges standing on it.
double CrossingHeight(double top, double floor, double stepOver, double toolDia, const JobSetup& job);

// Rings that widen a cut by room on each side of its centre line, none moving the tool more
// than half its diameter. No room, or no tool diameter to step by, gives no ring: the ring
// arithmetic would otherwise write non-finite offsets or never end.
struct SlotRings {
    double count = 0;
    double step = 0;
    // Offset of ring k (1-based), never beyond the room.
    double Offset(double k, double room) const;
};
SlotRings RingsFor(double room, double toolDia);
