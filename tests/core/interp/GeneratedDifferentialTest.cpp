// Generated programs against the reference interpreter (rs274): seeded random pieces in the
// language the mill dialect shares with RS274NGC, drawn move by move by both.
//
// A piece mixes rapids and feeds with straight, helical, full-circle and radius-form arcs in
// the three planes (small, large and negative radii, near-semicircles, ends a little off the
// circle, absolute centres), G90/G91 and G20/G21 switches, work offsets set with G10 L2 and
// chosen with G54 to G59, G92, G92.1 and G52, home moves and machine-coordinate moves, rotary
// words, parameters and expressions, comments, odd spacing, number spellings and word orders.
// The dialect's deliberate differences are left out by construction: G10 L2 only in G90 (G91
// adds to the stored offsets here), G10 L20 never (it writes the G54.1 systems here), home
// moves only after a rapid (they move at the feed rate after G1 here), G53 only in G90 (here
// it is refused in G91, as it is by rs274), no motion word on a line of its own (rs274 makes a
// move of it), parameters #100 and up (a sub-program's #1 to #33 are its own here), settings
// alone on their lines (the rest of a setting's line is one expression here), comparisons and
// logic operators only in brackets of their own (they bind as + and - here), and atan always
// with its second argument.
//
// All pieces run as one rs274 program: each starts with the reset below, which puts both
// interpreters at the machine origin with no offsets. Our interpreter runs each piece on its
// own, and the reference's moves are split after our move counts.
//
// Generated arithmetic expressions, of every operator and function, are compared by value
// the same way, thousands in one program.
#include "tests/core/interp/DrawnMoves.h"
#include "tests/core/interp/Rs274Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kInch = 25.4;
constexpr double kPi = 3.141592653589793;

const char* const kReset = "G21 G17 G90 G94 G91.1 G54\nG92.1\nG10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X0 Y0 Z0\n"
                           "G10 L2 P3 X0 Y0 Z0\nG10 L2 P4 X0 Y0 Z0\nG10 L2 P5 X0 Y0 Z0\nG10 L2 P6 X0 Y0 Z0\n"
                           "G53 G0 X0 Y0 Z0 A0 B0 C0\nF100\n";

// Writes one piece from a seed, following what its words do to the position as far as the
// generator needs it: the program point in millimetres per axis while it is known.
class PieceGenerator {
public:
    // How many decimals a number gets: offsets at most four, so that rs274 prints them exactly.
    enum Digits { kAny, kPrecise, kOffset };

    explicit PieceGenerator(unsigned seed) : random(seed) {}

    std::string Piece()
    {
        const int statements = Pick(5, 30);
        for (int i = 0; i < statements; ++i) {
            const int kind = Pick(0, 99);
            if (kind < 35) Straight(false);
            else if (kind < 65) Arc();
            else Setting();
        }
        return text;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }
    double Units() const { return inch ? kInch : 1.0; }
    double Coordinate(double millimetres) { return Uniform(-millimetres, millimetres) / Units(); }
    void Emit(const std::string& line) { text += line + "\n"; }

