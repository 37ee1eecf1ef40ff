#pragma once
// The bridge between the G-code writer and the contour library: a shape described as a chain
// of lines and arcs becomes edges of the curve kernel; the strategies (pocket, raster, profiles
// and the outline on the line) work on them, and each resulting move list is written as
// G0/G1/G2/G3 moves through the writer. The polyline operation is its user.
#include "geometry/kernel/Point.h"
#include "operations/params/JobSetup.h"
#include "operations/params/ToolRecord.h"

#include <memory>
#include <utility>
#include <vector>

class GCodeWriter;
struct PathPiece;
struct cam_contour;
struct cam_move_list;
struct cam_region;
struct geo_edge;
struct geo_list;

// The results of the Add operations.
inline constexpr int kShapeAdded = 0;
inline constexpr int kNoLine = -1;
inline constexpr int kNoArc = -2;

// Why an element or a shape cannot be cut, for the messages that name it.
inline constexpr const char* kNoLength = "it has no length";
inline constexpr const char* kOnOneLine = "its three points lie on one line";
inline constexpr const char* kCentreAtStart = "its centre is its start point";
inline constexpr const char* kEndOffCircle = "its end point is not on the circle about its centre";
inline constexpr const char* kRadiusTooSmall = "its radius cannot reach its end point";
inline constexpr const char* kNotMade = "it cannot be made";
inline constexpr const char* kNoShape = "The polyline has no lines or arcs";
inline constexpr const char* kNotClosed = "The polyline is not closed: end each contour with a Close";
inline constexpr const char* kNoArea = "A contour of the polyline encloses no area";
// An array, so that every file sees one object: the fault is told apart by its address.
inline constexpr char kCrossing[] = "The polyline crosses itself";
inline constexpr const char* kCrossingReason = "a contour may cross neither itself nor another";
inline constexpr const char* kToolTooLarge = "The tool is too large for the polyline";
inline constexpr const char* kNoToolpath = "The polyline gives no toolpath";

// The strategies Build makes, one move list each.
enum PocketStrategy : int {
    kPocketRings = 0x1,      // offset rings inside the shape shrunk by the tool radius and allowance
    kPocketRaster = 0x2,     // rows at the raster angle over the same area
    kRegionProfiles = 0x4,   // every contour at the tool radius, inside the material's side
    kBoundaryProfile = 0x8,  // the first contour at the tool radius on the side set by SetProfileSide
    kContourPasses = 0x10,   // the areas of the shape a disc of the tool radius cannot reach (regions, no moves)
    kOutline = 0x20,         // the first contour itself, for a cut on the line
};

// Which side of the first contour the boundary profile runs on.
enum class ProfileSide { Inside, Outside };

class PocketPathBuilder {
public:
    PocketPathBuilder(GCodeWriter& writer, const JobSetup& job, const ToolRecord& tool);
    ~PocketPathBuilder();
    PocketPathBuilder(const PocketPathBuilder&) = delete;
    PocketPathBuilder& operator=(const PocketPathBuilder&) = delete;

    void SetAngle(double degrees) { rasterAngle = degrees; }
    void SetLeadDistance(double distance) { leadDistance = distance; }
    void SetCurrentPoint(geo_point p) { current = p; }
    geo_point CurrentPoint() const { return current; }

    // Shape elements, appended to the boundary; on success the end point becomes the current
    // point. A failure (kNoLine, kNoArc) adds nothing and leaves the current point.
    // An arc fails when it cannot be made: no length, points on one line, a radius that does
    // not reach its end point, or an end point off the circle about the given centre.
    int AddLine(geo_point start, geo_point end);
    int AddLineTo(geo_point end);
    int AddArc3Points(geo_point start, geo_point end, geo_point middle);
    int AddArc3PointsTo(geo_point end, geo_point middle);
    // direction > 0 counter-clockwise, else clockwise.
    int AddArcCentre(geo_point start, geo_point end, geo_point centre, int direction);
    int AddArcCentreTo(geo_point end, geo_point centre, int direction);
    int AddArcCentreRelative(geo_point end, geo_point offset, int direction);
    // The centre on the chord's left for side <= 0, on its right for side > 0; the arc runs
    // clockwise for side <= 0.
    int AddArcRadius(geo_point start, geo_point end, double radius, int side);
    int AddArcRadiusTo(geo_point end, double radius, int side);

    // Why the last Add failed (one of the reasons above).
    const char* LastFailure() const { return lastFailure; }
    // The number of edges of the shape.
    int EdgeCount() const;
    // Why the shape's edges make no cut, or null: they must chain into closed contours that
    // enclose an area and cross neither themselves nor each other.
    const char* ShapeFault() const;

    // The first two edges of the shape (their indices in the order added, the later second)
    // that cross or touch anywhere but at the end they share; {-1, -1} when none do. Exact, so
    // a contour that crosses itself by a hair is found as surely as a figure eight.
    std::pair<int, int> CrossingEdges() const;

    void SetProfileSide(ProfileSide side) { profileSide = side; }

