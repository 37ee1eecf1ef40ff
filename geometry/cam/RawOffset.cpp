#include "geometry/cam/RawOffset.h"

#include "geometry/cam/ContourCuts.h"
#include "geometry/cam/ContourEdits.h"
#include "geometry/cam/NodeData.h"
#include "geometry/cam/UseHelpers.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Gap repair: the step is this fraction of the distance (a hundredth of a degree of arc at
// radius |d|), the window a little wider than the step; gaps up to the floor are left alone.
constexpr double kGapStepPerDistance = 0.01 * 0.0174532925199433;
constexpr double kGapWindowPerStep = 1.1;
constexpr double kGapFloor = 1e-6;
// A squared gap this many times the squared window is beyond the window, however rounded.
constexpr double kClearlyBeyond = 1.001;
// A use this many times longer than its neighbour keeps its end; the short one moves.
constexpr double kStretchRatio = 10;
// Closing a rebuilt piece by trimming reaches this many point tolerances.
constexpr double kTrimLimitTolerances = 10;

// cam_contour_update_closed with the ends read as useEnd reads them: pieces and raw contours
// are many on an inward offset, one use each.
void updateClosed(cam_contour* contour)
{
    const auto* first = static_cast<const cam_edge_use*>(geo_list_first_data(contour->uses));
    const auto* last = static_cast<const cam_edge_use*>(geo_list_last_data(contour->uses));
    geo_point s, e;
    contour->closed = first && last && useEnd(first, true, &s) && useEnd(last, false, &e) && geo_point_equal(&s, &e);
}

// cam_contour_update_bbox with the start read as useEnd reads it.
void updateBox(cam_contour* contour)
{
    const auto* first = static_cast<const cam_edge_use*>(geo_list_first_data(contour->uses));
    geo_point s;
    if (!first || !useEnd(first, true, &s))
        return;
    geo_bbox_from_point(&contour->box, &s);
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        geo_bbox_add_box(&contour->box, &dataOf<cam_edge_use>(n)->edge->box);
}

void freeUses(geo_list* uses)
{
    geo_list_delete_with(uses, cam_edge_use_free);
}

void freeContourList(geo_list* contours)
{
    geo_list_delete_with(contours, cam_contour_free);
}

// A half-turn cap at the start (turning from the reversed start tangent to it) or at the end
// of the use (from its end tangent to the reverse).
cam_edge_use* capOf(const cam_edge_use* use, bool atStart)
{
    geo_point p, t, back;
    if (!useEnd(use, atStart, &p) || !unitTangent(use, atStart, &t))
        return nullptr;
    geo_vec_neg(&t, &back);
    geo_edge* edge = atStart ? geo_edge_new_corner(&p, &back, &t) : geo_edge_new_corner(&p, &t, &back);
    cam_edge_use* cap = edge ? cam_edge_use_new(nullptr, edge, 1) : nullptr;
    if (!cap) {
        geo_edge_free(edge);
        return nullptr;
    }
    cap->flags = CAM_USE_CAP;
    cap->corner = CAM_CORNER_TANGENT;
    cap->source = use->source ? use->source : const_cast<cam_edge_use*>(use);
    return cap;
}

// Gives the cap the distance of the use it caps; false when out of memory.
bool inheritDistance(const geo_list* overrides, geo_list* workingOverrides, const cam_edge_use* capped,
                     const cam_edge_use* cap)
{
    const cam_offset_override* o = cam_edge_use_find_override(workingOverrides, capped);
    if (!o)
        o = cam_edge_use_find_override(overrides, capped);
    return !o || !workingOverrides || cam_offset_overrides_set(workingOverrides, cap, nullptr, o->distance);
}

cam_contour* newPiece(const cam_contour* source, geo_list* pieces)
{
    cam_contour* piece = cam_contour_new(nullptr, nullptr);
    if (piece && !geo_list_append(pieces, piece)) {
        cam_contour_free(piece);
        return nullptr;
    }
    if (piece)
        piece->source = const_cast<cam_contour*>(source);
    return piece;
}

