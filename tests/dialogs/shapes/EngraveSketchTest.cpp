/*
 * Checks the preview of engraved text: the strokes drawn for a string, the characters the font
 * lacks, and the engraved length. Draw takes the font and the text but no height, so the drawing
 * has a fixed size; LengthText then scales the drawn text's width by the height. Texts include
 * spaces, missing characters and bytes that are not UTF-8.
 */
#include "dialogs/shapes/EngraveSketch.h"
#include "operations/emitters/StrokeFont.h"
#include "tests/dialogs/shapes/SketchShapes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using namespace SketchShapes;
using namespace SketchParts;
using namespace SketchPens;

// A font of two letters: A (advance 20) in two strokes and B (advance 22) in one; no other line
// holds a character. Outside any unnamed namespace: the tests derive from it.
class EngraveSketchTest : public testing::Test {
protected:
    StrokeFont font{DEVIZEV_TEST_DATA_DIR "/ab.chr"};
};

// The letters are 21 font units high, drawn 25 pixels high. A's advance of 20 gives 20 * 25 / 21 =
// 23.8, so B starts at 33.8, cut to 33.
TEST_F(EngraveSketchTest, DrawsEachStrokeAtTwentyFivePixelsHighFromTheReferenceMark)
{
    ASSERT_TRUE(font.IsOpened());
    const EngraveSketch::Preview preview = EngraveSketch::Draw(font, "AB");
    const std::vector<SketchShape> expected = Joined({
        Mark({10, 75}),
        {Line(kOutline, {10, 75}, {21, 50}), Line(kOutline, {21, 50}, {33, 75}), Line(kOutline, {15, 63}, {27, 63}),
         Line(kOutline, {33, 75}, {33, 50})},
    });
    EXPECT_EQ(preview.sketch.Shapes(), expected);
    EXPECT_EQ(preview.missing, "");
}

TEST_F(EngraveSketchTest, GivesTheEngravedLengthForTheTextHeight)
{
    struct Case {
        const char* text;
        double height;
        const char* length;
    };
    // At height 2.1 a font unit is 0.1 long: A and B give 2.0 + 2.2 = 4.2, and the space adds
    // 1.05. A height that is zero, negative or not a number gives zero.
    const Case cases[] = {
        {"AB", 2.1, "4.2000"},  {"A B", 2.1, "5.2500"}, {"", 2.1, "0.0000"},
        {"AB", 0, "0.0000"},    {"AB", -1, "0.0000"},   {"AB", std::nan(""), "0.0000"},
        {"A\tC\xC3\xA9", 2.1, "2.0000"},  // what the font lacks adds nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngraveSketch::LengthText(EngraveSketch::Draw(font, c.text), c.height), c.length)
            << '"' << c.text << "\" at " << c.height;
}

TEST_F(EngraveSketchTest, DrawsTheSameTextAtTheSameSizeWhateverItsHeight)
{
    EXPECT_EQ(EngraveSketch::Draw(font, "BA").sketch.Shapes().size(), 7u);
    EXPECT_EQ(EngraveSketch::Draw(font, "").sketch.Shapes(), Mark({10, 75}));
}

TEST_F(EngraveSketchTest, NamesEachCharacterTheFontLacksOnceAndDrawsNothingForIt)
{
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the A would join \xA9.
    const EngraveSketch::Preview preview = EngraveSketch::Draw(font, "C\xC3\xA9" "AC\t\xC3\xA9");
    EXPECT_EQ(preview.missing, "C\xC3\xA9\t");
    EXPECT_EQ(preview.sketch.Shapes().size(), 6u);  // the mark and the A
    // Index 3 is the first line after the mark's three shapes. It starts at x = 10, so the missing
    // characters before the A took no room.
    EXPECT_EQ(preview.sketch.Shapes()[3], Line(kOutline, {10, 75}, {21, 50}));
}

// A byte that begins no valid character, or one cut short at the end, is named by itself.
TEST_F(EngraveSketchTest, SurvivesTextThatIsNotUtf8)
{
    const EngraveSketch::Preview preview = EngraveSketch::Draw(font, std::string("A\xFF\xC3", 3));
    EXPECT_EQ(preview.missing, "\xFF\xC3");
    EXPECT_EQ(preview.sketch.Shapes().size(), 6u);
}

TEST_F(EngraveSketchTest, GivesTheLengthWithAPointUnderACommaLocale)
{
    // Copied because a later setlocale call may overwrite the string it returns.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    const std::string length = EngraveSketch::LengthText(EngraveSketch::Draw(font, "A B"), 2.1);
    // Restored before the check, so that later tests do not inherit the comma.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(length, "5.2500");
}