    // Makes the move lists of the strategies in flags (PocketStrategy bits) for the shape,
    // replacing those of an earlier Build; the shape stays for the next. The stepover is the
    // percentage of the tool diameter, taken as 25 % when not above 0 and as the whole
    // diameter at most. Closed contours, pocket rings and the finishing profile are travelled
    // counter-clockwise or clockwise round the outer contours and the other way round the
    // islands, so the cut keeps one side of the material; the outline of an open chain as drawn. A strategy that finds nothing to cut (no closed
    // contour, a shape too small for the tool) makes no list.
    void Build(double stepOverPercent, double allowance, bool counterClockwise, int flags);
    // Writes the strategy's moves: each plunge from the rapid height down to the start height
    // and at the plunge feed to the cut depth, cuts at the cut depth, lifts and travels at the
    // rapid height. False when the strategy made no list.
    bool EmitMoves(int strategy, double cutDepth, double startHeight);
    // The strategy's list, or null.
    const cam_move_list* GetMoveList(int strategy) const;
    // What the last Build with kContourPasses found: the shape's rest areas for the tool radius,
    // and the part of the shape inside the extra edges' region (geo_lists of cam_region; empty
    // when there is none, as while no extra edges are given).
    const geo_list* ContourPassRegions() const { return contourPassRegions; }
    const geo_list* IntersectionRegions() const { return intersectionRegions; }
    // About how many rings or rows a pocket of the shape takes at the step-over (a percentage of
    // the tool diameter, as Build takes it), found without making them: the depth of the shape's
    // inside over the step for rings, its width over the step for rows.
    double PassEstimate(double stepOverPercent, bool rings) const;
    // Whether the last Build made no pocket because its step-over would make too many passes.
    bool TooManyPasses() const { return tooManyPasses; }
    // The first edge of the shape (its index in the order added) that the strategy's cuts come
    // nearer to than the clearance, or that stands between a plunge and the side it belongs
    // on: inside the shape and outside its islands, or outside the first contour; -1 when the
    // cuts keep clear of every edge. Exact, for lines and arcs, whatever the strategy did.
    int EdgeInToolsWay(int strategy, double clearance, bool outside) const;

    // Writes the uses of a contour at the depth: lines as feeds, arcs as G2/G3 about their
    // centres. An arc that the program's four decimals would turn into a full circle, a point
    // or a radius of nothing is written as the line it then hardly differs from, and an arc of
    // more than half a turn as two halves.
    static void WriteContour(GCodeWriter& writer, const cam_contour* contour, double depth);

private:
    struct MoveListFree {
        void operator()(cam_move_list* list) const;
    };
    using MoveList = std::unique_ptr<cam_move_list, MoveListFree>;

    // The shape's regions (outer contours counter-clockwise, islands inside them) shrunk by the
    // distance, or null.
    geo_list* BuildRegions(double inset) const;
    MoveList MakePocket(double inset, double stepover, bool rings, bool counterClockwise) const;
    MoveList MakeRegionProfiles(double stepover, bool counterClockwise) const;
    MoveList MakeBoundaryProfile(double stepover, bool counterClockwise) const;
    // The inside profile of the first contour where other contours lie inside it.
    MoveList MakeInsideProfile(double stepover, bool counterClockwise, const cam_contour* first) const;
    // Whether another contour of the shape lies inside the first.
    bool HasIslands(const cam_contour* first) const;
    MoveList MakeOutline(bool counterClockwise) const;
    // The rest areas of the shape for the tool radius into the contour-pass regions.
    void MakeContourPasses();
    // The shape's region intersected with the extra edges' region into the intersection regions.
    void IntersectExtra();
    // Gives every edge of the region's contours back to the edge list and frees the region.
    static void ReturnEdges(cam_region* region, geo_list* edges);
    static void ClearRegions(geo_list* regions);

    int Append(geo_edge* edge, geo_point end, int failure);
    // The shape's edges as lines and arcs, in the order added.
    std::vector<PathPiece> EdgePieces() const;
    int Refuse(int failure, const char* reason);
    // The contours chained from copies of the boundary's edges, or null; the caller frees them.
    geo_list* ChainCopies() const;
    // The contour that holds the shape's first edge, or null; the caller frees it.
    cam_contour* FirstContour() const;
    // From wherever the tool is: up to the rapid height, over to the point, down to the start
    // height, and at the plunge feed down to the cut depth; the feed is then the tool's.
    void Plunge(geo_point at, double cutDepth, double startHeight);
    static void WriteArc(GCodeWriter& writer, geo_point start, geo_point end, geo_point centre, bool ccw, double depth);
    static void WriteArcUpToHalfTurn(GCodeWriter& writer, const PathPiece& arc, bool ccw, double depth);


    // The step between rings or rows for a percentage of the tool diameter.
    double StepOver(double percent) const;

    double rasterAngle = 45.0;
    double leadDistance = 0.05;
    JobSetup job;
    ToolRecord tool;
    geo_point current{0, 0};
    GCodeWriter& writer;
    geo_list* boundary;
    // Island and keep-out edges; nothing fills them yet, so they stay empty.
    geo_list* islands;
    geo_list* extras;
    geo_list* contourPassRegions;
    geo_list* intersectionRegions;
    const char* lastFailure = nullptr;
    ProfileSide profileSide = ProfileSide::Inside;
    mutable bool tooManyPasses = false;
    MoveList pocketMoves, rasterMoves, regionProfileMoves, boundaryProfileMoves, outlineMoves;
};
