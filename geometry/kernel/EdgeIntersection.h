// Where two edges meet, recorded as geo_hit records in a hit list (a geo_list of geo_hit,
// freed with geo_list_delete_with(list, geo_free_data)). Line and arc pairs are solved in
// closed form; every pair's hits are merged, snapped and clipped the same way.
#pragma once

#include "geometry/kernel/Edge.h"
#include "geometry/kernel/LineArcIntersection.h"
#include "geometry/kernel/List.h"

struct geo_hit {
    double x, y;
    double quality; // residual of the solution; 0 for the closed forms
    geo_param first;
    geo_param second;
    int order; // GEO_HIT_CROSSING, GEO_HIT_TANGENCY (k > 2: a root of multiplicity k) or an overlap end
    unsigned char near_tangent; // GEO_NEAR_TANGENT_PAIR, GEO_NEAR_TANGENT_KEPT or 0
};

// The pair's hits after merging and clipping: their number, -1 when the pair is coincident and
// not line/line or arc/arc, 0 when the boxes do not meet or an edge is not finite.
int geo_edge_intersect(const geo_edge* first, const geo_edge* second, geo_list* hits);
// The hit of two line edges as geo_edge_intersect adds it to an empty list, without the list:
// 1 with the hit, 0 for none (or when either edge is not a line), GEO_COINCIDENT when the lines
// overlap (the ends of the shared stretch need geo_edge_intersect).
int geo_line_pair_hit(const geo_edge* first, const geo_edge* second, geo_hit* hit);
// The same for two lines that geo_line_pair_hit takes for one stretch (nearly parallel, within
// the point tolerance of each other) but whose unit tangents cross by more than the numeric
// tolerance: their carriers' crossing, clipped to both lines as any crossing is, as short lines a
// little askew meet. GEO_COINCIDENT where the tangents do not cross by that much.
int geo_line_pair_askew_hit(const geo_edge* first, const geo_edge* second, geo_hit* hit);
// Carrier hits without the box test, overlap ends or clipping; -1 for coincident line or arc
// pairs (nothing added).
int geo_edge_intersect_raw(const geo_edge* first, const geo_edge* second, geo_list* hits);
// Self-intersections; none for lines, arcs and corners.
int geo_edge_self_intersect(const geo_edge* edge, geo_list* hits);

// Appends a hit, or updates an equivalent one; true only when a record was appended.
bool geo_hits_add(geo_list* hits, const geo_param* first, const geo_param* second, const geo_point* point,
                  double quality, int order, unsigned char nearTangent);
void geo_hits_swap_sides(geo_list* hits, int n);
int geo_hits_drop_at_end(int side, int n, const geo_param* param, geo_list* hits);
void geo_param_snap(double tolerance, int span, const geo_edge* edge, double* t);
void geo_hits_snap_params(int n, geo_list* hits, const geo_edge* first, const geo_edge* second);
int geo_hits_merge_duplicates(const geo_edge* first, const geo_edge* second, double tol1, double tol2, int n,
                              geo_list* hits);
int geo_hits_clip_to_edges(int n, const geo_edge* first, const geo_edge* second, geo_list* hits);
int geo_line_overlap_hits(const geo_edge* first, const geo_edge* second, geo_list* hits);
int geo_arc_overlap_hits(const geo_edge* first, const geo_edge* second, geo_list* hits);
bool geo_strictly_between(double x, double a, double b);