// cam_corner_use_new from a's end point e and b's start point s.
cam_edge_use* cornerUseAt(const cam_edge_use* a, const geo_point& e, const geo_point& s, const geo_point& tangentIn,
                          const geo_point& tangentOut)
{
    geo_point vertex;
    geo_point_mid(&e, &s, &vertex);
    geo_edge* edge = geo_edge_new_corner(&vertex, &tangentIn, &tangentOut);
    cam_edge_use* use = edge ? cam_edge_use_new(nullptr, edge, 1) : nullptr;
    if (!use) {
        geo_edge_free(edge);
        return nullptr;
    }
    // The corner belongs to a's end: its offset is traced back to a's source.
    use->source = a->source ? a->source : const_cast<cam_edge_use*>(a);
    return use;
}

// The joint from a's end to b's start as cutting into pieces weighs it: its unit tangents, once
// both are known, and its code.
struct PieceJoint {
    geo_point t1, t2;
    bool tangents = false;
    int code = CAM_CORNER_UNKNOWN;
};

// Classifies the joint as cam_edge_use_convexity does. The joint before, when given, lends a
// line its start tangent as its end tangent: a line's unit tangent is the same all along.
PieceJoint pieceJointOf(cam_edge_use* a, const cam_edge_use* b, const PieceJoint* before = nullptr)
{
    PieceJoint j;
    if (!a || !b || !a->edge || !b->edge)
        return j;
    const bool carried = before && before->tangents && lineDirection(a, nullptr);
    if (carried)
        j.t1 = before->t2;
    j.tangents = (carried || unitTangent(a, false, &j.t1)) && unitTangent(b, true, &j.t2);
    j.code = cam_edge_use_convexity_from(a, b, j.tangents ? &j.t1 : nullptr, j.tangents ? &j.t2 : nullptr);
    return j;
}

// The corner use that joins a and b inside a piece, of their origin when they share it.
cam_edge_use* joiningCorner(const cam_edge_use* a, const cam_edge_use* b, const PieceJoint& joint)
{
    geo_point e, s;
    cam_edge_use* corner = joint.tangents && useEnd(a, false, &e) && useEnd(b, true, &s)
                               ? cornerUseAt(a, e, s, joint.t1, joint.t2)
                               : nullptr;
    if (!corner)
        return nullptr;
    if (a->flags & b->flags & CAM_USE_BOUNDARY)
        corner->flags = CAM_USE_BOUNDARY;
    else if ((a->flags | b->flags) & CAM_USE_ISLAND)
        corner->flags = CAM_USE_ISLAND;
    corner->corner = CAM_CORNER_TANGENT;
    return corner;
}

// Moves the first working use, node and all, to the end of the piece, as
// cam_contour_push_use_deferred puts a use there; false, nothing moved, for a use without edge.
bool takeIntoPiece(geo_list* uses, cam_contour* piece)
{
    geo_list_node* node = geo_list_first(uses);
    auto* use = dataOf<cam_edge_use>(node);
    if (!use->edge)
        return false;
    const bool firstUse = !geo_list_count(piece->uses);
    geo_list_move_range(uses, node, geo_node_next(node), piece->uses);
    use->contour = piece;
    // The piece's box holds its uses' boxes.
    if (firstUse)
        piece->box = use->edge->box;
    else
        geo_bbox_add_box(&piece->box, &use->edge->box);
    return true;
}

// The closed flag is left to the caller, updated once the contour is whole.
bool pushOrFree(cam_contour* contour, cam_edge_use* use)
{
    if (use && cam_contour_push_use_deferred(contour, use, 0))
        return true;
    cam_edge_use_free(use);
    return false;
}

} // namespace

const cam_offset_override* cam_edge_use_find_override(const geo_list* overrides, const cam_edge_use* use)
{
    // Most offsets have no overrides: every use is looked up, so the empty list is answered first.
    if (!use || !geo_list_count(overrides))
        return nullptr;
    if (const cam_offset_override* o = cam_offset_override_find(overrides, use, nullptr))
        return o;
    if (const cam_offset_override* o = use->source ? cam_offset_override_find(overrides, use->source, nullptr) : nullptr)
        return o;
    for (geo_list_node* n = geo_list_first(overrides); n && use->edge; n = geo_node_next(n)) {
        const auto* o = dataOf<cam_offset_override>(n);
        const geo_point p = {o->x, o->y};
        geo_point s, e;
        geo_param at;
        double off = 0;
        if (!o->key && cam_edge_use_start_point(use, &s) && cam_edge_use_end_point(use, &e) &&
            geo_point_dist(&p, &s) > geo_point_tolerance() && geo_point_dist(&p, &e) > geo_point_tolerance() &&
            geo_edge_near_point(use->edge, &p, geo_point_tolerance(), &at, &off))
            return o;
    }
    return nullptr;
}

