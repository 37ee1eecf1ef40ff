// Job files that once hung the program, filled its memory or wrote non-finite numbers: each is
// read, validated and generated as the job list does it, and must be refused with its message or
// give a bounded, finite program. Generated without validation, with every tool current, each
// operation must still stop within the line limit.
#include "common/TextFile.h"
#include "operations/base/Limits.h"
#include "operations/records/DepthChecks.h"
#include "operations/records/opJobSettings.h"
#include "tests/operations/EmitterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace repro_jobs {

const std::filesystem::path kReproDir = std::filesystem::path(DEVIZEV_TEST_DATA_DIR) / ".." / ".." / "app" / "data" / "repro";

constexpr int kJobSettingsType = 1;
constexpr int kToolType = 2;

struct ReproCase {
    const char* file;
    std::vector<std::string> refusals;  // the validation messages, in list order
};

void PrintTo(const ReproCase& c, std::ostream* os)
{
    *os << c.file;
}

std::vector<std::unique_ptr<Operation>> ReadJob(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(TextFile::ReadLines(path.string(), lines, error)) << error;
    std::vector<std::unique_ptr<Operation>> ops;
    for (const auto& line : lines)
        if (auto op = CreateOperationFromJobLine(line)) ops.push_back(std::move(op));
    return ops;
}

JobSetup JobOf(const std::vector<std::unique_ptr<Operation>>& ops)
{
    for (const auto& op : ops)
        if (op->Type() == kJobSettingsType) return *static_cast<JobSetup*>(op->GetData());
    ADD_FAILURE() << "no job settings";
    return {};
}

size_t LineCount(const std::string& gcode)
{
    return static_cast<size_t>(std::count(gcode.begin(), gcode.end(), '\n'));
}

class ReproJobs : public testing::TestWithParam<ReproCase> {
protected:
    ~ReproJobs() override { SetZStepStrategy(""); }
};

TEST_P(ReproJobs, AreRefusedWithTheirMessageOrGiveABoundedFiniteProgram)
{
    auto ops = ReadJob(kReproDir / GetParam().file);
    ASSERT_FALSE(ops.empty());
    const JobSetup job = JobOf(ops);
    SetZStepStrategy(job.Strategy);

    // Only an enabled tool that passes validation becomes the current tool.
    std::vector<std::string> refusals;
    ToolRecord tool;
    for (auto& op : ops) {
        const std::string message = op->Validate(job, &tool);
        if (!message.empty()) {
            refusals.push_back(message);
            op->SetEnabled(false);
        }
        if (op->Type() == kToolType && op->IsEnabled()) tool = *static_cast<ToolRecord*>(op->GetData());
    }
    EXPECT_EQ(refusals, GetParam().refusals);

    tool = ToolRecord{};
    for (auto& op : ops) {
        op->GenerateGCode(job, tool);
        const std::string& gcode = op->GetGcodeText();
        EXPECT_LE(LineCount(gcode), 1000u) << gcode.substr(0, 400);
        EXPECT_TRUE(AllFinite(gcode)) << gcode.substr(0, 400);
        EXPECT_TRUE(!op->IsEnabled() || !gcode.empty()) << "an accepted operation writes its program";
        if (op->Type() == kToolType && op->IsEnabled()) tool = *static_cast<ToolRecord*>(op->GetData());
    }
}

TEST_P(ReproJobs, StopWithinTheLineLimitWhenGeneratedWithoutValidation)
{
    auto ops = ReadJob(kReproDir / GetParam().file);
    ASSERT_FALSE(ops.empty());
    const JobSetup job = JobOf(ops);
    SetZStepStrategy(job.Strategy);
    ToolRecord tool;
    for (auto& op : ops) {
        op->SetEnabled(true);
        op->GenerateGCode(job, tool);
        const std::string& gcode = op->GetGcodeText();
        EXPECT_LE(LineCount(gcode), static_cast<size_t>(kMaxLines));
        EXPECT_TRUE(AllFinite(gcode)) << gcode.substr(0, 400);
        if (op->Type() == kToolType) tool = *static_cast<ToolRecord*>(op->GetData());
    }
}

const std::vector<ReproCase> kCases = {
    {"job_hang_circle-depth-1e300.job", {"Zdepth is out of range"}},
    {"job_hang_circle-pocket-dia-1e6.job", {kTooManyRings}},
    // Its rapid height equals the pocket's clearance plane (top 0, clearance 4500), which the
    // pocket refuses before its entry would spiral down through the air.
    {"job_hang_clearance-4500-ramp-0.125deg_helix-through-air.job", {std::string(kRapidNotAboveClearanceMessage)}},
    {"job_hang_disabled-tool-still-current_circle-pocket.job", {}},
    {"job_hang_gear-2e9-teeth.job", {kTooManyTeeth}},
    {"job_hang_link-depth-1e300.job", {"Zdepth is out of range"}},
    {"job_hang_link-depth-72000_7M-lines-1GB.job", {kTooManyPasses}},
    {"job_hang_rect-pocket-1e6-square.job", {kTooManyRings}},
    {"job_hang_refused-tool-still-current_circle-pocket.job", {"Tool Diameter must be larger than .001"}},
    {"job_hang_spline-2e9-teeth.job", {kTooManyTeeth}},
    {"job_hang_surface-1e6-square.job", {kTooManyRows}},
    {"job_hang_threadmill-depth-1e300.job", {"Zdepth is out of range"}},
    {"job_hang_tool-ramp-angle-1e-300_circle-pocket.job", {"RampAngle must have at most 4 decimals"}},
    {"job_nonfinite_circle-dia-1e300_I-nan-J-nan.job", {"Dia is out of range"}},
    {"job_oom_polygon-2e9-sides_reserve-32GB.job", {kTooManySides}},
    // Saved and reopened in the application's job file tests.
    {"job_roundtrip_equal-step-tie-adds-a-pass-after-save.job", {}},
    {"job_roundtrip_kept-line-second-BOM-lost.job", {}},
    // Rapid 5 mm, clearance -1 mm: the circle pocket and the milled holes would descend by rapid
    // to 1 mm under their top of work.
    {"job_unsafe_clearance-minus-1_rapid-into-the-work.job",
     {std::string(kNegativeClearanceMessage), std::string(kNegativeClearanceMessage)}},
    // The rectangle after the change to a tap; the tap's bolt circle feeds 300 / 20 = 15 in/min.
    {"job_unsafe_inch-tap-20tpi-feed-6000_rectangle-milled-with-tap.job", {std::string(kTapCannotMillMessage)}},
};

INSTANTIATE_TEST_SUITE_P(Files, ReproJobs, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReproCase>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.size() - 4);
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

TEST(ReproJobFiles, EveryJobReproducerIsInTheTable)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kReproDir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("job_") && name.ends_with(".job")) files.push_back(name);
    }
    std::vector<std::string> listed;
    for (const auto& c : kCases) listed.push_back(c.file);
    std::sort(files.begin(), files.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(files, listed);
}

}  // namespace repro_jobs
