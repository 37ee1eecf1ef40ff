/*
 * Collects a shape edge by edge, turns it into tool paths and writes them as G-code. The Add
 * methods append to one boundary list and remember the last end point for the forms that continue
 * from it. Build then computes the strategies named in its flags and keeps a move list for each;
 * EmitMoves replays one of them at a given depth, so it can be called once per depth pass.
 * ShapeFault can be asked before Build whether the edges form a usable shape. Both run the kernel
 * at this builder's tolerance and put the thread's own back.
 */
#include "operations/PocketPathBuilder.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/Contour.h"
#include "geometry/cam/Moves.h"
#include "geometry/cam/Offset.h"
#include "geometry/cam/Strategies.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/List.h"
#include "geometry/kernel/Tolerance.h"
#include "operations/GCodeWriter.h"
#include "operations/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double U = UnknownValue;

// The gap within which the shape's edges meet, and how far an arc's end may lie off the
// circle about its centre: the last decimal place of the job file.
constexpr double kJoinTolerance = 1e-4;
// The kernel tolerance the strategies work with.
constexpr double kKernelTolerance = 1e-6;

// The kernel's tolerance for the builder's work, and the thread's own back afterwards.
class KernelTolerance {
public:
    // The old value is saved by the initializer, before the body changes it. The destructor then
    // restores it on all ways out of the scope, early returns included.
    KernelTolerance() : previous(geo_get_tolerance()) { geo_set_tolerance(kKernelTolerance); }
    ~KernelTolerance() { geo_set_tolerance(previous); }
    // A copy would restore the tolerance a second time, at the end of its own life.
    KernelTolerance(const KernelTolerance&) = delete;
    KernelTolerance& operator=(const KernelTolerance&) = delete;

private:
    double previous;
};

// A coordinate as the writer gets it: what the kernel's arithmetic leaves of 3 (2.999...) is
// 3, so the modal writer sees an unchanged axis as unchanged, and of 0 no "-0".
double Grid(double v)
{
    // Rounds to nine decimals: 2.9999999999 becomes 3, while 2.9995 stays. Negative zero compares
    // equal to 0, so the last line replaces it with a plain zero.
    constexpr double kSteps = 1e9;
    const double r = std::round(v * kSteps) / kSteps;
    return r == 0 ? 0.0 : r;
}

// The two radii of an arc (to its start and to its end) agree within the join tolerance.

bool EndsOnCircle(geo_point start, geo_point end, geo_point centre)
{
    return std::fabs(std::hypot(start.x - centre.x, start.y - centre.y) -
                     std::hypot(end.x - centre.x, end.y - centre.y)) <= kJoinTolerance;
}
}  // namespace

PocketPathBuilder::PocketPathBuilder(GCodeWriter& writer, const JobSetup& job, const ToolRecord& tool)
    : job(job), tool(tool), writer(writer), boundary(geo_list_new())
{
}

PocketPathBuilder::~PocketPathBuilder()
{
    // The boundary owns its edges from the moment Append accepts them.
    geo_list_delete_with(boundary, geo_edge_free);
}

// Stores the reason and returns the code it was given, so a caller can refuse in a single return
// statement. An edge accepted later does not clear the reason.
int PocketPathBuilder::Refuse(int failure, const char* reason)
{
    lastFailure = reason;
    return failure;
}

// Takes over the edge: on return it is either in the boundary or freed. The current point moves
// only on success, so after a refusal the next continuing edge still starts at the last accepted
// end.
int PocketPathBuilder::Append(geo_edge* edge, geo_point end, int failure)
{
    if (!edge) return Refuse(failure, kNotMade);
    // The first edge is marked: the groove and profile follow the contour that holds it.
    edge->tag = EdgeCount() == 0 ? this : nullptr;
    if (!boundary || !geo_list_append(boundary, edge)) {
        geo_edge_free(edge);
        return Refuse(failure, kNotMade);
    }
    current = end;
    return kShapeAdded;
}

