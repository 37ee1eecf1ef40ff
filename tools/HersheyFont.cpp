/*
 * Turns Hershey glyph lines into engraving font text in two stages that share only the glyph
 * vector. Parse joins continuation lines, checks each record and has ToGlyph shift its points to
 * the left margin and base line; ToChr then picks glyphs by position and has ChrLine print them.
 * Both stages build into a local and hand it over at the end, so a failure leaves the caller's
 * output untouched and sets only the error.
 */
#include "tools/HersheyFont.h"

#include "common/Numbers.h"
#include "operations/emitters/StrokeFont.h"

#include <string_view>

namespace HersheyFont {
namespace {

constexpr int BaseLine = 9;
constexpr size_t HeaderColumns = 8;  // glyph number (5) and vertex count (3)

int Coordinate(char c)
{
    return c - 'R';
}

std::string GlyphError(size_t index, const std::string& what)
{
    return "Hershey glyph " + Numbers::Int(static_cast<long long>(index) + 1) + ": " + what;
}

// The pairs after the margins: strokes in ".chr" units. A single-point stroke is drawn as a
// point to itself, so that every stroke in the font has a start and an end.
StrokeGlyph ToGlyph(std::string_view pairs, int left, int right)
{
    StrokeGlyph glyph;
    glyph.width = right - left;
    std::vector<FontPoint> stroke;
    // Runs at each pen lift and once more after the loop, since the last stroke has no " R" behind
    // it. Empty strokes are dropped, and the clear makes the moved-from vector usable again.
    auto finish = [&] {
        if (stroke.size() == 1) stroke.push_back(stroke.front());
        if (!stroke.empty()) glyph.strokes.push_back(std::move(stroke));
        stroke.clear();
    };
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs.substr(i, 2) == " R") {
            finish();
            continue;
        }
        // Subtracting from the base line flips y to point up: '[' is 9 and becomes 0, 'F' is -12
        // and becomes 21.
        stroke.push_back({Coordinate(pairs[i]) - left, BaseLine - Coordinate(pairs[i + 1])});
    }
    finish();
    return glyph;
}

}  // namespace

bool Parse(const std::vector<std::string>& lines, std::vector<StrokeGlyph>& glyphs, std::string& error)
{
    std::vector<StrokeGlyph> result;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find_first_not_of(' ') == std::string::npos) continue;
        const size_t index = result.size();
        int count = 0;
        // The count includes the margin pair, so at least 1 is needed for data[0] and data[1] to
        // exist. A count of 1 gives a glyph with a width and no strokes.
        if (lines[i].size() < HeaderColumns || !Numbers::ParseInt(lines[i].substr(5, 3), count) || count < 1) {
            error = GlyphError(index, "no vertex count in \"" + lines[i] + "\"");
            return false;
        }
        std::string data = lines[i].substr(HeaderColumns);
        while (data.size() < 2 * static_cast<size_t>(count) && i + 1 < lines.size()) data += lines[++i];
        // The length must match exactly, so surplus characters such as trailing blanks are refused
        // too.
        if (data.size() != 2 * static_cast<size_t>(count)) {
            error = GlyphError(index, Numbers::Int(count) + " vertices announced, " +
                                          Numbers::Int(static_cast<long long>(data.size() / 2)) + " found");
            return false;
        }
        for (char c : data) {
            if (c < ' ' || c > '~') {
                error = GlyphError(index, "a character that is no coordinate");
                return false;
            }
        }
        // A negative width is no glyph the engraving font can hold: it would refuse the line.
        if (Coordinate(data[1]) < Coordinate(data[0])) {
            error = GlyphError(index, "the right margin lies left of the left margin");
            return false;
        }
        result.push_back(ToGlyph(std::string_view(data).substr(2), Coordinate(data[0]), Coordinate(data[1])));
    }
    glyphs = std::move(result);
    return true;
}

std::string ChrLine(int code, const StrokeGlyph& glyph)
{
    std::string line = Numbers::Int(code) + " " + Numbers::Int(glyph.width) + ";";
    for (size_t s = 0; s < glyph.strokes.size(); ++s) {
        if (s > 0) line += ' ';
        for (size_t p = 0; p < glyph.strokes[s].size(); ++p) {
            if (p > 0) line += ' ';
            line += Numbers::Int(glyph.strokes[s][p].x) + "," + Numbers::Int(glyph.strokes[s][p].y);
        }
        line += ';';
    }
    return line;
}

bool ToChr(const std::vector<StrokeGlyph>& glyphs, std::string& chr, std::string& error)
{
    constexpr int firstGlyphCode = ' ';
    if (glyphs.size() < StrokeFont::LastCode - firstGlyphCode + 1) {
        error = "the font has " + Numbers::Int(static_cast<long long>(glyphs.size())) +
                " glyphs; codes 32 to 127 need 96";
        return false;
    }
    std::string text;
    // Glyph 0 is the space, so code 33 takes glyphs[1] and code 127 takes glyphs[95]; later glyphs
    // are ignored.
    for (int code = StrokeFont::FirstCode; code <= StrokeFont::LastCode; ++code)
        text += ChrLine(code, glyphs[code - firstGlyphCode]) + "\r\n";
    chr = std::move(text);
    return true;
}

}  // namespace HersheyFont
