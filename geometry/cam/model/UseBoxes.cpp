#include "geometry/cam/model/UseBoxes.h"

#include <cmath>

cam_use_boxes::cam_use_boxes(const cam_region* region, bool outerOnly)
{
    if (!region)
        return;
    if (outerOnly)
        add(cam_region_outer(region));
    else
        for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c))
            add(static_cast<const cam_contour*>(geo_node_data(c)));
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.xmin < b.xmin; });
}

void cam_use_boxes::add(const cam_contour* contour)
{
    if (!contour)
        return;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        // Boxes that are not finite would break the order; their edges meet nothing anyway.
        if (!use->edge || !std::isfinite(use->edge->box.xmin) || !std::isfinite(use->edge->box.xmax))
            continue;
        entries_.push_back({use->edge->box.xmin, use});
        widest_ = std::max(widest_, use->edge->box.xmax - use->edge->box.xmin);
    }
}
