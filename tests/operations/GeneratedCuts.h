#pragma once
// What the generated checks of the shape operations share: the job and entry drawn alike for
// every shape, the program run through the reference interpreter in the job's units, and the
// depths its moves reach.
#include "operations/base/DepthPasses.h"
#include "tests/core/interp/Rs274Reference.h"
#include "tests/operations/EmitterFixture.h"
#include "tests/operations/SeededDraw.h"
#include "tests/operations/emitters/TracedMoves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace GeneratedCuts {

using TracedMoves::kMillimetresPerInch;

// The job's units, inch for odd seeds: `unit` is an inch in them, `mm` one of them in millimetres.
struct Units {
    explicit Units(std::uint32_t seed)
        : inch(seed % 2 == 1), unit(inch ? 1 : kMillimetresPerInch), mm(inch ? kMillimetresPerInch : 1) {}
    bool inch;
    double unit, mm;
};

// The job's units and heights: rapid and clearance as a shop would set them.
inline void SetUnits(JobSetup& job, const Units& units)
{
    job.Units = units.inch ? 0 : 1;
    job.Rapid = 0.5 * units.unit;
    job.Clear = 0.04 * units.unit;
}

// A tool of about the share lo to hi of the size, no finer than a shop's finest, with a ramp
// angle from none to steep; and the job's Z-step strategy.
inline void DrawTool(SeededDraw& draw, const Units& units, double size, double lo, double hi, ToolRecord& tool)
{
    tool.ToolDia = std::max(units.inch ? 0.004 : 0.1, std::round(size * draw.Between(lo, hi) * 1e4) / 1e4);
    tool.RampAngle = std::vector<double>{0, 0.5, 1, 3, 10, 45}[draw.Below(6)];
    SetZStepStrategy(draw.Below(2) ? "Equal " : "");
}

// A top of the work at zero or near it.
inline double DrawTop(SeededDraw& draw, const Units& units)
{
    return draw.Below(2) ? 0 : draw.Typed(-0.1 * units.unit, 0.1 * units.unit);
}

// A final depth below the top and a step from a twentieth of the cut to more than all of it.
inline void DrawDepths(SeededDraw& draw, const Units& units, double top, double& depth, double& step)
{
    depth = std::round((top - draw.Typed(0.002 * units.unit, 0.3 * units.unit)) * 1e4) / 1e4;
    step = std::max(1e-4, std::round((top - depth) * draw.Between(0.05, 1.2) * 1e4) / 1e4);
}

// What is wrong with the feeds of the cutting moves of a trace: one run at other than the feed
// `expected` gives it (job units a minute; 0 where any will do), to the two decimals written.
inline std::string FeedProblems(const Rs274Reference::Trace& trace, const Units& units,
                                const std::function<double(const Rs274Reference::Move&)>& expected)
{
    std::ostringstream out;
    for (const auto& m : trace.moves) {
        const double feed = m.kind == Rs274Reference::MoveKind::Traverse ? 0 : expected(m);
        if (feed > 0 && std::fabs(m.settings.feed - feed * units.mm) > 0.006 * units.mm)
            out << "call " << m.call << " runs at " << m.settings.feed << " mm a minute, not " << feed * units.mm << "\n";
    }
    return out.str();
}

// A cut down runs at the tool's plunge feed; one of a last decimal is the rounding of a move
// along the floor (a helix whose whole turns end a hair above it).
inline double PlungeDown(const Rs274Reference::Move& m, const ToolRecord& tool, const Units& units)
{
    return m.start.z - m.end.z > 1.5e-4 * units.mm ? tool.Plunge : 0;
}

// A program, the units of its job, the height it starts from and the lines set up before it.
struct Program {
    std::string gcode;
    bool inch = false;
    double startZ = 0;
    std::string setup = "G40 G49\n";
};

