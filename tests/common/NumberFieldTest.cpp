/*
 * Checks how a number field turns its text back into a value. If the text still equals what was
 * shown, the full value behind it comes back, so looking at a rounded number does not change it.
 * Edited text is read strictly, and a refused text leaves the caller's number alone. The
 * parameterised cases cover both paths, and the tests after them cover a field with nothing shown
 * and a comma-decimal locale.
 */
#include "common/NumberField.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace {

struct ReadCase {
    const char* name;
    double value;  // shown
    int decimals;
    const char* typed;
    bool ok;
    double read;
};

using test_cases::PrintTo;

class ShownNumberRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ShownNumberRead, GivesTheValueShownUntilTheTextIsEdited)
{
    const ReadCase& c = GetParam();
    // No row reads 42, so finding it afterwards proves that a refused text wrote nothing.
    double read = 42;
    EXPECT_EQ(ShownNumber(c.value, c.decimals).Read(c.typed, read), c.ok);
    EXPECT_EQ(read, c.ok ? c.read : 42);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 1.25 at one decimal shows as "1.2", so typing "1.2" gives back 1.25, while "1.20" is a different
// text and reads as 1.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownNumberRead,
    testing::Values(ReadCase{"pitch left as shown", 1.25, 1, "1.2", true, 1.25},
                    ReadCase{"inch pitch left as shown", 0.05, 1, "0.1", true, 0.05},
                    ReadCase{"feed left as shown", 12.34567, 2, "12.35", true, 12.34567},
                    ReadCase{"pitch typed as shown elsewhere", 1.25, 1, "1.20", true, 1.2},
                    ReadCase{"pitch edited", 1.25, 1, "1.3", true, 1.3},
                    ReadCase{"blanks around a number", 1.25, 1, " 1.5 ", true, 1.5},
                    ReadCase{"letters after the number shown", 12, 4, "12.0000abc", false, 0},
                    ReadCase{"letters after a number", 12, 4, "12abc", false, 0},
                    ReadCase{"comma for the point", 1.5, 4, "1,5", false, 0},
                    ReadCase{"emptied", 1.5, 4, "", false, 0},
                    ReadCase{"not a number shown as nan", kNaN, 4, "nan", false, 0}),
    CaseName<ReadCase>);

TEST(ShownNumber, WithNothingShownReadsTheTextAsTyped)
{
    double read = 42;
    EXPECT_TRUE(ShownNumber().Read("0.5", read));
    EXPECT_EQ(read, 0.5);
    EXPECT_FALSE(ShownNumber().Read("", read));
    EXPECT_EQ(read, 0.5);
}

// A user with a comma-decimal locale sees and types numbers with a point, as everyone else.
TEST(ShownNumber, CommaDecimalLocaleChangesNeitherTextNorReading)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the pointer.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale";
    const ShownNumber pitch(1.25, 1);
    EXPECT_EQ(pitch.Text(), "1.2");
    double read = 0;
    EXPECT_TRUE(pitch.Read("1.2", read));
    EXPECT_EQ(read, 1.25);
    EXPECT_TRUE(pitch.Read("1.5", read));
    EXPECT_EQ(read, 1.5);
    EXPECT_FALSE(pitch.Read("1,5", read));
    EXPECT_EQ(read, 1.5);
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
