// Classifying the pieces of a boolean's operands against each other by one sample point each.
#include "geometry/cam/boolean/BoolContext.h"
#include "geometry/cam/model/NodeData.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/classify/EdgeBands.h"
#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The classification runs at this fraction of the caller's numeric tolerance, so that only
// pieces snapped onto each other count as lying on the other's boundary.
constexpr double kClassifyTolerance = 0.01;
// Where along its span a piece is sampled: away from its ends and its middle, where the ends
// and middles of other pieces tend to lie.
constexpr double kSampleAt = 0.3275471;
// A piece on the other boundary finds its partner among the other's pieces passing within
// this many of the caller's numeric tolerances of its middle, and never a farther one than
// kPartnerLimit.
constexpr double kPartnerSearch = 200;
constexpr double kPartnerLimit = 1;
// In the caller's numeric tolerances: pieces this close lie on each other (the snapping
// distance). Two of one operand running back along each other bound a web of no width; one of
// each operand running along the other are one stretch of both outlines.
constexpr double kSnapped = 10;
// The pieces not filed yet are indexed once the searches one by one have weighed this many
// times as many pieces as are left: a few searches cost less than the index.
constexpr int kScansBeforeIndex = 16;

geo_param paramAt(const geo_edge* edge, double fraction)
{
    geo_param p = {edge->start.t + fraction * (edge->end.t - edge->start.t), 0};
    geo_edge_param_span(edge, &p);
    return p;
}

// The tangent at the parameter along the piece's source use.
bool travelTangent(const cam_bool_piece* piece, const geo_param* t, geo_point* tangent)
{
    if (!geo_edge_tangent_at(piece->edge, t, tangent))
        return false;
    if (piece->source_use->direction < 0)
        geo_vec_neg(tangent, tangent);
    return true;
}

// The edges of every piece of the context, not owned.
geo_list* edgesOf(const cam_bool_context* context)
{
    geo_list* edges = geo_list_new();
    for (const geo_list* list : {context->pieces, context->inside, context->outside, context->same, context->opposite})
        for (geo_list_node* n = geo_list_first(list); n && edges; n = geo_node_next(n))
            if (dataOf<cam_bool_piece>(n)->edge && !geo_list_append(edges, dataOf<cam_bool_piece>(n)->edge))
                edges = geo_list_delete(edges);
    return edges;
}

// Moves the piece's node itself to the list's tail.
void moveTo(geo_list* from, geo_list_node* node, geo_list* to)
{
    geo_list_move_range(from, node, geo_node_next(node), to);
}

// The pieces of an operand not filed yet, among which a piece on its boundary finds its
// partner: after a few searches by their edges' heights, so that each search weighs the pieces
// beside it and not all of them (two outlines running along each other put every piece on the
// boundary).
class PartnerCandidates {
public:
    PartnerCandidates(geo_list* pieces, double search) : pieces_(pieces), search_(search) {}
    PartnerCandidates(const PartnerCandidates&) = delete;
    PartnerCandidates& operator=(const PartnerCandidates&) = delete;
    ~PartnerCandidates() { geo_list_delete(edges_); }

    // Visits, in the order of the list, every piece not filed yet whose edge may come within the
    // search of the point's height.
    template <class Visit> void near(const geo_point& p, Visit visit)
    {
        const auto band = indexed() ? bands_->near(p.y) : std::nullopt;
        if (!band) {
            for (geo_list_node* n = geo_list_first(pieces_); n; n = geo_node_next(n))
                visit(n);
            return;
        }
        for (const geo_edge* edge : *band)
            if (const auto it = nodes_.find(edge); it != nodes_.end())
                visit(it->second);
    }
    // The piece at the node leaves the list.
    void filed(geo_list_node* node) { nodes_.erase(dataOf<cam_bool_piece>(node)->edge); }

private:
    // Whether the pieces left are indexed, indexing them when the searches have come to cost
    // more; false while they are searched one by one (or the index could not be made).
    bool indexed()
    {
        if (bands_ || edges_)
            return bands_.has_value();
        const long left = geo_list_count(pieces_);
        if ((scanned_ += left) <= kScansBeforeIndex * left || !(edges_ = geo_list_new()))
            return false;
        nodes_.reserve(static_cast<size_t>(left));
        for (geo_list_node* n = geo_list_first(pieces_); n; n = geo_node_next(n)) {
            geo_edge* edge = dataOf<cam_bool_piece>(n)->edge;
            if (!geo_list_append(edges_, edge))
                return false;
            nodes_[edge] = n;
        }
        bands_.emplace(edges_, search_);
        return true;
    }