cam_edge_use* cam_corner_use_new(const cam_edge_use* a, const cam_edge_use* b, const geo_point* tangentIn,
                                 const geo_point* tangentOut)
{
    geo_point e, s;
    if (!tangentIn || !tangentOut || !cam_edge_use_end_point(a, &e) || !cam_edge_use_start_point(b, &s))
        return nullptr;
    return cornerUseAt(a, e, s, *tangentIn, *tangentOut);
}

namespace {

// Makes the uses, in a list of their own, the loose working uses of the contour: each whose
// source use (the contour's use in the same place, or the use itself when the uses were taken
// out of the contour) has a distance of its own in overrides gets the same in workingOverrides,
// and an open contour's get their caps. Frees the uses and returns null when out of memory.
geo_list* looseWorkingUses(const cam_contour* contour, geo_list* uses, double d, const geo_list* overrides,
                           geo_list* workingOverrides)
{
    // Most offsets have no overrides: the list is looked at once.
    const bool anyOverride = geo_list_count(overrides) > 0;
    geo_list_node* from = geo_list_first(contour->uses);
    for (geo_list_node* n = geo_list_first(uses); n; n = geo_node_next(n), from = geo_node_next(from)) {
        auto* use = dataOf<cam_edge_use>(n);
        const cam_edge_use* source = from ? dataOf<cam_edge_use>(from) : use;
        const cam_offset_override* o = anyOverride ? cam_edge_use_find_override(overrides, source) : nullptr;
        if (o && workingOverrides && !cam_offset_overrides_set(workingOverrides, use, nullptr, o->distance)) {
            freeUses(uses);
            return nullptr;
        }
        use->contour = nullptr;
    }
    if (!contour->closed && !cam_contour_offset_caps(d, overrides, workingOverrides, uses)) {
        freeUses(uses);
        return nullptr;
    }
    return uses;
}

} // namespace

geo_list* cam_contour_offset_copy(const cam_contour* contour, double d, const geo_list* overrides,
                                  geo_list* workingOverrides)
{
    if (!contour || !geo_list_count(contour->uses))
        return nullptr;
    geo_list* uses = geo_list_new();
    for (geo_list_node* n = geo_list_first(contour->uses); uses && n; n = geo_node_next(n)) {
        cam_edge_use* copy = cam_edge_use_copy(dataOf<cam_edge_use>(n));
        if (!copy || !geo_list_append(uses, copy)) {
            if (copy)
                cam_edge_use_free(copy);
            freeUses(uses);
            return nullptr;
        }
    }
    return uses ? looseWorkingUses(contour, uses, d, overrides, workingOverrides) : nullptr;
}

geo_list* cam_contour_offset_take(cam_contour* contour, double d, const geo_list* overrides,
                                  geo_list* workingOverrides)
{
    if (!contour || !geo_list_count(contour->uses))
        return nullptr;
    geo_list* uses = geo_list_splice(geo_list_new(), contour->uses);
    return uses ? looseWorkingUses(contour, uses, d, overrides, workingOverrides) : nullptr;
}

bool cam_contour_offset_caps(double, const geo_list* overrides, geo_list* workingOverrides, geo_list* uses)
{
    auto* first = static_cast<cam_edge_use*>(geo_list_first_data(uses));
    auto* last = static_cast<cam_edge_use*>(geo_list_last_data(uses));
    if (!first || !last)
        return false;
    cam_edge_use* start = capOf(first, true);
    cam_edge_use* end = capOf(last, false);
    if (!start || !end || !inheritDistance(overrides, workingOverrides, first, start) ||
        !inheritDistance(overrides, workingOverrides, last, end) || !geo_list_push(uses, start, 1)) {
        cam_edge_use_free(start);
        cam_edge_use_free(end);
        return false;
    }
    if (!geo_list_append(uses, end)) {
        cam_edge_use_free(end);
        return false;
    }
    last->corner = CAM_CORNER_TANGENT;
    return true;
}

