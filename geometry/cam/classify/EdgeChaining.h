// Chaining loose edges and edge uses into contours by their nearest ends, and the orderings
// that pick outer contours: the outer contour first, and the sorted nesting candidates.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <cstdint>
#include <functional>
#include <vector>


// How an edge (or use) meets the open contour being grown.
enum : int {
    CAM_CHAIN_APPEND = 10,          // its start meets the contour's end
    CAM_CHAIN_APPEND_REVERSED = 11, // its end meets the contour's end
    CAM_CHAIN_PREPEND_REVERSED = 0, // its start meets the contour's start
    CAM_CHAIN_PREPEND = 1,          // its end meets the contour's start
    CAM_CHAIN_BY_DISTANCE = -1,     // whichever end lies within the gap
};

// The node of the edge with an end nearest to the contour's end or start, with that edge's
// end points, the distance and the kind. Within one edge the first smallest distance wins in
// the order 10, 11, 0, 1; among edges the first strictly smallest. Null for an empty list.
geo_list_node* cam_edges_nearest_end(const geo_list* edges, const geo_point* contourEnd, const geo_point* contourStart,
                                     geo_point* edgeStart, geo_point* edgeEnd, double* distance, int* kind);
// The same over edge uses, their ends as travelled.
geo_list_node* cam_uses_nearest_end(const geo_list* uses, const geo_point* contourEnd, const geo_point* contourStart,
                                    double* distance, int* kind);

// Puts the use at the contour's back (atBack set) or front, reversed unless keep is set; false
// (the use as it was) when the contour cannot take it.
bool cam_contour_add_use_at_end(cam_edge_use* use, cam_contour* contour, bool keep, bool atBack);
// Attaches the use by the kind (reversing it for 0 and 11); CAM_CHAIN_BY_DISTANCE only starts an
// empty contour. False when nothing was attached.
bool cam_contour_attach_use(cam_contour* contour, cam_edge_use* use, int kind);

// Attaches the edge to the contour as a new use by the kind, or by CAM_CHAIN_BY_DISTANCE where
// one of its ends lies within max(gap, point tolerance) of the contour's end or start; an empty
// contour takes it forward, or reversed for CAM_CHAIN_APPEND_REVERSED. The edge's ends are
// computed where not given. The contour's start and end points are updated, and the contour
// counts as closed once they lie within that distance. Returns the new use, or null (the edge stays the caller's) when it does not attach.
cam_edge_use* cam_contour_attach_edge(const geo_point* edgeStart, geo_point* contourStart, geo_point* contourEnd,
                                      cam_contour* contour, geo_edge* edge, const geo_point* edgeEnd, int kind,
                                      double gap);
// Grows the contour from the edges of the list (taken off it) by nearest ends within the gap,
// beginning with the start edge when given, until its ends meet. False only when no first edge
// could be attached.
bool cam_contour_chain(cam_contour* contour, geo_list* edges, const geo_edge* startEdge, double gap);
// A new contour for the region chained from the edges, its joints closed; null when no edge
// attached.
cam_contour* cam_contour_chain_from_edges(cam_region* region, geo_list* edges, const geo_edge* startEdge,
                                          double gap);
// Whether an edge of a soup travels against its own direction.
using cam_edge_direction = std::function<bool(const geo_edge*)>;

// Chains an edge soup (full circles halved, polylines taken apart first) into contours, the
// first beginning with the start edge when given; closed contours come first. The open ones
// follow them, or with giveBack their edges go back to the list, which then holds only the
// edges that did not chain. Given which edges travel backwards (the soup taken apart already),
// each contour runs the way its edges travel where it can: at a point where more than two
// ends meet, an edge that goes on along travel is taken before one as near that would run
// against it. Null when out of memory.
geo_list* cam_contours_from_edge_soup(cam_region* region, geo_list* edges, const geo_edge* startEdge, bool giveBack,
                                      double gap, const cam_edge_direction& backward = {});
// Grows the contour from the uses of the list (taken off it) by nearest ends, until the
// contour's own gap is no larger than the nearest end's distance. An empty contour takes the
// list's first use first. False when nothing could start the chain.
bool cam_contour_chain_uses(cam_contour* contour, geo_list* uses);
// Rotates a closed contour whose first and last uses share origin bits to begin at the first
// use whose flags share none with its predecessor's.
void cam_contour_start_at_run(cam_contour* contour);
// A contour chained from the uses, begun at a run and with its joints closed within the gap;
// null when nothing chains.
cam_contour* cam_contour_from_uses(cam_region* region, geo_list* uses, double gap);
// Chains the uses into closed contours (a new list); the uses of chains that do not close go
// back to the list.
geo_list* cam_contours_from_uses(cam_region* region, double gap, geo_list* uses);
// Wraps every edge of the list in a use of direction +1 with the bits, appended to out; the
// edge list is emptied.
geo_list* cam_uses_from_edges(geo_list* edges, std::uint32_t bits, geo_list* out);
// Gives the edges of the uses back: to a when the use has bits a, else to b when it has bits b.
// The uses are freed and the list emptied.
void cam_uses_release_edges_by_flag(geo_list* uses, geo_list* a, std::uint32_t bitsA, geo_list* b,
                                    std::uint32_t bitsB);
// The edges of both lists as uses with their list's bits, chained into closed contours within
// the gap, made counter-clockwise and nested into regions appended to out (a new list when
// null), which is returned. Edges left unchained go back to their lists.
geo_list* cam_regions_from_two_edge_lists(geo_list* edgesA, std::uint32_t bitsA, geo_list* edgesB,
                                          std::uint32_t bitsB, double gap, geo_list* out);

// Makes the contour reaching farthest in +x (the first on ties) counter-clockwise and moves it
// to the front of the list; every other contour is made clockwise.
void cam_contours_orient_outer_first(geo_list* contours);

// One closed contour as a nesting candidate.
struct cam_nest_candidate {
    double rightmost;    // the largest x the contour reaches
    cam_contour_pos pos; // where; its use leads to the contour
    unsigned char ccw;   // 1 when the contour runs counter-clockwise
    unsigned char direct_child;
    double area = 0, length = 0; // the contour's signed area and length, weighed once
};
// The candidates of the list's closed contours, sorted: farther right first; within the point
// tolerance the larger area first, unless the two areas differ by a sliver (the sliver rule
// of ContourQueries.h on the difference and both lengths); then counter-clockwise first.
// Each contour is measured by measure when given (as cam_contour_measure measures it).
using cam_contour_measurer = std::function<double(const cam_contour*, double* area, double* length, cam_contour_pos* pos)>;
std::vector<cam_nest_candidate> cam_contours_nesting_candidates(const geo_list* contours,
                                                                const cam_contour_measurer& measure = {});

// One region from an edge soup: the contours chained from it (closed ones first), the one
// reaching farthest in +x as its counter-clockwise outer contour and, made clockwise, those
// others whose sample point it encloses as islands. The edges of the other contours go back
// to the list. Null when nothing chains.
cam_region* cam_region_from_edge_soup(geo_list* edges, const geo_edge* firstEdge, double gap);
