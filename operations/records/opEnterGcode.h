#pragma once
// A block of the user's own G-code, put into the program unchanged at its place in the job.
#include "operations/records/Operation.h"

struct UserGCodeParams {
    std::string Code;  // may hold line breaks

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Code", r.Code);
    }
};

class opEnterGcode : public OperationOf<opEnterGcode, UserGCodeParams> {
public:
    static constexpr int kType = 19;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitUserGCode(params.Code, job, tool); }
    // The text is the user's own and is never checked; only a "|", which the job-file line
    // cannot hold, is refused (by every operation with a text).
    std::string Check(const JobSetup&, const ToolRecord*) const override { return {}; }
};
