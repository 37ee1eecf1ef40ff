#pragma once
// The public-domain Hershey stroke fonts in their ".jhf" text form, turned into the program's
// ".chr" engraving fonts.
//
// A ".jhf" glyph is a 5-column glyph number, a 3-column vertex count and that many pairs of
// characters, each character a coordinate as its distance from "R" (y grows downwards); the
// first pair holds the left and right margins and the pair " R" lifts the pen. A glyph longer
// than one line continues on the next. The occidental fonts put the base line at y = 9 and the
// capitals' top at y = -12: 21 units, the height the engraver scales to.
#include <string>
#include <vector>

struct FontPoint {
    int x;
    int y;
    bool operator==(const FontPoint&) const = default;
};

// A glyph in ".chr" units: x from the left margin, y up from the base line.
struct StrokeGlyph {
    int width = 0;
    std::vector<std::vector<FontPoint>> strokes;
};

namespace HersheyFont {

// The glyphs of a ".jhf" file's lines in file order; false with a message naming the glyph when
// the lines are not a Hershey font.
bool Parse(const std::vector<std::string>& lines, std::vector<StrokeGlyph>& glyphs, std::string& error);

// The ".chr" line of a glyph: "code width;x,y x,y; x,y x,y;" with ";" ending every stroke.
std::string ChrLine(int code, const StrokeGlyph& glyph);

// The ".chr" text of a font whose glyphs start at the space (code 32) as the ASCII Hershey
// fonts do: codes 33 to 127, one CRLF line each. False when codes are missing.
bool ToChr(const std::vector<StrokeGlyph>& glyphs, std::string& chr, std::string& error);

}  // namespace HersheyFont