    // A number in one of the spellings machinists use; `value` becomes what it reads as.
    std::string Number(double& value, int decimals)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        value = std::strtod(buffer, nullptr);
        std::string digits = buffer;
        const bool negative = digits[0] == '-';
        if (negative) digits.erase(0, 1);
        const bool fraction = digits.find('.') != std::string::npos;
        switch (Pick(0, 9)) {
        case 0:
            if (fraction) digits.erase(digits.find_last_not_of('0') + 1);  // "1.5", "2."
            break;
        case 1:
            if (!fraction) digits += ".";
            break;
        case 2:
            if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);  // ".5"
            break;
        case 3: digits = "00" + digits; break;
        case 4:
            if (!negative) digits = "+" + digits;
            break;
        }
        return (negative && value != 0 ? "-" : "") + digits;
    }

    // A word's value: the number, or an expression or a parameter that evaluates to it.
    std::string Value(double& value, Digits digits)
    {
        const int decimals = digits == kOffset    ? Pick(0, 4)
                           : digits == kPrecise || Chance(80) ? Pick(5, 8)
                                                             : Pick(0, 3);
        const std::string plain = Number(value, decimals);
        if (!Chance(25)) return plain;
        switch (Pick(0, 9)) {
        case 0: {
            double left = Uniform(-20, 20), right = value;
            const std::string a = Number(left, 4);
            right -= left;
            const std::string b = Number(right, std::max(decimals, 4));
            value = left + right;
            return "[" + a + " + " + b + "]";
        }
        case 1: return "[sin[30] * 2 * " + plain + "]";
        case 2: return "[COS[60]*[2*" + plain + "]]";
        case 3: return "[atan[1]/[1] / 45 * " + plain + "]";
        case 4: return "[" + plain + " * [2 GT 1] + [1 AND 0] + [0 or 0]]";
        case 5: return "[2**3/8*" + plain + "]";
        case 6: return "[fix[3.7] - fup[2.2] + round[-0.5] + 1 + " + plain + "]";
        case 7: return "[" + plain + " - [-7 mod 3] + [1 + 2 * 3 - 4 / 2 ** 2] - 4]";
        case 8: return "[abs[" + plain + "] * " + (value < 0 ? "-1" : "1") + "]";
        default: {
            const int number = parameter++;
            Emit("#" + std::to_string(number) + "=" + (Chance(50) ? plain : "[" + plain + "]"));
            return Chance(30) ? "#[" + std::to_string(number - 50) + "+50]" : "#" + std::to_string(number);
        }
        }
    }

    std::string Word(char letter, double& value, Digits digits = kAny)
    {
        const std::string name(1, Chance(15) ? char(letter - 'A' + 'a') : letter);
        return name + (Chance(8) ? " " : "") + Value(value, digits);
    }

    // The words of a line, sometimes shuffled, with odd spacing and comments.
    void Line(std::vector<std::string> words)
    {
        if (Chance(20)) std::shuffle(words.begin(), words.end(), random);
        std::string line = Chance(10) ? "N" + std::to_string(Pick(1, 9999)) + " " : "";
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i > 0) line += Chance(10) ? "" : Chance(10) ? "   " : Chance(5) ? "\t" : " ";
            if (Chance(4)) line += "(note " + std::to_string(Pick(0, 99)) + ") ";
            line += words[i];
        }
        if (Chance(8)) line += " (a comment, Mixed Case)";
        Emit(line);
    }

    std::string Code(std::string written)
    {
        if (Chance(10) && written.size() == 2) written.insert(1, "0");  // "G01"
        if (Chance(10)) written[0] = 'g';
        return written;
    }

    // The axis word's effect on the tracked program point.
    void Moved(int axis, double value)
    {
        if (incremental) {
            point[axis] += value * Units();
        } else {
            point[axis] = value * Units();
            known[axis] = true;
        }
    }

    void Forget() { known[0] = known[1] = known[2] = false; }

    void Straight(bool rapid)
    {
        rapid = rapid || Chance(40);
        std::vector<std::string> words;
        if (motion != (rapid ? 0 : 1) || Chance(50)) words.push_back(Code(rapid ? "G0" : "G1"));
        motion = rapid ? 0 : 1;
        const int first = Pick(0, 2);
        for (int axis = 0; axis < 3; ++axis) {
            if (axis != first && !Chance(60)) continue;
            double value = Coordinate(incremental ? 20 : 50);
            words.push_back(Word("XYZ"[axis], value));
            Moved(axis, value);
        }
        if (Chance(10)) {
            double angle = Uniform(-360, 360);
            words.push_back(Word("ABC"[Pick(0, 2)], angle));
        }
        Line(words);
    }

    // An arc in the current plane; p and q are its axes in plane order, n the normal.
    void Arc()
    {
        static const int kOrder[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
        const int* order = kOrder[plane];
        const int p = order[0], q = order[1], n = order[2];
        std::vector<std::string> words;
        if (!incremental && !(known[p] && known[q])) {
            words.push_back(Code("G91"));
            incremental = true;
        }
        const bool clockwise = Chance(50);
        words.push_back(Code(clockwise ? "G2" : "G3"));
        motion = 2;
        const double start_p = incremental ? 0 : point[p] / Units(), start_q = incremental ? 0 : point[q] / Units();
        const int size = Pick(0, 9);
        const double radius = (size == 0 ? Uniform(0.05, 1) : size < 8 ? Uniform(1, 40) : Uniform(40, 600)) / Units();
        double end_p, end_q;
        const bool radius_form = Chance(50);
        const bool absolute_centre = !radius_form && known[p] && known[q] && Chance(25);
        if (radius_form) {
            const double chord = Uniform(0.05, 80) / Units(), at = Uniform(0, 2 * kPi);
            end_p = start_p + chord * std::cos(at);
            end_q = start_q + chord * std::sin(at);
        } else {
            // Centre words: relative, or absolute (G90.1) where the start is known.
            const double origin_p = absolute_centre ? point[p] / Units() : 0;
            const double origin_q = absolute_centre ? point[q] / Units() : 0;
            const double at = Uniform(0, 2 * kPi);
            double i = origin_p + radius * std::cos(at), j = origin_q + radius * std::sin(at);
            words.push_back(Word("IJK"[p], i, kPrecise));
            words.push_back(Word("IJK"[q], j, kPrecise));
            if (absolute_centre) words.push_back("G90.1");
            // The end: on the circle, a full circle, or off it by less than rs274 allows.
            double reach = std::hypot(i - origin_p, j - origin_q);
            if (Chance(15)) reach += Uniform(-1e-4, 1e-4) / Units();
            const bool full = Chance(10);
            const double to = Uniform(0, 2 * kPi);
            end_p = full ? start_p : start_p + i - origin_p + reach * std::cos(to);
            end_q = full ? start_q : start_q + j - origin_q + reach * std::sin(to);
        }
        words.push_back(Word("XYZ"[p], end_p, kPrecise));
        words.push_back(Word("XYZ"[q], end_q, kPrecise));
        if (radius_form) {
            // The chord's half times a factor: a semicircle within rounding, and larger arcs;
            // a negative radius takes the longer way.
            static const double kFactors[] = {1, 1 + 1e-9, 1 - 1e-9, 1 + 1e-6, 1.05, 1.7, 5, 40};
            const double half = std::hypot(end_p - start_p, end_q - start_q) / 2;
            char word[48];
            std::snprintf(word, sizeof word, "R%.9f", half * kFactors[Pick(0, 7)] * (Chance(30) ? -1 : 1));
            words.push_back(word);
        }
        Moved(p, end_p);
        Moved(q, end_q);
        if (Chance(20)) {
            double helix = Coordinate(10);
            words.push_back(Word("XYZ"[n], helix));
            Moved(n, helix);
        }
        Line(words);
        if (absolute_centre) Emit("G91.1");
    }

    // Offsets are set and chosen in millimetres with at most four decimals, so that rs274
    // prints them exactly: one printed with rounding would round every later move once more.
    void Setting()
    {
        switch (Pick(0, 11)) {
        case 0:
            incremental = !incremental;
            Line({Code(incremental ? "G91" : "G90")});
            break;
        case 1:
            plane = Pick(0, 2);
            Line({Code(plane == 0 ? "G17" : plane == 1 ? "G18" : "G19")});
            break;
        case 2:
            inch = !inch;
            Line({Code(inch ? "G20" : "G21")});
            break;
        case 3: {
            Millimetres(true);
            std::vector<std::string> words{Code("G10"), "L2", "P" + std::to_string(Pick(1, 6))};
            AxisWords(words, 30, kOffset);
            Line(words);
            Forget();
            break;
        }
        case 4:
            Millimetres(false);  // rs274 prints the offsets again
            Line({Code("G5" + std::to_string(Pick(4, 9)))});
            Forget();
            break;
        case 5: {
            // G92 from a machine point of four decimals: the offset it makes has four too.
            MachineMove(kOffset);
            std::vector<std::string> words{"G92"};
            for (int axis = 0; axis < 3; ++axis)
                if (axis == 0 || Chance(50)) {
                    double value = Coordinate(30);
                    words.push_back(Word("XYZ"[axis], value, kOffset));
                    point[axis] = value;  // in millimetres, whatever the distance mode
                    known[axis] = true;
                }
            Line(words);
            break;
        }
        case 6:
            Line({"G92.1"});
            Forget();
            break;
        case 7: {
            Millimetres(false);
            std::vector<std::string> words{"G52"};
            AxisWords(words, 30, kOffset);
            Line(words);
            Forget();
            break;
        }
        case 8: {
            if (motion != 0) Straight(true);
            std::vector<std::string> words{Chance(50) ? "G28" : "G30"};
            AxisWords(words, incremental ? 10 : 30);
            Line(words);
            Forget();
            break;
        }
        case 9: MachineMove(kAny); break;
        case 10: Emit("(a line of comment, G1 X5 in it)"); break;
        default: {
            double value = Uniform(-50, 50);
            const std::string written = Value(value, kAny);
            Emit("#" + std::to_string(parameter++) + "=" + written);
        }
        }
    }

    // A rapid or feed in machine coordinates (G53, refused in G91), to all three axes for
    // offset digits.
    void MachineMove(Digits digits)
    {
        if (digits == kOffset) Millimetres(true);
        if (incremental) {
            Line({Code("G90")});
            incremental = false;
        }
        const bool rapid = Chance(50);
        std::vector<std::string> words{"G53", Code(rapid ? "G0" : "G1")};
        AxisWords(words, 30, digits, digits == kOffset);
        Line(words);
        motion = rapid ? 0 : 1;
        Forget();
    }

    // Switches to millimetres, and to G90 when `absolute`, on a line of its own.
    void Millimetres(bool absolute)
    {
        std::vector<std::string> words;
        if (inch) words.push_back(Code("G21"));
        if (absolute && incremental) words.push_back(Code("G90"));
        if (!words.empty()) Line(words);
        inch = false;
        incremental = incremental && !absolute;
    }

    // At least one of X, Y and Z (or all three), each within the range.
    void AxisWords(std::vector<std::string>& words, double range, Digits digits = kAny, bool all = false)
    {
        const int first = Pick(0, 2);
        for (int axis = 0; axis < 3; ++axis)
            if (all || axis == first || Chance(50)) {
                double value = Coordinate(range);
                words.push_back(Word("XYZ"[axis], value, digits));
            }
    }

    std::mt19937 random;
    std::string text;
    bool inch = false;
    bool incremental = false;
    int plane = 0;   // 0 XY, 1 XZ, 2 YZ
    int motion = 0;  // 0 rapid, 1 feed, 2 arc: the reset ends in G0
    bool known[3] = {true, true, true};
    double point[3] = {0, 0, 0};  // the program point in millimetres, the reset's origin
    int parameter = 100;
};

