/*
 * Validates a rectangle for the cut that InOut selects. Depths and the corner radius limits apply
 * to every choice, step over and room for the tool to the pocket (3), and further size tests to
 * the inside cut (0).
 */
#include "operations/records/opRectangle.h"

#include "operations/records/DepthChecks.h"

std::string opRectangle::Check(const JobSetup& job, const ToolRecord* tool) const
{
    const auto& p = params;
    // Without a tool the diameter counts as 0, so the tool-dependent tests become tests of the
    // shape alone.
    const double D = tool ? tool->ToolDia : 0, r = D / 2;
    if (auto m = CheckDepths(job, p.Ztop, p.Zdepth, p.Zstep, "Z finish must be less than Z top of material"); !m.empty())
        return m;
    if (p.InOut == 3) {
        if (p.StepOver <= 1) return "Step Over must be greater than 1";
        // The pocket's rings need room beside the tool on the smaller side.
        if (p.Length <= D) return "Length must be greater than tool diameter";
        if (p.Width <= D) return "Width must be larger than tool diameter";
    }
    // Sharp corners need no radius, but the tool must still fit inside them.
    if (p.InOut == 0 && p.CorR < r && p.CorR != 0) return "Corner radis must be larger than tool radius";
    if (p.InOut == 0 && p.Length < 2 * D) return "Length must be greater than tool diameter";
    // A radius of 10 on a Length of 20 is refused, as the two corners would leave no straight part
    // between them.
    if (2 * p.CorR >= p.Length) return "Corner radius must be less than one half Length";
    if (2 * p.CorR >= p.Width) return "Corner radius must be less than one half Width";
    // The tests after this line concern only the inside cut.
    if (p.InOut != 0) return {};
    if (p.Width < 2 * D) return "Width must be larger than tool diameter";
    if (r + 2 * p.CorR >= p.Width) return "Width must be larger than tool diameter + 2 x Corner radius";
    if (r + 2 * p.CorR >= p.Length) return "Length must be larger than tool diameter + 2 x Corner radius";
    return {};
}
