#include "operations/paths/PocketPathBuilder.h"

#include "geometry/cam/boolean/Boolean.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/model/Moves.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/List.h"
#include "geometry/kernel/Tolerance.h"
#include "operations/paths/PlaneGeometry.h"
#include "operations/paths/WallClearance.h"
#include "operations/writer/EmitterShorthand.h"
#include "operations/writer/GCodeWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The gap within which the shape's edges meet, and how far an arc's end may lie off the
// circle about its centre: the last decimal place of the job file.
constexpr double kJoinTolerance = 1e-4;
// How much nearer than the tool radius an offset loop may run to its contour before it counts
// as one the tool cannot cut: the program's last decimal.
constexpr double kLoopTolerance = 1e-4;
// The kernel tolerance the strategies work with.
constexpr double kKernelTolerance = 1e-6;

// The kernel's tolerance for the builder's work, and the thread's own back afterwards.
class KernelTolerance {
public:
    KernelTolerance() : previous(geo_get_tolerance()) { geo_set_tolerance(kKernelTolerance); }
    ~KernelTolerance() { geo_set_tolerance(previous); }
    KernelTolerance(const KernelTolerance&) = delete;
    KernelTolerance& operator=(const KernelTolerance&) = delete;

private:
    double previous;
};

// A coordinate as the writer gets it: what the kernel's arithmetic leaves of 3 (2.999...) is
// 3, so the modal writer sees an unchanged axis as unchanged, and of 0 no "-0".
double Grid(double v)
{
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

namespace {
PathPiece PieceOf(const cam_edge_use* use);

// Whether a piece of the contour comes nearer than the clearance to one of the walls.
bool NearerThan(const cam_contour* contour, const std::vector<PathPiece>& walls, double clearance)
{
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        if (!use->edge) continue;
        const PathPiece piece = PieceOf(use);
        for (const PathPiece& wall : walls)
            if (BoxGap(wall, piece) < clearance && Distance(wall, piece) < clearance) return true;
    }
    return false;
}

// Drops each cut of a profile's list (travel, plunge, contour and lift) whose contour comes
// nearer than the clearance to the walls; the travel after it starts where the tool then is.
void DropCutsNearerThan(cam_move_list* list, const std::vector<PathPiece>& walls, double clearance)
{
    for (geo_list_node* n = geo_list_first(list->moves); n;) {
        auto* move = static_cast<cam_move*>(geo_node_data(n));
        geo_list_node* next = geo_node_next(n);
        if (move->type != CAM_MOVE_CONTOUR || !NearerThan(static_cast<const cam_contour*>(move->payload), walls, clearance)) {
            n = next;
            continue;
        }
        geo_list_node* first = n;
        for (int k = 0; k < 2 && first != geo_list_first(list->moves); ++k) {
            const int type = static_cast<cam_move*>(geo_node_data(first->previous))->type;
            if (type != CAM_MOVE_PLUNGE && type != CAM_MOVE_RAPID) break;
            first = first->previous;
        }
        // Where the tool stands before the cut.
        geo_point at{};
        bool standing = false;
        for (geo_list_node* m = first; m != geo_list_first(list->moves) && !standing;) {
            m = m->previous;
            standing = cam_move_position(static_cast<const cam_move*>(geo_node_data(m)), &at);
        }
        if (next && static_cast<cam_move*>(geo_node_data(next))->type == CAM_MOVE_RETRACT) next = geo_node_next(next);
        for (geo_list_node* m = first; m != next;) {
            geo_list_node* after = geo_node_next(m);
            cam_move_free(geo_node_data(m));
            geo_list_remove(list->moves, m);
            m = after;
        }
        if (next && static_cast<cam_move*>(geo_node_data(next))->type == CAM_MOVE_RAPID) {
            auto* travel = static_cast<cam_move_segment*>(static_cast<cam_move*>(geo_node_data(next))->payload);
            travel->a_given = standing ? 1 : 0;
            travel->ax = at.x, travel->ay = at.y;
        }
        n = next;
    }
}
}  // namespace