int PocketPathBuilder::AddLine(geo_point start, geo_point end)
{
    // The negated comparison also refuses a distance that is not a number, which a plain "less or
    // equal" test would let through.
    if (!(geo_point_dist(&start, &end) > kJoinTolerance)) return Refuse(kNoLine, kNoLength);
    return Append(geo_edge_new_line(&start, &end), end, kNoLine);
}

int PocketPathBuilder::AddLineTo(geo_point end)
{
    // Starts where the last accepted edge ended, so the two join without a gap. Build sets this
    // point back to the origin.
    return AddLine(current, end);
}

int PocketPathBuilder::AddArc3Points(geo_point start, geo_point end, geo_point middle)
{
    geo_point centre;
    bool ccw = false;
    // The circle is computed only to learn whether the three points define one. The edge is made
    // from the points themselves, so centre and ccw are not used further.
    if (CircleThrough3Points(start, end, middle, centre, ccw) != kPlaneOk) return Refuse(kNoArc, kOnOneLine);
    return Append(geo_edge_new_arc_3pt(&start, &middle, &end), end, kNoArc);
}

int PocketPathBuilder::AddArc3PointsTo(geo_point end, geo_point middle)
{
    return AddArc3Points(current, end, middle);
}

int PocketPathBuilder::AddArcCentre(geo_point start, geo_point end, geo_point centre, int direction)
{
    // A centre on the start point would mean a radius of zero.
    if (!(geo_point_dist(&start, &centre) > kJoinTolerance)) return Refuse(kNoArc, kCentreAtStart);
    // With the centre at (0, 0) and the start at (5, 0), an end at (0, 5.00005) passes, but one at
    // (0, 5.001) is refused.
    if (!EndsOnCircle(start, end, centre)) return Refuse(kNoArc, kEndOffCircle);
    // Zero counts as the negative direction.
    return Append(geo_edge_new_arc_center(&centre, &start, &end, direction > 0 ? 1 : -1), end, kNoArc);
}

int PocketPathBuilder::AddArcCentreTo(geo_point end, geo_point centre, int direction)
{
    return AddArcCentre(current, end, centre, direction);
}

int PocketPathBuilder::AddArcCentreRelative(geo_point end, geo_point offset, int direction)
{
    // The offset leads from the current point to the centre: at (10, 0), an offset of (-5, 0) puts
    // the centre at (5, 0).
    return AddArcCentre(current, end, {current.x + offset.x, current.y + offset.y}, direction);
}

int PocketPathBuilder::AddArcRadius(geo_point start, geo_point end, double radius, int side)
{
    geo_point centre;
    if (!(geo_point_dist(&start, &end) > kJoinTolerance)) return Refuse(kNoArc, kNoLength);
    // The radius must be at least half the chord: ends 10 apart need 5 or more.
    if (ArcCentreFromChord(start, end, radius, side, centre, false) != kPlaneOk) return Refuse(kNoArc, kRadiusTooSmall);
    // The side that chose the centre also becomes the arc's direction, and the computed centre
    // goes through the same checks as one given directly.
    return AddArcCentre(start, end, centre, side);
}

int PocketPathBuilder::AddArcRadiusTo(geo_point end, double radius, int side)
{
    return AddArcRadius(current, end, radius, side);
}

int PocketPathBuilder::EdgeCount() const
{
    return boundary ? geo_list_count(boundary) : 0;
}

// Chains copies of the edges into contours, so the boundary can be used again for the next
// strategy. The caller owns the returned list; null means no edges or a failed step.
geo_list* PocketPathBuilder::ChainCopies() const
{
    if (!EdgeCount()) return nullptr;
    geo_list* edges = geo_list_map(boundary, geo_edge_copy_data);
    geo_list* contours = edges ? cam_contours_from_edges(edges, kJoinTolerance) : nullptr;
    geo_list_delete_with(edges, geo_edge_free);
    return contours;
}

