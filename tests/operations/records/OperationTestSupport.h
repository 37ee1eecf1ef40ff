#pragma once
// A small job and tool for the shape operations' tests, and G-code from job-file lines.
#include "operations/records/Operation.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

struct ShapeJob {
    JobSetup job;
    ToolRecord tool;

    // Rapid height 1, clearance 0.1, comments off; tool 0.25 at feed 10, plunge 5, no ramp.
    ShapeJob()
    {
        job.Rapid = 1;
        job.Clear = 0.1;
        tool.ToolDia = 0.25;
        tool.Feed = 10;
        tool.Plunge = 5;
    }

    // The operation of a complete job-file line, after it wrote its G-code.
    std::unique_ptr<Operation> Generated(const std::string& line)
    {
        auto op = CreateOperationFromJobLine(line);
        EXPECT_NE(op, nullptr) << line;
        if (op) op->GenerateGCode(job, tool);
        return op;
    }

    std::string GCode(const std::string& line)
    {
        auto op = Generated(line);
        return op ? op->GetGcodeText() : std::string();
    }

    std::string Check(const std::string& line)
    {
        auto op = CreateOperationFromJobLine(line);
        EXPECT_NE(op, nullptr) << line;
        return op ? op->Validate(job, &tool) : std::string("no operation");
    }
};

// A job-file line read back writes itself exactly as it was read.
inline void ExpectRoundTrip(const std::string& line)
{
    auto op = CreateOperationFromJobLine(line);
    ASSERT_NE(op, nullptr) << line;
    EXPECT_EQ(std::to_string(op->Type()) + (op->IsEnabled() ? "|1|" : "|0|") + op->GetJobLine(), line);
    auto copy = op->Clone();
    EXPECT_EQ(copy->GetJobLine(), op->GetJobLine());
    EXPECT_EQ(copy->Type(), op->Type());
}

// One G-code case of a shape operation: its job-file line, the tool's ramp angle and the job's
// comment flag, and the exact text it must write.
struct GCodeCase {
    const char* name;
    std::string line;
    double rampAngle;
    bool comments;
    const char* gcode;
};

// Prints as its name, so test lists read as sentences rather than byte dumps.
inline void PrintTo(const GCodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShapeGCode : public testing::TestWithParam<GCodeCase> {
protected:
    std::string Written()
    {
        ShapeJob s;
        s.tool.RampAngle = GetParam().rampAngle;
        s.job.UseGcodeComments = GetParam().comments;
        return s.GCode(GetParam().line);
    }
};