PocketPathBuilder::PocketPathBuilder(GCodeWriter& writer, const JobSetup& job, const ToolRecord& tool)
    : job(job), tool(tool), writer(writer), boundary(geo_list_new()), islands(geo_list_new()), extras(geo_list_new()),
      contourPassRegions(geo_list_new()), intersectionRegions(geo_list_new())
{
}

PocketPathBuilder::~PocketPathBuilder()
{
    geo_list_delete_with(boundary, geo_edge_free);
    geo_list_delete_with(islands, geo_edge_free);
    geo_list_delete_with(extras, geo_edge_free);
    geo_list_delete_with(contourPassRegions, cam_region_free);
    geo_list_delete_with(intersectionRegions, cam_region_free);
}

void PocketPathBuilder::ClearRegions(geo_list* regions)
{
    geo_list_for_each(regions, cam_region_free);
    geo_list_clear(regions);
}

void PocketPathBuilder::ReturnEdges(cam_region* region, geo_list* edges)
{
    if (!region) return;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        cam_contour_release_edges(static_cast<cam_contour*>(geo_node_data(n)), edges);
    geo_list_clear(region->contours);
    cam_region_free(region);
}

void PocketPathBuilder::MakeContourPasses()
{
    geo_list* regions = BuildRegions(0);
    cam_pocket_params* params = cam_pocket_params_set_offset(nullptr, tool.ToolDia * 0.5);
    if (regions && params && contourPassRegions) {
        const int before = geo_list_count(contourPassRegions);
        // A run that fails leaves none of its areas.
        if (cam_contour_passes_run(regions, params, contourPassRegions, nullptr) != CAM_OK)
            while (geo_list_count(contourPassRegions) > before) {
                cam_region_free(geo_list_last_data(contourPassRegions));
                geo_list_remove_last(contourPassRegions);
            }
    }
    cam_pocket_params_free(params);
    geo_list_delete_with(regions, cam_region_free);
}

void PocketPathBuilder::IntersectExtra()
{
    if (!intersectionRegions || !geo_list_count(extras)) return;
    // The shape's edges are chained from copies: the boundary keeps its edges in the order added,
    // by which the messages name them.
    geo_list* shapeEdges = geo_list_map(boundary, geo_edge_copy_data);
    cam_region* shape = shapeEdges ? cam_region_from_edge_soup(shapeEdges, nullptr, kJoinTolerance) : nullptr;
    cam_region* extra = cam_region_from_edge_soup(extras, nullptr, kJoinTolerance);
    if (shape && extra) cam_region_intersect(shape, extra, intersectionRegions);
    ReturnEdges(shape, shapeEdges);
    ReturnEdges(extra, extras);
    geo_list_delete_with(shapeEdges, geo_edge_free);
}

int PocketPathBuilder::Refuse(int failure, const char* reason)
{
    lastFailure = reason;
    return failure;
}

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
    if (!(geo_point_dist(&start, &end) > kJoinTolerance)) return Refuse(kNoLine, kNoLength);
    return Append(geo_edge_new_line(&start, &end), end, kNoLine);
}

int PocketPathBuilder::AddLineTo(geo_point end)
{
    return AddLine(current, end);
}

int PocketPathBuilder::AddArc3Points(geo_point start, geo_point end, geo_point middle)
{
    geo_point centre;
    bool ccw = false;
    if (CircleThrough3Points(start, end, middle, centre, ccw) != kPlaneOk) return Refuse(kNoArc, kOnOneLine);
    return Append(geo_edge_new_arc_3pt(&start, &middle, &end), end, kNoArc);
}

int PocketPathBuilder::AddArc3PointsTo(geo_point end, geo_point middle)
{
    return AddArc3Points(current, end, middle);
}

