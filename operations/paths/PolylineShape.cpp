/*
 * Turns a polyline's table of entities into lines and arcs on a PocketPathBuilder, and says in
 * words why a table cannot be cut. One walk, AddPolylineEntities, decides where contours start and
 * close and reports each step, so the edge list and the fault checks read the table alike. The
 * checks run that walk on a throwaway builder, then ask the builder about the shape as a whole.
 * Unknown types have to be looked for separately, because the walk passes over them without a
 * report.
 */
#include "operations/paths/PolylineShape.h"

#include "operations/paths/PocketPathBuilder.h"
#include "operations/writer/GCodeWriter.h"

#include <cctype>

std::string_view PolylineEntityName(int type)
{
    // The names stand in the order of the type numbers, counted from kPolylineOpen, so a type that
    // IsPolylineEntity accepts needs its name at the matching place.
    static constexpr std::string_view kNames[] = {"Open",          "Close",          "Line",
                                                  "Point on Arc",  "CW ABS Center",  "CW INC Center",
                                                  "CW Radius",     "CCW ABS Center", "CCW INC Center",
                                                  "CCW Radius"};
    return IsPolylineEntity(type) ? kNames[type - kPolylineOpen] : std::string_view();
}

namespace {

int AddElement(const PolylineEntity& e, PocketPathBuilder& b)
{
    // The second point is the arc's centre, absolute or relative to a point, or another point on
    // the arc, as the type says; the radius types use r instead.
    const geo_point end{e.x, e.y}, second{e.cx, e.cy};
    switch (e.type) {
    case kPolylineLine: return b.AddLineTo(end);
    case kPolylinePointOnArc: return b.AddArc3PointsTo(end, second);
    case kPolylineCwAbsCentre: return b.AddArcCentreTo(end, second, -1);
    case kPolylineCcwAbsCentre: return b.AddArcCentreTo(end, second, 1);
    case kPolylineCwIncCentre: return b.AddArcCentreRelative(end, second, -1);
    case kPolylineCcwIncCentre: return b.AddArcCentreRelative(end, second, 1);
    case kPolylineCwRadius: return b.AddArcRadiusTo(end, e.r, -1);
    case kPolylineCcwRadius: return b.AddArcRadiusTo(end, e.r, 1);
    default: return kShapeAdded;
    }
}

}  // namespace

void AddPolylineEntities(const PolylineParams& p, PocketPathBuilder& builder,
                         const std::function<void(int, PolylineStep, int)>& report)
{
    auto tell = [&](int i, PolylineStep step, int result) {
        if (report) report(i, step, result);
    };
    geo_point start{};
    bool startNext = true;
    for (int i = 0; i < PolylineParams::kEntities; ++i) {
        const PolylineEntity& e = p.Entities[i];
        if (!IsPolylineEntity(e.type)) continue;
        // Whatever its type, the entity here gives just its point: a Line in this place draws
        // nothing, and it is left to the report's receiver to refuse it.
        if (startNext) {
            start = {e.x, e.y};
            builder.SetCurrentPoint(start);
            startNext = false;
            tell(i, PolylineStep::ContourStart, kShapeAdded);
        } else if (e.type == kPolylineOpen) {
            builder.SetCurrentPoint({e.x, e.y});
            tell(i, PolylineStep::Open, kShapeAdded);
        } else if (e.type == kPolylineClose) {
            // The start is still the contour's first point, even if an Open in between has moved
            // the current point.
            tell(i, PolylineStep::Close, builder.AddLineTo(start));
            startNext = true;
        } else {
            tell(i, PolylineStep::Element, AddElement(e, builder));
        }
    }
}

std::vector<int> AddPolylineEdges(const PolylineParams& p, PocketPathBuilder& builder)
{
    std::vector<int> entities;
    AddPolylineEntities(p, builder, [&](int i, PolylineStep step, int result) {
        // Steps that add nothing report kShapeAdded too, so the step is tested as well as the
        // result. With Open, Line, blank, Line, Close at indices 0 to 4 the list is 1, 3, 4, or 1,
        // 3 when the Close adds no line.
        if ((step == PolylineStep::Element || step == PolylineStep::Close) && result == kShapeAdded)
            entities.push_back(i);
    });
    return entities;
}

