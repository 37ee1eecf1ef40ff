// Loops cut at given places into stretches, and stretches chained end to start into closed
// loops: the common ground of untangling offsets and of emitting paths.
#pragma once

#include "geometry/cam/Contour.h"

#include <vector>

// A part of one use: edge parameters as travelled.
struct cam_piece {
    int use;
    double from, to;
};

// The part of a loop between two consecutive cuts.
struct cam_stretch {
    int loop;
    std::vector<cam_piece> pieces;
    geo_point start, end;
    bool reversed; // to be travelled backwards
};

// The uses of each contour in travel order.
std::vector<std::vector<cam_edge_use*>> cam_loops_of(const std::vector<cam_contour*>& contours);

// Cuts the loop at the edge parameters given per use (cuts[i] for use i, sorted here) into
// stretches; a loop without cuts is one stretch. tol is the distance within which two cuts
// are one and a cut lies at a joint.
std::vector<cam_stretch> cam_loop_stretches(int loop, const std::vector<cam_edge_use*>& uses,
                                            std::vector<std::vector<double>>& cuts, double tol);

// Cuts an open path the same way: its stretches run from its start through the cuts to its end.
std::vector<cam_stretch> cam_path_stretches(int path, const std::vector<cam_edge_use*>& uses,
                                            std::vector<std::vector<double>>& cuts, double tol);

// Points along the stretch for classifying it: three on a one-piece stretch, else the
// middles of the first, the middle and the last piece.
std::vector<geo_point> cam_stretch_samples(const cam_stretch& stretch, const std::vector<cam_edge_use*>& uses);

// Chains the stretches end to start within tol into closed loops of copied uses, appended to
// out; chains that do not close and loops of no area are dropped.
void cam_stretches_to_loops(const std::vector<cam_stretch>& stretches,
                            const std::vector<std::vector<cam_edge_use*>>& loops, double tol, geo_list* out);
// As above for loops that go once this is done: a use chained whole hands its edge over
// instead of being copied, and the new uses stand for the loops' sources. With keepOpen the
// chains that do not close are kept as open contours, each begun at a stretch that continues
// no other.
void cam_stretches_take(const std::vector<cam_stretch>& stretches, const std::vector<std::vector<cam_edge_use*>>& loops,
                        double tol, bool keepOpen, geo_list* out);
