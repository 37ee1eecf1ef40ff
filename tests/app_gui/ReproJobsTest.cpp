// Job files that once hung, ran out of memory or wrote non-finite numbers, each opened in the
// running application as a user opens a job: it must end with a clear message or a correct
// program. Polylines that once cut into their walls must cut clear of them as rs274 runs the
// program, or be refused naming why.
#include "app/FrameIds.h"
#include "tests/app_gui/ShellFixture.h"
#include "tests/operations/paths/WallCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/menu.h>

namespace fs = std::filesystem;

namespace {

const fs::path kReproDir = fs::path(DEVIZEV_RESOURCES_DIR) / ".." / "tests" / "app" / "data" / "repro";

std::vector<std::string> ReproJobs(const char* prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kReproDir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".job")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ReproJob : public ShellTest, public testing::WithParamInterface<std::string> {};

TEST_P(ReproJob, OpensWithAClearMessageOrAFiniteProgram)
{
    ASSERT_TRUE(frame->LoadJob((kReproDir / GetParam()).string()));
    toolkit->Yield();

    // No word of the program carries a number that is not one.
    const std::string program = frame->Jobs().BuildProgramText();
    EXPECT_FALSE(std::regex_search(program, std::regex(R"(\b[A-Z]-?(nan|inf)\b)", std::regex::icase)));
    bool allEnabled = true;
    for (int row = 0; row < frame->Jobs().Count(); ++row) allEnabled = allEnabled && frame->Jobs().FindOp(row)->IsEnabled();
    // Whatever was refused was said so, by row.
    if (!allEnabled) {
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().caption, "Invalid Entry");
        EXPECT_EQ(boxes.Shown().back().message.rfind("Row ", 0), 0u) << boxes.Shown().back().message;
    }
}

std::string ParamName(const testing::TestParamInfo<std::string>& info)
{
    std::string n = info.param.substr(0, info.param.size() - 4);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Files, ReproJob, testing::ValuesIn(ReproJobs("job_")), ParamName);
INSTANTIATE_TEST_SUITE_P(Polylines, ReproJob, testing::ValuesIn(ReproJobs("polyline_")), ParamName);

class PolylineReproJob : public ReproJob {};

// Each holds its job settings, a tool and one polyline in the third row.
TEST_P(PolylineReproJob, OpensAndCutsClearOfEveryWallOrIsRefusedSayingWhy)
{
    constexpr int kPolylineRow = 2;
    ASSERT_TRUE(frame->LoadJob((kReproDir / GetParam()).string()));
    toolkit->Yield();
    Operation* polyline = frame->Jobs().FindOp(kPolylineRow);
    ASSERT_NE(polyline, nullptr);
    if (!polyline->IsEnabled()) {
        ASSERT_FALSE(boxes.Shown().empty());
        const std::string& message = boxes.Shown().back().message;
        EXPECT_TRUE(message.starts_with("Row 3, Polyline: Entity ") || message.starts_with("Row 3, Polyline: Too many rings"))
            << message;
        return;
    }
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    // The program changes to tool 1; no compensation reads its diameter.
    const auto trace = Rs274Reference::Run(rs274, ProgramListing(frame->Jobs().BuildProgramText()), "T1 P1 D0.25\n");
    ASSERT_EQ(trace.error, "");
    const auto& p = *static_cast<const PolylineParams*>(polyline->GetData());
    const JobSetup& job = *static_cast<const JobSetup*>(frame->Jobs().FindOp(0)->GetData());
    const auto& tool = *static_cast<const ToolRecord*>(frame->Jobs().FindOp(1)->GetData());
    const auto side = p.InOut == 1 ? WallCheck::Side::Outside : p.InOut == 2 ? WallCheck::Side::OnTheLine : WallCheck::Side::Inside;
    EXPECT_EQ(WallCheck::Check(WallCheck::Contours(p), trace, side, tool.ToolDia / 2, p.Ztop, job.Units != 1, 3e-4), "");
}

INSTANTIATE_TEST_SUITE_P(Files, PolylineReproJob, testing::ValuesIn(ReproJobs("polyline_")), ParamName);

// A tool that must not become current: both files open with the circle pocket refused.
TEST_F(ShellTest, ARefusedOrDisabledToolDoesNotCutTheCirclePocket)
{
    for (const char* name : {"job_hang_refused-tool-still-current_circle-pocket.job",
                             "job_hang_disabled-tool-still-current_circle-pocket.job"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(frame->LoadJob((kReproDir / name).string()));
        ASSERT_EQ(frame->Jobs().Count(), 3);
        EXPECT_FALSE(frame->Jobs().FindOp(1)->IsEnabled());
        EXPECT_FALSE(frame->Jobs().FindOp(2)->IsEnabled());
        EXPECT_NE(boxes.Shown().back().message.find(JobList::kNoToolMessage), std::string::npos);
        EXPECT_NE(frame->Jobs().BuildProgramText().find("G98 G80 G17 G90 G54"), std::string::npos);
    }
}

// An inch job whose second tool is a 20 threads-per-inch tap at 300 rpm: its bolt circle taps at
// 15 in/min, one thread a turn; the rectangle after the tap change is refused, and no milling
// command is offered while the tap is the last tool. The reference interpreter knows the
// floating holder's G84 (not the rigid G84.2 of this tap), so it runs the job with that holder.
TEST_F(ShellTest, AnInchTapFeedsOneThreadATurnAndMillsNothing)
{
    ASSERT_TRUE(frame->LoadJob((kReproDir / "job_unsafe_inch-tap-20tpi-feed-6000_rectangle-milled-with-tap.job").string()));
    toolkit->Yield();
    ASSERT_EQ(frame->Jobs().Count(), 8);
    EXPECT_FALSE(frame->Jobs().FindOp(6)->IsEnabled());
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().message,
              "Row 7, Rectangle: " + std::string(kTapCannotMillMessage) + "\rOperation will be disabled");
    EXPECT_NE(frame->Jobs().BuildProgramText().find(
                  "G84.2 X 2.2500  Y -1.0000  Z -0.2500  R 0.3500  L 1.0000  F 15.00  J 0.0000 \r\n"),
              std::string::npos)
        << frame->Jobs().BuildProgramText();
    EXPECT_FALSE(frame->operationButtons.at(FrameId::RectangleButton)->IsEnabled());
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(FrameId::MenuRectangle));

    static_cast<ToolRecord*>(frame->Jobs().FindOp(5)->GetData())->TapHolder = 1;
    frame->Jobs().RegenerateAll();
    const std::string program = frame->Jobs().BuildProgramText();
    ASSERT_NE(program.find("G84 X 2.2500  Y -1.0000  Z -0.2500  R 0.3500  L 1.0000  F 15.00 \r\n"), std::string::npos)
        << program;
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    const auto trace = Rs274Reference::Run(rs274, ProgramListing(program), "T4 P4 D0.5\n");
    ASSERT_EQ(trace.error, "");
    constexpr double kMmPerInch = 25.4;
    const auto atFirstHoleBottom = [](const Rs274Reference::Move& m) {
        return std::fabs(m.end.x - 2.25 * kMmPerInch) < 1e-3 && std::fabs(m.end.y + kMmPerInch) < 1e-3 &&
               std::fabs(m.end.z + 0.25 * kMmPerInch) < 1e-3;
    };
    EXPECT_TRUE(std::any_of(trace.moves.begin(), trace.moves.end(), atFirstHoleBottom));
}

}  // namespace