    geo_list* pieces_;
    double search_;
    long scanned_ = 0;
    geo_list* edges_ = nullptr;
    std::unordered_map<const geo_edge*, geo_list_node*> nodes_;
    std::optional<EdgeBands> bands_;
};

// A piece at its node: its ends as its source use travels, and its middle.
struct PieceSpan {
    cam_bool_piece* piece;
    geo_list_node* node;
    geo_point start, end, middle;
    bool gone;
};

// The spans of the pieces in the lists that the filter takes, sorted by their starts' x, so that
// the pieces starting near a point lie in a window (startingNear).
template <class Filter> std::vector<PieceSpan> spansOf(std::initializer_list<geo_list*> lists, Filter take)
{
    std::vector<PieceSpan> spans;
    for (geo_list* list : lists)
        for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n)) {
            PieceSpan w = {dataOf<cam_bool_piece>(n), n, {}, {}, {}, false};
            if (!take(w.piece))
                continue;
            const geo_param mid = paramAt(w.piece->edge, 0.5);
            if (!geo_edge_start_point(w.piece->edge, &w.start) || !geo_edge_end_point(w.piece->edge, &w.end) ||
                !geo_edge_point_at(w.piece->edge, &mid, &w.middle))
                continue;
            if (w.piece->source_use->direction < 0)
                std::swap(w.start, w.end);
            spans.push_back(w);
        }
    std::sort(spans.begin(), spans.end(), [](const PieceSpan& a, const PieceSpan& b) { return a.start.x < b.start.x; });
    return spans;
}

// Visits the spans not gone that start within the distance of the point.
template <class Visit> void startingNear(std::vector<PieceSpan>& spans, const geo_point& p, double distance, Visit visit)
{
    auto w = std::lower_bound(spans.begin(), spans.end(), p.x - distance,
                              [](const PieceSpan& s, double x) { return s.start.x < x; });
    for (; w != spans.end() && w->start.x <= p.x + distance; ++w)
        if (!w->gone && geo_point_dist(&w->start, &p) <= distance)
            visit(*w);
}

// The distance of the point from its foot on the edge, where the foot lies within the edge's
// span; infinite where it does not.
double alongDistance(const geo_edge* edge, const geo_point& p)
{
    geo_param t;
    geo_point foot;
    return geo_edge_project_point(edge, &p, &t, &foot) && t.t >= edge->start.t && t.t <= edge->end.t
               ? geo_point_dist(&p, &foot)
               : std::numeric_limits<double>::infinity();
}

// Whether the point's foot on the edge lies within its span and within the search of the point.
bool runsAlong(const geo_edge* edge, const geo_point& p, double search)
{
    return alongDistance(edge, p) <= search;
}