const char* PocketPathBuilder::ShapeFault() const
{
    // Declared first, so it is destroyed last and the contour work below runs entirely under the
    // builder's tolerance.
    KernelTolerance tolerance;
    geo_list* contours = ChainCopies();
    if (!contours || !geo_list_count(contours)) {
        geo_list_delete_with(contours, cam_contour_free);
        return kNoShape;
    }
    const char* fault = nullptr;
    std::vector<const cam_contour*> all;
    for (geo_list_node* n = geo_list_first(contours); n && !fault; n = geo_node_next(n)) {
        const auto* contour = static_cast<const cam_contour*>(geo_node_data(n));
        // The first open contour ends the loop with the list incomplete. That does no harm,
        // because the tests that read the list run only when no fault was found.
        if (!contour->closed) fault = kNotClosed;
        all.push_back(contour);
    }
    // A figure eight crosses itself before its halves' areas cancel.
    if (!fault && cam_contours_cross(all)) fault = kCrossing;
    // The sign of the area depends on the direction of travel, so only its size counts. It must
    // exceed 1e-4 squared, that is 1e-8.
    for (size_t i = 0; i < all.size() && !fault; ++i)
        if (!(std::fabs(cam_contour_area(all[i])) > kJoinTolerance * kJoinTolerance)) fault = kNoArea;
    geo_list_delete_with(contours, cam_contour_free);
    return fault;
}

cam_contour* PocketPathBuilder::FirstContour() const
{
    geo_list* contours = ChainCopies();
    if (!contours) return nullptr;
    // The contour that holds the first edge: the chaining lists closed contours first.
    cam_contour* first = nullptr;
    for (geo_list_node* n = geo_list_first(contours); n && !first; n = geo_node_next(n)) {
        auto* contour = static_cast<cam_contour*>(geo_node_data(n));
        // The contours are built from copies, so this match relies on copying an edge keeping its
        // tag.
        for (geo_list_node* u = geo_list_first(contour->uses); u && !first; u = geo_node_next(u))
            if (static_cast<cam_edge_use*>(geo_node_data(u))->edge->tag == this) first = contour;
    }
    // Taken out before the list is deleted with its contours, so the one found survives and
    // belongs to the caller.
    if (first) geo_list_remove_data(contours, first);
    geo_list_delete_with(contours, cam_contour_free);
    return first;
}

void PocketPathBuilder::WriteContour(GCodeWriter& writer, const cam_contour* contour, double depth)
{
    // Only the end of each edge is written, so the tool must already stand at the contour's start;
    // EmitMoves gets it there with a plunge or an earlier move.
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        geo_point start, end, centre;
        if (!cam_edge_use_start_point(use, &start) || !cam_edge_use_end_point(use, &end)) continue;
        int arcDirection = 0;
        // An edge that is no arc, or whose centre or direction cannot be had, is cut as a straight
        // line to its end.
        if (use->edge->type != GEO_EDGE_ARC || !geo_edge_arc_center(use->edge, &centre) ||
            !geo_edge_arc_direction(use->edge, &arcDirection)) {
            writer.LinearMove(1, Grid(end.x), Grid(end.y), depth);
            continue;
        }
        // An arc used backwards turns the other way: a counter-clockwise arc in a use with
        // negative direction compares false with true and is written as G2.
        const bool ccw = (use->direction > 0) == (arcDirection > 0);
        // The centre is passed relative to the arc's start: start (5, 0) and centre (0, 0) give -5
        // and 0.
        writer.ArcMove(ccw ? 3 : 2, Grid(end.x), Grid(end.y), depth, Grid(centre.x - start.x), Grid(centre.y - start.y));
    }
}

void PocketPathBuilder::MoveListFree::operator()(cam_move_list* list) const
{
    cam_moves_free(list);
}

