/*
 * Builds the operation that a job line describes: the number before the first bar picks the class,
 * whose own reader gets the rest of the line.
 */
#include "common/Numbers.h"
#include "operations/Operation.h"
#include "operations/opJobSettings.h"
#include "operations/opPocketRectangle.h"
#include "operations/opPolygon.h"
#include "operations/opRectangle.h"
#include "operations/opSurface.h"
#include "operations/opThreadmill.h"

namespace {
using Reader = std::unique_ptr<Operation> (*)(std::string_view);

// The reader of each type number; a class joins here when it is built.
Reader ReaderOf(int type)
{
    switch (type) {
    case opJobSettings::kType: return &opJobSettings::FromJobLine;
    case opRectangle::kType: return &opRectangle::FromJobLine;
    case opPocketRectangle::kType: return &opPocketRectangle::FromJobLine;
    case opSurface::kType: return &opSurface::FromJobLine;
    case opPolygon::kType: return &opPolygon::FromJobLine;
    case opThreadmill::kType: return &opThreadmill::FromJobLine;
    // An unlisted number gives null, which the caller passes on as no operation.
    default: return nullptr;
    }
}
}  // namespace

std::unique_ptr<Operation> CreateOperationFromJobLine(std::string_view line)
{
    if (line.empty()) return nullptr;
    const size_t bar = line.find('|');
    int type = 0;
    // Without a bar the whole line is taken as the number.
    Numbers::ParseInt(line.substr(0, bar), type);
    Reader read = ReaderOf(type);
    if (!read) return nullptr;
    // Without a bar, bar + 1 would wrap to 0 and hand the reader the type number as its first
    // field, so it gets empty text instead.
    return read(bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1));
}