// Writes arithmetic expressions from a seed: chains of the binary operators at one bracket
// level and the functions, kept inside their domains by construction (divisors and moduli
// at least 1, powers of small positive bases, arguments of sqrt, ln, asin and acos in
// range), so that rs274 evaluates every one of them.
class ExpressionGenerator {
public:
    explicit ExpressionGenerator(unsigned seed) : random(seed) {}

    // A line that moves X to the value of an expression, kept short enough for a line.
    std::string Line()
    {
        std::string text;
        for (int attempt = 0; attempt < kAttempts && (text.empty() || text.size() > kLongest); ++attempt)
            text = Expression(Pick(1, 4));
        return "G1 X[" + (text.size() > kLongest ? "1" : text) + " mod 1000] Y0 Z0";
    }

private:
    static constexpr int kAttempts = 50;
    static constexpr std::size_t kLongest = 100;

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }
    std::string Space() { return Chance(50) ? " " : ""; }

    std::string Number()
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", Pick(0, 3), std::uniform_real_distribution<double>(-9, 9)(random));
        return text;
    }

    std::string Expression(int depth)
    {
        if (depth <= 0 || Chance(25)) return Number();
        const int kind = Pick(0, 9);
        if (kind < 6) return Chain(depth);
        if (kind < 9) return Function(depth);
        return "-[" + Expression(depth - 1) + "]";
    }

    std::string Chain(int depth)
    {
        static const char* const kOperators[] = {"+", "-", "*", "/", "**", "mod"};
        std::string text = Expression(depth - 1);
        for (int count = Pick(1, 4); count > 0; --count) {
            const int op = Pick(0, 5);
            std::string right = Expression(depth - 1);
            if (op == 3 || op == 5) right = "[abs[" + right + "]+1]";
            if (op == 4) {
                text = "[abs[" + text + "] mod 3 + 0.5]";
                right = std::to_string(Pick(-2, 3));
            }
            text += Space() + kOperators[op] + Space() + right;
        }
        return "[" + text + "]";
    }

    std::string Function(int depth)
    {
        static const char* const kNames[] = {"abs", "sin",  "cos", "fix", "fup",  "round", "sqrt",
                                             "ln",  "exp",  "atan", "acos", "asin", "tan"};
        const int name = Pick(0, 12);
        std::string argument = Expression(depth - 1);
        switch (name) {
        case 6: argument = "abs[" + argument + "]"; break;
        case 7: argument = "abs[" + argument + "]+1"; break;
        case 8: argument = "[" + argument + "] mod 5"; break;
        case 10:
        case 11: argument = "[" + argument + "] mod 2 - 1"; break;
        case 12: argument = "[" + argument + "] mod 80"; break;
        }
        if (name == 9) return "atan[" + argument + "]/[" + Expression(depth - 1) + "]";
        return std::string(kNames[name]) + "[" + argument + "]";
    }

    std::mt19937 random;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Hundreds of generated pieces draw the moves rs274 makes of them, in order.