// Makes regions from the boundary and shrinks them by the inset. The caller owns the list, and
// null covers both a failure and a shape with nothing left after the inset.
geo_list* PocketPathBuilder::BuildRegions(double inset) const
{
    geo_list* shape = geo_list_new();
    if (!shape) return nullptr;
    const int made = cam_regions_from_edge_list(boundary, nullptr, 0, kJoinTolerance, shape);
    geo_list* regions = nullptr;
    // Edges that belong to no region are tolerated as long as at least one region was found.
    if ((made == CAM_OK || made == CAM_OK_UNUSED_EDGES) && geo_list_count(shape)) {
        regions = geo_list_new();
        for (geo_list_node* n = geo_list_first(shape); n && regions; n = geo_node_next(n)) {
            auto* region = static_cast<cam_region*>(geo_node_data(n));
            cam_region_mark_boundary(region);
            // The sign is forced, so the offset goes the same way whatever the sign of the inset:
            // 3.5 and -3.5 both give -3.5.
            if (cam_region_offset(region, -std::fabs(inset), regions) != CAM_OK) {
                geo_list_delete_with(regions, cam_region_free);
                // One failed offset discards the regions already made; the null pointer also ends
                // the loop, so no partial pocket is returned.
                regions = nullptr;
            }
        }
    }
    geo_list_delete_with(shape, cam_region_free);
    // An empty list is turned into null, so callers test the pointer alone.
    if (regions && !geo_list_count(regions)) regions = geo_list_delete(regions);
    return regions;
}

PocketPathBuilder::MoveList PocketPathBuilder::MakePocket(double inset, double stepover, bool rings,
                                                          bool counterClockwise) const
{
    geo_list* regions = BuildRegions(inset);
    if (!regions) return nullptr;
    MoveList moves(cam_moves_new());
    cam_pocket_params* params = cam_pocket_params_new();
    if (params && moves) {
        cam_pocket_params_set_offset(params, tool.ToolDia * 0.5);
        cam_pocket_params_set_stepover(params, stepover);
        // The library gets the raster angle in radians: 90 degrees becomes about 1.571.
        cam_pocket_params_set_angle(params, rasterAngle * GEO_PI / 180);
        cam_pocket_params_set_center_start(params, 1);
        cam_pocket_params_set_direction(params, counterClockwise ? CAM_POCKET_CCW : CAM_POCKET_CW);
        const int result = rings ? cam_pocket_run(regions, params, moves.get())
                                 : cam_raster_run(regions, params, moves.get());
        // Stays set once a strategy has hit the limit, even if the next one succeeds; Build clears
        // it at its start.
        tooManyPasses = tooManyPasses || result == CAM_TOO_MANY_PASSES;
        // Moves made before a failure are dropped, so a half-finished path is never emitted.
        if (result != CAM_OK) moves.reset();
    } else {
        moves.reset();
    }
    cam_pocket_params_free(params);
    geo_list_delete_with(regions, cam_region_free);
    return moves;
}

namespace {
// A profile block with the tool radius, the arc leads and round corners.
cam_profile_params* ProfileParams(double radius, double stepover, double lead, bool counterClockwise, int side)
{
    // The block belongs to the caller, which also sets the alternating form that is left open
    // here.
    cam_profile_params* params = cam_profile_params_new();
    if (!params) return nullptr;
    cam_profile_params_set_offset(params, radius);
    cam_profile_params_set_stepover(params, stepover);
    cam_profile_params_set_direction(params, counterClockwise ? 1 : 0);
    cam_profile_params_set_side(params, side);
    cam_profile_params_set_lead_type(params, CAM_LEAD_ARC);
    // One lead distance serves as both radius and length, on the way in and on the way out.
    for (auto set : {cam_profile_params_set_lead_radius, cam_profile_params_set_lead_length,
                     cam_profile_params_set_lead_out_radius, cam_profile_params_set_lead_out_length})
        set(params, lead);
    cam_profile_params_set_corner_mode(params, CAM_PROFILE_CORNER_ROUND);
    return params;
}
}  // namespace

PocketPathBuilder::MoveList PocketPathBuilder::MakeRegionProfiles(double stepover, bool counterClockwise) const
{
    // No inset here: the tool radius goes into the profile parameters instead, and adding it to
    // the regions as well would count it twice.
    geo_list* regions = BuildRegions(0);
    if (!regions) return nullptr;
    MoveList moves(cam_moves_new());
    // The alternating form keeps the tool on the material's side of every contour: inside the
    // outer one, outside the islands.
    cam_profile_params* params =
        ProfileParams(tool.ToolDia * 0.5, stepover, leadDistance, counterClockwise, CAM_PROFILE_SIDE_LEFT);
    if (params) cam_profile_params_set_alternate(params, 1);
    // Dropping the moves also ends the loop, so one failed region, or a missing parameter block,
    // gives up the whole profile.
    for (geo_list_node* n = geo_list_first(regions); n && moves; n = geo_node_next(n))
        if (!params || cam_profile_regions(static_cast<cam_region*>(geo_node_data(n)), params, moves.get()) != CAM_OK)
            moves.reset();
    cam_profile_params_free(params);
    geo_list_delete_with(regions, cam_region_free);
    return moves;
}

