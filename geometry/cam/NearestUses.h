// The uses of one contour in a tree of boxes, for asking many times which point of the contour
// lies nearest a point: the untangling of an offset asks it for every vertex and piece end, and
// a walk over every use each time made that quadratic in the edges.
#pragma once

#include "geometry/cam/Contour.h"

#include <vector>

class cam_nearest_uses {
public:
    // The contour is not owned and must outlive the index unchanged.
    explicit cam_nearest_uses(const cam_contour* contour);

    const cam_contour* contour() const { return contour_; }
    // Exactly what cam_contour_nearest_point with use ends gives: the same candidate, by the
    // same rule among nearly equal distances.
    bool nearest(const geo_point* p, cam_contour_pos* pos, geo_point* foot) const;

private:
    struct Item {
        geo_bbox box;
        cam_edge_use* use;
        int order; // in the contour's travel
    };
    struct Node {
        geo_bbox box;
        int first, count; // items of a leaf
        int left, right;  // children; -1 at a leaf
    };

    int build(int first, int count);
    double nearestDistance(const geo_point& p) const;
    // The items whose boxes come within reach of p, with the distances of their candidates.
    void within(const geo_point& p, double reach, std::vector<const Item*>& items, std::vector<double>& dists) const;

    const cam_contour* contour_;
    std::vector<Item> items_;
    std::vector<Node> nodes_;
};