// rs274 knows neither rigid tapping word nor a repeat count on G74: each rigid cycle is read as
// the floating one of its hand without its J word, and G74 without its L word. Holes, depths
// and feeds stay as written.
inline std::string ForTheReference(const std::string& gcode)
{
    std::istringstream lines(gcode);
    std::string out, line;
    auto cut = [&](const std::string& from) {
        if (const size_t at = line.find(from); at != std::string::npos) {
            const size_t next = line.find_first_of("FJ", at + from.size());
            line.erase(at, next == std::string::npos ? std::string::npos : next - at);
        }
    };
    while (std::getline(lines, line)) {
        const bool rightRigid = line.rfind("G84.2 ", 0) == 0, leftRigid = line.rfind("G84.3 ", 0) == 0;
        if (rightRigid || leftRigid) {
            line = (rightRigid ? "G84 " : "G74 ") + line.substr(6);
            cut(" J ");
        }
        if (line.rfind("G74 ", 0) == 0) cut(" L ");
        out += line + "\n";
    }
    return out;
}

// The programs run by rs274, as few starts of it as their length allows: the trace of each,
// in millimetres, from the origin in its units; with rs274's tool table for programs that change
// tools.
inline std::vector<Rs274Reference::Trace> RunEach(const std::string& rs274, const std::vector<Program>& programs,
                                                  std::string_view toolTable = {})
{
    std::vector<TracedMoves::Program> traced;
    for (const Program& program : programs)
        traced.push_back({program.inch, program.startZ, program.setup, program.gcode});
    return TracedMoves::RunEach(rs274, traced, toolTable);
}

// What is wrong with the depths of a trace cut from `top` down to `depth` in passes of at most
// `step` (millimetres): a move below the depth, a cut more than a step below the deepest before
// it, or the depth never reached. Empty when none.
inline std::string DepthProblems(const Rs274Reference::Trace& trace, double top, double depth, double step, double tolerance)
{
    std::ostringstream out;
    double deepest = top;
    // Every move starts where the last ended, the first where the machine stood.
    for (const auto& m : trace.moves) {
        const double low = m.end.z;
        if (low < depth - tolerance) out << "call " << m.call << " reaches " << low << ", below the depth\n";
        if (m.kind == Rs274Reference::MoveKind::Traverse) continue;
        if (low < deepest - step - tolerance)
            out << "call " << m.call << " reaches " << low << ", more than a step below " << deepest << "\n";
        deepest = std::min(deepest, low);
    }
    if (std::fabs(deepest - depth) > tolerance) out << "the deepest cut reaches " << deepest << ", not " << depth << "\n";
    return out.str();
}

// A case drawn and cut: its name for the messages, its program, and what is wrong with the
// program's trace (empty when nothing).
struct Cut {
    std::string name;
    Program program;
    std::function<std::string(const Rs274Reference::Trace&)> problems;
};

// Adds the program of a valid operation to the cuts, named by `what`, its units and its job-file
// line, for `problems` to judge its trace; adds nothing when validation refuses it.
inline void CutWhenValid(std::vector<Cut>& cuts, Operation& op, const JobSetup& job, ToolRecord& tool, const Units& units,
                         const std::string& what, std::function<std::string(const Rs274Reference::Trace&)> problems)
{
    const std::string name = what + (units.inch ? ", inch: " : ", mm: ") + op.GetWholeJobLine();
    if (!op.Validate(job, &tool).empty()) return;
    op.GenerateGCode(job, tool);
    EXPECT_TRUE(AllFinite(op.GetGcodeText())) << name;
    cuts.push_back({name, {op.GetGcodeText(), units.inch}, std::move(problems)});
}

// Every cut's program runs to its end and its trace has no problem; skipped without rs274.
inline void ExpectEachClean(const std::vector<Cut>& cuts, std::string_view toolTable = {})
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    std::vector<Program> programs;
    for (const Cut& cut : cuts) programs.push_back(cut.program);
    const auto traces = RunEach(rs274, programs, toolTable);
    ASSERT_EQ(traces.size(), cuts.size());
    for (size_t i = 0; i < cuts.size(); ++i) {
        // Names the cut for the checks that expect rather than describe.
        SCOPED_TRACE(cuts[i].name);
        EXPECT_EQ(traces[i].error, "") << cuts[i].name;
        if (traces[i].error.empty()) {
            EXPECT_EQ(cuts[i].problems(traces[i]), "") << cuts[i].name;
        }
    }
}

}  // namespace GeneratedCuts
