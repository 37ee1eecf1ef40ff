#pragma once
// A job, a tool and the G-code of one operation read from its job-file line, for the tests of
// the operation classes.
#include "operations/base/DepthPasses.h"
#include "operations/records/Operation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class EmitterTest : public testing::Test {
protected:
    JobSetup job;
    ToolRecord tool;

    void SetUp() override
    {
        SetZStepStrategy("");
        job.Rapid = 1;
        job.Clear = 0.1;
        tool.ToolDia = 0.25;
        tool.Plunge = 3;
        tool.Feed = 9;
    }
    // The strategy is a process-wide setting: a test that changes it leaves it as it found it.
    void TearDown() override { SetZStepStrategy(""); }

    // The operation of a complete job-file line; fails the test when the line is refused.
    static std::unique_ptr<Operation> Read(const std::string& line)
    {
        auto op = CreateOperationFromJobLine(line);
        EXPECT_NE(op, nullptr) << line;
        return op;
    }

    // The G-code the operation of the line writes.
    std::string Generate(const std::string& line)
    {
        auto op = Read(line);
        if (!op) return {};
        op->GenerateGCode(job, tool);
        return op->GetGcodeText();
    }
};

// A job-file line, its record edited, and the first validation message that must fail.
template <class Record>
struct ValidationCase {
    std::function<void(Record&, JobSetup&, ToolRecord&)> edit;
    std::string message;
};

// Every case starts from a valid record, job and tool.
template <class Op, class Record>
void ExpectValidation(const Record& valid, const JobSetup& job, const ToolRecord& tool,
                      const std::vector<ValidationCase<Record>>& cases)
{
    EXPECT_EQ(Op(valid).Validate(job, &tool), "");
    for (const auto& c : cases) {
        Record r = valid;
        JobSetup j = job;
        ToolRecord t = tool;
        c.edit(r, j, t);
        Op op(r);
        EXPECT_EQ(op.Validate(j, &t), c.message) << c.message;
        op.SetEnabled(false);
        EXPECT_EQ(op.Validate(j, &t), "") << "disabled: " << c.message;
    }
}

// Lines read and written back unchanged, and lines of other tags refused.
inline void ExpectRoundTrips(const std::vector<std::string>& lines, const std::vector<std::string>& refused)
{
    for (const auto& line : lines) {
        auto op = CreateOperationFromJobLine(line);
        ASSERT_NE(op, nullptr) << line;
        EXPECT_EQ(line.substr(line.find('|', line.find('|') + 1) + 1), op->GetJobLine());
        auto copy = op->Clone();
        EXPECT_EQ(copy->GetJobLine(), op->GetJobLine());
    }
    for (const auto& line : refused) EXPECT_EQ(CreateOperationFromJobLine(line), nullptr) << line;
}

// No number in the text is non-finite.
inline bool AllFinite(const std::string& gcode)
{
    return gcode.find("nan") == std::string::npos && gcode.find("inf") == std::string::npos;
}