namespace {

std::string EntityName(const PolylineParams& p, int i)
{
    return "Entity " + std::to_string(i + 1) + " (" + std::string(PolylineEntityName(p.Entities[i].type)) + ")";
}

std::string UnknownType(const PolylineParams& p, int i)
{
    const int type = p.Entities[i].type;
    if (IsPolylineEntity(type) || type == kPolylineBlank || type == kPolylineUnused) return {};
    return "Entity " + std::to_string(i + 1) + " has the unknown type " + std::to_string(type);
}

// What the walk finds: the first entity that cannot take its place (only the entity `only`
// when it is not negative), and whether the last contour was left open.
struct WalkFault {
    std::string message;
    bool leftOpen = false;
    std::vector<int> edgeEntities;  // the entity of each edge added
};

std::string LowerFirst(std::string text)
{
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Runs the shared walk and words its reports. It goes on after a fault, so that an entity asked
// for by index is judged in the state its predecessors leave, and edgeEntities stays in step with
// the builder's edges.
WalkFault Walk(const PolylineParams& p, PocketPathBuilder& builder, int only)
{
    WalkFault fault;
    bool added = false;  // the contour being walked has a line or an arc
    bool open = false;   // a contour has started and not been closed
    AddPolylineEntities(p, builder, [&](int i, PolylineStep step, int result) {
        std::string message;
        switch (step) {
        case PolylineStep::ContourStart:
            if (p.Entities[i].type != kPolylineOpen)
                message = EntityName(p, i) + " cannot start a contour: each contour begins with an Open";
            added = false;
            open = true;
            break;
        case PolylineStep::Open:
            message = EntityName(p, i) + " leaves a gap: a contour ends with a Close before the next Open";
            break;
        case PolylineStep::Element:
            if (result == kShapeAdded) fault.edgeEntities.push_back(i);
            if (result != kShapeAdded)
                message = EntityName(p, i) + " cannot join the contour: " + builder.LastFailure();
            added = true;
            break;
        case PolylineStep::Close:
            // A Close where the contour already came back adds nothing and needs nothing.
            if (result == kShapeAdded) fault.edgeEntities.push_back(i);
            open = false;
            break;
        }
        if (fault.message.empty() && (only < 0 || i == only)) fault.message = message;
    });
    // A last Open with no line or arc after it does not count as an open contour.
    fault.leftOpen = open && added;
    return fault;
}

}  // namespace

std::string PolylineShapeFault(const PolylineParams& p)
{
    for (int i = 0; i < PolylineParams::kEntities; ++i)
        if (std::string unknown = UnknownType(p, i); !unknown.empty()) return unknown;
    // The builder needs a writer to work on; this text is dropped on return.
    std::string scratch;
    GCodeWriter writer(scratch);
    PocketPathBuilder builder(writer, JobSetup{}, ToolRecord{});
    const WalkFault fault = Walk(p, builder, -1);
    if (!fault.message.empty()) return fault.message;
    if (fault.leftOpen) return kNotClosed;
    // A contour that only doubles back on itself encloses no area, which says more.
    const char* shape = builder.ShapeFault();
    if (shape && shape != kCrossing) return shape;
    // The edge numbers index edgeEntities, which works because the walk records one entity for
    // each Add that succeeded. A negative second means that there is no pair to name.
    if (const auto [first, second] = builder.CrossingEdges(); second >= 0)
        return EntityName(p, fault.edgeEntities[second]) + " crosses " + LowerFirst(EntityName(p, fault.edgeEntities[first])) +
               ": " + kCrossingReason;
    return shape ? shape : std::string();
}

std::string PolylineEntityFault(const PolylineParams& p, int index)
{
    if (index < 0 || index >= PolylineParams::kEntities) return {};
    if (std::string unknown = UnknownType(p, index); !unknown.empty()) return unknown;
    std::string scratch;
    GCodeWriter writer(scratch);
    PocketPathBuilder builder(writer, JobSetup{}, ToolRecord{});
    // A blank or unused entity gets an empty message, as the walk never reports it.
    return Walk(p, builder, index).message;
}

std::string PolylineCutFault(const PolylineParams& p)
{
    if (p.InOut < 0 || p.InOut > 3) return kUnknownCutPath;
    // A negative finish would take the pocket past the contour.
    if (p.InOut == 3 && p.Finish < 0) return kNegativeFinish;
    return PolylineShapeFault(p);
}

std::string PolylineInToolsWay(const PolylineParams& p, int index)
{
    bool island = false;
    // A Close before the index means that the first contour has ended. If the first Close is at
    // index 3, entity 3 still belongs to the outer contour and entity 5 to an island.
    for (int i = 0; i < index && i < PolylineParams::kEntities; ++i) island = island || p.Entities[i].type == kPolylineClose;
    return EntityName(p, index) + (island ? " of an island" : "") +
           " lies within the tool radius of the cut: the tool would cut into it";
}