// Files a piece lying on the other's boundary with its partner there; false when none is near.
// A partner runs along the piece both ways: the middle of each lies beside the other. A piece
// whose middle only lies beside the start of a longer one (an arc leaving a side tangentially
// just past a joint of the side: the side's short piece up to the joint lies along the arc's
// first stretch) is no partner of it: filed as on the boundary, the whole arc was left out of
// the result and the loop it closed was lost.
bool fileOnBoundary(cam_bool_context* own, geo_list_node* node, cam_bool_context* other,
                    PartnerCandidates& candidates, double search)
{
    const auto* piece = dataOf<cam_bool_piece>(node);
    const geo_param mid = paramAt(piece->edge, 0.5);
    geo_point middle, tangent;
    if (!geo_edge_point_at(piece->edge, &mid, &middle) || !travelTangent(piece, &mid, &tangent))
        return false;
    geo_list_node* partner = nullptr;
    geo_param partnerParam = {0, 0};
    double best = kPartnerLimit;
    const auto weigh = [&](geo_list_node* n) {
        const geo_edge* edge = dataOf<cam_bool_piece>(n)->edge;
        geo_bbox box = edge->box;
        geo_bbox_inflate(&box, search);
        geo_param t;
        geo_point foot;
        // A partner runs along the middle: a line's foot beyond its end within the parameter
        // tolerance lies up to that tolerance times the whole source line's length beyond it (the
        // piece of a long side ending where another outline's tangent sliver begins).
        if (middle.x < box.xmin || middle.x > box.xmax || middle.y < box.ymin || middle.y > box.ymax ||
            !geo_edge_project_point(edge, &middle, &t, &foot) || t.t < edge->start.t || t.t > edge->end.t)
            return;
        const double d = geo_point_dist(&middle, &foot);
        geo_point partnerMiddle;
        const geo_param partnerMid = paramAt(edge, 0.5);
        if (d <= search && d < best && geo_edge_point_at(edge, &partnerMid, &partnerMiddle) &&
            runsAlong(piece->edge, partnerMiddle, search)) {
            best = d;
            partner = n;
            partnerParam = t;
        }
    };
    candidates.near(middle, weigh);
    if (!partner)
        return false;
    geo_point partnerTangent;
    if (!travelTangent(dataOf<cam_bool_piece>(partner), &partnerParam, &partnerTangent))
        return false;
    const bool same = geo_vec_dot(&tangent, &partnerTangent) > 0;
    moveTo(own->pieces, node, same ? own->same : own->opposite);
    candidates.filed(partner);
    moveTo(other->pieces, partner, same ? other->same : other->opposite);
    return true;
}

// Where the piece's sample lies against the other region's edges; without castAgain,
// CAM_UNDETERMINED where the first cast is ambiguous. The other's pieces may leave gaps up to the
// short pieces dropped between them (endMargin): a ray passing an end of one within that is cast
// again. A ray at the lowered tolerance once ran through such a gap, where an island's side cut
// beside the wall's side it runs along lost a piece 6.5e-6 long, crossed the island's top beyond
// it, and the wall's side was classed inside the island: the difference came out empty.
int sideOf(const cam_bool_piece* piece, const EdgeBands& bands, bool castAgain, double endMargin)
{
    const geo_param at = paramAt(piece->edge, kSampleAt);
    geo_point sample;
    return geo_edge_point_at(piece->edge, &at, &sample)
               ? cam_edges_classify_point_in_bands(&bands, &sample, castAgain, endMargin)
               : CAM_UNDETERMINED;
}

bool inOrOut(int side)
{
    return side == CAM_INSIDE || side == CAM_OUTSIDE;
}

// The side of the run the piece at the node belongs to, as the first cast from one of the pieces
// after it finds it (the pieces of a run follow each other in the list); CAM_UNDETERMINED when
// none comes clean.
int sideAhead(geo_list_node* node, const EdgeBands& bands, double endMargin)
{
    const int run = dataOf<cam_bool_piece>(node)->run;
    for (geo_list_node* n = geo_node_next(node); n && dataOf<cam_bool_piece>(n)->run == run; n = geo_node_next(n))
        if (const int side = sideOf(dataOf<cam_bool_piece>(n), bands, false, endMargin); inOrOut(side))
            return side;
    return CAM_UNDETERMINED;
}

// The runs' sides as they are found. A run whose side is asked for again before one of its
// pieces was found inside or outside (it began on the boundary or undetermined) is not looked
// ahead in twice.
class RunSides {
public:
    RunSides(int runs, double endMargin)
        : sides_(static_cast<size_t>(std::max(runs, 0)), kUnknown), endMargin_(endMargin)
    {
    }

    // The side of the piece at the node: its run's, when known, or that of its first cast, or of
    // a first cast further along its run, or else of the test with every cast it needs.
    int of(geo_list_node* node, const EdgeBands& bands)
    {
        const cam_bool_piece* piece = dataOf<cam_bool_piece>(node);
        if (piece->run == kAloneRun)
            return sideOf(piece, bands, true, endMargin_);
        int& known = sides_[static_cast<size_t>(piece->run)];
        if (inOrOut(known))
            return known;
        int side = sideOf(piece, bands, false, endMargin_);
        if (side == CAM_UNDETERMINED && known == kUnknown) {
            side = sideAhead(node, bands, endMargin_);
            known = kLookedAhead;
        }
        if (side == CAM_UNDETERMINED)
            side = sideOf(piece, bands, true, endMargin_);
        if (inOrOut(side))
            known = side;
        return side;
    }

private:
    static constexpr int kUnknown = -1, kLookedAhead = -2;
    std::vector<int> sides_;
    double endMargin_;
};

