// The uses of a region sorted by the left side of their boxes, so that the uses near a box are
// found without visiting every use: the scan starts one widest box to the left of the box and
// ends at its right side. The few uses far wider than the others (the long sides of a pocket's
// wall beside an island of many short uses) are kept apart, so that they do not make every
// scan start that far to the left; the two scans are merged back into the one order.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

class cam_use_boxes {
public:
    // Every use with an edge of the region's contours, or of its outer contour alone.
    cam_use_boxes(const cam_region* region, bool outerOnly);

    // Visits every use whose box comes within the margin of the box, from left to right.
    template <class Visit> void near(const geo_bbox& box, double margin, Visit visit) const
    {
        // The scan of all the uses would start at from; a narrow use reaching the box starts
        // within the widest narrow one of it (the slack covers the rounding of the bounds).
        const double from = box.xmin - margin - widest_, to = box.xmax + margin;
        const double slack = kSlack * (1 + std::fabs(box.xmin) + std::fabs(margin) + widestNarrow_);
        const double narrowFrom = std::max(from, box.xmin - margin - widestNarrow_ - slack);
        auto narrow = startOf(narrow_, narrowFrom);
        auto wide = startOf(wide_, from);
        const auto ends = [to](const std::vector<Entry>& list, std::vector<Entry>::const_iterator it) {
            return it == list.end() || it->xmin > to;
        };
        while (!ends(narrow_, narrow) || !ends(wide_, wide)) {
            const bool takeNarrow = !ends(narrow_, narrow) && (ends(wide_, wide) || narrow->rank < wide->rank);
            const Entry& e = takeNarrow ? *narrow++ : *wide++;
            if (geo_bbox_overlap_with(&e.use->edge->box, &box, margin))
                visit(e.use);
        }
    }

private:
    struct Entry {
        double xmin;
        cam_edge_use* use;
        std::size_t rank; // place in the order of left sides of all the uses
    };
    // How much wider than the mean a use's box is kept apart; the relative slack of a bound.
    static constexpr double kWideFactor = 8, kSlack = 1e-9;

    void add(const cam_contour* contour, std::vector<Entry>& entries);
    static std::vector<Entry>::const_iterator startOf(const std::vector<Entry>& list, double from)
    {
        return std::lower_bound(list.begin(), list.end(), from, [](const Entry& e, double x) { return e.xmin < x; });
    }

    std::vector<Entry> narrow_, wide_;
    double widest_ = 0, widestNarrow_ = 0;
};
