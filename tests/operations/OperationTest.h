#pragma once
// What most operation tests share: a job and a tool to cut with, the Z-step strategy put back
// after each test, and the case row of a validation table.
#include "operations/DepthPasses.h"
#include "operations/Operation.h"

#include <gtest/gtest.h>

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
    }
    ~OperationTest() override { SetZStepStrategy(""); }

    std::string Generate(Operation& op)
    {
        op.GenerateGCode(job, tool);
        return op.GetGcodeText();
    }
};

// One row of a validation table: a change to a sound record (or the tool) and the message
// that the first failing check gives.
template <class Record>
struct CheckCase {
    const char* name;
    void (*change)(Record&, ToolRecord&);
    const char* message;
};
