// Expression values and errors, read as a word value of a line.
#include "tests/core/interp/TestInterpreter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// What reading one expression gave: status 0 for success, otherwise the interpreter's error code,
// when value has no meaning.
struct Evaluated {
    int status;
    double value;
};

// Takes the same two steps as a word of a program line: the text is normalised first, then read as
// a value. A failure in either step is returned as the status. The position where reading stopped
// is dropped, so text left after a complete value goes unnoticed.
Evaluated Evaluate(InterpreterRig& rig, const char* text)
{
    char line[MachineState::kBlockTextLength] = {};
    // Copies at most the buffer's size less 2, so the zeros set above always end the text. Longer
    // text would be cut without notice.
    std::strncpy(line, text, sizeof line - 2);
    if (const int status = rig.interp.close_and_downcase(line)) return {status, 0.0};
    int position = 0;
    double value = 0.0;
    const int status = rig.interp.read_real_value(line, position, value, rig.state.parameters, false);
    return {status, value};
}

struct ExpressionCase {
    const char* text;
    double value;  // when status is 0
    int status;
};

TEST(Expressions, ValuesAndErrors)
{
    // Operators of one level run left to right: "[2 ** 3 ** 2]" is 8 ** 2 = 64, not 2 ** 9 = 512.
    // "[1 eq 1 + 2]" is (1 eq 1) + 2 = 3, where comparing last would give 0. A mod result is not
    // negative, even for a negative divisor. The atan of round[-0.2] needs round to give plain
    // zero, since a negative zero would turn 180 into -180.
    const ExpressionCase cases[] = {
        {"[1 + 2 * 3]", 7, 0},
        {"[2 ** 3 ** 2]", 64, 0},
        {"[1 eq 1 + 2]", 3, 0},
        {"[1 + 2 eq 3]", 1, 0},
        {"[10 - 4 - 3]", 3, 0},
        {"[12 / 2 * 3]", 18, 0},
        {"[2 + 3 * 4 ** 2 - 1]", 49, 0},
        {"[-7 mod 3]", 2, 0},
        {"[7 mod -3]", 1, 0},
        {"[2 lt 3]", 1, 0}, {"[3 le 3]", 1, 0}, {"[3 gt 3]", 0, 0}, {"[3 ge 3]", 1, 0},
        {"[1 eq 1.00005]", 1, 0}, {"[1 ne 1.00005]", 0, 0}, {"[1 ne 1.001]", 1, 0},
        {"[1 and 0]", 0, 0}, {"[1 or 0]", 1, 0}, {"[1 xor 1]", 0, 0}, {"[0 xor 2]", 1, 0},
        {"round[-2.5]", -3, 0}, {"round[2.4]", 2, 0}, {"atan[round[-0.2]]/[-1]", 180, 0},
        {"fix[-1.5]", -2, 0}, {"fup[-1.5]", -1, 0},
        {"abs[-3]", 3, 0}, {"sqrt[16]", 4, 0}, {"exp[0]", 1, 0}, {"ln[1]", 0, 0},
        {"atan[1]/[1]", 45, 0}, {"atan[1]", 45, 0}, {"atan[1]/[-1]", 135, 0},
        {"acos[0]", 90, 0}, {"asin[1]", 90, 0},
        {"-[2 + 3]", -5, 0},
        {"[1 - -2]", 3, 0},
        {"[[1 + 2] * [3 + 4]]", 21, 0},
        {"#_pi", 3.141592653589793, 0},
        {"atan[1]/2", 0, 96},
        {"[1 / 0]", 0, 10},
        {"[1 mod 0]", 0, 10},
        {"[-8 ** 0.5]", 0, 11},
        {"sqrt[-1]", 0, 121},
        {"ln[0]", 0, 196},
        {"acos[2]", 0, 8},
        {"asin[-2]", 0, 9},
        {"[1 + 2", 0, 172},
        {"[1 a 2]", 0, 176},
        {"[1 x 2]", 0, 179},
        {"[1 q 2]", 0, 175},
        {"sin 1", 0, 97},
        {"sine[1]", 0, 97},
        {"sqr[1]", 0, 186},
        {"zz[1]", 0, 188},
        {"", 0, 133},
    };
    InterpreterRig rig;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = Evaluate(rig, c.text);
        EXPECT_EQ(result.status, c.status);
        // A refused expression has no value to check, so its 0 in the table is only a filler.
        if (c.status == 0) {
            EXPECT_NEAR(result.value, c.value, 1e-9);
        }
    }
}

TEST(Expressions, TrigonometryIsInDegrees)
{
    InterpreterRig rig;
    // Read as radians, sin[30] would be about -0.988.
    EXPECT_NEAR(Evaluate(rig, "sin[30]").value, 0.5, 1e-12);
    EXPECT_NEAR(Evaluate(rig, "cos[60]").value, 0.5, 1e-12);
    EXPECT_NEAR(Evaluate(rig, "tan[45]").value, 1.0, 1e-12);
}

// The common angles are exact, so that fix, fup and round of them give the whole numbers
// they mean rather than one off.
TEST(Expressions, TrigonometryOfCommonAnglesIsExact)
{
    // As fix rounds down and fup rounds up, the smallest error shows: an asin[-0.5] a hair below
    // -30 would become -31, and 10 * sin[30] a hair below 5 would become 4.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"fix[asin[-0.5]]", -30}, {"fup[asin[0.5]]", 30},     {"fix[acos[-0.5]]", 120},
        {"fix[acos[0.5]]", 60},   {"fix[10 * sin[30]]", 5},   {"fix[2 * cos[60]]", 1},
        {"fix[tan[45]]", 1},      {"fup[atan[1]/[1]]", 45},   {"fup[-2 * sin[-30]]", 1},
    };
    InterpreterRig rig;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = Evaluate(rig, c.text);
        EXPECT_EQ(result.status, 0);
        // Compared without a tolerance, which would hide the errors this test looks for.
        EXPECT_EQ(result.value, c.value);
    }
}

TEST(Expressions, NumbersIgnoreTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // Both locales write a decimal comma, under which strtod would read "1.25" as 1. If neither is
    // installed, the locale stays as it was and the check runs under that one.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    InterpreterRig rig;
    EXPECT_DOUBLE_EQ(Evaluate(rig, "1.25").value, 1.25);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
