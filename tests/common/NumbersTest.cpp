/*
 * Checks number formatting and parsing against fixed tables and against the C library. Formatting
 * must match printf, and exact text must read back as the same double. Prefix parsing takes the
 * number at the start of a text, while whole parsing refuses anything but blanks around it. The
 * whole parser is also run on generated texts, where a separate grammar written here decides the
 * expected result. Failed parses must leave the output variable as it was.
 */
#include "common/Numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

void PrintTo(const FixedCase& c, std::ostream* os)
{
    *os << c.value << " to " << c.decimals << " places";
}

class NumbersFixed : public testing::TestWithParam<FixedCase> {};

// Each row is checked twice, against its literal text and against snprintf. The buffer holds 63
// characters, so a row with a longer text would be cut and fail the second check.
TEST_P(NumbersFixed, MatchesPrintf)
{
    const auto& c = GetParam();
    EXPECT_EQ(Numbers::Fixed(c.value, c.decimals), c.text);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", c.decimals, c.value);
    EXPECT_EQ(Numbers::Fixed(c.value, c.decimals), buf);
}

// Rounding works on the stored double. 0.00015 is stored slightly below its written value and
// gives "0.0001", 0.00005 slightly above and also gives "0.0001". 2.5 is an exact tie and goes to
// the even "2". A negative that rounds to zero keeps its sign.
INSTANTIATE_TEST_SUITE_P(Cases, NumbersFixed,
                         testing::Values(FixedCase{1.5, 4, "1.5000"}, FixedCase{-0.25, 4, "-0.2500"},
                                         FixedCase{2.00004, 4, "2.0000"}, FixedCase{0.00005, 4, "0.0001"},
                                         FixedCase{0.00015, 4, "0.0001"}, FixedCase{2999.7, 0, "3000"},
                                         FixedCase{2.5, 0, "2"}, FixedCase{-0.00001, 4, "-0.0000"},
                                         FixedCase{10, 2, "10.00"}, FixedCase{1e-20, 4, "0.0000"}));

