#pragma once
// Facing the top of a rectangular stock: a raster of cuts along X stepping across Y, in depth
// passes, rotated about the reference point.
#include "operations/params/SurfaceParams.h"
#include "operations/records/Operation.h"

class opSurface : public OperationOf<opSurface, SurfaceParams> {
public:
    static constexpr int kType = 18;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitSurface(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
