#include "geometry/cam/offset/RawOffset.h"

#include "geometry/cam/combine/Combine.h"
#include "geometry/cam/model/ContourCuts.h"
#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/classify/EdgeEndGrid.h"
#include "geometry/cam/model/JointClosing.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/cam/model/WalkedOrientation.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Gap repair: the step is this fraction of the distance (a hundredth of a degree of arc at
// radius |d|), the window a little wider than the step; gaps up to the floor are left alone
// (gapFloor).
constexpr double kGapStepPerDistance = 0.01 * 0.0174532925199433;
constexpr double kGapWindowPerStep = 1.1;
constexpr double kGapFloor = 1e-6;
// A squared gap this many times the squared window is beyond the window, however rounded.
constexpr double kClearlyBeyond = 1.001;
// A use this many times longer than its neighbour keeps its end; the short one moves.
constexpr double kStretchRatio = 10;
// Closing a rebuilt piece by trimming reaches this many point tolerances.
constexpr double kTrimLimitTolerances = 10;

// Whether the first use's start and the last one's end are one point, as
// cam_contour_update_closed finds for a contour from first to last.
bool endsMeet(const cam_edge_use* first, const cam_edge_use* last)
{
    geo_point s, e;
    return first && last && useEnd(first, true, &s) && useEnd(last, false, &e) && geo_point_equal(&s, &e);
}