void classify(cam_bool_context* own, cam_bool_context* other, double search, double endMargin)
{
    geo_list* edges = edgesOf(other);
    if (!edges)
        return;
    // The bands reach as far as a cast weighs the edges' ends.
    const EdgeBands bands(edges, std::max(kCastMargin * geo_numeric_tolerance(), endMargin));
    PartnerCandidates candidates(other->pieces, search);
    RunSides runs(own->runs, endMargin);
    for (geo_list_node* n = geo_list_first(own->pieces); n;) {
        geo_list_node* next = geo_node_next(n);
        switch (runs.of(n, bands)) {
        case CAM_INSIDE:
            moveTo(own->pieces, n, own->inside);
            break;
        case CAM_OUTSIDE:
            moveTo(own->pieces, n, own->outside);
            break;
        case CAM_ON_BOUNDARY:
            fileOnBoundary(own, n, other, candidates, search);
            break;
        default: // undetermined pieces stay out of every result
            break;
        }
        n = next;
    }
    geo_list_delete(edges);
}

bool endsAt(const geo_edge* edge, const geo_point& p)
{
    geo_point start, end;
    const double tol = geo_point_tolerance();
    return (geo_edge_start_point(edge, &start) && geo_point_dist(&start, &p) <= tol) ||
           (geo_edge_end_point(edge, &end) && geo_point_dist(&end, &p) <= tol);
}

// The list among the sides holding a piece of the piece's own contour, not the one left out, that
// ends at the point (across a cut of its use or a joint of its contour); null where none does.
geo_list* sideOfNeighbourAt(const cam_bool_piece* piece, const cam_bool_piece* leftOut, const geo_point& at,
                            std::initializer_list<geo_list*> sides)
{
    const cam_edge_use* use = piece->source_use;
    const cam_edge_use* beside[3] = {use, cam_edge_use_prev(use), cam_edge_use_next(use)};
    for (geo_list* side : sides)
        for (geo_list_node* n = geo_list_first(side); n; n = geo_node_next(n)) {
            const auto* other = dataOf<cam_bool_piece>(n);
            if (other != piece && other != leftOut && std::find(beside, beside + 3, other->source_use) != beside + 3 &&
                endsAt(other->edge, at))
                return side;
        }
    return nullptr;
}

// The list, inside or outside, of the piece across a joint of its own contour from a piece left
// unfiled; null where there is none. The piece's sample lay within the tolerance of the other
// region's boundary, which has no piece running along it there: the other outline leaves this
// one tangentially (a circle the opening of a region rolls along, beside a joint of the circle's
// arcs). The operands are cut wherever the other outline crosses or leaves them, so nothing of
// it lies between the piece and the one across the joint: both lie on one side. Left out, the
// piece left a gap that closed no loop, and the whole loop was lost.
geo_list* sideAcrossJoint(const cam_bool_context* own, const cam_bool_piece* piece)
{
    const cam_edge_use* use = piece->source_use;
    for (const bool after : {true, false}) {
        geo_point joint;
        if (!(after ? cam_edge_use_end_point(use, &joint) : cam_edge_use_start_point(use, &joint)) ||
            !endsAt(piece->edge, joint))
            continue;
        if (geo_list* side = sideOfNeighbourAt(piece, nullptr, joint, {own->inside, own->outside}))
            return side;
    }
    return nullptr;
}

// The list, inside or outside, of the pieces of its own contour beside both ends of a piece left
// unfiled, where the two lie on one side; null where they do not. The other outline touches the
// piece there without crossing it, and no piece of it runs along this one: a cutter's side
// tangent to a round hole at a joint of its arcs was cut at the touch and beside the joint, the
// hole's sliver between lay inside the cutter, and the side's sliver, with no partner, was left
// out; the cutter's loop did not close, and the difference kept the whole cutter.
geo_list* sideBetweenNeighbours(const cam_bool_context* own, const cam_bool_piece* piece)
{
    geo_point start, end;
    if (!geo_edge_start_point(piece->edge, &start) || !geo_edge_end_point(piece->edge, &end))
        return nullptr;
    geo_list* before = sideOfNeighbourAt(piece, nullptr, start, {own->inside, own->outside});
    return before == sideOfNeighbourAt(piece, nullptr, end, {own->inside, own->outside}) ? before : nullptr;
}

