#pragma once
// What most operation tests share: a job and a tool to cut with, the Z-step strategy put back
// after each test, and the case row of a validation table.
#include "operations/base/DepthPasses.h"
#include "operations/records/Operation.h"

#include <gtest/gtest.h>

#include <ostream>

class OperationTest : public testing::Test {
protected:
    JobSetup job;
    ToolRecord tool;

    OperationTest()
    {
        job.Rapid = 1;
        job.Clear = 0.1;
        tool.ToolDia = 1;
        tool.Plunge = 3;
        tool.Feed = 9;
        job.MaxRPM = 10000;
        job.MaxFeed = 100;
        job.MaxPlunge = 50;
    }
    ~OperationTest() override { SetZStepStrategy(""); }

    std::string Generate(Operation& op)
    {
        op.GenerateGCode(job, tool);
        return op.GetGcodeText();
    }
};

// Checks that the operation's job-file line is exactly `line` and that reading it back gives
// an operation of the same type with the same line; returns that operation (null on failure).
inline std::unique_ptr<Operation> ExpectJobLineRoundTrip(const Operation& op, const std::string& line)
{
    EXPECT_EQ(op.GetJobLine(), line);
    auto back = CreateOperationFromJobLine(std::to_string(op.Type()) + "|1|" + line);
    EXPECT_NE(back, nullptr) << line;
    if (back) {
        EXPECT_EQ(back->Type(), op.Type());
        EXPECT_EQ(back->GetJobLine(), line);
    }
    return back;
}

// One row of a validation table: a change to a sound record (or the tool) and the message
// that the first failing check gives.
template <class Record>
struct CheckCase {
    const char* name;
    void (*change)(Record&, ToolRecord&);
    const char* message;
};

// Prints as its name, so test lists read as sentences rather than byte dumps.
template <class Record>
void PrintTo(const CheckCase<Record>& c, std::ostream* os)
{
    *os << c.name;
}