PocketPathBuilder::MoveList PocketPathBuilder::MakeBoundaryProfile(double stepover, bool counterClockwise) const
{
    cam_contour* contour = FirstContour();
    if (!contour) return nullptr;
    // The orientation is fixed first, because the choice of side below holds only for a
    // counter-clockwise contour, whichever way the edges were entered.
    cam_contour_set_orientation(contour, 1);
    // On a counter-clockwise contour the inside lies left of travel. The library takes the
    // side as seen along the cut, which runs reversed when it is clockwise.
    const bool inside = profileSide == ProfileSide::Inside;
    // An inside cut running counter-clockwise is left, and clockwise it is right. Outside and
    // clockwise compares false with false and is left again.
    const int side = inside == counterClockwise ? CAM_PROFILE_SIDE_LEFT : CAM_PROFILE_SIDE_RIGHT;
    MoveList moves(cam_moves_new());
    cam_profile_params* params = ProfileParams(tool.ToolDia * 0.5, stepover, leadDistance, counterClockwise, side);
    if (params) cam_profile_params_set_alternate(params, 0);
    if (!params || !moves || cam_profile_contour(contour, params, moves.get()) != CAM_OK) moves.reset();
    cam_profile_params_free(params);
    cam_contour_free(contour);
    return moves;
}

PocketPathBuilder::MoveList PocketPathBuilder::MakeOutline(bool counterClockwise) const
{
    cam_contour* contour = FirstContour();
    geo_point start;
    if (!contour) return nullptr;
    // An open contour keeps the direction in which it was chained, since clockwise has no meaning
    // for it.
    if (contour->closed) cam_contour_set_orientation(contour, counterClockwise ? 1 : 0);
    MoveList moves(cam_moves_new());
    // The contour is still this method's own here, so it has to be freed before giving up.
    if (!moves || !cam_contour_start_point(contour, &start)) {
        cam_contour_free(contour);
        return nullptr;
    }
    // The plunge must come before the contour, whose output starts with a cut to the end of its
    // first edge and never travels to the start.
    cam_moves_add_plunge(moves.get(), 0, &start);
    if (!cam_moves_add_contour(moves.get(), 0, contour)) return nullptr;
    return moves;
}

void PocketPathBuilder::Build(double stepOverPercent, double allowance, bool counterClockwise, int flags)
{
    // These four lists are cleared on each call, while an outline from an earlier call survives
    // unless its flag is set again.
    pocketMoves.reset(), rasterMoves.reset(), regionProfileMoves.reset(), boundaryProfileMoves.reset();
    tooManyPasses = false;
    if (flags & kOutline) outlineMoves.reset();
    // An edge added after this with one of the continuing forms starts from the origin.
    current = {0, 0};
    double share = stepOverPercent / 100;
    // Zero, a negative value and NaN all fall back to a quarter of the tool diameter.
    if (!(share > 0)) share = 0.25;
    // A step wider than the tool would leave ridges standing between the passes.
    share = std::min(share, 1.0);
    // With a tool of 10 and 40 percent, the passes lie 4 apart.
    const double stepover = tool.ToolDia * share;
    // The tool centre stays a radius plus the allowance from the wall: 5 + 0.2 = 5.2 for a tool of
    // 10. Only the two pocket strategies use it.
    const double inset = tool.ToolDia * 0.5 + allowance;
    KernelTolerance tolerance;
    // A strategy that found nothing to cut (a shape narrower than the tool) makes no list.
    auto kept = [](MoveList list) { return list && geo_list_count(list->moves) ? std::move(list) : nullptr; };
    if (flags & kPocketRings) pocketMoves = kept(MakePocket(inset, stepover, true, counterClockwise));
    if (flags & kPocketRaster) rasterMoves = kept(MakePocket(inset, stepover, false, counterClockwise));
    if (flags & kRegionProfiles) regionProfileMoves = kept(MakeRegionProfiles(stepover, counterClockwise));
    if (flags & kBoundaryProfile) boundaryProfileMoves = kept(MakeBoundaryProfile(stepover, counterClockwise));
    if (flags & kOutline) outlineMoves = kept(MakeOutline(counterClockwise));
}