int PocketPathBuilder::AddArcCentre(geo_point start, geo_point end, geo_point centre, int direction)
{
    if (!(geo_point_dist(&start, &centre) > kJoinTolerance)) return Refuse(kNoArc, kCentreAtStart);
    if (!EndsOnCircle(start, end, centre)) return Refuse(kNoArc, kEndOffCircle);
    return Append(geo_edge_new_arc_center(&centre, &start, &end, direction > 0 ? 1 : -1), end, kNoArc);
}

int PocketPathBuilder::AddArcCentreTo(geo_point end, geo_point centre, int direction)
{
    return AddArcCentre(current, end, centre, direction);
}

int PocketPathBuilder::AddArcCentreRelative(geo_point end, geo_point offset, int direction)
{
    return AddArcCentre(current, end, {current.x + offset.x, current.y + offset.y}, direction);
}

int PocketPathBuilder::AddArcRadius(geo_point start, geo_point end, double radius, int side)
{
    geo_point centre;
    if (!(geo_point_dist(&start, &end) > kJoinTolerance)) return Refuse(kNoArc, kNoLength);
    if (ArcCentreFromChord(start, end, radius, side, centre, false) != kPlaneOk) return Refuse(kNoArc, kRadiusTooSmall);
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

geo_list* PocketPathBuilder::ChainCopies() const
{
    if (!EdgeCount()) return nullptr;
    geo_list* edges = geo_list_map(boundary, geo_edge_copy_data);
    geo_list* contours = edges ? cam_contours_from_edge_soup(nullptr, edges, nullptr, false, kJoinTolerance) : nullptr;
    geo_list_delete_with(edges, geo_edge_free);
    return contours;
}

const char* PocketPathBuilder::ShapeFault() const
{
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
        if (!contour->closed) fault = kNotClosed;
        all.push_back(contour);
    }
    // A figure eight crosses itself before its halves' areas cancel.
    if (!fault && cam_contours_cross(all)) fault = kCrossing;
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
        for (geo_list_node* u = geo_list_first(contour->uses); u && !first; u = geo_node_next(u))
            if (static_cast<cam_edge_use*>(geo_node_data(u))->edge->tag == this) first = contour;
    }
    if (first) geo_list_remove_data(contours, first);
    geo_list_delete_with(contours, cam_contour_free);
    return first;
}

namespace {
// The program's resolution: coordinates and centre offsets are written with four decimals.
constexpr double kOutputStep = 1e-4;

double Rounded(double v)
{
    return std::round(v / kOutputStep) * kOutputStep;
}

bool SameWhenWritten(geo_point p, geo_point q)
{
    return Rounded(p.x) == Rounded(q.x) && Rounded(p.y) == Rounded(q.y);
}

// The piece of path a use runs along, as travelled.
PathPiece PieceOf(const cam_edge_use* use)
{
    geo_point start{}, end{}, centre{};
    cam_edge_use_start_point(use, &start);
    cam_edge_use_end_point(use, &end);
    int arcDirection = 0;
    double radius = 0;
    // An arc the kernel takes as straight has no radius, and its centre is its end: its chord.
    if (use->edge->type != GEO_EDGE_ARC || !geo_edge_arc_center(use->edge, &centre) ||
        !geo_edge_arc_direction(use->edge, &arcDirection) || !geo_edge_arc_radius(use->edge, &radius) ||
        !(radius > 0))
        return PathPiece::Line(start, end);
    return PathPiece::Arc(centre, start, end, (use->direction > 0) == (arcDirection > 0));
}
}  // namespace

