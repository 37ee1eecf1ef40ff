// Where the uses of several contours meet: the pairs whose boxes overlap are found by a sweep
// along x instead of comparing every use with every other, and each pair is intersected by the
// kernel. Hits at the joint of two consecutive uses of one contour are not crossings.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <functional>
#include <vector>

struct cam_use_place {
    int loop;  // index of the contour in the list
    int index; // index of the use in its contour
    double t;  // edge parameter of the hit
    bool interior; // the hit lies farther than the tolerance from both ends of the use
};

struct cam_use_crossing {
    cam_use_place a, b;
    geo_point point;
    int order; // the kernel's hit order
};

// The uses of each contour in travel order: the places of the hits index them.
std::vector<std::vector<cam_edge_use*>> cam_loops_of(const std::vector<cam_contour*>& contours);

// Calls back once for every hit between uses of the contours (a contour's uses with each
// other included); tol is the distance within which a hit counts as at a joint or an end.
void cam_use_index_crossings(const std::vector<cam_contour*>& contours, double tol,
                             const std::function<void(const cam_use_crossing&)>& hit);
