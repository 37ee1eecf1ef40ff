/*
 * Turns one line of a job file into the operation it describes. The number before the first bar
 * selects a reader through ReaderOf, and the text after that bar goes to the FromJobLine of the
 * selected class, which does the rest of the parsing. The result is owned by the caller.
 */
#include "common/Numbers.h"
#include "operations/records/Operation.h"
#include "operations/records/opCircle.h"
#include "operations/records/opEngrave.h"
#include "operations/records/opEnterGcode.h"
#include "operations/records/opGear.h"
#include "operations/records/opHolePatterns.h"
#include "operations/records/opJobSettings.h"
#include "operations/records/opLink.h"
#include "operations/records/opPocketCircle.h"
#include "operations/records/opPocketRectangle.h"
#include "operations/records/opPolygon.h"
#include "operations/records/opPolyline.h"
#include "operations/records/opRectangle.h"
#include "operations/records/opSlotArc.h"
#include "operations/records/opSlotLinear.h"
#include "operations/records/opSpline.h"
#include "operations/records/opSurface.h"
#include "operations/records/opThreadmill.h"
#include "operations/records/opTool.h"
#include "operations/records/opToolStrategy.h"

namespace {
using Reader = std::unique_ptr<Operation> (*)(std::string_view, std::string*);

// The reader of each type number; a class joins here when it is built.
Reader ReaderOf(int type)
{
    // Two classes with the same kType would not compile here, since case labels must differ.
    switch (type) {
    case opJobSettings::kType: return &opJobSettings::FromJobLine;
    case opEngrave::kType: return &opEngrave::FromJobLine;
    case opSlotLinear::kType: return &opSlotLinear::FromJobLine;
    case opSlotArc::kType: return &opSlotArc::FromJobLine;
    case opLink::kType: return &opLink::FromJobLine;
    case opGear::kType: return &opGear::FromJobLine;
    case opSpline::kType: return &opSpline::FromJobLine;
    case opHoleCircle::kType: return &opHoleCircle::FromJobLine;
    case opHoleList::kType: return &opHoleList::FromJobLine;
    case opHoleLine::kType: return &opHoleLine::FromJobLine;
    case opHoleRectangle::kType: return &opHoleRectangle::FromJobLine;
    case opCircle::kType: return &opCircle::FromJobLine;
    case opPocketCircle::kType: return &opPocketCircle::FromJobLine;
    case opTool::kType: return &opTool::FromJobLine;
    case opToolStrategy::kType: return &opToolStrategy::FromJobLine;
    case opEnterGcode::kType: return &opEnterGcode::FromJobLine;
    case opRectangle::kType: return &opRectangle::FromJobLine;
    case opPocketRectangle::kType: return &opPocketRectangle::FromJobLine;
    case opSurface::kType: return &opSurface::FromJobLine;
    case opPolygon::kType: return &opPolygon::FromJobLine;
    case opPolyline::kType: return &opPolyline::FromJobLine;
    case opThreadmill::kType: return &opThreadmill::FromJobLine;
    default: return nullptr;
    }
}
}  // namespace

// For "22|1|POLYLINE|...", the type is 22 and opPolyline reads "1|POLYLINE|...". An empty line
// gives null and leaves `error` untouched, while an unknown type gives null and a reason, so a
// caller can tell the two apart.
std::unique_ptr<Operation> CreateOperationFromJobLine(std::string_view line, std::string* error)
{
    if (line.empty()) return nullptr;
    const size_t bar = line.find('|');
    // No class has type 0, so a field that leaves this value unchanged ends as an unknown type.
    int type = 0;
    Numbers::ParseInt(line.substr(0, bar), type);
    Reader read = ReaderOf(type);
    if (!read) {
        if (error) *error = "\"" + std::string(line.substr(0, bar)) + "\" is no operation type";
        return nullptr;
    }
    // npos + 1 wraps to 0, so without this test a line with no bar would pass its own type number
    // on as the rest.
    return read(bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1), error);
}