// cam_contour_update_closed with the ends read as useEnd reads them: pieces and raw contours
// are many on an inward offset, one use each.
void updateClosed(cam_contour* contour)
{
    contour->closed = endsMeet(static_cast<const cam_edge_use*>(geo_list_first_data(contour->uses)),
                               static_cast<const cam_edge_use*>(geo_list_last_data(contour->uses)));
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

// The largest gap repair leaves alone: kGapFloor, but no more than a loop of untangled pieces
// reaches across. The offsets of two uses whose joint turns by less than the corner threshold
// stand the distance times the turn apart: at the kernel's default tolerance a turn of 2e-8 at
// a distance of 0.09 left 2e-9, beyond the loop's reach (1e-9), and the loop stopped there.
inline double gapFloor()
{
    return std::fmin(kGapFloor, CAM_LOOP_REACH_TOLERANCES * geo_point_tolerance());
}

// Whether gap repair must weigh the joint from a use's end e to the next one's start s. Most
// joints of a raw offset meet, and those between pieces mostly lie far apart: a gap clearly
// below the floor or clearly beyond the window is told by its square.
inline bool gapToWeigh(const geo_point& e, const geo_point& s, double step)
{
    const double dx = e.x - s.x, dy = e.y - s.y, square = dx * dx + dy * dy;
    const double window = kGapWindowPerStep * step;
    const double floor = gapFloor();
    return !(square < floor * floor / 4) && !(square > kClearlyBeyond * window * window);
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

// cam_corner_use_new from a's end point e and b's start point s, its edge made by
// makeEdge(vertex, tangentIn, tangentOut).
template <class MakeEdge>
cam_edge_use* cornerUseAt(const cam_edge_use* a, const geo_point& e, const geo_point& s, const geo_point& tangentIn,
                          const geo_point& tangentOut, MakeEdge&& makeEdge)
{
    geo_point vertex;
    geo_point_mid(&e, &s, &vertex);
    geo_edge* edge = makeEdge(vertex, tangentIn, tangentOut);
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
// both are known, whether b is a line (found with them), and its code.
struct PieceJoint {
    geo_point t1, t2;
    bool tangents = false;
    bool lineAfter = false;
    int code = CAM_CORNER_UNKNOWN;
};

// Classifies the joint as cam_edge_use_convexity does. The joint before, when given, lends a
// line its start tangent as its end tangent: a line's unit tangent is the same all along. The
// cut changes no use's edge before it has weighed both its joints.
PieceJoint pieceJointOf(cam_edge_use* a, const cam_edge_use* b, const PieceJoint* before = nullptr)
{
    PieceJoint j;
    if (!a || !b || !a->edge || !b->edge)
        return j;
    const bool carried = before && before->tangents && before->lineAfter;
    if (carried)
        j.t1 = before->t2;
    j.tangents = (carried || unitTangent(a, false, &j.t1)) && unitTangent(b, true, &j.t2, &j.lineAfter);
    j.code = cam_edge_use_convexity_from(a, b, j.tangents ? &j.t1 : nullptr, j.tangents ? &j.t2 : nullptr);
    return j;
}

// The working use joins the piece whose run of working uses it ends for now: it takes the piece
// as its contour and the piece's box, which holds its uses' boxes, grows by its own, as
// cam_contour_push_use_deferred would. False for a use without edge.
bool joinPiece(cam_edge_use* use, cam_contour* piece, bool firstUse)
{
    if (!use->edge)
        return false;
    use->contour = piece;
    if (firstUse)
        piece->box = use->edge->box;
    else
        geo_bbox_add_box(&piece->box, &use->edge->box);
    return true;
}

// Puts the corner use that joins a, inside the piece, to the use after it (which starts at s,
// null when it has none, and has the given flags) into the working list before the node (at
// its end when the node is null); of their origin when they share it. The sink makes its edge:
// cornerEdge(piece, vertex, tangentIn, tangentOut). The piece's box grows by the vertex, where
// the corner lies before its offset. Its node, or null when it has no tangents or start, or
// when out of memory.
template <class Sink>
geo_list_node* insertCorner(geo_list* uses, geo_list_node* node, const cam_edge_use* a, const geo_point* s,
                            std::uint32_t nextFlags, const PieceJoint& joint, cam_contour* piece, Sink& sink)
{
    geo_point e, vertex;
    const auto makeEdge = [piece, &sink, &vertex](const geo_point& at, const geo_point& in, const geo_point& out) {
        vertex = at;
        return sink.cornerEdge(piece, at, in, out);
    };
    cam_edge_use* corner =
        joint.tangents && s && useEnd(a, false, &e) ? cornerUseAt(a, e, *s, joint.t1, joint.t2, makeEdge) : nullptr;
    geo_list_node* at = !corner ? nullptr : node ? geo_list_insert_before(uses, node, corner) : geo_list_append(uses, corner);
    if (!at) {
        cam_edge_use_free(corner);
        return nullptr;
    }
    if (a->flags & nextFlags & CAM_USE_BOUNDARY)
        corner->flags = CAM_USE_BOUNDARY;
    else if ((a->flags | nextFlags) & CAM_USE_ISLAND)
        corner->flags = CAM_USE_ISLAND;
    corner->corner = CAM_CORNER_TANGENT;
    corner->contour = piece;
    geo_bbox box;
    geo_bbox_from_point(&box, &vertex);
    geo_bbox_add_box(&piece->box, &box);
    return at;
}

// The joint that closes a closed contour, from its last use back to its first, weighed before
// the cut hands either on: its classification, and the first use's start and flags.
struct ClosingJoint {
    PieceJoint joint;
    geo_point start{};
    bool started = false;
    std::uint32_t flags = 0;
};

// The unit start tangent the joint found for the use after it; null when it found none.
const geo_point* startTangent(const PieceJoint& joint)
{
    return joint.tangents ? &joint.t2 : nullptr;
}

// Cuts the working uses into pieces as cam_contour_offset_pieces describes, in one walk, and
// hands on, in order, each use once both its joints are decided, and each piece once its run of
// working uses is whole. The sink's use(uses, node, piece, unit start tangent or null) and
// corner(uses, node, piece), for a corner use, may replace the node by others; its
// piece(uses, end, piece) takes the nodes from the working list's first up to end (the tail
// when null); join(use, piece, first) gives a use its piece; cornerEdge makes corner edges.
// False when out of memory or a sink fails; the pieces made are in pieces.
template <class Sink>
bool cutPieces(const cam_contour* contour, geo_list* uses, double d, const geo_list* workingOverrides,
               geo_list* pieceOverrides, geo_list* pieces, Sink& sink)
{
    const double tol = geo_point_tolerance();
    auto* firstUse = static_cast<cam_edge_use*>(geo_list_first_data(uses));
    auto* lastUse = static_cast<cam_edge_use*>(geo_list_last_data(uses));
    // Weighed first: the walk's sink may offset the first use before the last one is reached.
    // Weighed without the joint before it, which lends a line its start tangent as its end
    // tangent: for a line that is the tangent unitTangent finds afresh, to the bit.
    ClosingJoint closing;
    const bool closes = contour->closed && firstUse && lastUse != firstUse;
    if (closes) {
        closing.joint = pieceJointOf(lastUse, firstUse);
        closing.started = closing.joint.tangents && useEnd(firstUse, true, &closing.start);
        closing.flags = firstUse->flags;
    }
    cam_contour* piece = nullptr;
    cam_edge_use* a = nullptr;
    geo_list_node* aNode = nullptr;
    double da = d, dFirst = d;
    bool ok = true;
    const bool anyOverride = geo_list_count(workingOverrides) > 0;
    PieceJoint before;
    // The uses stay in the working list, corner uses put in among them, until their piece ends:
    // the piece then takes their run of nodes at once. Nothing edits the list past the use at
    // hand, which the records are read ahead of.
    cam_use_read_ahead ahead(geo_list_first(uses), true);
    for (geo_list_node* n = geo_list_first(uses); ok && n; n = geo_node_next(n)) {
        ahead.step();
        auto* b = dataOf<cam_edge_use>(n);
        const cam_offset_override* own = anyOverride ? cam_edge_use_find_override(workingOverrides, b) : nullptr;
        const double db = own ? cam_offset_override_signed(own, d) : d;
        const PieceJoint joint = a ? pieceJointOf(a, b, &before) : PieceJoint{};
        // The joint into a: a's unit start tangent, which its offset may take.
        const PieceJoint intoA = before;
        before = joint;
        const bool equal = std::fabs(da - db) <= tol;
        const bool starts = !a || joint.code == CAM_CORNER_CONCAVE || !equal;
        if (!starts) {
            geo_list_node* corner = nullptr;
            if (joint.code == CAM_CORNER_CONVEX) {
                geo_point s;
                corner = insertCorner(uses, n, a, joint.tangents && useEnd(b, true, &s) ? &s : nullptr, b->flags, joint,
                                      piece, sink);
                ok = corner != nullptr;
                a->corner = CAM_CORNER_TANGENT;
            }
            ok = ok && sink.use(uses, aNode, piece, startTangent(intoA)) && (!corner || sink.corner(uses, corner, piece));
        } else {
            // A new piece where the offsets stop meeting; the piece before is whole.
            if (piece)
                ok = sink.use(uses, aNode, piece, startTangent(intoA)) && sink.piece(uses, n, piece);
            piece = ok ? newPiece(a || !contour->source ? contour : contour->source, pieces) : nullptr;
            const bool ownDistance = a ? std::fabs(db - d) > tol : own != nullptr;
            ok = piece && (!ownDistance || !pieceOverrides || cam_offset_overrides_set(pieceOverrides, piece, nullptr, db));
        }
        ok = ok && sink.join(b, piece, starts);
        if (!a)
            dFirst = db;
        a = b;
        aNode = n;
        da = db;
    }
    if (!ok || !piece)
        return ok;
    geo_list_node* corner = nullptr;
    if (closes && closing.joint.code == CAM_CORNER_CONVEX && std::fabs(da - dFirst) <= tol) {
        corner = insertCorner(uses, nullptr, a, closing.started ? &closing.start : nullptr, closing.flags, closing.joint,
                              piece, sink);
        a->corner = CAM_CORNER_TANGENT;
        if (!corner)
            return false;
    }
    return sink.use(uses, aNode, piece, startTangent(before)) && (!corner || sink.corner(uses, corner, piece)) &&
           sink.piece(uses, nullptr, piece);
}

// Moves the working list's nodes up to end (all when null) to the piece's uses.
void takeRun(geo_list* uses, geo_list_node* end, cam_contour* piece)
{
    if (end)
        geo_list_move_range(uses, geo_list_first(uses), end, piece->uses);
    else
        geo_list_splice(piece->uses, uses);
}

// Cutting alone: each piece takes its run of working uses as they are.
struct KeepCut {
    bool join(cam_edge_use* use, cam_contour* piece, bool firstUse) { return joinPiece(use, piece, firstUse); }
    bool use(geo_list*, geo_list_node*, cam_contour*, const geo_point*) { return true; }
    bool corner(geo_list*, geo_list_node*, cam_contour*) { return true; }
    geo_edge* cornerEdge(cam_contour*, const geo_point& vertex, const geo_point& in, const geo_point& out)
    {
        return geo_edge_new_corner(&vertex, &in, &out);
    }
    bool piece(geo_list* uses, geo_list_node* end, cam_contour* piece)
    {
        takeRun(uses, end, piece);
        updateClosed(piece);
        return true;
    }
};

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
    return cornerUseAt(a, e, s, *tangentIn, *tangentOut, [](const geo_point& vertex, const geo_point& in, const geo_point& out) {
        return geo_edge_new_corner(&vertex, &in, &out);
    });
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
    // The copier's records, taken from the pools looked up once; its contour only hands them on.
    cam_contour* copy = cam_contour_copy_span(contour, nullptr, nullptr);
    geo_list* uses = copy ? geo_list_splice(geo_list_new(), copy->uses) : nullptr;
    cam_contour_free(copy);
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
    KeepCut keep;
    if (!cutPieces(contour, uses, d, workingOverrides, pieceOverrides, pieces, keep)) {
        freeUses(uses);
        freeContourList(pieces);
        return nullptr;
    }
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

// closeGap past its first test, for a's end e and b's start s.
bool repairGap(cam_edge_use* a, cam_edge_use* b, const geo_point& e, const geo_point& s, double step)
{
    const double window = kGapWindowPerStep * step;
    const double gap = geo_point_dist(&e, &s);
    if (!(gap < window && gap > gapFloor()))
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
    return gapToWeigh(e, s, step) && repairGap(a, b, e, s, step);
}

// What the offset walk found of a raw contour: with walked set, its closed flag is written, and
// toWeigh says whether any joint inside it, or from the contour before it, needs gap repair's
// look.
struct Settled {
    bool walked = false;
    bool toWeigh = true;
};

// cam_contours_close_gaps, passing over the joints the offset walk found settled until a use is
// rebuilt, and over the closed flags it wrote of contours left as they were.
void closeGaps(geo_list* contours, double step, const std::vector<Settled>* settled)
{
    // Only a contour whose uses were rebuilt needs its box again.
    std::vector<char> rebuilt;
    bool repaired = false;
    size_t k = 0;
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n), ++k) {
        bool changed = false;
        if (!settled || repaired || (*settled)[k].toWeigh) {
            auto* contour = dataOf<cam_contour>(n);
            for (geo_list_node* u = geo_list_first(contour->uses); u && geo_node_next(u); u = geo_node_next(u))
                changed = closeGap(dataOf<cam_edge_use>(u), dataOf<cam_edge_use>(geo_node_next(u)), step) || changed;
            if (!rebuilt.empty() && closeGap(cam_contour_last_use(dataOf<cam_contour>(n->previous)),
                                             cam_contour_first_use(contour), step)) {
                rebuilt.back() = true;
                changed = true;
            }
        }
        rebuilt.push_back(changed);
        repaired = repaired || changed;
    }
    if (!rebuilt.empty() && closeGap(cam_contour_last_use(static_cast<cam_contour*>(geo_list_last_data(contours))),
                                     cam_contour_first_use(static_cast<cam_contour*>(geo_list_first_data(contours))),
                                     step)) {
        rebuilt.front() = true;
        rebuilt.back() = true;
    }
    k = 0;
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n), ++k) {
        if (rebuilt[k]) {
            updateBox(dataOf<cam_contour>(n));
            dataOf<cam_contour>(n)->flags &=
                ~std::uint32_t{CAM_CONTOUR_JOINTS_CLOSED | CAM_CONTOUR_WALKED_CCW | CAM_CONTOUR_WALKED_CW};
        }
        if (rebuilt[k] || !settled || !(*settled)[k].walked)
            updateClosed(dataOf<cam_contour>(n));
    }
}

