#pragma once
// Generated programs in the language the mill dialect shares with RS274NGC, from seeds: pieces
// that the differential tests run through our interpreter, or the preview, and rs274 alike.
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
// With machine words (WithMachineWords, mill only) a piece also sets feeds, feed modes, the
// spindle, coolant, dwells, tools and length offsets, overrides and stops, and drills single
// holes; the differences from rs274 that this leaves out are listed where it is used
// (MachineSettingsDifferentialTest). Without them none of their draws is made: the pieces of
// the other tests do not depend on them.
//
// Each piece starts with a reset (kReset, kLatheReset for the lathe), which puts both
// interpreters at the machine origin with no offsets.
#include "tests/core/interp/DrawnMoves.h"
#include "tests/core/interp/SeededDraws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace GeneratedPieces {

using DrawnMoves::Machine;

inline constexpr double kInch = 25.4;
inline constexpr double kPi = 3.141592653589793;
// The tools a piece with machine words changes to and offsets by.
inline constexpr int kTools = 4;

inline const char* const kReset = "G21 G17 G90 G94 G91.1 G54\nG92.1\nG10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X0 Y0 Z0\n"
                                  "G10 L2 P3 X0 Y0 Z0\nG10 L2 P4 X0 Y0 Z0\nG10 L2 P5 X0 Y0 Z0\nG10 L2 P6 X0 Y0 Z0\n"
                                  "G53 G0 X0 Y0 Z0 A0 B0 C0\nF100\n";
// The same for the lathe, whose G52 offset is the only one besides the work offsets.
inline const char* const kLatheReset = "G21 G18 G54\nG52 X0 Z0\nG10 L2 P1 X0 Z0\nG10 L2 P2 X0 Z0\nG10 L2 P3 X0 Z0\n"
                                       "G10 L2 P4 X0 Z0\nG10 L2 P5 X0 Z0\nG10 L2 P6 X0 Z0\nG0 X0 Z0\nS1000 M3\nF100\n";

// Writes one piece from a seed, following what its words do to the position as far as the
// generator needs it: the program point in millimetres per axis while it is known.
//
// For the lathe a piece keeps to what the lathe dialect shares with rs274 in the same X mode (G7
// for diameters, G8 for radii): X and Z only, X words as diameters in diameter mode (I, K and R
// radii), arcs of G18 with relative centres,
// G20/G21, work offsets set with G10 L2 and chosen with G54 to G59, G52, and home moves. It has
// no G90/G91 (U and W are its incremental words), no G92 (a threading cycle) and no G53 (whose
// X word is a radius here).
class PieceGenerator : SeededDraws {
public:
    // How many decimals a number gets: offsets at most four, so that rs274 prints them exactly,
    // and a diameter's offset at most three, so that its radius has four.
    enum Digits { kAny, kPrecise, kOffset, kDiameterOffset };

    explicit PieceGenerator(unsigned seed, Machine machine = Machine::kMill)
        : SeededDraws(seed), lathe(machine != Machine::kMill), diameter(machine == Machine::kDiameterLathe)
    {
        if (lathe) plane = 1;
    }

    // Mixes in what the machine is told besides the path (mill only): see MachineWord.
    PieceGenerator& WithMachineWords()
    {
        machine_words = true;
        return *this;
    }

    std::string Piece()
    {
        const int statements = Pick(5, 30);
        for (int i = 0; i < statements; ++i) {
            const int kind = Pick(0, 99);
            if (kind < 35) Straight(false);
            else if (kind < 65) Arc();
            else if (machine_words && kind < 85) MachineWord();
            else Setting();
        }
        return text;
    }

private:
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
        const int decimals = digits == kDiameterOffset ? Pick(0, 3)
                           : digits == kOffset         ? Pick(0, 4)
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