// Takes a single flag, not a combination. The list stays owned by the builder and is valid until a
// Build replaces it; null means the strategy was not run, failed or found nothing to cut.
const cam_move_list* PocketPathBuilder::GetMoveList(int strategy) const
{
    switch (strategy) {
    case kPocketRings: return pocketMoves.get();
    case kPocketRaster: return rasterMoves.get();
    case kRegionProfiles: return regionProfileMoves.get();
    case kBoundaryProfile: return boundaryProfileMoves.get();
    case kOutline: return outlineMoves.get();
    default: return nullptr;
    }
}

void PocketPathBuilder::Plunge(geo_point at, double cutDepth, double startHeight)
{
    // The order matters: up to rapid height, across, down to the start height at rapid, and only
    // then into the work at the plunge feed. Travelling before rising would drag the tool through
    // the material.
    writer.LinearMove(0, U, U, job.Rapid);
    writer.LinearMove(0, Grid(at.x), Grid(at.y), job.Rapid);
    writer.LinearMove(0, U, U, startHeight);
    writer.SetFeed(tool.Plunge);
    writer.LinearMove(1, U, U, cutDepth);
    // The plunge feed holds for the descent alone; the cuts that follow rely on the normal feed
    // being set again here.
    writer.SetFeed(tool.Feed);
}

bool PocketPathBuilder::EmitMoves(int strategy, double cutDepth, double startHeight)
{
    const cam_move_list* list = GetMoveList(strategy);
    // False means there is no path for this strategy. True is returned even when the writer
    // stopped partway, so a caller has to ask the writer about that.
    if (!list) return false;
    for (geo_list_node* n = geo_list_first(list->moves); n && !writer.Stopped(); n = geo_node_next(n)) {
        const auto* move = static_cast<const cam_move*>(geo_node_data(n));
        switch (move->type) {
        case CAM_MOVE_PLUNGE:
        case CAM_MOVE_LINK_PLUNGE: {
            // A link plunges like a first entry, so no cut descends along its path.
            const auto* p = static_cast<const cam_move_point*>(move->payload);
            // An entry without a given point writes nothing.
            if (p->given) Plunge({p->x, p->y}, cutDepth, startHeight);
            break;
        }
        case CAM_MOVE_RETRACT:
            // Straight up where the tool stands, before any travel.
            writer.LinearMove(0, U, U, job.Rapid);
            break;
        case CAM_MOVE_FEED: {
            const auto* s = static_cast<const cam_move_segment*>(move->payload);
            // Only the segment's end is written, because the tool already stands at its start.
            writer.LinearMove(1, Grid(s->bx), Grid(s->by), cutDepth);
            break;
        }
        case CAM_MOVE_CONTOUR: WriteContour(writer, static_cast<const cam_contour*>(move->payload), cutDepth); break;
        case CAM_MOVE_RAPID: {
            const auto* s = static_cast<const cam_move_segment*>(move->payload);
            // Rises before travelling, and either end of the move may be missing; with neither
            // given, only the lift remains.
            writer.LinearMove(0, U, U, job.Rapid);
            if (s->a_given) writer.LinearMove(0, Grid(s->ax), Grid(s->ay), job.Rapid);
            if (s->b_given) writer.LinearMove(0, Grid(s->bx), Grid(s->by), job.Rapid);
            break;
        }
        // Move types without a case are passed over without output.
        default: break;
        }
    }
    return true;
}