// Files the pieces classification left unfiled with the pieces across their contour's joints,
// or else with those beside both their ends.
void fileAcrossJoints(cam_bool_context* own)
{
    for (geo_list_node* n = geo_list_first(own->pieces); n;) {
        geo_list_node* next = geo_node_next(n);
        const auto* piece = dataOf<cam_bool_piece>(n);
        if (geo_list* side = sideAcrossJoint(own, piece))
            moveTo(own->pieces, n, side);
        else if (geo_list* between = sideBetweenNeighbours(own, piece))
            moveTo(own->pieces, n, between);
        n = next;
    }
}

// The node of the piece in the list; null where it is not there.
geo_list_node* nodeOf(const geo_list* list, const cam_bool_piece* piece)
{
    for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n))
        if (dataOf<cam_bool_piece>(n) == piece)
            return n;
    return nullptr;
}

// Takes the piece out of its context's lists and frees its edge.
void dropPiece(cam_bool_context* own, cam_bool_piece* piece)
{
    for (geo_list* side : {own->pieces, own->inside, own->outside, own->same, own->opposite})
        if (geo_list_node* node = nodeOf(side, piece)) {
            geo_list_remove(side, node);
            cam_bool_piece_drop(piece);
            return;
        }
}

// Drops each two pieces of different contours of the operand that run back along each other, their
// ends and middles within the distance of each other, and files the other operand's pieces along
// them as outside: between them lies a web of the operand no wider than the distance (two holes
// touching where the other's side is tangent to both), which no result keeps, and on neither side
// of it. The classification, at a hundredth of the tolerance, may find the two pieces on either
// side of the other's outline, or one of them on it with the other's piece as its partner and the
// other (a twin) without: kept, one of them went with a result, and the other operand's piece
// along them with none, so that no loop closed through the touch, and the difference or the
// intersection lost a whole contour.
void dropWebs(cam_bool_context* own, cam_bool_context* other, double distance)
{
    if (geo_list_count(own->region->contours) < 2)
        return;
    std::vector<PieceSpan> sides = spansOf({own->pieces, own->inside, own->outside, own->same, own->opposite},
                                           [](const cam_bool_piece*) { return true; });
    std::vector<cam_bool_piece*> webs;
    for (PieceSpan& a : sides)
        startingNear(sides, a.end, distance, [&](PieceSpan& b) {
            if (!a.gone && b.piece->source_use->contour != a.piece->source_use->contour &&
                geo_point_dist(&a.start, &b.end) <= distance && geo_point_dist(&a.middle, &b.middle) <= distance) {
                a.gone = b.gone = true;
                webs.push_back(a.piece);
                webs.push_back(b.piece);
            }
        });
    if (webs.empty())
        return;
    // The other's pieces along the webs, wherever they were filed.
    for (geo_list* list : {other->pieces, other->inside, other->same, other->opposite})
        for (geo_list_node* n = geo_list_first(list); n;) {
            geo_list_node* next = geo_node_next(n);
            const geo_edge* edge = dataOf<cam_bool_piece>(n)->edge;
            const geo_param mid = paramAt(edge, 0.5);
            geo_point middle, foot;
            geo_param t;
            if (geo_edge_point_at(edge, &mid, &middle) &&
                std::any_of(webs.begin(), webs.end(), [&](const cam_bool_piece* w) {
                    return geo_edge_project_point(w->edge, &middle, &t, &foot) &&
                           geo_point_dist(&middle, &foot) <= distance;
                }))
                moveTo(list, n, other->outside);
            n = next;
        }
    for (cam_bool_piece* piece : webs)
        dropPiece(own, piece);
}

