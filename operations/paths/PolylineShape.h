#pragma once
// The polyline's entities as the builder's shape: the one walk that the G-code and the checks
// of the operation and its dialog share.
#include "operations/params/PolylineParams.h"

#include <functional>
#include <string>
#include <vector>

class PocketPathBuilder;

// What an entity was to the walk.
enum class PolylineStep {
    ContourStart,  // the first entity, or the one after a Close: its point starts a contour
    Open,          // an Open inside a contour: moves the current point
    Element,       // a line or an arc, with the result of its Add
    Close,         // the line back to the contour's start, with the result of its Add
};

// Adds the entities to the builder in order; blanks and empty slots are skipped. Each entity
// that the walk takes is reported with its index, its step and the Add's result (kShapeAdded
// for the steps that add nothing).
void AddPolylineEntities(const PolylineParams& p, PocketPathBuilder& builder,
                         const std::function<void(int index, PolylineStep step, int result)>& report = {});

// Adds the entities to the builder as AddPolylineEntities does; the index of the entity that
// made each edge, in the order the edges were added.
std::vector<int> AddPolylineEdges(const PolylineParams& p, PocketPathBuilder& builder);

inline constexpr const char* kUnknownCutPath = "Cut Path must be Inside, Outside, Groove or Pocket";
inline constexpr const char* kNegativeFinish = "Finish cannot be negative";

// Why the polyline cannot be cut as its record says (the cut path, the finish, the shape), or
// empty; the depths are checked with the other shapes'.
std::string PolylineCutFault(const PolylineParams& p);

// Why the polyline cannot be cut, naming the entity at fault ("Entity 3 (Line) ..."), or empty:
// it starts with an Open, each contour is joined without a gap and ends with a Close, no entity
// fails to join, and the contours enclose an area without crossing.
std::string PolylineShapeFault(const PolylineParams& p);

// Why the entity at the index cannot take its place in the walk (it starts a contour and is no
// Open, it is an Open inside a contour, or it cannot join the contour), or empty.
std::string PolylineEntityFault(const PolylineParams& p, int index);

// Why the cut cannot be made: the entity at the index lies within the tool radius of the
// toolpath, named as an island's when it is not in the first contour.
std::string PolylineInToolsWay(const PolylineParams& p, int index);