geo_list* cam_contour_offset_pieces(const cam_contour* contour, geo_list* uses, double d,
                                    const geo_list* workingOverrides, geo_list* pieceOverrides)
{
    geo_list* pieces = contour && uses ? geo_list_new() : nullptr;
    if (!pieces)
        return nullptr;
    const double tol = geo_point_tolerance();
    cam_contour* piece = nullptr;
    cam_edge_use* a = nullptr;
    cam_edge_use* first = nullptr;
    double da = d, dFirst = d;
    bool ok = true;
    const bool anyOverride = geo_list_count(workingOverrides) > 0;
    PieceJoint before;
    // Each use leaves the working list as it joins a piece.
    while (ok && geo_list_count(uses)) {
        auto* b = static_cast<cam_edge_use*>(geo_list_first_data(uses));
        const cam_offset_override* own = anyOverride ? cam_edge_use_find_override(workingOverrides, b) : nullptr;
        const double db = own ? cam_offset_override_signed(own, d) : d;
        const PieceJoint joint = a ? pieceJointOf(a, b, &before) : PieceJoint{};
        before = joint;
        const bool equal = std::fabs(da - db) <= tol;
        if (a && joint.code != CAM_CORNER_CONCAVE && equal) {
            if (joint.code == CAM_CORNER_CONVEX) {
                ok = pushOrFree(piece, joiningCorner(a, b, joint));
                a->corner = CAM_CORNER_TANGENT;
            }
        } else {
            // A new piece where the offsets stop meeting.
            piece = newPiece(a || !contour->source ? contour : contour->source, pieces);
            const bool ownDistance = a ? std::fabs(db - d) > tol : own != nullptr;
            ok = piece && (!ownDistance || !pieceOverrides || cam_offset_overrides_set(pieceOverrides, piece, nullptr, db));
        }
        ok = ok && takeIntoPiece(uses, piece);
        if (!a) {
            first = b;
            dFirst = db;
        }
        a = b;
        da = db;
    }
    if (ok && contour->closed && first && a != first) {
        const PieceJoint joint = pieceJointOf(a, first, &before);
        if (joint.code == CAM_CORNER_CONVEX && std::fabs(da - dFirst) <= tol) {
            ok = pushOrFree(piece, joiningCorner(a, first, joint));
            a->corner = CAM_CORNER_TANGENT;
        }
    }
    if (!ok) {
        freeUses(uses);
        freeContourList(pieces);
        return nullptr;
    }
    for (geo_list_node* n = geo_list_first(pieces); n; n = geo_node_next(n))
        updateClosed(dataOf<cam_contour>(n));
    geo_list_delete(uses);
    return pieces;
}

void cam_edge_offset_with_corner_mode(const cam_offset_options* options, geo_list* edges, geo_edge* arc)
{
    const int mode = options ? options->corner_mode : CAM_CORNER_MODE_ROUND;
    geo_list_node* node = geo_list_find(edges, arc);
    geo_point s, e;
    if ((mode != CAM_CORNER_MODE_SHARP && mode != CAM_CORNER_MODE_SQUARE) || !node || arc->type != GEO_EDGE_ARC ||
        !geo_edge_start_point(arc, &s) || !geo_edge_end_point(arc, &e))
        return;
    const double b = geo_arc_bulge(static_cast<const geo_arc*>(arc->curve));
    // The chord and its right normal, both unscaled.
    const geo_point chord = {e.x - s.x, e.y - s.y}, normal = {chord.y, -chord.x};
    geo_point corners[4];
    int count = 0;
    corners[count++] = s;
    if (mode == CAM_CORNER_MODE_SHARP && std::fabs(b) < 1 - geo_numeric_tolerance()) {
        // Where the tangents at both ends meet, above the chord's middle.
        const double rise = b / (1 - b * b);
        corners[count++] = {(s.x + e.x) / 2 + rise * normal.x, (s.y + e.y) / 2 + rise * normal.y};
    } else {
        // Cut across by the tangent at the arc's middle, where it meets the end tangents; at a
        // half turn or more the sharp corner lies arbitrarily far out, so it is cut too.
        const double q = (1 - b * b) / 4, rise = b / 2;
        corners[count++] = {s.x + q * chord.x + rise * normal.x, s.y + q * chord.y + rise * normal.y};
        corners[count++] = {e.x - q * chord.x + rise * normal.x, e.y - q * chord.y + rise * normal.y};
    }
    corners[count++] = e;
    geo_edge* lines[3] = {};
    geo_list_node* nodes[3] = {node};
    int made = 0;
    bool ok = true;
    for (int k = 0; k + 1 < count && ok; ++k)
        if (!geo_point_equal(&corners[k], &corners[k + 1]))
            ok = (lines[made++] = geo_edge_new_line(&corners[k], &corners[k + 1])) != nullptr;
    for (int k = 1; k < made && ok; ++k)
        ok = (nodes[k] = geo_list_insert_after(edges, nodes[k - 1], lines[k])) != nullptr;
    if (!ok || !made) {
        // Out of memory: the round join stays.
        for (int k = 1; k < made; ++k)
            if (nodes[k])
                geo_list_remove(edges, nodes[k]);
        for (geo_edge* line : lines)
            geo_edge_free(line);
        return;
    }
    for (int k = 0; k < made; ++k)
        geo_edge_inherit_tag(arc, lines[k]);
    node->data = lines[0];
    geo_edge_free(arc);
}