// Moves a line use onto its offset by d to the right of travel, as cam_edge_use_offset makes
// it: the line record is offset in place, the joint values are those of a new use. False,
// nothing changed, where the kernel would not offset the edge. The use's unit start tangent,
// when given as unitTangent found it, saves normalising its direction again.
bool moveLineUseToOffset(cam_edge_use* use, double d, const geo_point* startTangent)
{
    geo_edge* edge = use->edge;
    const double right = d * use->direction;
    if (!edge || edge->type != GEO_EDGE_LINE || !edge->curve || !std::isfinite(right) || !use->source)
        return false;
    auto* line = static_cast<geo_line*>(edge->curve);
    if (startTangent && lineDirection(use, nullptr)) {
        // That tangent is the record's direction normalised, or, for direction -1, the same
        // negated: normalising is odd, to the bit.
        const geo_point u = use->direction < 0 ? geo_point{-startTangent->x, -startTangent->y} : *startTangent;
        geo_line_offset_unit(line, right, &u, line);
    } else {
        geo_line_offset(line, right, line);
    }
    // geo_edge_update_bbox's step for a line.
    geo_line_bbox(line, edge->start.t, edge->end.t, &edge->box);
    use->contour = nullptr;
    use->corner_values[0] = use->corner_values[1] = 0;
    return true;
}

