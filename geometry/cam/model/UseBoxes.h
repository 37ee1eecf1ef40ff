// The uses of a region sorted by the left side of their boxes, so that the uses near a box are
// found without visiting every use: the scan starts one widest box to the left of the box and
// ends at its right side.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <algorithm>
#include <vector>

class cam_use_boxes {
public:
    // Every use with an edge of the region's contours, or of its outer contour alone.
    cam_use_boxes(const cam_region* region, bool outerOnly);

    // Visits every use whose box comes within the margin of the box, from left to right.
    template <class Visit> void near(const geo_bbox& box, double margin, Visit visit) const
    {
        const double from = box.xmin - margin - widest_, to = box.xmax + margin;
        auto it = std::lower_bound(entries_.begin(), entries_.end(), from,
                                   [](const Entry& e, double x) { return e.xmin < x; });
        for (; it != entries_.end() && it->xmin <= to; ++it)
            if (geo_bbox_overlap_with(&it->use->edge->box, &box, margin))
                visit(it->use);
    }

private:
    struct Entry {
        double xmin;
        cam_edge_use* use;
    };
    void add(const cam_contour* contour);

    std::vector<Entry> entries_;
    double widest_ = 0;
};