namespace {

// Wraps the offset edge in a use like the source use, appended to out; false (the edge freed)
// when out of memory.
cam_edge_use* appendOffsetUse(const cam_edge_use* use, geo_edge* edge, geo_list* out)
{
    cam_edge_use* offset = cam_edge_use_new(nullptr, edge, use->direction);
    if (!offset || !geo_list_append(out, offset)) {
        if (offset)
            cam_edge_use_free(offset);
        else
            geo_edge_free(edge);
        return nullptr;
    }
    offset->flags = use->flags;
    offset->source = use->source ? use->source : const_cast<cam_edge_use*>(use);
    return offset;
}

} // namespace

bool cam_edge_use_offset(const cam_edge_use* use, double d, const cam_offset_options* options, geo_list* out)
{
    if (!use || !use->edge || !out)
        return false;
    // The edge's right side is the use's left side when the use runs backwards.
    const double right = d * use->direction;
    const int type = use->edge->type;
    const int mode = options ? options->corner_mode : CAM_CORNER_MODE_ROUND;
    const bool polygon = type == GEO_EDGE_CORNER && (mode == CAM_CORNER_MODE_SHARP || mode == CAM_CORNER_MODE_SQUARE);
    cam_edge_use* last = nullptr;
    if ((type == GEO_EDGE_LINE || type == GEO_EDGE_ARC || type == GEO_EDGE_CORNER) && !polygon) {
        // One edge: no list to gather it in.
        geo_edge* edge = geo_edge_offset(use->edge, right);
        if (!edge)
            return false;
        last = appendOffsetUse(use, edge, out);
    } else {
        geo_list* edges = geo_list_new();
        const int made = edges ? geo_edge_offset_into(use->edge, right, edges) : 0;
        if (made > 0 && polygon)
            cam_edge_offset_with_corner_mode(options, edges, static_cast<geo_edge*>(geo_list_first_data(edges)));
        if (use->direction < 0)
            geo_list_reverse(edges);
        while (geo_list_count(edges)) {
            auto* edge = static_cast<geo_edge*>(geo_list_first_data(edges));
            geo_list_remove_first(edges);
            if (cam_edge_use* offset = appendOffsetUse(use, edge, out))
                last = offset;
        }
        geo_list_delete(edges);
        if (made <= 0)
            return false;
    }
    if (last)
        last->corner = use->corner;
    return true;
}

namespace {

// cam_edge_use_offset; where it fails, the chain breaks after what was made so far.
bool offsetUseInChain(const cam_edge_use* use, double d, const cam_offset_options* options, geo_list* out)
{
    if (cam_edge_use_offset(use, d, options, out))
        return true;
    if (auto* last = static_cast<cam_edge_use*>(geo_list_last_data(out)))
        last->corner = CAM_CORNER_UNKNOWN;
    return false;
}

} // namespace

