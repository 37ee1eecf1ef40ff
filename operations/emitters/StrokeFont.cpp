#include "operations/emitters/StrokeFont.h"

#include "common/Numbers.h"
#include "common/TextFile.h"

#include <charconv>
#include <cmath>

namespace {

constexpr size_t LineCount = StrokeFont::LastCode - StrokeFont::FirstCode + 1;
// Far beyond any real glyph (the Hershey fonts stay within 50 units): larger values are taken
// for garbage rather than scaled into coordinates no machine can reach.
constexpr double MaxFontUnits = 1000;

// Font text that does not start a number reads as 0.
double ReadNumber(std::string_view text)
{
    double value = 0;
    Numbers::ParseDouble(text, value);
    return value;
}

// The whole text is one decimal number of at most MaxFontUnits.
bool IsNumber(std::string_view text)
{
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size() &&
           std::fabs(value) <= MaxFontUnits;
}

// "x,y" with an optional ";" after it.
bool IsPoint(std::string_view token)
{
    if (token.ends_with(';')) token.remove_suffix(1);
    const size_t comma = token.find(',');
    return comma != std::string_view::npos && IsNumber(token.substr(0, comma)) &&
           IsNumber(token.substr(comma + 1));
}

// Leading field, one blank, a width of 0 or more, ";", then points separated by single blanks.
// Lines the reader would still take apart, such as two strokes joined by ";" without a blank,
// are not character lines: engraving them would draw something other than the font means.
bool IsCharacterLine(std::string_view line)
{
    const size_t blank = line.find(' ');
    const size_t semicolon = line.find(';');
    if (blank == 0 || blank == std::string_view::npos || semicolon == std::string_view::npos ||
        semicolon < blank)
        return false;
    const std::string_view width = line.substr(blank + 1, semicolon - blank - 1);
    if (!IsNumber(width) || ReadNumber(width) < 0) return false;
    std::string_view points = line.substr(semicolon + 1);
    while (!points.empty()) {
        const size_t end = points.find(' ');
        if (!IsPoint(points.substr(0, end))) return false;
        if (end == std::string_view::npos) break;
        points.remove_prefix(end + 1);
        if (points.empty()) return false;  // a blank after the last point
    }
    return true;
}

std::string_view TrimEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
}

}  // namespace

StrokeFont::StrokeFont(const std::string& path)
{
    Open(path);
}

std::string StrokeFont::NotOpenedReason() const
{
    std::string reason = "Cannot find font file \"" + fontPath + "\"";
    if (!problems.empty()) reason += ": " + problems.front();
    return reason;
}

bool StrokeFont::Open(const std::string& path)
{
    if (opened) return true;
    fontPath = path;
    pointLists.fill({});
    advances.fill(0);
    wellFormed.fill(false);
    problems.clear();
    std::vector<std::string> lines;
    std::string error;
    if (!TextFile::ReadLines(path, lines, error)) {
        problems.push_back("Cannot open the font file: " + error);
        return false;
    }
    if (lines.empty()) {
        problems.push_back("The font file \"" + path + "\" is empty");
        return false;
    }
    Parse(lines);
    for (bool ok : wellFormed) opened = opened || ok;
    if (!opened) problems.assign(1, "The font file \"" + path + "\" holds no character lines");
    return opened;
}

// Line n gives code 32 + n: the width is read from the first blank up to the first ";", the
// points are the text from that ";" on.
void StrokeFont::Parse(const std::vector<std::string>& lines)
{
    const size_t count = std::min(lines.size(), LineCount);
    for (size_t i = 0; i < count; ++i) {
        const int code = FirstCode + static_cast<int>(i);
        const std::string_view line = TrimEnd(lines[i]);
        const size_t blank = line.find(' ');
        const size_t semicolon = line.find(';');
        if (blank != std::string_view::npos && (semicolon == std::string_view::npos || semicolon > blank))
            advances[code] = ReadNumber(line.substr(blank, semicolon - blank));
        if (semicolon != std::string_view::npos) pointLists[code] = line.substr(semicolon);
        wellFormed[code] = IsCharacterLine(line);
        if (!wellFormed[code])
            problems.push_back("The font file \"" + fontPath + "\" has no valid character on line " +
                               Numbers::Int(static_cast<long long>(i) + 1) + " (code " + Numbers::Int(code) +
                               ")");
    }
    if (count < LineCount)
        problems.push_back("The font file \"" + fontPath + "\" ends after line " +
                           Numbers::Int(static_cast<long long>(count)) + ": codes " +
                           Numbers::Int(FirstCode + static_cast<long long>(count)) + " to " +
                           Numbers::Int(LastCode) + " have no character");
}

bool StrokeFont::HasGlyph(int code) const
{
    return code >= 0 && code <= LastCode && wellFormed[code];
}

bool StrokeFont::SelectChar(int code)
{
    if (code < 0 || code > LastCode) return false;
    selectedCode = code;
    strokeText = pointLists[code];
    endOfChar = false;
    penUp = false;
    return true;
}

// The stroke text starts with the separator before the point: x is read from after it up to the
// "," (which ends the number).
double StrokeFont::ReadX()
{
    const size_t comma = strokeText.find(',');
    const double x = strokeText.empty() ? 0 : ReadNumber(std::string_view(strokeText).substr(1, comma));
    strokeText.erase(0, comma == std::string::npos ? strokeText.size() : comma);
    return x;
}

// The stroke text starts with the "," that ReadX left: y runs from after it up to and including
// the next blank, or to the end on the character's last point. A ";" in that span lifts the pen.
double StrokeFont::ReadY()
{
    size_t end = strokeText.find(' ');
    if (end == std::string::npos) {
        endOfChar = true;
        if (strokeText.empty()) return 0;
        end = strokeText.size() - 1;
    }
    const std::string_view token = std::string_view(strokeText).substr(1, end);
    const double y = ReadNumber(token);
    if (token.find(';') != std::string_view::npos) penUp = true;
    strokeText.erase(0, end);
    return y;
}
