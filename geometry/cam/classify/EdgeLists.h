// Loose edge lists before they are chained: where a point lies against them, and their
// preparation into edges that chain (full circles halved, polylines taken apart).
#pragma once

#include "geometry/cam/model/ContourUses.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/List.h"

#include <cstddef>
#include <vector>

// Where p lies against the closed outlines the edges form: CAM_INSIDE, CAM_OUTSIDE or
// CAM_ON_BOUNDARY (within ten times the numeric tolerance of an edge). A ray from p towards
// +x counts the crossings; a ray through an edge's end, along an edge or touching one is cast
// again with the edges turned about p. CAM_UNDETERMINED only when no cast comes clean.
int cam_edges_classify_point(const geo_list* edges, const geo_point* p);
// The same test against the edges of a list of edge uses, read through the uses: no list of
// them is made unless the first cast is ambiguous.
int cam_uses_classify_point(const geo_list* uses, const geo_point* p);
// Rays from a few points at once, cast over edges handed over one at a time by a walk that reads
// them for something else (cam_contour_measure): each point's answer is that of the first cast
// of cam_edges_classify_point over the same edges in the same order, CAM_UNDETERMINED where
// that cast is ambiguous (the point is then tested on its own) or an edge is missing.
class cam_ray_casts final : public cam_edge_reader {
public:
    explicit cam_ray_casts(const std::vector<geo_point>& from);
    ~cam_ray_casts();
    cam_ray_casts(const cam_ray_casts&) = delete;
    cam_ray_casts& operator=(const cam_ray_casts&) = delete;
    void read(const geo_edge* edge) override;
    // Of the k-th point.
    int answer(std::size_t k) const;

private:
    // A ray's point, its probe edge (owned), the crossings counted so far and how its cast goes.
    struct Ray {
        geo_point from;
        geo_edge* probe;
        int crossings;
        int state;
    };
    std::vector<Ray> rays_;
    geo_list* hits_; // scratch, owned
    double margin_;  // how near the ray an edge's box comes to be looked at
};
// The same test for many points against one list: the first cast meets only the edges of p's
// band. Without castAgain, CAM_UNDETERMINED where that cast is ambiguous: the casts again go over
// the whole list, and a caller with other points that would do may try those first. A cast whose
// ray passes an end of an edge within endMargin (where the caller's edges may leave gaps up to
// that wide) counts as ambiguous.
class EdgeBands;
int cam_edges_classify_point_in_bands(const EdgeBands* bands, const geo_point* p, bool castAgain = true,
                                      double endMargin = 0);

// Cuts every full circle into two halves and replaces every polyline by one line or arc edge
// per segment, in place. True when something was split.
bool cam_edges_explode(geo_list* edges);