void PocketPathBuilder::WriteArc(GCodeWriter& writer, geo_point start, geo_point end, geo_point centre, bool ccw,
                                 double depth)
{
    const PathPiece arc = PathPiece::Arc(centre, start, end, ccw);
    if (std::fabs(arc.sweep) <= GEO_PI + 1e-9) {
        WriteArcUpToHalfTurn(writer, arc, ccw, depth);
        return;
    }
    // Past half a turn the rounded ends could close the arc into a circle or open it wide: it is
    // written in two halves, each no more than half a turn when both ends lie on the circle.
    // Once only, so that an end off the circle (the centre, say) cannot keep it splitting.
    const double half = std::atan2(start.y - centre.y, start.x - centre.x) + arc.sweep / 2;
    const geo_point middle{centre.x + arc.r * std::cos(half), centre.y + arc.r * std::sin(half)};
    WriteArcUpToHalfTurn(writer, PathPiece::Arc(centre, start, middle, ccw), ccw, depth);
    WriteArcUpToHalfTurn(writer, PathPiece::Arc(centre, middle, end, ccw), ccw, depth);
}

void PocketPathBuilder::WriteArcUpToHalfTurn(GCodeWriter& writer, const PathPiece& arc, bool ccw, double depth)
{
    const double sagitta = arc.r * (1 - std::cos(std::min(std::fabs(arc.sweep), GEO_PI) / 2));
    const double i = Grid(arc.c.x - arc.a.x), j = Grid(arc.c.y - arc.a.y);
    if (sagitta <= kOutputStep / 2 || SameWhenWritten(arc.a, arc.b) || (Rounded(i) == 0 && Rounded(j) == 0)) {
        writer.LinearMove(1, Grid(arc.b.x), Grid(arc.b.y), depth);
        return;
    }
    // An offset that the decimals write as zero is left out, as a zero one is.
    writer.ArcMove(ccw ? 3 : 2, Grid(arc.b.x), Grid(arc.b.y), depth, Rounded(i) == 0 ? 0 : i, Rounded(j) == 0 ? 0 : j);
}

void PocketPathBuilder::WriteContour(GCodeWriter& writer, const cam_contour* contour, double depth)
{
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        if (!use->edge) continue;
        const PathPiece piece = PieceOf(use);
        if (piece.arc) WriteArc(writer, piece.a, piece.b, piece.c, piece.sweep > 0, depth);
        else writer.LinearMove(1, Grid(piece.b.x), Grid(piece.b.y), depth);
    }
}

void PocketPathBuilder::MoveListFree::operator()(cam_move_list* list) const
{
    cam_moves_free(list);
}

geo_list* PocketPathBuilder::BuildRegions(double inset) const
{
    geo_list* shape = geo_list_new();
    if (!shape) return nullptr;
    const int made = cam_regions_from_edge_list(boundary, nullptr, 0, kJoinTolerance, shape);
    geo_list* regions = nullptr;
    if ((made == CAM_OK || made == CAM_OK_UNUSED_EDGES) && geo_list_count(shape)) {
        regions = geo_list_new();
        for (geo_list_node* n = geo_list_first(shape); n && regions; n = geo_node_next(n)) {
            auto* region = static_cast<cam_region*>(geo_node_data(n));
            cam_region_mark_boundary(region);
            if (cam_region_offset(region, -std::fabs(inset), regions) != CAM_OK) {
                geo_list_delete_with(regions, cam_region_free);
                regions = nullptr;
            }
        }
    }
    geo_list_delete_with(shape, cam_region_free);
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
        cam_pocket_params_set_angle(params, rasterAngle * GEO_PI / 180);
        cam_pocket_params_set_center_start(params, 1);
        cam_pocket_params_set_direction(params, counterClockwise ? CAM_POCKET_CCW : CAM_POCKET_CW);
        const int result = rings ? cam_pocket_run(regions, params, moves.get())
                                 : cam_raster_run(regions, params, moves.get());
        tooManyPasses = tooManyPasses || result == CAM_TOO_MANY_PASSES;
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
    cam_profile_params* params = cam_profile_params_new();
    if (!params) return nullptr;
    cam_profile_params_set_offset(params, radius);
    cam_profile_params_set_stepover(params, stepover);
    cam_profile_params_set_direction(params, counterClockwise ? 1 : 0);
    cam_profile_params_set_side(params, side);
    cam_profile_params_set_lead_type(params, CAM_LEAD_ARC);
    for (auto set : {cam_profile_params_set_lead_radius, cam_profile_params_set_lead_length,
                     cam_profile_params_set_lead_out_radius, cam_profile_params_set_lead_out_length})
        set(params, lead);
    cam_profile_params_set_corner_mode(params, CAM_PROFILE_CORNER_ROUND);
    return params;
}
}  // namespace

