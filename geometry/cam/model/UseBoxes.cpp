/*
 * Gathers the uses of a region's contours, sorts them by the left side of their boxes and deals
 * them into a narrow and a wide list for near() to scan. Only the left sides are copied; near()
 * reads the rest through the use pointers, so the uses must outlive the index and their boxes stay
 * unchanged.
 */
#include "geometry/cam/model/UseBoxes.h"

#include <cmath>

cam_use_boxes::cam_use_boxes(const cam_region* region, bool outerOnly)
{
    if (!region)
        return;
    std::vector<Entry> entries;
    if (outerOnly)
        add(cam_region_outer(region), entries);
    else
        for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c))
            add(static_cast<const cam_contour*>(geo_node_data(c)), entries);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.xmin < b.xmin; });
    double widths = 0;
    for (const Entry& e : entries)
        widths += e.use->edge->box.xmax - e.xmin;
    // Widths of nineteen 1s and one 81 have mean 5, so the limit is 40 and only the 81 goes to the
    // wide list.
    const double wide = entries.empty() ? 0 : kWideFactor * widths / static_cast<double>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        // Dealing in sorted order keeps both lists sorted, as the binary search in near() needs;
        // the rank lets it merge them back.
        e.rank = i;
        const double width = e.use->edge->box.xmax - e.xmin;
        widest_ = std::max(widest_, width);
        if (width > wide)
            wide_.push_back(e);
        else {
            widestNarrow_ = std::max(widestNarrow_, width);
            narrow_.push_back(e);
        }
    }
}

void cam_use_boxes::add(const cam_contour* contour, std::vector<Entry>& entries)
{
    if (!contour)
        return;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        // Boxes that are not finite would break the order; their edges meet nothing anyway.
        if (!use->edge || !std::isfinite(use->edge->box.xmin) || !std::isfinite(use->edge->box.xmax))
            continue;
        entries.push_back({use->edge->box.xmin, use, 0});
    }
}