// Moves an arc use onto its offset by d to the right of travel, as cam_edge_use_offset makes it:
// the arc record is offset in place (geo_edge_offset's step for an arc, from the record as it
// was), the joint values are those of a new use. False, nothing changed, where the kernel would
// not offset the edge: the arc collapses onto its centre.
bool moveArcUseToOffset(cam_edge_use* use, double d)
{
    geo_edge* edge = use->edge;
    const double right = d * use->direction;
    if (!edge || edge->type != GEO_EDGE_ARC || !edge->curve || !std::isfinite(right) || !use->source)
        return false;
    auto* arc = static_cast<geo_arc*>(edge->curve);
    geo_arc offset = *arc;
    if (!geo_arc_offset(arc, right, &offset) || offset.degenerate)
        return false;
    *arc = offset;
    geo_edge_update_bbox(edge);
    use->contour = nullptr;
    use->corner_values[0] = use->corner_values[1] = 0;
    return true;
}

// Whether corners are joined by arcs: any mode but the sharp and the square one.
bool roundCorners(const cam_offset_options* options)
{
    const int mode = options ? options->corner_mode : CAM_CORNER_MODE_ROUND;
    return mode != CAM_CORNER_MODE_SHARP && mode != CAM_CORNER_MODE_SQUARE;
}

