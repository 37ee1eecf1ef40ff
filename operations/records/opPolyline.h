#pragma once
// A free contour of lines and arcs, cut on its line, inside or outside it, or cleared as a
// pocket, in depth passes.
#include "operations/params/PolylineParams.h"
#include "operations/records/Operation.h"

class opPolyline : public OperationOf<opPolyline, PolylineParams> {
public:
    static constexpr int kType = 22;
    // The values of its job-file line after the tag: nine, then six for each entity.
    static constexpr int kJobLineValues = 9 + 6 * PolylineParams::kEntities;

    using OperationOf::OperationOf;

    // Unlike the other kinds, every value is followed by "|", the last one too.
    static constexpr bool kBarAfterLastValue = true;

    // Reads "enabled|POLYLINE|values|": null, with why in `error` when given, unless the tag
    // is POLYLINE and every value is there and is a number (a whole one where the record keeps
    // an int). The bar after the last value may be missing.
    static std::unique_ptr<Operation> FromJobLine(std::string_view rest, std::string* error = nullptr);

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitPolyline(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
