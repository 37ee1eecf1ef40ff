// Engravings of seeded random texts, heights, places, turns and depths, metric and inch, in the
// shipped fonts and in drawn ones, run through the reference interpreter: every stroke of every
// character is cut at the depth where the text puts it and nothing else is cut, the tool lifts
// to the clearance height between strokes and rapids nowhere lower, and the feeds are the tool's.
//
// What the text should cut is read here from the font file's own format, not through the
// engraver's reader: line n holds code 32 + n, its width after the first blank up to the ";",
// then points "x,y" one blank apart, a ";" right after a point ending its stroke. A character
// the font has no line for, or one outside ASCII, takes no room; a space takes half the height.
#include "operations/records/opEngrave.h"
#include "tests/operations/GeneratedCuts.h"
#include "tests/operations/paths/WallCheck.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace random_engravings {

using namespace std::string_literals;

using WallCheck::Pt;
using Stroke = std::vector<Pt>;

constexpr std::uint32_t kSeeds = 60;
// What the program's four decimals take off a place, in the job's units.
constexpr double kTolerance = 3e-4;
// The capitals of the fonts are 21 units high.
constexpr double kFontUnitsPerHeight = 21;
constexpr int kFirstCode = 33, kLastCode = 127;
// Points looked at along each segment when comparing what two strokes cover.
constexpr int kSamples = 16;

// A character of a font: its advance and its strokes, in font units.
struct Glyph {
    double advance = 0;
    std::vector<Stroke> strokes;
};
using Font = std::map<int, Glyph>;