struct ParseCase {
    const char* text;
    bool ok;
    double value;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class NumbersParseDouble : public testing::TestWithParam<ParseCase> {};

TEST_P(NumbersParseDouble, ReadsLeadingNumberLikeStrtod)
{
    const auto& c = GetParam();
    // A row that must fail expects 42 to be still there, so a parser that clears its output on
    // failure is caught.
    double v = 42;
    EXPECT_EQ(Numbers::ParseDouble(c.text, v), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 42) << c.text;
}

// Reading stops at the first character that cannot continue the number, so "1,5" gives 1. An
// overflowing "1e999" is refused, not returned as infinity.
INSTANTIATE_TEST_SUITE_P(Cases, NumbersParseDouble,
                         testing::Values(ParseCase{"3.5mm", true, 3.5}, ParseCase{"  -2", true, -2},
                                         ParseCase{"+1.25", true, 1.25}, ParseCase{"12abc", true, 12},
                                         ParseCase{"", false, 0}, ParseCase{"abc", false, 0},
                                         ParseCase{"1e999", false, 0}, ParseCase{".5", true, 0.5},
                                         ParseCase{"1,5", true, 1}, ParseCase{"-", false, 0}));

class NumbersParseWholeDouble : public testing::TestWithParam<ParseCase> {};

TEST_P(NumbersParseWholeDouble, TakesOnlyATextThatIsOneNumber)
{
    const auto& c = GetParam();
    double v = 42;
    EXPECT_EQ(Numbers::ParseWholeDouble(c.text, v), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 42) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, NumbersParseWholeDouble,
                         testing::Values(ParseCase{" 95", true, 95}, ParseCase{"1.5 ", true, 1.5},
                                         ParseCase{"+.5", true, 0.5}, ParseCase{"-2e1", true, -20},
                                         ParseCase{"12abc", false, 0}, ParseCase{"1,5", false, 0},
                                         ParseCase{"", false, 0}, ParseCase{"  ", false, 0},
                                         ParseCase{"inf", false, 0}, ParseCase{"1e999", false, 0}));

// What a typed text means, worked out apart from the code under test: blanks around one decimal
// number (a sign, digits with at most one point, an exponent), its value as the C library reads
// it in the C locale. A number too large for a double, or too small to be anything but 0, is
// no number the field could keep.
bool StrictNumber(const std::string& typed, double& value)
{
    // Blanks are space and the range from tab to carriage return, compared by hand so that the
    // current locale has no say.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t begin = 0, end = typed.size();
    while (begin < end && blank(typed[begin])) ++begin;
    while (end > begin && blank(typed[end - 1])) --end;
    const std::string text = typed.substr(begin, end - begin);
    size_t i = 0, digits = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < text.size() && digit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && digit(text[i]); ++i) ++digits;
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "+"
    // fail here.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The increment steps over the "e" before looking for a sign. "1e+" then has no exponent
        // digits and is refused.
        if (++i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        for (; i < text.size() && digit(text[i]); ++i) ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    // Leftover characters refuse the text: "1.2.3" stops at its second point and "0x10" at the
    // "x".
    if (i != text.size()) return false;
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    // A successful strtod_l does not reset errno, so an old ERANGE would otherwise be taken for
    // this call's.
    errno = 0;
    const double read = strtod_l(text.c_str(), nullptr, c);
    // ERANGE alone is not enough, because the C library may also set it for tiny values it can
    // still represent. 4.9e-324 reads as a nonzero number and is kept, 1e-400 reads as 0 and 1e400
    // as infinity, and both are refused.
    const bool outOfRange = errno == ERANGE && (read == 0 || !std::isfinite(read));
    freelocale(c);
    if (outOfRange) return false;
    value = read;
    return true;
}

// Texts as machinists type them into a number field: numbers of many decimals and exponents,
// blanks, signs, a comma for the point, units after the digits, words the C library would take.
std::string TypedText(std::mt19937& random)
{
    // Repeated empty entries raise the odds of no prefix to 3 in 14. The same trick in the suffix
    // list gives 3 in 20, so enough texts remain valid numbers.
    static const std::vector<std::string> before = {"", "", "", " ", "\t", "+", "-", "+-", "--", "- ", ".",
                                                    "0x", "\xe2\x88\x92" /* unicode minus */, "\xc2\xa0"};
    static const std::vector<std::string> after = {"", "", "", " ", "\t", "mm", "in", ".", ",", "e", "e+", "e-3",
                                                   "E5", "x", "\xc2\xa0", ".5", "f", "\n", "%", "0"};
    static const std::vector<std::string> words = {
        "inf", "nan", "infinity", "NaN", "nan(1)", "1e400", "1e-400", "4.9e-324", "1.7976931348623157e308",
        "1.8e308", "-0", "5.", ".5", "1e3", "0x10", "1..2", "1.2.3", "5,5", "1,234.5",
        "\xef\xbc\x95" /* fullwidth 5 */, "\xd9\xa5" /* arabic-indic 5 */, "", "0e0", "00012", "1_000", "1 000"};
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    std::string text = before[pick(before.size())];
    if (pick(4) == 0) {
        text += words[pick(words.size())];
    } else {
        // Up to 24 digits, more than a double can hold, and possibly none, which leaves texts such
        // as ".5" or a bare sign.
        for (size_t d = pick(25); d > 0; --d) text += static_cast<char>('0' + pick(10));
        if (pick(2)) {
            text += pick(8) ? '.' : ',';
            for (size_t d = pick(20); d > 0; --d) text += static_cast<char>('0' + pick(10));
        }
        // Exponents run from -350 to 349, past both ends of the double range, so overflow and
        // underflow to zero both turn up.
        if (pick(5) == 0) text += (pick(2) ? "e" : "E") + std::to_string(static_cast<int>(pick(700)) - 350);
    }
    return text + after[pick(after.size())];
}

TEST(NumbersParseWholeDouble, GeneratedTypingsAreReadAsAStrictGrammarSays)
{
    // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
    constexpr unsigned kSeed = 20261217;
    constexpr int kTexts = 20000;
    std::mt19937 random(kSeed);
    for (int n = 0; n < kTexts; ++n) {
        const std::string text = TypedText(random);
        // Both start at 42 and neither reader may write on refusal. The values are compared
        // exactly, as both should round to the same double.
        double expected = 42, read = 42;
        const bool number = StrictNumber(text, expected);
        ASSERT_EQ(Numbers::ParseWholeDouble(text, read), number) << '"' << text << '"';
        ASSERT_EQ(read, number ? expected : 42) << '"' << text << '"';
    }
}

// -0.00004 may come back as negative zero, which compares equal to 0. Infinity has to pass through
// unchanged.
TEST(NumbersRounded, IsTheNumberTheTextShowsReadBack)
{
    EXPECT_EQ(Numbers::Rounded(12.34567, 2), 12.35);
    EXPECT_EQ(Numbers::Rounded(1.25, 1), 1.2);
    EXPECT_EQ(Numbers::Rounded(76.2, 0), 76);
    EXPECT_EQ(Numbers::Rounded(-0.00004, 4), 0);
    EXPECT_TRUE(std::isinf(Numbers::Rounded(std::numeric_limits<double>::infinity(), 2)));
}

// The variable is carried from call to call: after " -3" both the text without digits and the
// number too large for an int must leave -3 in it.
TEST(NumbersParseInt, ReadsLeadingIntegerAndRefusesOverflow)
{
    int v = 7;
    EXPECT_TRUE(Numbers::ParseInt("12abc", v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(Numbers::ParseInt(" -3", v));
    EXPECT_EQ(v, -3);
    EXPECT_FALSE(Numbers::ParseInt("abc", v));
    EXPECT_FALSE(Numbers::ParseInt("99999999999", v));
    EXPECT_EQ(v, -3);
}

TEST(NumbersExact, ReadsBackAsTheSameDouble)
{
    // The list includes the smallest subnormal and the most negative finite double, so the parser
    // must not refuse a value merely for lying at the edge of the range.
    for (double value : {0.1, -2.5, 1.0 / 3.0, 1e-7, 123456789.123456789, 5e-324, -1.7976931348623157e308, 0.0}) {
        // 0.5 is not in the list, so a parser that reports success without writing is noticed.
        double back = 0.5;
        ASSERT_TRUE(Numbers::ParseDouble(Numbers::Exact(value), back)) << Numbers::Exact(value);
        EXPECT_EQ(back, value) << Numbers::Exact(value);
    }
    EXPECT_EQ(Numbers::Exact(1.5), "1.5");
    EXPECT_EQ(Numbers::Exact(-4.0), "-4");
}

// A user with a comma-decimal locale must get the same text as everyone else.
TEST(NumbersLocale, CommaDecimalLocaleDoesNotChangeText)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The copy is needed because the setlocale calls below may overwrite the returned string.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8") &&
        !std::setlocale(LC_ALL, "C.UTF-8"))
        GTEST_SKIP() << "no locale available";
    EXPECT_EQ(Numbers::Fixed(1.5, 4), "1.5000");
    EXPECT_EQ(Numbers::Exact(0.25), "0.25");
    double v = 0;
    EXPECT_TRUE(Numbers::ParseDouble("2.25", v));
    EXPECT_DOUBLE_EQ(v, 2.25);
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