bool cam_edge_uses_offset(double d, const cam_offset_options* options, const geo_list* uses, geo_list* out)
{
    bool all = true;
    for (geo_list_node* n = geo_list_first(uses); n; n = geo_node_next(n))
        all = offsetUseInChain(dataOf<cam_edge_use>(n), d, options, out) && all;
    return all;
}

namespace {

// Moves a line use onto its offset by d to the right of travel, as cam_edge_use_offset makes
// it: the line record is offset in place, the joint values are those of a new use. False,
// nothing changed, where the kernel would not offset the edge.
bool moveLineUseToOffset(cam_edge_use* use, double d)
{
    geo_edge* edge = use->edge;
    const double right = d * use->direction;
    if (!edge || edge->type != GEO_EDGE_LINE || !edge->curve || !std::isfinite(right) || !use->source)
        return false;
    auto* line = static_cast<geo_line*>(edge->curve);
    geo_line_offset(line, right, line);
    geo_edge_update_bbox(edge);
    use->contour = nullptr;
    use->corner_values[0] = use->corner_values[1] = 0;
    return true;
}

// Turns a corner use into the arc about its vertex that cam_edge_use_offset makes of it in the
// round mode: the use and edge records stay, the corner record becomes the arc's. False,
// nothing changed, in the other modes and where the kernel would not offset the corner.
bool moveCornerUseToOffset(cam_edge_use* use, double d, const cam_offset_options* options)
{
    const double right = d * use->direction;
    const int mode = options ? options->corner_mode : CAM_CORNER_MODE_ROUND;
    if (!std::isfinite(right) || !use->source || mode == CAM_CORNER_MODE_SHARP || mode == CAM_CORNER_MODE_SQUARE ||
        !geo_edge_corner_to_arc(use->edge, right))
        return false;
    use->contour = nullptr;
    use->corner_values[0] = use->corner_values[1] = 0;
    return true;
}

// cam_edge_uses_offset over a piece's own uses, in their list: a line use, and a corner use in
// the round mode, becomes its offset where it lies; any other is replaced by what its offset
// makes. Where one fails, the use made before it gets code CAM_CORNER_UNKNOWN; running out of
// memory counts as a failure.
bool offsetPieceUses(double d, const cam_offset_options* options, geo_list* uses)
{
    bool all = true;
    geo_list* made = nullptr;
    for (geo_list_node* n = geo_list_first(uses); n;) {
        geo_list_node* next = geo_node_next(n);
        auto* use = dataOf<cam_edge_use>(n);
        if (moveLineUseToOffset(use, d) || moveCornerUseToOffset(use, d, options)) {
            n = next;
            continue;
        }
        made = made ? made : geo_list_new();
        const bool offset = made && cam_edge_use_offset(use, d, options, made);
        while (auto* offsetUse = static_cast<cam_edge_use*>(geo_list_first_data(made))) {
            geo_list_remove_first(made);
            if (!geo_list_insert_before(uses, n, offsetUse)) {
                cam_edge_use_free(offsetUse);
                all = false;
            }
        }
        if (!offset) {
            if (n->previous)
                dataOf<cam_edge_use>(n->previous)->corner = CAM_CORNER_UNKNOWN;
            all = false;
        }
        geo_list_remove(uses, n);
        cam_edge_use_free(use);
        n = next;
    }
    geo_list_delete(made);
    return all;
}

// Rebuilds what was made of a piece whose offset failed: chains by nearest ends, the extra
// chains as contours of their own in the result, the last one in the piece.
bool rechain(cam_contour* piece, geo_list* made, geo_list* result)
{
    const double limit = kTrimLimitTolerances * geo_point_tolerance();
    while (geo_list_count(made)) {
        geo_list* chain = geo_list_new();
        if (!chain)
            return false;
        if (cam_uses_chain_nearest(made, geo_point_tolerance(), chain)) {
            for (geo_list_node* n = geo_list_first(chain); n; n = geo_node_next(n))
                dataOf<cam_edge_use>(n)->contour = piece;
            geo_list_splice(piece->uses, chain);
            geo_list_delete(chain);
            cam_contour_update_bbox(piece);
            cam_contour_update_closed(piece);
            cam_contour_close_by_trim(piece, limit);
            return true;
        }
        cam_contour* extra = cam_contour_new(nullptr, chain);
        if (!extra || !geo_list_append(result, extra)) {
            if (extra)
                cam_contour_free(extra);
            else
                freeUses(chain);
            return false;
        }
        extra->source = piece;
        cam_contour_close_by_trim(extra, limit);
    }
    return true;
}

} // namespace