PocketPathBuilder::MoveList PocketPathBuilder::MakeRegionProfiles(double stepover, bool counterClockwise) const
{
    geo_list* regions = BuildRegions(0);
    if (!regions) return nullptr;
    MoveList moves(cam_moves_new());
    // The alternating form keeps the tool on the material's side of every contour: inside the
    // outer one, outside the islands.
    cam_profile_params* params =
        ProfileParams(tool.ToolDia * 0.5, stepover, leadDistance, counterClockwise, CAM_PROFILE_SIDE_LEFT);
    if (params) cam_profile_params_set_alternate(params, 1);
    for (geo_list_node* n = geo_list_first(regions); n && moves; n = geo_node_next(n)) {
        const int result =
            params ? cam_profile_regions(static_cast<cam_region*>(geo_node_data(n)), params, moves.get()) : CAM_OUT_OF_MEMORY;
        // A region narrower than the tool has nothing to cut, as the pocket passes it by; the
        // others are still finished.
        if (result != CAM_OK && result != CAM_NO_REGIONS) moves.reset();
    }
    cam_profile_params_free(params);
    geo_list_delete_with(regions, cam_region_free);
    return moves;
}

bool PocketPathBuilder::HasIslands(const cam_contour* first) const
{
    geo_list* contours = ChainCopies();
    bool islands = false;
    for (geo_list_node* n = geo_list_first(contours); n && !islands; n = geo_node_next(n)) {
        const auto* contour = static_cast<const cam_contour*>(geo_node_data(n));
        bool holdsFirstEdge = false;
        for (geo_list_node* u = geo_list_first(contour->uses); u && !holdsFirstEdge; u = geo_node_next(u))
            holdsFirstEdge = static_cast<const cam_edge_use*>(geo_node_data(u))->edge->tag == this;
        geo_point p{};
        islands = !holdsFirstEdge && cam_contour_start_point(contour, &p) &&
                  cam_contour_classify_point(first, &p) == CAM_INSIDE;
    }
    geo_list_delete_with(contours, cam_contour_free);
    return islands;
}

PocketPathBuilder::MoveList PocketPathBuilder::MakeInsideProfile(double stepover, bool counterClockwise,
                                                                 const cam_contour* first) const
{
    geo_list* regions = BuildRegions(0);
    if (!regions) return nullptr;
    geo_point start{};
    cam_contour_start_point(first, &start);
    MoveList moves(cam_moves_new());
    cam_profile_params* params =
        ProfileParams(tool.ToolDia * 0.5, stepover, leadDistance, counterClockwise, CAM_PROFILE_SIDE_LEFT);
    bool found = false;
    // The region whose outer contour is the first contour; the profile follows the outer loop of
    // its offset, which runs round an island where the island comes near the wall.
    for (geo_list_node* n = geo_list_first(regions); n && moves; n = geo_node_next(n)) {
        auto* region = static_cast<cam_region*>(geo_node_data(n));
        geo_point foot{};
        if (!cam_contour_nearest_point(cam_region_outer(region), &start, nullptr, &foot) ||
            geo_point_dist(&foot, &start) > kJoinTolerance)
            continue;
        found = true;
        if (!params || cam_profile_region_outer(region, params, moves.get()) != CAM_OK) moves.reset();
    }
    if (!found) moves.reset();
    cam_profile_params_free(params);
    geo_list_delete_with(regions, cam_region_free);
    return moves;
}