// Turns a corner use into the arc about its vertex that cam_edge_use_offset makes of it in the
// round mode: the use and edge records stay, the corner record becomes the arc's. False,
// nothing changed, in the other modes and where the kernel would not offset the corner.
bool moveCornerUseToOffset(cam_edge_use* use, double d, const cam_offset_options* options)
{
    const double right = d * use->direction;
    if (!std::isfinite(right) || !use->source || !roundCorners(options) || !geo_edge_corner_to_arc(use->edge, right))
        return false;
    use->contour = nullptr;
    use->corner_values[0] = use->corner_values[1] = 0;
    return true;
}

// Follows a piece's offset uses as they are made, in order, so that no later pass walks them
// again: each gets the piece as its contour, and the walk finds the piece's box as updateBox
// makes it, its closed flag as updateClosed does, and whether gap repair must weigh any of its
// joints (that from the given use before the piece included). Where told to mark, it flags a
// piece CAM_CONTOUR_JOINTS_CLOSED whose closing at the point tolerance (the gap its loop is
// closed at) would change nothing: every joint, the last one's with the first's included, stays
// (cam_joint_stays) and every use outlasts the closing (cam_joint_use_outlasts); its box is then
// the one closing gives. The loop made of such a piece whole relies on the flag to skip the closing
// (cam_loop_from_pieces): a change to what cam_contour_close_joints edits must be kept there. The
// walk also weighs such a piece's orientation, flagged where proven, which that loop takes on.
class PieceWalk {
public:
    PieceWalk(cam_contour* piece, const cam_edge_use* before, double step, const cam_joint_limits& limits,
              bool markClosed)
        : piece_(piece), step_(step), limits_(limits), asClosed_(markClosed)
    {
        last_ = before;
        lastEnd_ = before && useEnd(before, false, &end_);
    }

    void settle(cam_edge_use* use)
    {
        use->contour = piece_;
        const geo_edge* edge = use->edge;
        // Gaps and the closed flag weigh only differences of ends: a whole record's are read as
        // stored. The box starts from the first use's start as evaluated.
        geo_point start, end;
        bool started = true, ended = true;
        const bool whole = edge && wholeRecordEnds(edge, &start, &end);
        if (!whole) {
            started = useEnd(use, true, &start);
            ended = useEnd(use, false, &end);
        } else if (use->direction < 0) {
            std::swap(start, end);
        }
        toWeigh_ = toWeigh_ || (last_ && lastEnd_ && started && gapToWeigh(end_, start, step_));
        if (!first_) {
            first_ = use;
            firstStart_ = start;
            firstStarted_ = started;
            firstWhole_ = whole;
            geo_point exact;
            boxed_ = useEnd(use, true, &exact);
            if (boxed_)
                geo_bbox_from_point(&box_, &exact);
        } else if (asClosed_) {
            // The first use is weighed with the second (its start found is part of the closed
            // flag): a piece of one use, as most pieces of an inward offset are, is never flagged.
            // Only a piece that may be flagged is weighed, while its records are at hand, and its
            // joints' checks inline: most joints meet to the bit.
            const bool met = end_.x == start.x && end_.y == start.y;
            asClosed_ = started && ended && lastEnd_ && (met || cam_joint_stays(end_, start)) &&
                        (last_ != first_ || weigh(first_, firstWhole_, firstStart_, end_, true)) &&
                        weigh(use, whole, start, end, met);
        }
        if (boxed_ && edge)
            geo_bbox_add_box(&box_, &edge->box);
        last_ = use;
        end_ = end;
        lastEnd_ = ended;
    }