TEST(GeneratedDifferential, PiecesDrawTheReferenceInterpretersMoves)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    constexpr unsigned kFirstSeed = 1, kPieces = 400;
    std::vector<std::string> pieces;
    std::string program;
    for (unsigned seed = kFirstSeed; seed < kFirstSeed + kPieces; ++seed) {
        pieces.push_back(kReset + PieceGenerator(seed).Piece());
        program += pieces.back();
    }
    const Rs274Reference::Trace reference = Rs274Reference::Run(rs274, program + "M2\n");
    ASSERT_EQ(reference.error, "");
    std::size_t next = 0;  // the reference's first move of the piece
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        SCOPED_TRACE("seed " + std::to_string(kFirstSeed + k) + ":\n" + pieces[k]);
        const Rs274Reference::Trace ours = DrawnMoves::Of(Lines(pieces[k]));
        ASSERT_EQ(ours.error, "");
        ASSERT_LE(next + ours.moves.size(), reference.moves.size());
        for (std::size_t i = 0; i < ours.moves.size(); ++i)
            DrawnMoves::ExpectSame(ours.moves[i], reference.moves[next + i], "move " + std::to_string(i));
        next += ours.moves.size();
        if (HasFailure()) return;
    }
    EXPECT_EQ(next, reference.moves.size());
}

// Hundreds of generated expressions have the values rs274 gives them (as X words, wrapped
// into 0 to 1000, where four decimals are printed).
TEST(GeneratedDifferential, ExpressionsHaveTheReferenceInterpretersValues)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    constexpr unsigned kSeed = 1;
    constexpr int kExpressions = 3000;
    ExpressionGenerator generator(kSeed);
    std::vector<std::string> program{"G21 G90 F100"};
    for (int i = 0; i < kExpressions; ++i) program.push_back(generator.Line());
    std::string text;
    for (const std::string& line : program) text += line + "\n";
    const Rs274Reference::Trace reference = Rs274Reference::Run(rs274, text + "M2\n");
    ASSERT_EQ(reference.error, "");
    const Rs274Reference::Trace ours = DrawnMoves::Of(program);
    ASSERT_EQ(ours.error, "");
    ASSERT_EQ(ours.moves.size(), reference.moves.size());
    for (std::size_t i = 0; i < ours.moves.size(); ++i)
        EXPECT_NEAR(ours.moves[i].end.x, reference.moves[i].end.x, DrawnMoves::kMillimetreTolerance) << program[i + 1];
}

}  // namespace