PocketPathBuilder::MoveList PocketPathBuilder::MakeBoundaryProfile(double stepover, bool counterClockwise) const
{
    cam_contour* contour = FirstContour();
    if (!contour) return nullptr;
    if (profileSide == ProfileSide::Inside && HasIslands(contour)) {
        MoveList moves = MakeInsideProfile(stepover, counterClockwise, contour);
        cam_contour_free(contour);
        return moves;
    }
    cam_contour_set_orientation(contour, 1);
    // On a counter-clockwise contour the inside lies left of travel. The library takes the
    // side as seen along the cut, which runs reversed when it is clockwise.
    const bool inside = profileSide == ProfileSide::Inside;
    const int side = inside == counterClockwise ? CAM_PROFILE_SIDE_LEFT : CAM_PROFILE_SIDE_RIGHT;
    MoveList moves(cam_moves_new());
    cam_profile_params* params = ProfileParams(tool.ToolDia * 0.5, stepover, leadDistance, counterClockwise, side);
    if (params) cam_profile_params_set_alternate(params, 0);
    // Keep the walls apart from the contour: the profile may reverse its copy.
    std::vector<PathPiece> walls;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        walls.push_back(PieceOf(static_cast<const cam_edge_use*>(geo_node_data(n))));
    if (!params || !moves || cam_profile_contour(contour, params, moves.get()) != CAM_OK) moves.reset();
    // Where the tool does not fit, as in a spike thinner than the tool, the offset may leave a
    // loop that runs nearer the contour than the radius: it cuts nothing the tool could reach.
    if (moves) DropCutsNearerThan(moves.get(), walls, tool.ToolDia * 0.5 - kLoopTolerance);
    cam_profile_params_free(params);
    cam_contour_free(contour);
    return moves;
}

PocketPathBuilder::MoveList PocketPathBuilder::MakeOutline(bool counterClockwise) const
{
    cam_contour* contour = FirstContour();
    geo_point start;
    if (!contour) return nullptr;
    if (contour->closed) cam_contour_set_orientation(contour, counterClockwise ? 1 : 0);
    MoveList moves(cam_moves_new());
    if (!moves || !cam_contour_start_point(contour, &start)) {
        cam_contour_free(contour);
        return nullptr;
    }
    cam_moves_add_plunge(moves.get(), 0, &start);
    if (!cam_moves_add_contour(moves.get(), 0, contour)) return nullptr;
    return moves;
}

double PocketPathBuilder::StepOver(double percent) const
{
    double share = percent / 100;
    if (!(share > 0)) share = 0.25;
    // A step wider than the tool would leave ridges standing between the passes.
    share = std::min(share, 1.0);
    return tool.ToolDia * share;
}

double PocketPathBuilder::PassEstimate(double stepOverPercent, bool rings) const
{
    KernelTolerance tolerance;
    geo_list* contours = ChainCopies();
    double area = 0, length = 0;
    geo_bbox box{};
    bool first = true;
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
        auto* contour = static_cast<cam_contour*>(geo_node_data(n));
        cam_contour_set_orientation(contour, 1);
        area += cam_contour_area(contour);
        length += cam_contour_length(contour);
        cam_contour_update_bbox(contour);
        if (first) box = contour->box, first = false;
        else geo_bbox_add_box(&box, &contour->box);
    }
    geo_list_delete_with(contours, cam_contour_free);
    // A disc's depth is twice its area over its length; a long strip's half that.
    const double across = rings ? 2 * area / std::max(length, kJoinTolerance) : std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
    return across / StepOver(stepOverPercent);
}