geo_list* cam_contour_offset_raw(geo_list* pieces, double d, const cam_offset_options* options,
                                 const geo_list* pieceOverrides)
{
    geo_list* result = pieces ? geo_list_new() : nullptr;
    // Pieces left empty are freed only at the end: a contour made meanwhile could take the
    // address that keys a freed piece's distance.
    geo_list* empty = result ? geo_list_new() : nullptr;
    if (!empty) {
        geo_list_delete(result);
        return nullptr;
    }
    bool failed = false, ok = true;
    while (ok && geo_list_count(pieces)) {
        geo_list_node* node = geo_list_first(pieces);
        auto* piece = dataOf<cam_contour>(node);
        const cam_offset_override* own = cam_offset_override_find(pieceOverrides, piece, nullptr);
        const double distance = std::fabs(own ? own->distance : d);
        // After one failure the run's later pieces are rebuilt too.
        failed = !offsetPieceUses(distance, options, piece->uses) || failed;
        if (!failed) {
            // Its closed flag follows once gap repair has run.
            for (geo_list_node* n = geo_list_first(piece->uses); n; n = geo_node_next(n))
                dataOf<cam_edge_use>(n)->contour = piece;
            updateBox(piece);
        } else {
            geo_list* made = geo_list_new();
            ok = made && rechain(piece, geo_list_splice(made, piece->uses), result);
            freeUses(made);
        }
        // The piece moves on with its node.
        geo_list_move_range(pieces, node, geo_node_next(node), ok && geo_list_count(piece->uses) ? result : empty);
    }
    freeContourList(empty);
    if (!ok) {
        freeContourList(result);
        return nullptr;
    }
    cam_contours_close_gaps(result, std::fabs(d) * kGapStepPerDistance);
    return result;
}

int cam_uses_chain_nearest(geo_list* uses, double tolerance, geo_list* out)
{
    if (!uses || !out)
        return 0;
    if (!geo_list_count(uses))
        return 1;
    const double tol = std::max(geo_point_tolerance(), tolerance);
    auto* firstUse = static_cast<cam_edge_use*>(geo_list_first_data(uses));
    if (!geo_list_append(out, firstUse))
        return 0;
    geo_list_remove_first(uses);
    // Where a use can join: after the chain's end as it runs (10) or reversed (11), before its
    // start reversed (0) or as it runs (1); preferred in that order.
    constexpr int kKinds[4] = {10, 11, 0, 1};
    while (geo_list_count(uses)) {
        geo_point cs, ce;
        cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_list_first_data(out)), &cs);
        cam_edge_use_end_point(static_cast<cam_edge_use*>(geo_list_last_data(out)), &ce);
        geo_list_node* best = nullptr;
        int kind = 0;
        double nearest = std::numeric_limits<double>::infinity();
        for (geo_list_node* n = geo_list_first(uses); n; n = geo_node_next(n)) {
            geo_point us, ue;
            if (!cam_edge_use_start_point(dataOf<cam_edge_use>(n), &us) ||
                !cam_edge_use_end_point(dataOf<cam_edge_use>(n), &ue))
                continue;
            const double gaps[4] = {geo_point_dist(&ce, &us), geo_point_dist(&ce, &ue), geo_point_dist(&cs, &us),
                                    geo_point_dist(&cs, &ue)};
            for (int k = 0; k < 4; ++k)
                if (gaps[k] < nearest) {
                    nearest = gaps[k];
                    best = n;
                    kind = kKinds[k];
                }
        }
        if (!best || nearest > tol)
            return 0;
        auto* use = dataOf<cam_edge_use>(best);
        geo_list_remove(uses, best);
        if (kind == 0 || kind == 11)
            use->direction = -use->direction;
        if (!geo_list_push(out, use, kind == 0 || kind == 1 ? 1 : 0)) {
            cam_edge_use_free(use);
            return 0;
        }
    }
    return 1;
}

