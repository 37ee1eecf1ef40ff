// Offsets of contours and regions by a signed distance: positive to the right of travel
// (outward for a counter-clockwise contour), negative to the left (inward; an island grows).
// Corners that open up are joined by arcs about the vertex, so lines and arcs stay lines and
// arcs. The raw offset may cross itself; untangling cuts it at its crossings and keeps the
// stretches that lie at the offset distance from the source, reassembled into loops.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/OffsetOptions.h"

#include <memory>
#include <vector>

// The options (null: round corners, d everywhere) give the corner mode and distances of single
// uses or contours, signed like d.

// Offsets a contour; the loops (counter-clockwise material on the left) are appended to out.
// An open contour gives one open contour (more where the offset splits): from beside its start
// on the other side, round the start, along the offset side and round the end.
// Returns CAM_OK (also when nothing is left), or CAM_OFFSET_FAILED for an empty, broken,
// degenerate or self-crossing contour (crossing at a shared vertex too), a distance that is not
// a finite number within 1e100, or distances on both sides; CAM_COORDINATES_TOO_LARGE where the
// point tolerance does not resolve the contour's coordinates grown by the distance.
int cam_contour_offset(const cam_contour* contour, double d, geo_list* out);
int cam_contour_offset(const cam_contour* contour, double d, const cam_offset_options* options, geo_list* out);
// The same without the half turns round the ends of an open contour: its offset side only, in
// pieces where the offset splits. Where the turn round an end starts too near the contour itself
// this keeps the offset beside it, which untangling the turn would lose; where the tool touches
// only an end of the contour it has nothing. A closed contour is offset as by cam_contour_offset.
int cam_contour_offset_uncapped(const cam_contour* contour, double d, const cam_offset_options* options,
                                geo_list* out);
// The same offset of one contour built from its working copy: cut into pieces at concave
// corners and where the distance changes, each piece offset with its corner joins, the
// distance changes bridged, the raw offset untangled by its crossings and the loops at the
// distance kept. Distance changes are bridged by arcs leading from one distance to the other.
// Returns CAM_OK, CAM_OFFSET_FAILED for an empty, broken or degenerate contour or distances on
// both sides, CAM_OUT_OF_MEMORY.
int cam_contour_offset_by_pieces(const cam_contour* contour, double d, const cam_offset_options* options,
                                 geo_list* out);
// One contour offset at several distances, as cam_contour_offset (or, where the caller found
// the crossings before, cam_contour_offset_by_pieces) offsets it without options: the walk over
// its uses, its working copy and the nearest-use index of that copy are made once for each side
// and serve every offset to that side, and the search for its crossings runs once. The contour
// is not owned and must outlive the object unchanged; one object answers one thread.
class cam_contour_offsets {
public:
    explicit cam_contour_offsets(const cam_contour* contour);
    ~cam_contour_offsets();
    cam_contour_offsets(const cam_contour_offsets&) = delete;
    cam_contour_offsets& operator=(const cam_contour_offsets&) = delete;

    const cam_contour* contour() const { return contour_; }
    // The loops of the offset by d appended to out, as cam_contour_offset_by_pieces gives them
    // with crossingsChecked, else as cam_contour_offset does.
    int offset(double d, bool crossingsChecked, geo_list* out);

    // What the offsets to one side share.
    struct Side {
        virtual ~Side() = default;
    };

private:
    const cam_contour* contour_;
    bool crossesNothing_ = false; // the search for its crossings found none
    std::unique_ptr<Side> side_;
};

// Offsets every contour of the region and nests the loops into regions appended to out.
// Same results as above.
int cam_region_offset(const cam_region* region, double d, geo_list* out);
int cam_region_offset(const cam_region* region, double d, const cam_offset_options* options, geo_list* out);
// Combines the loops (the outer contour's offset loops and the islands' clockwise ones, taken
// from the list) into regions appended to out (a new list when null), which is returned. With
// closed set the loops that do not close are dropped, else each becomes a region of its own.
// The extra loops (taken too) are nested into regions of their own. known, when given, holds
// the orientations of loops unchanged since they were worked out.
geo_list* cam_region_offset_combine(geo_list* loops, bool closed, geo_list* out, geo_list* extra,
                                    const cam_known_orientations* known = nullptr);
// As above, but only the outer contour is offset: the islands bound its offset as they are.
int cam_region_offset_outer(const cam_region* region, double d, const cam_offset_options* options, geo_list* out);

// True when two uses of the contours cross or overlap anywhere other than at a joint of
// consecutive uses.
bool cam_contours_cross(const std::vector<const cam_contour*>& contours);
// Whether the contours cross as cam_contours_cross finds, or two of them run along each other
// over a stretch (within the contact search's tolerance): then one point of a contour does not
// tell on which side of the other the rest of it lies.
bool cam_contours_meet(const std::vector<const cam_contour*>& contours);