double Number(std::string_view text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The text of a font file: UTF-8, after a byte-order mark or not, or UTF-16 after its mark (a
// font is ASCII: every character is one unit).
std::string Decoded(const std::string& bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
    const bool little = bytes.starts_with("\xFF\xFE"), big = bytes.starts_with("\xFE\xFF");
    if (!little && !big) return bytes;
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[little ? i : i + 1];
    return text;
}

// A character line: a leading field, one blank, a width, ";" and points one blank apart, each
// "x,y" and ";" after it where it ends a stroke; blanks after the line are not read.
const std::regex kCharacterLine(R"([^ ;]+ \d+(\.\d+)?;(-?\d+(\.\d+)?,-?\d+(\.\d+)?;?( -?\d+(\.\d+)?,-?\d+(\.\d+)?;?)*)?[ \t]*)");

// The characters of a font file, by code: line n holds code 32 + n; a line out of the format is
// no character.
Font ReadFont(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text = Decoded({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    Font font;
    int code = kFirstCode;
    for (size_t start = 0; start < text.size() && code <= kLastCode; ++code) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (!std::regex_match(line, kCharacterLine)) continue;
        const size_t blank = line.find(' '), semicolon = line.find(';');
        Glyph& glyph = font[code];
        glyph.advance = Number(std::string_view(line).substr(blank + 1, semicolon - blank - 1));
        std::istringstream points(line.substr(semicolon + 1));
        bool penUp = true;
        for (std::string point; points >> point;) {
            if (penUp) glyph.strokes.emplace_back();
            penUp = point.ends_with(';');
            const size_t comma = point.find(',');
            glyph.strokes.back().push_back({Number(std::string_view(point).substr(0, comma)),
                                            Number(std::string_view(point).substr(comma + 1))});
        }
    }
    return font;
}

// The strokes the record's text puts on the work, in the job's units: each character's moved
// along the base line by the advances before it, scaled to the height and turned about the start.
std::vector<Stroke> TextStrokes(const EngraveParams& p, const Font& font)
{
    const double scale = p.Height / kFontUnitsPerHeight, turn = p.RotAngle * std::numbers::pi / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    std::vector<Stroke> out;
    double pen = 0;
    for (const unsigned char byte : p.Text) {
        if (byte == ' ') {
            pen += p.Height / 2;
            continue;
        }
        const auto glyph = font.find(byte);
        if (glyph == font.end()) continue;
        for (const Stroke& stroke : glyph->second.strokes) {
            out.emplace_back();
            for (const Pt& q : stroke) {
                const double x = pen + q.x * scale, y = q.y * scale;
                out.back().push_back({p.Xstart + x * c - y * s, p.Ystart + x * s + y * c});
            }
        }
        pen += glyph->second.advance * scale;
    }
    return out;
}

// Every point along the stroke `a` lies within the tolerance of the stroke `b`.
bool Within(const Stroke& a, const Stroke& b)
{
    auto near = [&](Pt q) {
        double d = INFINITY;
        for (size_t i = 0; i < b.size(); ++i)
            d = std::min(d, WallCheck::Distance({false, b[i], b[std::min(i + 1, b.size() - 1)], {}, 0, 0, 0, 1}, q));
        return d <= kTolerance;
    };
    for (size_t i = 0; i < a.size(); ++i) {
        const Pt from = a[i], to = a[std::min(i + 1, a.size() - 1)];
        for (int k = 0; k <= kSamples; ++k)
            if (!near({from.x + (to.x - from.x) * k / kSamples, from.y + (to.y - from.y) * k / kSamples})) return false;
    }
    return true;
}

std::string Describe(const Stroke& stroke)
{
    std::ostringstream out;
    for (const Pt& q : stroke) out << " (" << q.x << ", " << q.y << ")";
    return out.str();
}

// The move keeps its place in the plane (millimetres divided by scale give the job's units).
bool Vertical(const Rs274Reference::Move& m, double scale)
{
    return std::hypot(m.end.x - m.start.x, m.end.y - m.start.y) / scale <= kTolerance;
}

// What is wrong with an engraving's trace: a rapid below the clearance height or a program that
// ends elsewhere than at the rapid height, a feed that neither goes straight down to the depth
// nor runs along it, strokes cut other than the text's (a stroke missing, misplaced, or two
// joined at the depth), depths, and feeds.
std::string EngravingProblems(const EngraveParams& p, const JobSetup& job, const ToolRecord& tool,
                              const GeneratedCuts::Units& units, const std::vector<Stroke>& expected,
                              const Rs274Reference::Trace& trace)
{
    std::ostringstream out;
    const double mm = units.mm, clear = p.Ztop + job.Clear;
    auto atDepth = [&](double z) { return std::fabs(z / mm - p.Zdepth) <= kTolerance; };
    auto down = [&](const Rs274Reference::Move& m) { return Vertical(m, mm) && m.end.z < m.start.z; };
    // The strokes cut: each from a feed down to the depth on through the feeds along it.
    std::vector<Stroke> cut;
    bool cutting = false;
    for (const auto& m : trace.moves) {
        const Pt end{m.end.x / mm, m.end.y / mm};
        if (m.kind == Rs274Reference::MoveKind::Traverse) {
            // Straight up out of the cut, or at the clearance height or above it.
            const double low = down(m) || !Vertical(m, mm) ? std::min(m.start.z, m.end.z) : m.end.z;
            if (low / mm < clear - kTolerance)
                out << "call " << m.call << " rapids at " << low / mm << ", below " << clear << "\n";
            cutting = false;
        } else if (m.kind == Rs274Reference::MoveKind::Feed && down(m) && atDepth(m.end.z)) {
            cut.push_back({end});
            cutting = true;
        } else if (m.kind == Rs274Reference::MoveKind::Feed && atDepth(m.start.z) && atDepth(m.end.z) && cutting) {
            cut.back().push_back(end);
        } else {
            out << "call " << m.call << " cuts from (" << m.start.x / mm << ", " << m.start.y / mm << ", " << m.start.z / mm
                << ") to (" << end.x << ", " << end.y << ", " << m.end.z / mm << ") off the strokes\n";
            cutting = false;
        }
    }
    if (cut.size() != expected.size()) out << cut.size() << " strokes cut, not " << expected.size() << "\n";
    for (size_t i = 0; i < std::min(cut.size(), expected.size()); ++i) {
        if (!Within(cut[i], expected[i]) || !Within(expected[i], cut[i]))
            out << "stroke " << i + 1 << " is cut along" << Describe(cut[i]) << ", not" << Describe(expected[i]) << "\n";
    }
    if (trace.moves.empty() || std::fabs(trace.moves.back().end.z / mm - job.Rapid) > kTolerance)
        out << "the program does not end at the rapid height " << job.Rapid << "\n";
    // One pass: the whole depth at once.
    if (!expected.empty())
        out << GeneratedCuts::DepthProblems(trace, p.Ztop * mm, p.Zdepth * mm, (p.Ztop - p.Zdepth) * mm, kTolerance * mm);
    out << GeneratedCuts::FeedProblems(trace, units,
                                       [&](const Rs274Reference::Move& m) { return down(m) ? tool.Plunge : tool.Feed; });
    return out.str();
}

// A character line of the code drawn in the format with what the shipped fonts never use:
// decimals, negative places, strokes of one point, a point repeated, no strokes, blanks after it.
std::string GlyphLine(SeededDraw& draw, int code)
{
    std::ostringstream line;
    line << code << " " << draw.Typed(0, 30) << ";";
    const int strokes = draw.Below(4);
    for (int s = 0; s < strokes; ++s) {
        const int points = 1 + draw.Below(5);
        Pt at{draw.Typed(-5, 25), draw.Typed(-8, 25)};
        for (int i = 0; i < points; ++i) {
            if (draw.Below(5) != 0) at = {draw.Typed(-5, 25), draw.Typed(-8, 25)};
            line << (s + i > 0 ? " " : "") << at.x << "," << at.y;
        }
        if (s + 1 < strokes || draw.Below(2)) line << ";";
    }
    if (draw.Below(8) == 0) line << "  ";
    return line.str();
}

// A line out of the format, which gives its code no character.
std::string MalformedLine(SeededDraw& draw, int code)
{
    const std::string field = std::to_string(code);
    const std::vector<std::string> lines = {
        "",                                // nothing
        field + " 8",                      // no ";"
        field + ";4,0 4,2",                // no blank before the width
        field + "\t8;4,0 4,2",             // a tab for the blank
        field + " 8;1,1;2,2 3,3",          // a stroke joined on without its blank
        field + " 8;1,1  2,2",             // two blanks
        field + " 8;1,a 2,2",              // a place that is no number
        field + " -3;1,1 2,2",             // a negative width
    };
    return lines[draw.Below(static_cast<int>(lines.size()))];
}

// The bytes of a font's text in one of the encodings a font may come in.
std::string Encoded(const std::string& text, int encoding)
{
    if (encoding == 0) return text;
    if (encoding == 1) return "\xEF\xBB\xBF" + text;
    const bool little = encoding == 2;
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : text) bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
    return bytes;
}

// A font drawn from the seed: character lines drawn, a few lines out of the format (never the
// first, so the font opens), any line end, any encoding, and now and then a file that ends early
// or runs on past its last code.
std::string DrawnFont(const TempDir& dir, std::uint32_t seed)
{
    SeededDraw draw(seed);
    constexpr int kCodes = kLastCode - kFirstCode + 1;
    const int lines = draw.Below(4) == 0 ? 1 + draw.Below(kCodes) : kCodes + draw.Below(3);
    const std::string end = std::vector<std::string>{"\r\n", "\n", "\r"}[draw.Below(3)];
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const int code = kFirstCode + i;
        text += (i > 0 && draw.Below(12) == 0 ? MalformedLine(draw, code) : GlyphLine(draw, code)) + end;
    }
    return dir.Write("drawn" + std::to_string(seed) + ".chr", Encoded(text, draw.Below(4)));
}

// Characters no font has a glyph for: controls, line ends, letters outside ASCII, and bytes
// that are no UTF-8 at all.
const std::vector<std::string> kLacking = {"\t", "\r\n", "\n", "\r", std::string(1, '\0'), "\x01", "\xC3\xA9",
                                           "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\xC3", "\x80"};

class RandomEngravings : public EmitterTest {
protected:
    void SetUp() override
    {
        EmitterTest::SetUp();
        for (const char* name : {"default", "gothic-english", "roman-complex", "roman-duplex", "script"})
            fonts.push_back(DEVIZEV_RESOURCES_DIR "/Fonts/" + std::string(name) + ".chr");
        fonts.push_back(DEVIZEV_TEST_DATA_DIR "/fonts/short.chr");
    }

    // Engraves the record when it is valid, for a check of its trace; expects the refusal it
    // earns. A valid record is engraved as read back from its job-file line, as a job holds it.
    void Cut(const EngraveParams& p, const std::string& what, const GeneratedCuts::Units& units,
             const std::string& expectedRefusal)
    {
        const std::string line = std::to_string(opEngrave::kType) + "|1|" + opEngrave(p).GetWholeJobLine();
        const std::string name = what + (units.inch ? ", inch: " : ", mm: ") + line;
        const std::string refusal = opEngrave(p).Validate(job, &tool);
        EXPECT_EQ(refusal, expectedRefusal) << name;
        if (!refusal.empty()) return;
        auto op = Read(line);
        ASSERT_NE(op, nullptr) << name;
        EXPECT_EQ(op->GetJobLine(), opEngrave(p).GetJobLine()) << name;
        const Font font = ReadFont(p.FontFile);
        MessageBoxAnswerer boxes;
        op->GenerateGCode(job, tool);
        const std::string gcode = op->GetGcodeText();
        EXPECT_TRUE(AllFinite(gcode)) << name;
        bool lacking = false;
        for (const unsigned char byte : p.Text) lacking = lacking || (byte != ' ' && !font.contains(byte));
        EXPECT_EQ(boxes.Shown().size(), lacking ? 1u : 0u) << name << ": a box for the characters the font lacks";
        cuts.push_back({name, {gcode, units.inch},
                        [=, job = job, tool = tool, strokes = TextStrokes(p, font)](const Rs274Reference::Trace& trace) {
                            return EngravingProblems(p, job, tool, units, strokes, trace);
                        }});
    }

    TempDir dir;
    std::vector<std::string> fonts;
    std::vector<GeneratedCuts::Cut> cuts;
};

// A text of the font's characters, words apart by one space or several, with now and then a
// character it lacks, any ASCII character (which a short font may lack), or the "|" no text
// field may hold.
std::string DrawText(SeededDraw& draw, const Font& font)
{
    std::string text;
    const int length = draw.Below(16);
    for (int i = 0; i < length; ++i) {
        const int kind = draw.Below(20);
        if (kind < 3) {
            text += std::string(1 + draw.Below(3), ' ');
        } else if (kind == 3) {
            text += kLacking[draw.Below(static_cast<int>(kLacking.size()))];
        } else if (kind == 4) {
            text += static_cast<char>(kFirstCode + draw.Below(kLastCode - kFirstCode + 1));
        } else {
            auto glyph = font.begin();
            std::advance(glyph, draw.Below(static_cast<int>(font.size())));
            // "|" only once in a while, or most texts would be refused.
            if (glyph->first != '|' || kind == 5) text += static_cast<char>(glyph->first);
        }
    }
    return text;
}

TEST_F(RandomEngravings, CutEveryStrokeOfTheTextAtTheDepthAndLiftBetweenThem)
{
    int drawn = 0;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed, ++drawn) {
        SeededDraw draw(seed);
        const GeneratedCuts::Units units(seed);
        const double unit = units.unit;
        GeneratedCuts::SetUnits(job, units);
        // Now and then heights of the job's own, which may leave no room above the top.
        if (draw.Below(4) == 0) {
            job.Clear = draw.Typed(1e-4, 0.2 * unit);
            job.Rapid = draw.Typed(-0.1 * unit, unit);
        }
        job.UseGcodeComments = draw.Below(2);
        tool.Feed = std::round(draw.Between(1, 100) * unit * 100) / 100;
        tool.Plunge = std::round(draw.Between(0.5, 50) * unit * 100) / 100;

        EngraveParams p;
        // One of the fonts, or one drawn for the case.
        const int font = draw.Below(static_cast<int>(fonts.size()) + 1);
        p.FontFile = font < static_cast<int>(fonts.size()) ? fonts[font] : DrawnFont(dir, seed);
        p.Text = DrawText(draw, ReadFont(p.FontFile));
        p.Xstart = draw.Typed(-3 * unit, 3 * unit);
        p.Ystart = draw.Typed(-3 * unit, 3 * unit);
        // Now and then no height at all, or one the decimals barely tell from none.
        const int height = draw.Below(12);
        p.Height = height == 0   ? -draw.Typed(0, unit)
                   : height == 1 ? draw.Typed(1e-4, 0.01 * unit)
                                 : draw.Typed(0.01 * unit, 1.5 * unit);
        p.RotAngle = draw.Below(4) == 0 ? 0 : draw.Typed(-360, 360);
        p.Ztop = GeneratedCuts::DrawTop(draw, units);
        // Now and then a depth at the top, which passes, or above it, which does not.
        double step = 0;
        GeneratedCuts::DrawDepths(draw, units, p.Ztop, p.Zdepth, step);
        if (draw.Below(8) == 0)
            p.Zdepth = std::round((p.Ztop + (draw.Below(2) ? 0 : draw.Typed(1e-4, 0.1 * unit))) * 1e4) / 1e4;

        const char* refusal = p.Ztop > job.Rapid                      ? "Rapid height is below top of work"
                              : job.Rapid <= p.Ztop + job.Clear        ? "Rapid Height must be above the Clearance Height"
                              : p.Zdepth > p.Ztop                      ? "Zdepth is below top of work"
                              : p.Height <= 0                          ? "Height must be larger than Zero"
                              : p.Text.find('|') != std::string::npos ? "Text fields cannot contain the character |"
                                                                       : "";
        Cut(p, "seed " + std::to_string(seed), units, refusal);
    }
    EXPECT_GT(cuts.size(), static_cast<size_t>(drawn) / 2);
    GeneratedCuts::ExpectEachClean(cuts);
}

