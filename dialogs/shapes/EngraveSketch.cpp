/*
 * Turns a text into line segments with the stroke font, at one fixed size, and works out the
 * length of the engraved text from the same run. Draw walks the text character by character and
 * moves the pen offset along; LengthText later scales that offset from drawn pixels to the real
 * height, so it needs a Preview that Draw has filled.
 */
#include "dialogs/shapes/EngraveSketch.h"

#include "common/Numbers.h"
#include "common/Text.h"
#include "operations/emitters/StrokeFont.h"

namespace EngraveSketch {
namespace {

// Capitals are 21 font units high and are drawn 25 pixels high.
constexpr double kPixelsPerUnit = 25.0 / 21.0;
constexpr double kDrawnHeight = 25;
constexpr double kLeft = 10, kBaseline = 75;

}  // namespace

Preview Draw(StrokeFont& font, std::string_view text)
{
    Preview preview;
    Sketch& sketch = preview.sketch;
    sketch.ReferenceMark(Sketch::At(kLeft, kBaseline));
    sketch.SetPen(SketchPens::kOutline);
    // An alias of the result's own field: the lambda below captures it by reference, so each later
    // advance shifts the points that follow.
    double& c = preview.penOffset;
    // Font y grows upwards and pixel y downwards, hence the subtraction: a point 21 units up lands
    // at 75 - 25 = 50.
    auto pixel = [&](double x, double y) { return Sketch::At(x * kPixelsPerUnit + c + kLeft, kBaseline - y * kPixelsPerUnit); };
    for (size_t i = 0; i < text.size();) {
        const std::string_view character = text.substr(i, Text::Utf8CharLength(text, i));
        i += character.size();
        const int code = static_cast<signed char>(character[0]);
        if (code == ' ') {
            c += kDrawnHeight / 2;
            continue;
        }
        if (!font.HasGlyph(code)) {
            if (preview.missing.find(character) == std::string::npos) preview.missing += character;
            continue;
        }
        font.SelectChar(code);
        if (font.HasPoints()) {
            // X is read in its own statement because the two reads consume the font's points in
            // order, and C++ does not fix the order in which a call's arguments are evaluated.
            double x = font.ReadX();
            SketchPoint at = pixel(x, font.ReadY());
            // A pen-up on any point, the first included, starts a new stroke at the next point.
            while (!font.IsEndOfChar()) {
                const bool newStroke = font.IsPenUp();
                font.ClearPenUp();
                x = font.ReadX();
                const SketchPoint next = pixel(x, font.ReadY());
                if (!newStroke) sketch.Line(at, next);
                at = next;
            }
        }
        c += font.GetAdvance() * kPixelsPerUnit;
        font.ClearEndOfChar();
    }
    return preview;
}

std::string LengthText(const Preview& preview, double height)
{
    // Two blanks give an offset of 25 pixels, so at a height of 0.5 the length is 25 * 0.5 / 25 =
    // "0.5000". A NaN height fails the comparison and gives zero too.
    return Numbers::Fixed(height > 0 ? preview.penOffset * height / kDrawnHeight : 0, 4);
}

}  // namespace EngraveSketch