    std::string MCode(int code)
    {
        return std::string(Chance(10) ? "m" : "M") + (Chance(10) && code < 10 ? "0" : "") + std::to_string(code);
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

    // The lathe has no Y.
    bool Used(int axis) const { return !lathe || axis != 1; }
    int AnyAxis() { return lathe ? 2 * Pick(0, 1) : Pick(0, 2); }

    // The word of an axis for a value along it; in diameter mode the X word is the diameter.
    // `value` becomes what the word reads as.
    std::string AxisWord(int axis, double& value, Digits digits = kAny)
    {
        if (!diameter || axis != 0) return Word("XYZ"[axis], value, digits);
        double diameter = 2 * value;
        const std::string word = Word('X', diameter, digits == kOffset ? kDiameterOffset : digits);
        value = diameter / 2;
        return word;
    }

    // A rapid or a feed to some of the axes, or to all when `all`.
    void Straight(bool rapid, bool all = false)
    {
        rapid = rapid || Chance(40);
        std::vector<std::string> words;
        if (motion != (rapid ? 0 : 1) || Chance(50)) words.push_back(Code(rapid ? "G0" : "G1"));
        motion = rapid ? 0 : 1;
        // An inverse-time move's length is known: from a known point, or incremental.
        const bool timed = inverse_time && !rapid;
        if (timed && !incremental && !(known[0] && known[1] && known[2])) {
            words.push_back(Code("G91"));
            incremental = true;
        }
        double travel = 0;  // squared, in the program's units
        const int first = AnyAxis();
        for (int axis = 0; axis < 3; ++axis) {
            if (!Used(axis) || (axis != first && !all && !Chance(60))) continue;
            double value = Coordinate(incremental ? 20 : 50);
            words.push_back(AxisWord(axis, value, timed ? kPrecise : kAny));
            const double step = incremental ? value : value - point[axis] / Units();
            travel += step * step;
            Moved(axis, value);
        }
        if (!lathe && !inverse_time && Chance(10)) {
            double angle = Uniform(-360, 360);
            words.push_back(Word("ABC"[Pick(0, 2)], angle));
        }
        if (!rapid) FeedWord(words, std::sqrt(travel));
        Line(words);
        offset_changed = false;
    }

    // An arc in the current plane; p and q are its axes in plane order, n the normal.
    void Arc()
    {
        static const int kOrder[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
        const int* order = kOrder[plane];
        const int p = order[0], q = order[1], n = order[2];
        std::vector<std::string> words;
        if (lathe && !(known[p] && known[q])) {
            Straight(true, true);  // the lathe's arcs start from a known point
        } else if (!incremental && !(known[p] && known[q])) {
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
        const bool absolute_centre = !lathe && !radius_form && known[p] && known[q] && Chance(25);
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
            // Not in inverse time: a whole circle whose end reads a hair off its start is a
            // hair of an arc, shorter than the least rate allows.
            const bool full = Chance(10) && !inverse_time;
            const double to = Uniform(0, 2 * kPi);
            end_p = full ? start_p : start_p + i - origin_p + reach * std::cos(to);
            end_q = full ? start_q : start_q + j - origin_q + reach * std::sin(to);
        }
        words.push_back(AxisWord(p, end_p, kPrecise));
        words.push_back(AxisWord(q, end_q, kPrecise));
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
        if (!lathe && Chance(20)) {
            double helix = Coordinate(10);
            words.push_back(Word("XYZ"[n], helix));
            Moved(n, helix);
        }
        FeedWord(words, std::hypot(end_p - start_p, end_q - start_q));  // the arc is no shorter
        Line(words);
        if (absolute_centre) Emit("G91.1");
    }

    // Offsets are set and chosen in millimetres with at most four decimals, so that rs274
    // prints them exactly: one printed with rounding would round every later move once more.
    void Setting()
    {
        static const int kLatheSettings[] = {2, 3, 4, 7, 8, 10, 11};  // units, offsets, G52, homes, ...
        switch (lathe ? kLatheSettings[Pick(0, 6)] : Pick(0, 11)) {
        case 0:
            incremental = !incremental;
            Line({Code(incremental ? "G91" : "G90")});
            break;
        case 1:
            plane = Pick(0, 2);
            Line({Code(plane == 0 ? "G17" : plane == 1 ? "G18" : "G19")});
            break;
        case 2: {
            CancelToolLength();
            // An F word on the line is read before the units change, in the units it ends.
            std::vector<std::string> words;
            if (machine_words && !inverse_time && Chance(30)) words.push_back(Feed());
            inch = !inch;
            words.insert(words.begin(), Code(inch ? "G20" : "G21"));
            Line(words);
            break;
        }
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
        const bool rapid = inverse_time || Chance(50);  // an inverse-time move's length is not known
        std::vector<std::string> words{"G53", Code(rapid ? "G0" : "G1")};
        AxisWords(words, 30, digits, digits == kOffset);
        if (!rapid) FeedWord(words);
        Line(words);
        motion = rapid ? 0 : 1;
        Forget();
    }

    // Switches to millimetres, and to G90 when `absolute`, on a line of its own.
    void Millimetres(bool absolute)
    {
        if (inch) CancelToolLength();
        std::vector<std::string> words;
        if (inch) words.push_back(Code("G21"));
        if (absolute && incremental) words.push_back(Code("G90"));
        if (!words.empty()) Line(words);
        inch = false;
        incremental = incremental && !absolute;
    }

    // The F word a feed move may carry, and must in inverse time, for a move of at least that
    // length in the program's units.
    void FeedWord(std::vector<std::string>& words, double length = 0)
    {
        if (machine_words && (inverse_time || Chance(15))) words.push_back(Feed(length));
    }

    // A feed in the feed mode and units in force: per minute, per revolution, or the inverse of
    // the minutes a move takes. Four decimals at most, which rs274 prints exactly. An inverse
    // time makes a rate of 0.2 at least, above the least rate of 0.1 that both keep, rs274 in
    // the program's units, this dialect in millimetres.
    std::string Feed(double length = 0)
    {
        constexpr double kLeastRate = 0.2;
        double value = inverse_time     ? std::max(Uniform(0.2, 60), length > 0 ? kLeastRate / length : 0.0)
                     : per_revolution   ? Uniform(0.05, 2) / Units()
                                        : Uniform(1, 3000) / Units();
        return "F" + Number(value, Pick(3, 4));
    }

    // A dwell's seconds, 0.002 at least: a shorter one is refused here.
    std::string Seconds(double longest)
    {
        double seconds = Pick(2, int(longest * 1000)) / 1000.0;
        return "P" + Number(seconds, 3);
    }

    // What the machine is told besides the path: feeds and feed modes (G93 with an F word on
    // every feed move, G95 only while the spindle has a speed), spindle speeds and directions,
    // coolant, dwells of G4 P, tool changes and length offsets (G43 with an H word), override
    // switches, optional and program stops, and single drilling and boring holes.
    void MachineWord()
    {
        switch (Pick(0, 11)) {
        case 0: Line({Feed()}); break;
        case 1: {
            speed = Pick(0, 9) == 0 ? 0 : 10 * Pick(1, 2400);
            std::vector<std::string> words{"S" + std::to_string(speed)};
            if (Chance(50)) words.push_back(Spindle());
            Line(words);
            if (speed == 0 && per_revolution) FeedMode(940);
            break;
        }
        case 2: Line({Spindle()}); break;
        case 3: Line({MCode(Pick(7, 9))}); break;
        case 4: Line({Code("G4"), Seconds(3)}); break;
        case 5: FeedMode(Pick(0, 2) == 0 ? 930 : speed > 0 && Chance(50) ? 950 : 940); break;
        case 6:
            // M6 leaves the spindle turning here: rs274 stops it. After M6 rs274 takes the
            // position back from its last move's output, which leaves out the tool length
            // offset: M6 comes under G49 and after a move made under it.
            Line({MCode(5)});
            direction = 0;
            CancelToolLength();
            if (offset_changed) Straight(true, true);
            Line({"T" + std::to_string(Pick(1, kTools)), MCode(6)});
            break;
        case 7: ToolLength({Code("G43"), "H" + std::to_string(Pick(1, kTools))}, true); break;
        case 8: ToolLength({Code("G49")}, false); break;
        case 9:
            overrides_on = Chance(50);
            Line({MCode(overrides_on ? 48 : 49)});
            break;
        case 10: Line({MCode(Pick(0, 1))}); break;
        default: Hole(); break;
        }
    }

    // A change of the tool length offset keeps the tool where it is: the program's Z moves.
    void ToolLength(const std::vector<std::string>& words, bool on)
    {
        Line(words);
        known[2] = false;
        tool_offset = on;
        offset_changed = true;
    }

    // Cancels the tool length offset where rs274 and this dialect part: rs274 keeps the offset's
    // number through a change of units (which moves its G53, G28 and G30 moves).
    void CancelToolLength()
    {
        if (tool_offset) ToolLength({Code("G49")}, false);
    }

    std::string Spindle()
    {
        const int code = Pick(3, 5);
        direction = code == 3 ? 1 : code == 4 ? -1 : 0;
        return MCode(code);
    }

    // Switches to inverse time (930), per minute (940) or per revolution (950), with the feed.
    void FeedMode(int code)
    {
        inverse_time = code == 930;
        per_revolution = code == 950;
        std::vector<std::string> words{Code("G" + std::to_string(code / 10))};
        if (!inverse_time) words.push_back(Feed());
        Line(words);
    }

    // A hole of G81, G82, G86 (while the spindle turns), G89, or G84 and G74 (under M3 and M4,
    // with P0: they dwell here never, rs274 for P or the last P; and under M48: rs274 switches
    // the overrides on after them, here they are put back as they were) in G17 and G90 from a
    // known point, R below it, with G98 or G99, sometimes a second under G98, then G80: the
    // dialect's series and retracts that differ are left out.
    void Hole()
    {
        if (inverse_time) FeedMode(940);
        if (plane != 0) {
            plane = 0;
            Line({Code("G17")});
        }
        if (incremental) {
            incremental = false;
            Line({Code("G90")});
        }
        if (!(known[0] && known[1] && known[2])) Straight(true, true);
        std::vector<std::string> cycles{"G81", "G82", "G89"};
        if (direction != 0) cycles.push_back("G86");
        if (direction != 0 && overrides_on) cycles.push_back(direction > 0 ? "G84" : "G74");
        const std::string cycle = cycles[std::size_t(Pick(0, int(cycles.size()) - 1))];
        double r = point[2] / Units() - Uniform(0, 10) / Units();
        double depth = r - Uniform(0.1, 10) / Units();
        double x = Coordinate(50), y = Coordinate(50);
        const bool to_r = Chance(70);
        std::vector<std::string> words{cycle, to_r ? "G99" : "G98", Word('X', x, kPrecise),
                                       Word('Y', y, kPrecise), Word('R', r, kPrecise), Word('Z', depth, kPrecise)};
        if (cycle == "G82" || cycle == "G89" || cycle == "G86") words.push_back(Seconds(2));
        if (cycle == "G84" || cycle == "G74") words.push_back("P0");
        if (Chance(50)) words.push_back(Feed());
        Line(words);
        if (!to_r && Chance(40)) {
            x = Coordinate(50);
            y = Coordinate(50);
            Line({Word('X', x, kPrecise), Word('Y', y, kPrecise)});
        }
        Line({Code("G80")});
        point[0] = x * Units();
        point[1] = y * Units();
        if (to_r) point[2] = r * Units();
        motion = -1;
    }

    // At least one of X, Y and Z (or all three), each within the range.
    void AxisWords(std::vector<std::string>& words, double range, Digits digits = kAny, bool all = false)
    {
        const int first = AnyAxis();
        for (int axis = 0; axis < 3; ++axis)
            if (Used(axis) && (all || axis == first || Chance(50))) {
                double value = Coordinate(range);
                words.push_back(AxisWord(axis, value, digits));
            }
    }

    bool lathe;
    bool diameter;
    std::string text;
    bool inch = false;
    bool incremental = false;
    int plane = 0;   // 0 XY, 1 XZ, 2 YZ
    int motion = 0;  // 0 rapid, 1 feed, 2 arc: the reset ends in G0
    bool known[3] = {true, true, true};
    double point[3] = {0, 0, 0};  // the program point in millimetres, the reset's origin
    int parameter = 100;
    bool machine_words = false;
    bool inverse_time = false;
    bool per_revolution = false;
    int speed = 0;
    int direction = 0;         // of the spindle: 1 M3, -1 M4, 0 M5
    bool overrides_on = true;  // M48
    bool tool_offset = false;
    bool offset_changed = false;  // since the last straight move
};

}  // namespace GeneratedPieces