    // Writes the piece's box and closed flag; what the walk found for gap repair.
    Settled finish() const
    {
        if (boxed_)
            piece_->box = box_;
        piece_->closed = first_ && firstStarted_ && lastEnd_ && geo_point_equal(&firstStart_, &end_);
        // Ends apart by more than the tolerance on either axis, as of a piece not closed, are
        // farther apart than the tolerance.
        if (piece_->closed && asClosed_ && last_ != first_ && boxed_ && cam_joint_stays(end_, firstStart_)) {
            piece_->flags |= CAM_CONTOUR_JOINTS_CLOSED;
            int orientation;
            if (orientation_.proven(box_, &orientation))
                piece_->flags |= orientation == CAM_CCW ? CAM_CONTOUR_WALKED_CCW : CAM_CONTOUR_WALKED_CW;
        }
        return {true, toWeigh_};
    }

private:
    // Whether the use, its ends as travelled given, outlasts the closing; if so it is added to
    // the orientation. A whole record's chord and box serve both, read once. Met says whether
    // its start is the end before it to the bit, as the orientation last added it.
    bool weigh(const cam_edge_use* use, bool whole, const geo_point& start, const geo_point& end, bool met)
    {
        if (!whole)
            return weighAny(use, start, end);
        const geo_edge* edge = use->edge;
        const double chord2 = geo_point_dist2(&end, &start);
        if (!limits_.wholeOutlasts(edge, chord2))
            return false;
        orientation_.addWhole(edge, edge->box, start, end, chord2, met);
        return true;
    }
    // weigh for a use over part of its record, or of a kind the orientation does not weigh.
    bool weighAny(const cam_edge_use* use, const geo_point& start, const geo_point& end)
    {
        if (!limits_.outlasts(use, start, end))
            return false;
        orientation_.add(use, start, end);
        return true;
    }

    cam_contour* piece_;
    double step_;
    // The closing's limits at the point tolerance, the gap its loop is closed at.
    const cam_joint_limits& limits_;
    const cam_edge_use* first_ = nullptr;
    const cam_edge_use* last_ = nullptr;
    geo_point firstStart_{}, end_{};
    bool firstStarted_ = false, firstWhole_ = false, lastEnd_ = false, boxed_ = false, toWeigh_ = false;
    bool asClosed_;
    geo_bbox box_{};
    cam_walked_orientation orientation_;
};

