/*
 * Checks how the text of a dialog field becomes a number and how a step-over becomes a slider
 * position. ReadNumber and ReadCount return whether the text was accepted, fill the value only
 * then, and otherwise give a message that begins with the field's name. A test passes in a value
 * of 7, which no accepted case yields, to see that a refusal leaves it alone.
 */
#include "dialogs/shapes/FieldText.h"

#include "common/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

// Blanks around a number are allowed, but the rest of the text must be used up, so 12abc is
// refused. 1e999 overflows a double and gets the same message as text that is no number.
TEST(FieldText, ReadsAWholeFiniteNumberAndRefusesEverythingElseNamingTheField)
{
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},     {" -2.25 ", true, -2.25}, {"+3", true, 3},      {"1e-3", true, 0.001},
        {"", false, 0},         {"   ", false, 0},        {"12abc", false, 0},  {"1,5", false, 0},
        {"inf", false, 0},      {"-inf", false, 0},       {"nan", false, 0},    {"1e999", false, 0},
        {"abc", false, 0},      {"1.5.2", false, 0},
    };
    for (const Case& c : cases) {
        double value = 7;
        std::string message;
        EXPECT_EQ(FieldText::ReadNumber(c.text, "Z Step", value, message), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(value, 7) << "a refused text leaves the value: " << c.text;
            EXPECT_EQ(message, "Z Step must be a number") << c.text;
        }
    }
}

// Beyond the range of every number of a job the operation would refuse the value by its record's
// name; the field refuses it by its own.
TEST(FieldText, RefusesANumberBeyondTheJobsRangeNamingTheField)
{
    // The limit of 1000000 itself is accepted on both sides; 1000000.0001 is already out.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"1000000", true}, {"-1e6", true}, {"1000000.0001", false}, {"1e7", false}, {"-2e9", false}};
    for (const auto& c : cases) {
        double value = 7;
        std::string message;
        EXPECT_EQ(FieldText::ReadNumber(c.text, "Diameter", value, message), c.accepted) << c.text;
        EXPECT_EQ(message, c.accepted ? "" : "Diameter is out of range") << c.text;
        EXPECT_EQ(value == 7, !c.accepted) << "a refused text leaves the value: " << c.text;
    }
}

// The value decides, not the spelling: 6.0 is the count 6, while 6.5 is refused rather than
// rounded. Counts reach up to the largest int, 2147483647, well past the limit ReadNumber sets. A
// whole number below the int range, such as -1e12, is also called too large.
TEST(FieldText, ReadsACountAsAWholeNumberAndRefusesFractionsAndWhatNoCountHolds)
{
    struct Case {
        const char* text;
        bool accepted;
        int value;
        const char* message;
    };
    const Case cases[] = {
        {"6", true, 6, ""},
        {"6.0", true, 6, ""},
        {"6.5", false, 0, "Number of Sides must be a whole number"},
        {"-4.9", false, 0, "Number of Sides must be a whole number"},
        {" 12 ", true, 12, ""},
        {"2147483647", true, 2147483647, ""},
        {"2147483648", false, 0, "Number of Sides is too large"},
        {"-1e12", false, 0, "Number of Sides is too large"},
        {"", false, 0, "Number of Sides must be a whole number"},
        {"6x", false, 0, "Number of Sides must be a whole number"},
        {"nan", false, 0, "Number of Sides must be a whole number"},
    };
    for (const Case& c : cases) {
        int value = 7;
        std::string message;
        EXPECT_EQ(FieldText::ReadCount(c.text, "Number of Sides", value, message), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(value, c.accepted ? c.value : 7) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

TEST(FieldText, ReadsAndShowsPointNumbersUnderACommaLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    double value = 0;
    std::string message;
    // These checks run while the comma locale is set. They must be EXPECT and not ASSERT, which
    // would return at once and leave the locale changed for later tests.
    EXPECT_TRUE(FieldText::ReadNumber("2.5", "X", value, message));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(FieldText::ReadNumber("2,5", "X", value, message));
    EXPECT_EQ(Numbers::Fixed(2.5, FieldText::kDecimals), "2.5000");
    std::setlocale(LC_ALL, saved.c_str());
}

// The slider runs from 1 to 99, and fractions are cut: 37.9 stands at 37 and 99.99 at 99.
// Converting 1e300, an infinity or NaN to int is undefined in C++, so the range has to be applied
// before the conversion; NaN goes to 1.
TEST(FieldText, ShowsAStepOverOnTheSliderTruncatedAndHeldInItsRange)
{
    const std::pair<double, int> cases[] = {{37.9, 37}, {50, 50}, {1, 1},      {99, 99},
                                            {0, 1},     {-5, 1},  {150, 99},  {99.99, 99},
                                            {1e300, 99}, {std::nan(""), 1}, {-INFINITY, 1}, {INFINITY, 99}};
    for (const auto& [stepOver, position] : cases)
        EXPECT_EQ(FieldText::StepOverPosition(stepOver), position) << stepOver;
}