// Files each piece of a not filed yet that runs along a piece of b from end to end (their ends
// within the distance of each other, and each one's middle of the other's edge) with that piece
// on the boundary, the same or the opposite way as their sources travel them, before any sample
// is weighed. The snaps move one operand's joints onto the other's outline after each other, and
// a later one can tilt an edge away from a joint snapped onto it before: where two islands met
// flush along a side, one with a sliver 2e-6 wide poking across it, the pieces along the shared
// side kept one pair of ends 2.2e-7 apart; at the classification's hundredth of the tolerance
// one piece's sample lay outside the other and the other's was undetermined, no loop closed
// through the side, and the difference lost both islands. A middle is the point halfway along
// its edge's parameters, which for two arcs of one circle cut from different edges are
// different points (0.2 apart on a circle of radius 5.5): each is weighed against the other
// edge. Only pieces meeting the other region (classified alone) can run along it.
void fileAlongEachOther(cam_bool_context* a, cam_bool_context* b, double distance)
{
    const auto alone = [](const cam_bool_piece* piece) { return piece->run == kAloneRun; };
    std::vector<PieceSpan> theirs = spansOf({b->pieces}, alone);
    if (theirs.empty())
        return;
    for (PieceSpan& mine : spansOf({a->pieces}, alone)) {
        PieceSpan* partner = nullptr;
        double best = distance;
        for (const bool sameWay : {true, false})
            startingNear(theirs, sameWay ? mine.start : mine.end, distance, [&](PieceSpan& w) {
                const double d = alongDistance(w.piece->edge, mine.middle);
                if (d <= best && geo_point_dist(&w.end, sameWay ? &mine.end : &mine.start) <= distance &&
                    runsAlong(mine.piece->edge, w.middle, distance)) {
                    best = d;
                    partner = &w;
                }
            });
        if (!partner)
            continue;
        // The ends of a closed piece tell no way from the other: the tangents do, as on the boundary.
        const geo_param mid = paramAt(mine.piece->edge, 0.5), theirMid = paramAt(partner->piece->edge, 0.5);
        geo_point tangent, theirTangent;
        if (!travelTangent(mine.piece, &mid, &tangent) || !travelTangent(partner->piece, &theirMid, &theirTangent))
            continue;
        const bool same = geo_vec_dot(&tangent, &theirTangent) > 0;
        partner->gone = true;
        moveTo(a->pieces, mine.node, same ? a->same : a->opposite);
        moveTo(b->pieces, partner->node, same ? b->same : b->opposite);
    }
}

// Whether the point lies within the distance of an end of the edge, or of its stretch (a foot
// just beyond an end is not found).
bool endsOrRunsAlong(const geo_edge* edge, const geo_point& p, double distance)
{
    geo_point start, end;
    return (geo_edge_start_point(edge, &start) && geo_point_dist(&start, &p) <= distance) ||
           (geo_edge_end_point(edge, &end) && geo_point_dist(&end, &p) <= distance) || runsAlong(edge, p, distance);
}

// Whether a piece of the contour's filed on the boundary has an end at one of the points and its
// middle along the edge.
bool boundaryPieceBeside(const cam_bool_context* own, const cam_contour* contour, const geo_point& start,
                         const geo_point& end, const geo_edge* theirs, double distance)
{
    for (const geo_list* side : {own->same, own->opposite})
        for (geo_list_node* n = geo_list_first(side); n; n = geo_node_next(n)) {
            if (dataOf<cam_bool_piece>(n)->source_use->contour != contour)
                continue;
            const geo_edge* edge = dataOf<cam_bool_piece>(n)->edge;
            const geo_param mid = paramAt(edge, 0.5);
            geo_point a, b, middle;
            if (!geo_edge_start_point(edge, &a) || !geo_edge_end_point(edge, &b) || !geo_edge_point_at(edge, &mid, &middle))
                continue;
            const bool meets = geo_point_dist(&a, &start) <= distance || geo_point_dist(&a, &end) <= distance ||
                               geo_point_dist(&b, &start) <= distance || geo_point_dist(&b, &end) <= distance;
            if (meets && runsAlong(theirs, middle, distance))
                return true;
        }
    return false;
}