// Engravings the generated checks found cut wrong, with the job they were cut in; "FONTS/"
// stands for the shipped fonts' folder.
struct EngravingCase {
    const char* name;
    std::string line;
    bool inch, comments;
};

const EngravingCase kEngravingCases[] = {
    // The text's NUL byte went into the comment that lists the text: the controller's reading of
    // the line stopped there and found the comment unclosed.
    {"NulByteInTheTextOfTheComment",
     "9|1|ENGRAVE|-13.8888|-36.2282|18.8351|;kW \0|0.0000|0.0000|FONTS/roman-complex.chr|-176.3068"s, false, true},
};

TEST_F(RandomEngravings, FoundCutWrongAreCutAlongTheirStrokes)
{
    for (const EngravingCase& c : kEngravingCases) {
        const GeneratedCuts::Units units(c.inch ? 1 : 2);
        GeneratedCuts::SetUnits(job, units);
        job.UseGcodeComments = c.comments;
        std::string line = c.line;
        line.replace(line.find("FONTS/"), 6, DEVIZEV_RESOURCES_DIR "/Fonts/");
        auto op = Read(line);
        ASSERT_NE(op, nullptr) << c.name;
        Cut(*static_cast<EngraveParams*>(op->GetData()), c.name, units, "");
    }
    GeneratedCuts::ExpectEachClean(cuts);
}

}  // namespace random_engravings
