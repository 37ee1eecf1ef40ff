// Engraving: each character's strokes from the stroke font, scaled to the height, cut at one depth.
#include "common/MessageBox.h"
#include "common/Text.h"
#include "operations/emitters/StrokeFont.h"
#include "operations/params/EngraveParams.h"
#include "operations/writer/GCodeWriter.h"

#include <wx/defs.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr double kFontUnitsPerHeight = 21;  // capitals of the fonts are 21 units high

std::string UnopenedFontMessage(const std::string& path)
{
    return "The font \"" + path + "\" could not be opened: the text is not engraved";
}

// An engraving without its font cuts nothing: the user hears of each such font once a run, not
// at every regeneration.
void ReportUnopenedFont(const std::string& path)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!reported.insert(path).second) return;
    }
    MessageBox::Show(UnopenedFontMessage(path), "Engrave Text",
                     wxOK | wxICON_EXCLAMATION);
}
}  // namespace

bool GCodeWriter::EmitEngrave(const EngraveParams& p, const JobSetup& job, const ToolRecord& tool)
{
    if (job.UseGcodeComments) {
        AppendLine("(***Engrave***)");
        AppendLine("(Xstart: " + FormatCoordinate(p.Xstart) + " Ystart: " + FormatCoordinate(p.Ystart) +
                   " Height: " + FormatCoordinate(p.Height) + " )");
        AppendLine("(Text: " + Text::CommentSafe(p.Text) + " )");
        AppendLine("(Depth: " + FormatCoordinate(p.Zdepth) + " Ztop: " + FormatCoordinate(p.Ztop) + ")");
    }
    if (p.RotAngle != 0) {
        rotCentreX = p.Xstart;
        rotCentreY = p.Ystart;
        rotAngle = p.RotAngle;
        AppendLine("(Rotated around X,Y orign by " + FormatCoordinate(p.RotAngle) + "degrees)");
    }
    StrokeFont font(p.FontFile);
    if (!font.IsOpened()) {
        // Validation's trial run reports it as its result, never in a box.
        if (!KeepsText()) {
            Stop(font.NotOpenedReason());
            return false;
        }
        AppendLine("( " + Text::CommentSafe(p.FontFile) + " was not able to open)");
        ReportUnopenedFont(p.FontFile);
        NoteNothingCut(UnopenedFontMessage(p.FontFile));
        return false;
    }

    const double scale = p.Height / kFontUnitsPerHeight;
    const double zSafe = p.Ztop + job.Clear;
    double penOffset = 0;  // advance of the characters already engraved
    auto lift = [&] { LinearMove(0, UnknownValue, UnknownValue, zSafe); };
    // The next point of the selected character, in job units (x is read before y).
    auto nextPoint = [&](double& x, double& y) {
        x = p.Xstart + penOffset + font.ReadX() * scale;
        y = p.Ystart + font.ReadY() * scale;
    };
    auto penDownAt = [&](double x, double y) {
        lift();
        LinearMove(0, x, y, UnknownValue);
        SetFeed(tool.Plunge);
        LinearMove(1, x, y, p.Zdepth);
        SetFeed(tool.Feed);
    };

    std::vector<std::string_view> missing;  // characters the font lacks, each once
    for (size_t i = 0; i < p.Text.size() && !Stopped();) {
        const std::string_view character = std::string_view(p.Text).substr(i, Text::Utf8CharLength(p.Text, i));
        i += character.size();
        const int code = static_cast<signed char>(character[0]);
        if (code == ' ') {
            penOffset += p.Height * 0.5;
            continue;
        }
        // Skipped rather than cut as a plunge at the pen position.
        if (!font.HasGlyph(code)) {
            if (std::find(missing.begin(), missing.end(), character) == missing.end()) missing.push_back(character);
            continue;
        }
        font.SelectChar(code);
        double x = 0, y = 0;
        if (font.HasPoints()) {
            nextPoint(x, y);
            penDownAt(x, y);
            // A pen-up on any point, the first included, starts a new stroke at the next point.
            while (!font.IsEndOfChar() && !Stopped()) {
                const bool newStroke = font.IsPenUp();
                font.ClearPenUp();
                nextPoint(x, y);
                if (newStroke) penDownAt(x, y);
                else LinearMove(1, x, y, UnknownValue);
            }
        }
        penOffset += font.GetAdvance() * scale;
        lift();
        font.ClearEndOfChar();
    }
    LinearMove(0, UnknownValue, UnknownValue, job.Rapid);

    // A trial run (GCodeWriter::CountOnly) shows nothing.
    if (!missing.empty() && KeepsText()) {
        std::string characters;
        for (std::string_view c : missing) characters += c;
        MessageBox::Show("Font does not contain " + Text::ToUtf8(characters), "Incomplete font", wxOK);
    }
    return true;
}