// Files each piece of own left unfiled that lies wholly along a piece of other's filed on the
// boundary (its ends and middle within the distance of that piece's edge, beside its stretch)
// and beside a piece of its own contour filed along that one too, the same or the opposite way
// as their sources travel them; the other piece stays where it is. One operand may have a joint
// where the other runs on uncut (a circle of two arcs whose joint lay in the stretch it shared
// with another outline): the other's piece along both of this one's paired with one of them,
// and the other, on the boundary with no partner, was left out, so that the disc less the other
// outline came out empty. A piece along one inside or outside is not filed so: a side's piece up
// to a joint lies along the first stretch of an arc leaving the side tangentially there, and
// belongs with the side. Nor is one with no such neighbour: the sliver of a round hole between
// its joint and its touch with another hole lies along a copy of that hole, beside that hole's
// piece along the copy, and belongs with its own hole.
void fileAlongFiled(cam_bool_context* own, const cam_bool_context* other, double distance)
{
    for (geo_list_node* n = geo_list_first(own->pieces); n;) {
        geo_list_node* next = geo_node_next(n);
        const auto* piece = dataOf<cam_bool_piece>(n);
        const geo_param mid = paramAt(piece->edge, 0.5);
        geo_point start, end, middle, tangent;
        if (piece->run != kAloneRun || !geo_edge_start_point(piece->edge, &start) ||
            !geo_edge_end_point(piece->edge, &end) || !geo_edge_point_at(piece->edge, &mid, &middle) ||
            !travelTangent(piece, &mid, &tangent)) {
            n = next;
            continue;
        }
        for (geo_list* side : {other->same, other->opposite}) {
            const auto along = [&](geo_list_node* o) {
                const geo_edge* theirs = dataOf<cam_bool_piece>(o)->edge;
                return endsOrRunsAlong(theirs, start, distance) && endsOrRunsAlong(theirs, end, distance) &&
                       runsAlong(theirs, middle, distance) &&
                       boundaryPieceBeside(own, piece->source_use->contour, start, end, theirs, distance);
            };
            geo_list_node* found = geo_list_first(side);
            while (found && !along(found))
                found = geo_node_next(found);
            geo_param at;
            geo_point foot, theirTangent;
            if (!found || !geo_edge_project_point(dataOf<cam_bool_piece>(found)->edge, &middle, &at, &foot) ||
                !travelTangent(dataOf<cam_bool_piece>(found), &at, &theirTangent))
                continue;
            moveTo(own->pieces, n, geo_vec_dot(&tangent, &theirTangent) > 0 ? own->same : own->opposite);
            break;
        }
        n = next;
    }
}

} // namespace

bool cam_bool_apart(const cam_region* a, const cam_region* b)
{
    geo_bbox boxes[2];
    const cam_region* regions[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        bool any = false;
        for (geo_list_node* c = geo_list_first(regions[i]->contours); c; c = geo_node_next(c))
            for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->uses); n; n = geo_node_next(n)) {
                const geo_edge* edge = dataOf<cam_edge_use>(n)->edge;
                if (!edge)
                    return false;
                if (any)
                    geo_bbox_union(&boxes[i], &edge->box, &boxes[i]);
                else
                    boxes[i] = edge->box;
                any = true;
            }
        if (!any)
            return false;
    }
    return !geo_bbox_overlap_with(&boxes[0], &boxes[1], cam_tolerance_scale * geo_point_tolerance());
}

void cam_bool_file_apart(cam_bool_context* a, cam_bool_context* b)
{
    for (cam_bool_context* own : {a, b})
        for (geo_list_node* n = geo_list_first(own ? own->pieces : nullptr); n;) {
            geo_list_node* next = geo_node_next(n);
            const geo_edge* edge = dataOf<cam_bool_piece>(n)->edge;
            const geo_param at = paramAt(edge, kSampleAt);
            geo_point sample;
            if (geo_edge_point_at(edge, &at, &sample))
                moveTo(own->pieces, n, own->outside);
            n = next;
        }
}

void cam_bool_classify_pieces(cam_bool_context* a, cam_bool_context* b)
{
    if (!a || !b)
        return;
    const double tol = geo_numeric_tolerance();
    fileAlongEachOther(a, b, kSnapped * tol);
    const cam_tolerance_scope lowered(kClassifyTolerance * tol);
    classify(a, b, kPartnerSearch * tol, kShortPiece * tol);
    classify(b, a, kPartnerSearch * tol, kShortPiece * tol);
    dropWebs(a, b, kSnapped * tol);
    dropWebs(b, a, kSnapped * tol);
    fileAlongFiled(a, b, kSnapped * tol);
    fileAlongFiled(b, a, kSnapped * tol);
    fileAcrossJoints(a);
    fileAcrossJoints(b);
}
