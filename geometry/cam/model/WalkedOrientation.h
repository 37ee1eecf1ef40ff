// The orientation of a loop weighed as a walk makes its uses, before the loop is whole.
#pragma once

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/UseHelpers.h"

#include <cmath>

// A bound on the length of a line, an arc or a corner from its box: a line is no longer than its
// box's half perimeter, an arc (a convex curve) no longer than its box's perimeter.
inline double cam_box_length_bound(const geo_bbox& box)
{
    return 2 * ((box.xmax - box.xmin) + (box.ymax - box.ymin));
}
inline double cam_edge_length_bound(const geo_edge* edge)
{
    return cam_box_length_bound(edge->box);
}

// A bound on the segment between a whole arc record (see wholeRecordEnds) from s to e and its
// chord: within the chord times its height or, past a half turn, the circle's width times that
// height.
inline double cam_arc_chord_segment_bound(const geo_arc* arc, double chord2)
{
    const double b = std::fabs(arc->bulge);
    return b <= 1 ? b * chord2 / 2 : chord2 * (1 + b * b) / 4;
}
inline double cam_arc_segment_bound(const geo_edge* edge, const geo_point& s, const geo_point& e)
{
    return cam_arc_chord_segment_bound(static_cast<const geo_arc*>(edge->curve), geo_point_dist2(&e, &s));
}

// cam_contour_orientation of a closed loop still to be made of the uses added, as they stand
// and in travel order, for a walk that makes them before the loop's box (the reference of the
// loop's terms) is known. The terms are taken about the first use's start. The exact sums of
// the chord triangles about the two references differ by the cross product of the references'
// offset with the gaps at the joints; the loop's sums and the tally's lie within their
// roundings of those, which the box's extents and the count bound. Only whole records of lines
// and arcs are weighed: their terms' roundings are known.
class cam_walked_orientation {
public:
    // Adds the next use, its ends as travelled given; inline in the walk, while its records are
    // at hand.
    void add(const cam_edge_use* use, const geo_point& start, const geo_point& end)
    {
        const geo_edge* edge = use->edge;
        if (edge && wholeRecord(edge))
            addWhole(edge, edge->box, start, end, geo_point_dist2(&end, &start),
                     start.x == lastEnd_.x && start.y == lastEnd_.y);
        else
            weighable_ = false;
    }
    // The same for a use over its whole record (wholeRecord), given what a walk has read of it
    // already: its edge's box, the square of its chord, and whether its start is the end of the
    // use added before to the bit (met).
    void addWhole(const geo_edge* edge, const geo_bbox& box, const geo_point& start, const geo_point& end,
                  double chord2, bool met)
    {
        if (!weighable_)
            return;
        if (!sums_.count)
            firstStart_ = start;
        else if (!met)
            gaps_ += std::fabs(start.x - lastEnd_.x) + std::fabs(start.y - lastEnd_.y);
        lastEnd_ = end;
        ++sums_.count;
        sums_.lengthBound += cam_box_length_bound(box);
        const geo_point p0 = {start.x - firstStart_.x, start.y - firstStart_.y};
        const geo_point p1 = {end.x - firstStart_.x, end.y - firstStart_.y};
        sums_.area += (p0.x * p1.y - p0.y * p1.x) / 2;
        if (edge->type == GEO_EDGE_ARC)
            sums_.segments += cam_arc_chord_segment_bound(static_cast<const geo_arc*>(edge->curve), chord2);
    }
    // The orientation where the sums prove it for the loop of this box, which holds the edges'
    // boxes (and so their ends); false where they do not.
    bool proven(const geo_bbox& box, int* orientation) const;

private:
    // The sums without their products and magnitudes, which the box bounds.
    cam_area_sums sums_;
    geo_point firstStart_{}, lastEnd_{};
    // The sum of the joints' gaps on both axes, the closing one left out.
    double gaps_ = 0;
    bool weighable_ = true;
};