// cam_edge_use_offset of the node's use, in its list, what it makes settled in the walk: a line
// or arc use, and a corner use in the round mode, becomes its offset where it lies; any other is
// replaced by what its offset makes (made is the scratch list for that, made when first needed).
// The use's unit start tangent may be given, as moveLineUseToOffset takes it.
// Where it fails, the use before it in the list gets code CAM_CORNER_UNKNOWN; running out of
// memory counts as a failure.
bool offsetNode(double d, const cam_offset_options* options, geo_list* uses, geo_list_node* n, geo_list*& made,
                PieceWalk& walk, const geo_point* startTangent)
{
    auto* use = dataOf<cam_edge_use>(n);
    if (moveLineUseToOffset(use, d, startTangent) || moveArcUseToOffset(use, d) ||
        moveCornerUseToOffset(use, d, options)) {
        walk.settle(use);
        return true;
    }
    bool all = true;
    made = made ? made : geo_list_new();
    const bool offset = made && cam_edge_use_offset(use, d, options, made);
    while (auto* offsetUse = static_cast<cam_edge_use*>(geo_list_first_data(made))) {
        geo_list_remove_first(made);
        if (!geo_list_insert_before(uses, n, offsetUse)) {
            cam_edge_use_free(offsetUse);
            all = false;
        } else {
            walk.settle(offsetUse);
        }
    }
    if (!offset) {
        if (n->previous)
            dataOf<cam_edge_use>(n->previous)->corner = CAM_CORNER_UNKNOWN;
        all = false;
    }
    geo_list_remove(uses, n);
    cam_edge_use_free(use);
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

// The raw contours of pieces offset one after another, each piece's uses in their order: each
// whole piece moves on to the result or, left empty, to the pieces freed at the end. Once a
// piece fails, it and every later one are rebuilt (rechain).
class RawContours {
public:
    RawContours(double d, const cam_offset_options* options, const geo_list* pieceOverrides)
        : d_(d), step_(std::fabs(d) * kGapStepPerDistance), options_(options), pieceOverrides_(pieceOverrides),
          marksClosed_(!geo_list_count(pieceOverrides) && !(options && geo_list_count(options->overrides)))
    {
    }
    ~RawContours()
    {
        freeContourList(result_);
        freeContourList(empty_);
        geo_list_delete(made_);
    }
    RawContours(const RawContours&) = delete;
    RawContours& operator=(const RawContours&) = delete;

    // False when out of memory.
    bool ready() const { return result_ && empty_; }

    // Begins the piece's offset; the distance the piece is offset by.
    double begin(cam_contour* piece)
    {
        const cam_offset_override* own = cam_offset_override_find(pieceOverrides_, piece, nullptr);
        const cam_edge_use* before = cam_contour_last_use(static_cast<cam_contour*>(geo_list_last_data(result_)));
        walk_.emplace(piece, before, step_, limits_, marksClosed_);
        allOffset_ = true;
        return std::fabs(own ? own->distance : d_);
    }

    // offsetNode within the piece begun.
    void offset(double distance, geo_list* uses, geo_list_node* n, const geo_point* startTangent)
    {
        allOffset_ = offsetNode(distance, options_, uses, n, made_, *walk_, startTangent) && allOffset_;
    }

    // Settles a use made at its offset already.
    void settle(cam_edge_use* use) { walk_->settle(use); }

    // Ends the piece begun, its offset uses in its own list: its node leaves the list for the
    // result or the empty pieces. False when out of memory.
    bool end(geo_list* pieces, geo_list_node* node)
    {
        auto* piece = dataOf<cam_contour>(node);
        failed_ = !allOffset_ || failed_;
        Settled found;
        bool ok = true;
        if (!failed_) {
            found = walk_->finish();
        } else {
            geo_list* made = geo_list_new();
            ok = made && rechain(piece, geo_list_splice(made, piece->uses), result_);
            freeUses(made);
            settled_.resize(geo_list_count(result_));
        }
        walk_.reset();
        const bool kept = ok && geo_list_count(piece->uses);
        geo_list* to = kept ? result_ : empty_;
        // Cut and offset in one walk, the piece is the only one.
        if (geo_list_count(pieces) == 1)
            geo_list_splice(to, pieces);
        else
            geo_list_move_range(pieces, node, geo_node_next(node), to);
        if (kept)
            settled_.push_back(found);
        return ok;
    }

    // The raw contours, their gaps closed.
    geo_list* take()
    {
        freeContourList(std::exchange(empty_, nullptr));
        closeGaps(result_, step_, &settled_);
        return std::exchange(result_, nullptr);
    }

private:
    double d_, step_;
    const cam_offset_options* options_;
    const geo_list* pieceOverrides_;
    geo_list* result_ = geo_list_new();
    // Pieces left empty are freed only at the end: a contour made meanwhile could take the
    // address that keys a freed piece's distance.
    geo_list* empty_ = geo_list_new();
    geo_list* made_ = nullptr;
    // One entry per contour of the result, in its order.
    std::vector<Settled> settled_;
    std::optional<PieceWalk> walk_;
    bool allOffset_ = true, failed_ = false;
    // Pieces are flagged as closed only where no distance of their own calls for bridges, which
    // join raw contours after the walk.
    const bool marksClosed_;
    // Found once for all the pieces.
    const cam_joint_limits limits_{geo_point_tolerance()};
};

// The cut's sink that offsets each use as soon as the cut hands it on, while its records are
// still at hand.
class OffsetAsCut {
public:
    OffsetAsCut(RawContours& raw, geo_list* pieces, const cam_offset_options* options)
        : raw_(raw), pieces_(pieces), round_(roundCorners(options))
    {
    }

    bool join(cam_edge_use* use, cam_contour* piece, bool firstUse) { return joinPiece(use, piece, firstUse); }

    bool use(geo_list* uses, geo_list_node* node, cam_contour* piece, const geo_point* startTangent)
    {
        raw_.offset(distanceOf(piece), uses, node, startTangent);
        return true;
    }

    // A corner use whose edge is an arc was made at its offset (cornerEdge).
    bool corner(geo_list* uses, geo_list_node* node, cam_contour* piece)
    {
        auto* use = dataOf<cam_edge_use>(node);
        if (use->edge->type == GEO_EDGE_ARC)
            raw_.settle(use);
        else
            raw_.offset(distanceOf(piece), uses, node, nullptr);
        return true;
    }

    // In the round mode the arc the corner's offset would turn it into, made at once, the
    // tangents normalised as the kernel would: they are the joint's unit tangents, normalised
    // again (geo_vec_renormalize), and a corner's tangent in is mostly the tangent out of the
    // corner before, whose normalised form is kept. Else, and where that fails, the corner.
    geo_edge* cornerEdge(cam_contour* piece, const geo_point& vertex, const geo_point& in, const geo_point& out)
    {
        if (!round_)
            return geo_edge_new_corner(&vertex, &in, &out);
        geo_point u = in;
        if (!lastOutKept_ || !geo_point_same_bits(&in, &lastOut_))
            geo_vec_renormalize(&u, &u);
        else
            u = lastOutUnit_;
        lastOut_ = lastOutUnit_ = out;
        lastOutKept_ = true;
        geo_vec_renormalize(&lastOutUnit_, &lastOutUnit_);
        geo_edge* arc = geo_edge_new_corner_arc(&vertex, &u, &lastOutUnit_, distanceOf(piece));
        return arc ? arc : geo_edge_new_corner(&vertex, &in, &out);
    }

    bool piece(geo_list* uses, geo_list_node* end, cam_contour* piece)
    {
        takeRun(uses, end, piece);
        begun_ = nullptr;
        return raw_.end(pieces_, geo_list_first(pieces_));
    }

private:
    // The distance of the piece, begun when it was not.
    double distanceOf(cam_contour* piece)
    {
        if (piece != begun_) {
            distance_ = raw_.begin(piece);
            begun_ = piece;
        }
        return distance_;
    }

    RawContours& raw_;
    geo_list* pieces_;
    const bool round_;
    const cam_contour* begun_ = nullptr;
    double distance_ = 0;
    geo_point lastOut_{}, lastOutUnit_{};
    bool lastOutKept_ = false;
};

} // namespace