namespace {

// closeGap past its first test, for a's end e and b's start s.
bool repairGap(cam_edge_use* a, cam_edge_use* b, const geo_point& e, const geo_point& s, double step)
{
    const double window = kGapWindowPerStep * step;
    const double gap = geo_point_dist(&e, &s);
    if (!(gap < window && gap > kGapFloor))
        return false;
    geo_point mid, meet;
    geo_point_mid(&e, &s, &mid);
    geo_list* hits = geo_list_new();
    if (!hits)
        return false;
    const int found = geo_edge_intersect(a->edge, b->edge, hits);
    bool move = found == 0 && !geo_list_count(hits);
    meet = mid;
    if (found > 0 && geo_list_count(hits) == 1) {
        const auto* h = static_cast<const geo_hit*>(geo_list_first_data(hits));
        meet = {h->x, h->y};
        move = geo_point_dist(&meet, &mid) < window;
    } else if (found > 0 && geo_list_count(hits) == 2) {
        const auto* h1 = static_cast<const geo_hit*>(geo_list_first_data(hits));
        const auto* h2 = static_cast<const geo_hit*>(geo_list_last_data(hits));
        const geo_point p1 = {h1->x, h1->y}, p2 = {h2->x, h2->y};
        geo_point_mid(&p1, &p2, &meet);
        move = geo_point_dist(&p1, &p2) < window && geo_point_dist(&meet, &mid) < window;
    }
    geo_list_delete_with(hits, geo_free_data);
    if (!move)
        return false;
    const double la = geo_edge_length(a->edge), lb = geo_edge_length(b->edge);
    if (la > kStretchRatio * lb) {
        cam_edge_use_rebuild_end(a, &s, true);
    } else if (lb > kStretchRatio * la) {
        cam_edge_use_rebuild_end(b, &e, false);
    } else {
        cam_edge_use_rebuild_end(a, &meet, true);
        cam_edge_use_rebuild_end(b, &meet, false);
    }
    return true;
}

// cam_edge_uses_close_gap; true when it rebuilt a use.
inline bool closeGap(cam_edge_use* a, cam_edge_use* b, double step)
{
    geo_point e, s;
    if (!a || !b || a == b || !useEnd(a, false, &e) || !useEnd(b, true, &s))
        return false;
    // Most joints of a raw offset meet, and those between pieces mostly lie far apart: a gap
    // clearly below the floor or clearly beyond the window is told by its square.
    const double dx = e.x - s.x, dy = e.y - s.y, square = dx * dx + dy * dy;
    const double window = kGapWindowPerStep * step;
    return !(square < kGapFloor * kGapFloor / 4) && !(square > kClearlyBeyond * window * window) &&
           repairGap(a, b, e, s, step);
}

} // namespace

void cam_edge_uses_close_gap(cam_edge_use* a, cam_edge_use* b, double step)
{
    closeGap(a, b, step);
}

void cam_contours_close_gaps(geo_list* contours, double step)
{
    // Only a contour whose uses were rebuilt needs its box again.
    std::vector<char> rebuilt;
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
        auto* contour = dataOf<cam_contour>(n);
        bool changed = false;
        for (geo_list_node* u = geo_list_first(contour->uses); u && geo_node_next(u); u = geo_node_next(u))
            changed = closeGap(dataOf<cam_edge_use>(u), dataOf<cam_edge_use>(geo_node_next(u)), step) || changed;
        if (!rebuilt.empty() && closeGap(cam_contour_last_use(dataOf<cam_contour>(n->previous)),
                                         cam_contour_first_use(contour), step)) {
            rebuilt.back() = true;
            changed = true;
        }
        rebuilt.push_back(changed);
    }
    if (!rebuilt.empty() && closeGap(cam_contour_last_use(static_cast<cam_contour*>(geo_list_last_data(contours))),
                                     cam_contour_first_use(static_cast<cam_contour*>(geo_list_first_data(contours))),
                                     step)) {
        rebuilt.front() = true;
        rebuilt.back() = true;
    }
    size_t k = 0;
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n), ++k) {
        if (rebuilt[k])
            updateBox(dataOf<cam_contour>(n));
        updateClosed(dataOf<cam_contour>(n));
    }
}
