// Finding and editing single uses of a contour: the first or last use with or without origin
// bits, the last use of some extent, a probe point and the rightmost point, smoothness at a
// position, inserting and replacing uses, and trimming a contour between two positions.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <cstdint>

cam_edge_use* cam_contour_first_use_with(const cam_contour* contour, std::uint32_t bits);
cam_edge_use* cam_contour_first_use_without(const cam_contour* contour, std::uint32_t bits);
cam_edge_use* cam_contour_last_use_without(const cam_contour* contour, std::uint32_t bits);
// The last use whose edge has a positive extent: a line of some length or an arc of some
// span; other edge types never count.
cam_edge_use* cam_contour_last_solid_use(const cam_contour* contour);
// The middle of the first use that has an edge with its position, else the contour's start;
// false for an empty contour.
bool cam_contour_probe_point(const cam_contour* contour, geo_point* point, cam_contour_pos* pos);
// The largest x the contour reaches and where (pos when given); -infinity for an empty contour.
double cam_contour_rightmost(const cam_contour* contour, cam_contour_pos* pos);
// Asks the processor, a few nodes ahead of a walk over a list of uses, for each use, its edge
// and (when the walk reads them) the edge's curve record, each stage nearer than the one before,
// so that those of a long loop, reached through pointers and apart in memory, are on their way
// before the walk reads them. step() goes with each node walked, from the node given on (back
// towards the first, for a walk backwards).
class cam_use_read_ahead {
public:
    cam_use_read_ahead(const geo_list_node* from, bool records, bool backwards = false)
        : use_(from), edge_(from), curve_(records ? from : nullptr),
          link_(backwards ? &geo_list_node::previous : &geo_list_node::next)
    {
        for (int k = 0; k < kUseAhead && use_; ++k) {
            use_ = after(use_);
            edge_ = k < kEdgeAhead ? use_ : edge_;
            curve_ = k < kCurveAhead && curve_ ? use_ : curve_;
        }
    }

    void step()
    {
        if (use_) {
            __builtin_prefetch(use_->data);
            use_ = after(use_);
        }
        if (edge_) {
            if (const auto* use = static_cast<const cam_edge_use*>(edge_->data))
                __builtin_prefetch(use->edge);
            edge_ = after(edge_);
        }
        if (curve_) {
            const auto* use = static_cast<const cam_edge_use*>(curve_->data);
            if (use && use->edge)
                __builtin_prefetch(use->edge->curve);
            curve_ = after(curve_);
        }
    }

private:
    // How many nodes ahead each stage asks: a use's edge is read once the use has come, its
    // record once the edge has.
    static constexpr int kUseAhead = 6, kEdgeAhead = 3, kCurveAhead = 1;
    const geo_list_node* after(const geo_list_node* node) const { return node->*link_; }
    const geo_list_node *use_, *edge_, *curve_;
    geo_list_node* geo_list_node::*link_;
};

// A reader of the edges a walk over a contour's uses passes, in travel order (null for a use
// without one), for a question that would walk them again.
class cam_edge_reader {
public:
    virtual void read(const geo_edge* edge) = 0;

protected:
    ~cam_edge_reader() = default;
};
// cam_contour_area, cam_contour_length and cam_contour_rightmost (its answer) of a contour in one
// walk over its uses, each summed as those sum it, the edges handed to the reader when given:
// the uses of a long loop are read from memory once. pos is left as it was where the contour
// has no start point.
double cam_contour_measure(const cam_contour* contour, double* area, double* length, cam_contour_pos* pos,
                           cam_edge_reader* reader = nullptr);
// True inside a use; at a use's end (or start) whether the tangents of the joint there are
// parallel; false where there is no neighbour.
bool cam_contour_pos_is_smooth(const cam_contour_pos* pos);

// cam_edge_use_next for uses of one contour asked about in travel order: each search for a use's
// place in the list starts where the last one ended, so that a walk over the contour costs one
// round of its uses, where every cam_edge_use_next searches the list from its start.
class cam_use_cursor {
public:
    explicit cam_use_cursor(const cam_contour* contour) : contour_(contour) {}
    // cam_edge_use_next of the use (of any contour).
    cam_edge_use* next(const cam_edge_use* use);

private:
    geo_list_node* find(const cam_edge_use* use);

    const cam_contour* contour_;
    geo_list_node* at_ = nullptr; // the node found last
};

// Whether p lies at one joint of a contour that a run of its uses shorter in all than the point
// tolerance stands in for (as a boolean can leave at a peak, or an offset where its source turns
// by next to nothing): within tol of the end of one of the uses a and b, at those places among
// the contour's count uses, and of the start of the other, the uses between them in travel (one
// at least) running from one to the other. A hit of a and b there is that one joint: it crosses
// nothing.
bool cam_uses_meet_across_short_run(const cam_edge_use* a, int placeA, const cam_edge_use* b, int placeB, int count,
                                    const geo_point* p, double tol);

// Puts the use before (before set) or after the node of the contour's list; the box grows,
// the owner and the closed byte are set. False (the caller keeps the use) on failure.
bool cam_contour_insert_use(cam_contour* contour, geo_list_node* node, cam_edge_use* use, unsigned char before);
// Moves the uses of the list to the end of the contour; the list is left empty.
void cam_contour_append_uses(cam_contour* contour, geo_list* uses);
// Gives the use a new edge: the old edge's tag passes on and the old edge is freed.
void cam_edge_use_replace_edge(cam_edge_use* use, geo_edge* edge);
// Gives an arc use the kernel takes as straight or as collapsed (it has no centre to be cut
// about: the kernel gives an end) the line between its ends; true when it did.
bool cam_edge_use_straighten(cam_edge_use* use);
// Moves the end as travelled to the point by the kernel's refit; lines and arcs only.
bool cam_edge_use_set_end_point(cam_edge_use* use, const geo_point* point);
bool cam_edge_use_set_start_point(cam_edge_use* use, const geo_point* point);

// Keeps the contour from the first position to the last (null uses: the contour's start or
// end): the uses outside go, the end uses are cut there, and an end use whose span collapses
// goes too. Returns the refreshed closed byte.
int cam_contour_trim(cam_contour* contour, cam_edge_use* first, const geo_param* firstParam, cam_edge_use* last,
                     const geo_param* lastParam);
// Merges the collinear lines of every contour; returns the number merged.
int cam_region_merge_collinear(cam_region* region);