void PocketPathBuilder::Build(double stepOverPercent, double allowance, bool counterClockwise, int flags)
{
    pocketMoves.reset(), rasterMoves.reset(), regionProfileMoves.reset(), boundaryProfileMoves.reset();
    tooManyPasses = false;
    if (flags & kOutline) outlineMoves.reset();
    current = {0, 0};
    const double stepover = StepOver(stepOverPercent);
    const double inset = tool.ToolDia * 0.5 + allowance;
    KernelTolerance tolerance;
    // A strategy that found nothing to cut (a shape narrower than the tool) makes no list.
    auto kept = [](MoveList list) { return list && geo_list_count(list->moves) ? std::move(list) : nullptr; };
    if (flags & kPocketRings) pocketMoves = kept(MakePocket(inset, stepover, true, counterClockwise));
    if (flags & kPocketRaster) rasterMoves = kept(MakePocket(inset, stepover, false, counterClockwise));
    if (flags & kRegionProfiles) regionProfileMoves = kept(MakeRegionProfiles(stepover, counterClockwise));
    if (flags & kBoundaryProfile) boundaryProfileMoves = kept(MakeBoundaryProfile(stepover, counterClockwise));
    if (flags & kContourPasses) {
        ClearRegions(contourPassRegions);
        ClearRegions(intersectionRegions);
        MakeContourPasses();
        IntersectExtra();
    }
    if (flags & kOutline) outlineMoves = kept(MakeOutline(counterClockwise));
}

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
    writer.LinearMove(0, U, U, job.Rapid);
    writer.LinearMove(0, Grid(at.x), Grid(at.y), job.Rapid);
    writer.LinearMove(0, U, U, startHeight);
    writer.SetFeed(tool.Plunge);
    writer.LinearMove(1, U, U, cutDepth);
    writer.SetFeed(tool.Feed);
}

bool PocketPathBuilder::EmitMoves(int strategy, double cutDepth, double startHeight)
{
    const cam_move_list* list = GetMoveList(strategy);
    if (!list) return false;
    for (geo_list_node* n = geo_list_first(list->moves); n && !writer.Stopped(); n = geo_node_next(n)) {
        const auto* move = static_cast<const cam_move*>(geo_node_data(n));
        switch (move->type) {
        case CAM_MOVE_PLUNGE:
        case CAM_MOVE_LINK_PLUNGE: {
            // A link plunges like a first entry, so no cut descends along its path.
            const auto* p = static_cast<const cam_move_point*>(move->payload);
            if (p->given) Plunge({p->x, p->y}, cutDepth, startHeight);
            break;
        }
        case CAM_MOVE_RETRACT:
            // Straight up where the tool stands, before any travel.
            writer.LinearMove(0, U, U, job.Rapid);
            break;
        case CAM_MOVE_FEED: {
            const auto* s = static_cast<const cam_move_segment*>(move->payload);
            writer.LinearMove(1, Grid(s->bx), Grid(s->by), cutDepth);
            break;
        }
        case CAM_MOVE_CONTOUR: WriteContour(writer, static_cast<const cam_contour*>(move->payload), cutDepth); break;
        case CAM_MOVE_RAPID: {
            const auto* s = static_cast<const cam_move_segment*>(move->payload);
            writer.LinearMove(0, U, U, job.Rapid);
            if (s->a_given) writer.LinearMove(0, Grid(s->ax), Grid(s->ay), job.Rapid);
            if (s->b_given) writer.LinearMove(0, Grid(s->bx), Grid(s->by), job.Rapid);
            break;
        }
        default: break;
        }
    }
    return true;
}

