// Tool changes and tool-strategy changes.
#include "common/Numbers.h"
#include "common/Text.h"
#include "operations/params/ToolStrategyRecord.h"
#include "operations/writer/GCodeWriter.h"

#include <cstring>

namespace {
std::string CuttingDataLine(double feed, double sfm, double plunge, double chipLoad)
{
    return "(Feed: " + FormatCoordinate(feed) + " SFM: " + FormatCoordinate(sfm) + " Plunge: " +
           FormatCoordinate(plunge) + " ChipLoad: " + FormatCoordinate(chipLoad) + " )";
}

// Gives the bare S word without decimals, so a tool change can put M03 before it and a strategy
// change can send it alone.
std::string SpindleSpeed(double rpm)
{
    return "S" + Numbers::Fixed(rpm, 0);
}
}  // namespace

bool GCodeWriter::EmitToolChange(const JobSetup& job, const ToolRecord& t)
{
    // Any nonzero type counts as a tap and takes its speed from TapRPM instead of Speed.
    const bool tap = t.ToolType != 0;
    if (job.UseGcodeComments) {
        AppendLine("(***New Tool Selected***)");
        if (tap) {
            AppendLine(std::string("(**Tap**") + (t.TapHand != 0 ? " Left Hand " : " Right Hand ") +
                       (t.TapHolder != 0 ? "Floating holder" : " Rigid Holder") + ")");
            AppendLine("(Tap Selected: Pitch" + FormatCoordinate(t.TapPitch) + ")");
        } else {
            AppendLine("(ToolNum: " + FormatGCodeNumber(t.ToolNum) + " Diameter: " + FormatCoordinate(t.ToolDia) + " )");
            AppendLine(CuttingDataLine(t.Feed, t.SFM, t.Plunge, t.ChipLoad));
        }
    }
    if (tap) {
        AppendLine("M03 " + SpindleSpeed(t.TapRPM));
    } else {
        // strnlen stops at the array's size, so a description that fills it without a terminating
        // zero is not read past its end.
        const std::string_view description(t.Description, strnlen(t.Description, sizeof t.Description));
        AppendLine("M06 T" + Numbers::Int(t.ToolNum) + " (" + Text::CommentSafe(description) + ")");
        AppendLine("G43 H" + Numbers::Int(t.ToolNum));
        AppendLine("M03 " + SpindleSpeed(t.Speed));
    }
    // No M9: coolant that an earlier tool turned on stays as it was.
    if (t.Flood != 0) AppendLine("M8");
    if (t.Mist != 0) AppendLine("M7");
    return true;
}

// Compares the new strategy with the values still in the tool, then overwrites them.
bool GCodeWriter::EmitToolStrategy(const ToolStrategyRecord& s, const JobSetup& job, ToolRecord& tool)
{
    if (job.UseGcodeComments) {
        AppendLine("(***Tool Strategy Change***)");
        AppendLine(CuttingDataLine(s.Feed, s.SFM, s.Plunge, s.ChipLoad));
        AppendLine("(Ramp Angle: " + FormatCoordinate(s.RampAngle) + "RPM: " + FormatCoordinate(s.Speed) + " )");
    }
    // M9 stops flood and mist together, so whichever is still wanted is switched on again below:
    // going from flood only to flood and mist writes M9, M7, M8.
    if (tool.Flood != s.Flood || tool.Mist != s.Mist) AppendLine("M9");
    if (s.Mist != 0) AppendLine("M7");
    if (s.Flood != 0) AppendLine("M8");
    // The spindle keeps turning, so a new S word is enough.
    if (s.Speed != tool.Speed) AppendLine(SpindleSpeed(s.Speed));
    // Must stay last, since the coolant and speed comparisons above need the tool's old values.
    s.ApplyTo(tool);
    return true;
}
