#include "operations/PocketPathBuilder.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/Contour.h"
#include "geometry/cam/Offset.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/List.h"
#include "geometry/kernel/Tolerance.h"
#include "operations/GCodeWriter.h"
#include "operations/PlaneGeometry.h"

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
    KernelTolerance() : previous(geo_get_tolerance()) { geo_set_tolerance(kKernelTolerance); }
    ~KernelTolerance() { geo_set_tolerance(previous); }
    KernelTolerance(const KernelTolerance&) = delete;
    KernelTolerance& operator=(const KernelTolerance&) = delete;

private:
    double previous;
};

// A centre offset; what the kernel's arithmetic leaves of a 0 is written as 0.
double Offset(double d)
{
    return std::fabs(d) <= kKernelTolerance ? 0 : d;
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
    geo_list_delete_with(boundary, geo_edge_free);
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
    geo_list* contours = edges ? cam_contours_from_edges(edges, kJoinTolerance) : nullptr;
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

void PocketPathBuilder::WriteContour(GCodeWriter& writer, const cam_contour* contour, double depth)
{
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        geo_point start, end, centre;
        if (!cam_edge_use_start_point(use, &start) || !cam_edge_use_end_point(use, &end)) continue;
        int arcDirection = 0;
        if (use->edge->type != GEO_EDGE_ARC || !geo_edge_arc_center(use->edge, &centre) ||
            !geo_edge_arc_direction(use->edge, &arcDirection)) {
            writer.LinearMove(1, end.x, end.y, depth);
            continue;
        }
        const bool ccw = (use->direction > 0) == (arcDirection > 0);
        writer.ArcMove(ccw ? 3 : 2, end.x, end.y, depth, Offset(centre.x - start.x), Offset(centre.y - start.y));
    }
}

void PocketPathBuilder::Plunge(geo_point at, double cutDepth, double startHeight)
{
    writer.LinearMove(0, U, U, job.Rapid);
    writer.LinearMove(0, at.x, at.y, job.Rapid);
    writer.LinearMove(0, U, U, startHeight);
    writer.SetFeed(tool.Plunge);
    writer.LinearMove(1, U, U, cutDepth);
    writer.SetFeed(tool.Feed);
}

bool PocketPathBuilder::EmitOutline(bool counterClockwise, double cutDepth, double startHeight)
{
    KernelTolerance tolerance;
    cam_contour* contour = FirstContour();
    geo_point start;
    if (!contour || !cam_contour_start_point(contour, &start)) {
        cam_contour_free(contour);
        return false;
    }
    if (contour->closed) {
        cam_contour_set_orientation(contour, counterClockwise ? 1 : 0);
        cam_contour_start_point(contour, &start);
    }
    Plunge(start, cutDepth, startHeight);
    WriteContour(writer, contour, cutDepth);
    cam_contour_free(contour);
    return true;
}
