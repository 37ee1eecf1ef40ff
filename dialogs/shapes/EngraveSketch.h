#pragma once
// The engraving dialog's preview: the text drawn with its stroke font in a strip of 400 x 130
// pixels, always 25 pixels tall from x 10 on a baseline at y 75, whatever the text height; and
// the length the engraved text will have.
#include "dialogs/shapes/Sketch.h"

#include <string>
#include <string_view>

class StrokeFont;

namespace EngraveSketch {

inline constexpr int kStripWidth = 400;
inline constexpr int kStripHeight = 130;

struct Preview {
    Sketch sketch;
    double penOffset = 0;  // pixels the drawn characters and blanks advance
    std::string missing;   // the characters the font lacks, each once, in the order met
};

// A blank advances half the drawn height; a character the font lacks draws nothing and does
// not advance.
Preview Draw(StrokeFont& font, std::string_view text);

// The engraved length in the job's units for a text height, with four decimals; "0.0000" for a
// height that is not above 0.
std::string LengthText(const Preview& preview, double height);

}  // namespace EngraveSketch