int PocketPathBuilder::EdgeInToolsWay(int strategy, double clearance, bool outside) const
{
    const cam_move_list* list = GetMoveList(strategy);
    if (!list) return -1;
    KernelTolerance tolerance;
    const std::vector<PathPiece> walls = EdgePieces();
    auto nearerThanClearance = [&](const PathPiece& cut) {
        for (size_t i = 0; i < walls.size(); ++i)
            if (BoxGap(walls[i], cut) < clearance && Distance(walls[i], cut) < clearance) return static_cast<int>(i);
        return -1;
    };
    auto nearest = [&](geo_point p) {
        int best = -1;
        for (size_t i = 0; i < walls.size(); ++i)
            if (best < 0 || Distance(walls[i], p) < Distance(walls[best], p)) best = static_cast<int>(i);
        return best;
    };
    // The free side: inside an odd number of contours, or outside the first contour.
    geo_list* contours = ChainCopies();
    cam_contour* first = FirstContour();
    // Counter-clockwise, the classification's inside is the contour's.
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n))
        cam_contour_set_orientation(static_cast<cam_contour*>(geo_node_data(n)), 1);
    if (first) cam_contour_set_orientation(first, 1);
    auto onItsSide = [&](geo_point p) {
        if (outside) return !first || cam_contour_classify_point(first, &p) != CAM_INSIDE;
        int inside = 0;
        for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n))
            inside += cam_contour_classify_point(static_cast<const cam_contour*>(geo_node_data(n)), &p) == CAM_INSIDE;
        return inside % 2 == 1;
    };
    int hit = -1;
    for (geo_list_node* n = geo_list_first(list->moves); n && hit < 0; n = geo_node_next(n)) {
        const auto* move = static_cast<const cam_move*>(geo_node_data(n));
        switch (move->type) {
        case CAM_MOVE_PLUNGE:
        case CAM_MOVE_LINK_PLUNGE: {
            const auto* p = static_cast<const cam_move_point*>(move->payload);
            if (!p->given) break;
            const geo_point at{p->x, p->y};
            hit = onItsSide(at) ? nearerThanClearance(PathPiece::Line(at, at)) : nearest(at);
            break;
        }
        case CAM_MOVE_FEED: {
            const auto* s = static_cast<const cam_move_segment*>(move->payload);
            hit = nearerThanClearance(PathPiece::Line({s->ax, s->ay}, {s->bx, s->by}));
            break;
        }
        case CAM_MOVE_CONTOUR: {
            const auto* contour = static_cast<const cam_contour*>(move->payload);
            for (geo_list_node* u = geo_list_first(contour->uses); u && hit < 0; u = geo_node_next(u)) {
                const auto* use = static_cast<const cam_edge_use*>(geo_node_data(u));
                if (use->edge) hit = nearerThanClearance(PieceOf(use));
            }
            break;
        }
        default: break;
        }
    }
    cam_contour_free(first);
    geo_list_delete_with(contours, cam_contour_free);
    return hit;
}

std::vector<PathPiece> PocketPathBuilder::EdgePieces() const
{
    std::vector<PathPiece> pieces;
    for (geo_list_node* n = geo_list_first(boundary); n; n = geo_node_next(n)) {
        cam_edge_use along{};
        along.edge = static_cast<geo_edge*>(geo_node_data(n));
        along.direction = 1;
        pieces.push_back(PieceOf(&along));
    }
    return pieces;
}

std::pair<int, int> PocketPathBuilder::CrossingEdges() const
{
    // Edges that share an end are looked at without a stretch of it, longer than the gap the
    // shape's edges may leave between them.
    constexpr double kAtTheJoint = 10 * kJoinTolerance;
    const std::vector<PathPiece> pieces = EdgePieces();
    auto joined = [](geo_point p, geo_point q) { return geo_point_dist(&p, &q) <= kJoinTolerance; };
    for (size_t j = 1; j < pieces.size(); ++j)
        for (size_t i = 0; i < j; ++i) {
            const PathPiece &a = pieces[i], &b = pieces[j];
            const double aStart = joined(a.a, b.a) || joined(a.a, b.b) ? kAtTheJoint : 0;
            const double aEnd = joined(a.b, b.a) || joined(a.b, b.b) ? kAtTheJoint : 0;
            const double bStart = joined(b.a, a.a) || joined(b.a, a.b) ? kAtTheJoint : 0;
            const double bEnd = joined(b.b, a.a) || joined(b.b, a.b) ? kAtTheJoint : 0;
            if (Meet(Trimmed(a, aStart, aEnd), Trimmed(b, bStart, bEnd)))
                return {static_cast<int>(i), static_cast<int>(j)};
        }
    return {-1, -1};
}
