#pragma once
// A regular polygon about a centre, given by the diameter of its inscribed or circumscribed
// circle, cut inside, outside or on its outline, or cleared as a pocket of concentric polygons.
#include "operations/params/PolygonParams.h"
#include "operations/records/Operation.h"

class opPolygon : public OperationOf<opPolygon, PolygonParams> {
public:
    static constexpr int kType = 21;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitPolygon(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