geo_list* cam_contour_offset_raw(geo_list* pieces, double d, const cam_offset_options* options,
                                 const geo_list* pieceOverrides)
{
    RawContours raw(d, options, pieceOverrides);
    if (!pieces || !raw.ready())
        return nullptr;
    bool ok = true;
    while (ok && geo_list_count(pieces)) {
        geo_list_node* node = geo_list_first(pieces);
        auto* piece = dataOf<cam_contour>(node);
        const double distance = raw.begin(piece);
        for (geo_list_node* n = geo_list_first(piece->uses); n;) {
            geo_list_node* next = geo_node_next(n);
            raw.offset(distance, piece->uses, n, nullptr);
            n = next;
        }
        ok = raw.end(pieces, node);
    }
    return ok ? raw.take() : nullptr;
}

geo_list* cam_contour_offset_cut(const cam_contour* contour, geo_list* uses, double d, const cam_offset_options* options,
                                 const geo_list* workingOverrides, geo_list* pieceOverrides)
{
    RawContours raw(d, options, pieceOverrides);
    geo_list* pieces = contour && uses && raw.ready() ? geo_list_new() : nullptr;
    OffsetAsCut sink(raw, pieces, options);
    const bool ok = pieces && cutPieces(contour, uses, d, workingOverrides, pieceOverrides, pieces, sink);
    if (ok)
        geo_list_delete(uses);
    else
        freeUses(uses);
    // Empty unless the cut failed with a piece begun.
    freeContourList(pieces);
    return ok ? raw.take() : nullptr;
}

namespace {

bool useEnds(const void* use, geo_point* start, geo_point* end)
{
    return cam_edge_use_start_point(static_cast<const cam_edge_use*>(use), start) &&
           cam_edge_use_end_point(static_cast<const cam_edge_use*>(use), end);
}

} // namespace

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
    // The next use is the first with the nearest end, found among the ends in the grid cells
    // about the chain's two ends (the kinds as EdgeEndGrid gives them): a failed piece's offset
    // can be thousands of uses long.
    EdgeEndGrid grid(uses, tol, useEnds);
    while (geo_list_count(uses)) {
        geo_point cs, ce;
        cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_list_first_data(out)), &cs);
        cam_edge_use_end_point(static_cast<cam_edge_use*>(geo_list_last_data(out)), &ce);
        int kind = 0;
        double distance = 0;
        // An offset use runs one way only: a loop that came back to where the chain stands, as
        // round an island whose corner arcs shrank to points, would otherwise run backwards.
        geo_list_node* best = grid.nearestAlongTravel(ce, cs, nullptr, nullptr, &distance, &kind);
        if (!best)
            return 0;
        grid.remove(best);
        auto* use = dataOf<cam_edge_use>(best);
        geo_list_remove(uses, best);
        if (kind == CAM_CHAIN_PREPEND_REVERSED || kind == CAM_CHAIN_APPEND_REVERSED)
            use->direction = -use->direction;
        if (!geo_list_push(out, use, kind == CAM_CHAIN_PREPEND_REVERSED || kind == CAM_CHAIN_PREPEND ? 1 : 0)) {
            cam_edge_use_free(use);
            return 0;
        }
    }
    return 1;
}

void cam_edge_uses_close_gap(cam_edge_use* a, cam_edge_use* b, double step)
{
    closeGap(a, b, step);
}

void cam_contours_close_gaps(geo_list* contours, double step)
{
    closeGaps(contours, step, nullptr);
}
