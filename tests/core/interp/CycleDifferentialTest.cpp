// Generated canned-cycle programs against the reference interpreter (rs274): seeded series of
// drilling and boring cycles, drawn move by move by both.
//
// A piece sets up work offsets, units and a plane, and runs a few series of cycle blocks: G81,
// G82, G83, G73, G85, G86, G89, G88, and in G17 G84 under M3, G74 under M4 and G87, with G98
// or G99, R above, below or level with the start, depths from none to deep, pecks larger than
// the depth, dividing it or not, L repeats in G90 and G91, in G17, G18 and G19, continued by
// blocks that move the hole (sometimes with new R, depth, P or Q words) with lines that move
// nothing between them, and ended by G80 or the next cycle; words are
// written as numbers, expressions or parameters, and some series run in a sub-program called
// with a repeat count.
//
// The dialect's deliberate differences are left out by construction or set aside when the
// traces are read:
//   | this dialect                                  | rs274                                |
//   |-----------------------------------------------|--------------------------------------|
//   | G91 in G17: R and the depth stay absolute;    | R from the height where the series   |
//   |   in G18 and G19 R from the current height    |   began, the depth from R            |
//   |   (each written as the dialect reads it)      |                                      |
//   | G98 returns to the height at the start of the | to the height where the series began |
//   |   block, or R where that is higher (so G98    |   (even below R)                     |
//   |   only where R is not above, never after G99) |                                      |
//   | the next hole at the height the last left the | at the new R (so R changes under G99 |
//   |   tool, then down to R                        |   never within a series)             |
//   | a motion code with an active cycle drills     | ends the cycle (so cycles end by G80)|
//   | a block that leaves the hole does not drill   | drills again (never generated)       |
//   | G85, G89 feed out to the clear plane          | feed to R, rapid on (so G99 only)    |
//   | G84, G74, G87 in G18/G19: I, J, K by plane    | by axis; taps other axes (G17 only)  |
//   | G88: the tool stays in the bore               | leaves it diagonally (one hole only) |
//   | G73 backs off 0.025 inch, then comes down to  | backs off the clearance only         |
//   |   the 0.01 inch clearance (back-off dropped   |                                      |
//   |   from our trace)                             |                                      |
//   | G76 fine boring (never generated)             | G76 lathe threading                  |
// rs274's own rounding is set aside too: its peck loop subtracts the peck again and again and
// may add a last peck on the bottom (dropped from its trace); zero-length moves are dropped on
// both sides. Dwells, spindle commands and holds are not drawn and not compared.
//
// All pieces run as one rs274 program. Each starts with a rapid to a marker point outside the
// work and back to the origin, which splits the reference's run into pieces; our interpreter
// runs each piece on its own.
#include "tests/core/interp/DrawnMoves.h"
#include "tests/core/interp/Rs274Reference.h"
#include "tests/core/interp/SeededDraws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Rs274Reference::Move;
using Rs274Reference::MoveKind;

using DrawnMoves::kMillimetresPerInch;
constexpr double kMarker = -987.5;  // machine X, Y and Z of the marker point, millimetres
// G73's back-off, 0.025 inch, and the clearance both cycles come down to, 0.01 inch.
constexpr double kChipBreak = double(0.025f) * kMillimetresPerInch;
constexpr double kClearance = double(0.254f);

// Both interpreters at the machine origin with no offsets, by way of the marker point.
const char* const kPieceReset = "G80 M5\nG21 G17 G90 G94 G54 G99\nG92.1\nG10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X0 Y0 Z0\n"
                                "G10 L2 P3 X0 Y0 Z0\nG53 G0 X-987.5 Y-987.5 Z-987.5\nG53 G0 X0 Y0 Z0\nF100 S1000\n";

// One line for each interpreter: the same text, except where the dialects word it apart.
struct Line {
    std::string ours, reference;
};

// Writes one piece from a seed, following the program point (millimetres, in the active work
// system) through every move and cycle as this dialect makes it.
class CycleGenerator : SeededDraws {
public:
    // The sub-programs are numbered from 1000 + 10 `piece` on.
    explicit CycleGenerator(unsigned seed, int piece) : SeededDraws(seed), sub_number(1000 + 10 * piece) {}

    // The main lines; the sub-programs they call are in Sub().
    std::vector<Line> Piece()
    {
        Setup();
        const int series = Pick(1, 4);
        for (int s = 0; s < series; ++s) {
            if (s > 0 && Chance(30)) Between();
            if (!active && Chance(15)) {
                SubSeries();
                continue;
            }
            Series();
        }
        End();
        return main;
    }

    const std::vector<Line>& Sub() const { return sub; }

private:
    static constexpr int kOrder[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};  // G17, G18, G19

    double Units() const { return inch ? kMillimetresPerInch : 1.0; }
    int Axis(int k) const { return kOrder[plane][k]; }

    void Both(const std::string& text) { lines->push_back({text, text}); }
    void Apart(const std::string& ours, const std::string& reference) { lines->push_back({ours, reference}); }

    // A length in millimetres as a word value in the program's units, rounded to the decimals
    // it is written with; `millimetres` becomes what it reads as.
    std::string Number(double& millimetres, int decimals = 4)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, millimetres / Units());
        const double value = std::strtod(buffer, nullptr);
        millimetres = value * Units();
        std::string text = buffer;
        if (text[0] == '-' && value == 0) text = text.substr(1);
        return text;
    }

    // A word's value: the number, or an expression or a parameter that reads as it.
    std::string Value(const std::string& number)
    {
        switch (Pick(0, 9)) {
        case 0: return "[" + number + " + 0]";
        case 1: return "[2 * " + number + " / 2]";
        case 2: {
            const std::string parameter = "#" + std::to_string(100 + parameters++ % 50);
            Both(parameter + "=" + number);
            return parameter;
        }
        default: return number;
        }
    }

    std::string Word(char letter, double& millimetres, int decimals = 4)
    {
        return std::string(1, letter) + Value(Number(millimetres, decimals));
    }

    void Setup()
    {
        for (int system = 0; system < 3; ++system)
            for (int axis = 0; axis < 3; ++axis) work[system][axis] = Chance(50) ? 0.0 : Pick(-5000, 5000) / 100.0;
        for (int system = 0; system < 3; ++system) {
            char text[96];
            std::snprintf(text, sizeof text, "G10 L2 P%d X%.2f Y%.2f Z%.2f", system + 1, work[system][0],
                          work[system][1], work[system][2]);
            Both(text);
        }
        ChooseSystem(Pick(0, 2));
        if (Chance(35)) {
            inch = true;
            Both("G20");
        }
        ChoosePlane(Pick(0, 2));
        // A start well above the work, or near it.
        std::array<double, 3> start{};
        for (int k = 0; k < 2; ++k) start[std::size_t(Axis(k))] = Uniform(-40, 40);
        start[std::size_t(Axis(2))] = Chance(70) ? Uniform(5, 60) : Uniform(-5, 5);
        Rapid(start);
    }

    void ChooseSystem(int system)
    {
        for (int axis = 0; axis < 3; ++axis) point[axis] += work[this->system][axis] - work[system][axis];
        this->system = system;
        Both("G5" + std::to_string(4 + system));
    }

    void ChoosePlane(int plane)
    {
        this->plane = plane;
        Both(plane == 0 ? "G17" : plane == 1 ? "G18" : "G19");
    }

    // Sets the distance mode, writing it when it changes (and sometimes when not, or always).
    void Distance(bool incremental, bool always = false)
    {
        if (!always && incremental == this->incremental && Chance(70)) return;
        this->incremental = incremental;
        Both(incremental ? "G91" : "G90");
    }

    // A rapid in G90 to the point (program millimetres).
    void Rapid(std::array<double, 3> to)
    {
        Distance(false);
        std::string text = "G0";
        for (int axis = 0; axis < 3; ++axis) text += " " + std::string(1, "XYZ"[axis]) + Number(to[axis]);
        Both(text);
        point = to;
    }

    // Between two series: a rapid somewhere, another work system, other units or another plane.
    void Between()
    {
        if (active) Cancel();
        switch (Pick(0, 3)) {
        case 0:
            // In G20 rs274 prints the offsets in inches, rounded: every later move would be off.
            if (!inch) ChooseSystem(Pick(0, 2));
            break;
        case 1:
            inch = !inch;
            Both(inch ? "G20" : "G21");
            break;
        case 2: ChoosePlane(Pick(0, 2)); break;
        default: break;
        }
        std::array<double, 3> to = point;
        for (int k = 0; k < 2; ++k) to[std::size_t(Axis(k))] = Uniform(-40, 40);
        to[std::size_t(Axis(2))] = Uniform(-5, 50);
        Rapid(to);
    }

    // Ends a cycle with G80 (a motion code does not end one here: the block drills), and
    // sometimes moves on in the plane, in G0 or G1.
    void Cancel()
    {
        active = false;
        Both("G80");
        if (Chance(50)) return;
        Distance(false);
        std::array<double, 3> to = point;
        to[std::size_t(Axis(0))] = Uniform(-40, 40);
        const std::string letter(1, "XYZ"[Axis(0)]);
        Both(std::string(Chance(50) ? "G0 " : "G1 ") + letter + Number(to[std::size_t(Axis(0))]));
        point = to;
    }

    void End()
    {
        if (active) Cancel();
    }

    // The cycle's code and the spindle it needs.
    int ChooseCode()
    {
        static const int kCodes[] = {81, 81, 82, 83, 83, 73, 73, 85, 86, 89, 84, 74, 87, 88};
        int code = kCodes[Pick(0, int(std::size(kCodes)) - 1)];
        // Outside G17 rs274 reads G87's I, J and K by axis, and taps along other axes.
        if ((code == 87 || code == 84 || code == 74) && plane != 0) code = 81;
        int direction = code == 84 ? 3 : code == 74 ? 4 : code == 86 || code == 87 || code == 88 ? Pick(3, 4) : 0;
        if (direction != 0 && direction != spindle) {
            spindle = direction;
            Both("M" + std::to_string(direction));
        }
        return code;
    }

    // The heights of a series, from the current one: R above, below or level with it, the
    // bottom below R.
    void ChooseHeights()
    {
        const double height = point[std::size_t(Axis(2))];
        // R above the tool only where a series begins: rs274 keeps the height where it began
        // for G98 and for its approach, this dialect the height where each block begins.
        // Under G99 R stays as it is: rs274 goes to the next hole at the new R, this dialect at
        // the height the last one left it.
        const int where = started ? Pick(0, 5) : Pick(0, 9);
        if (started && retract == 99) {
            bottom = r - Uniform(0.5, 25);
            return;
        }
        r = where < 6 ? height - Uniform(0.5, 20) : where < 8 ? height + Uniform(0.1, 10) : height;
        const int depth = Pick(0, 19);
        bottom = r - (depth == 0 ? 0 : depth < 3 ? Uniform(0.01, 0.5) : depth < 17 ? Uniform(0.5, 25) : Uniform(25, 80));
    }

    // A peck that is larger than the depth, divides it or not. Where the depth is not written
    // yet, a round peck may make it a whole number of pecks.
    void ChoosePeck(bool depth_written)
    {
        const double depth = r - bottom;
        const int kind = Pick(0, 9);
        if (kind < 2 && depth > 0) {
            peck = depth * Uniform(1.01, 3);
        } else if (kind < 5 && !depth_written) {
            static const double kPecks[] = {0.5, 1, 2, 0.25, 1.5};
            peck = kPecks[Pick(0, 4)] * Units();
            bottom = r - peck * Pick(1, 12);
        } else if (kind < 5 && depth > 0) {
            peck = depth / Pick(1, 12);
        } else {
            peck = Uniform(0.3, 6);
        }
    }

    // The words of a cycle's own values: P, Q, I, J, K as the code needs them.
    std::string CodeWords(bool first)
    {
        std::string words;
        switch (code) {
        case 82: case 86: case 88: case 89:
            if (first || Chance(20)) words += " P" + Value(std::to_string(Pick(0, 20) / 10.0).substr(0, 3));
            break;
        case 83: case 73:
            if (first || Chance(25)) {
                if (!first) ChoosePeck(true);
                words += " Q" + Value(Number(peck));
            }
            break;
        case 87:
            if (first) {
                double i = Uniform(-2, 2), j = Uniform(-2, 2);
                middle = bottom + (r - bottom) * Uniform(0.1, 0.9);
                double k = incremental ? middle - bottom : middle;  // G91: from the bottom
                words += " I" + Number(i) + " J" + Number(j) + " K" + Number(k);
                middle = incremental ? bottom + k : k;
            }
            break;
        default: break;
        }
        return words;
    }

    // The hole words of a block: absolute positions, or increments in G91 (one not zero).
    std::string HoleWords(std::array<double, 2>& step)
    {
        std::string words;
        const int moved = Pick(0, 2);  // 0 first, 1 second, 2 both
        for (int k = 0; k < 2; ++k) {
            const int axis = Axis(k);
            step[std::size_t(k)] = 0;
            if (moved != 2 && moved != k) continue;
            double value;
            if (incremental) {
                value = (Chance(50) ? 1 : -1) * Uniform(0.5, 15);
                words += " " + Word("XYZ"[axis], value);
                step[std::size_t(k)] = value;
            } else {
                do value = Uniform(-40, 40);
                while (std::fabs(value - point[std::size_t(axis)]) < 0.01);
                words += " " + Word("XYZ"[axis], value);
                step[std::size_t(k)] = value - point[std::size_t(axis)];
            }
        }
        return words;
    }

    // R and the depth. In G90 both are absolute. In G91 rs274 takes R from the height where
    // the series began and the depth from R; this dialect keeps them absolute in G17, and in
    // G18 and G19 takes R from the current height.
    void HeightWords(std::string& ours, std::string& reference)
    {
        const char axis = "XYZ"[Axis(2)];
        if (!incremental) {
            const std::string words = " R" + Value(Number(r)) + " " + Word(axis, bottom);
            ours += words;
            reference += words;
            return;
        }
        double r_word = r - initial;
        const std::string r_text = Number(r_word);
        r = initial + r_word;
        double bottom_word = bottom - r;
        const std::string bottom_text = Number(bottom_word);
        bottom = r + bottom_word;
        reference += " R" + r_text + " " + axis + bottom_text;
        if (plane == 0) {
            double r_absolute = r, bottom_absolute = bottom;
            ours += " R" + Number(r_absolute, 9) + " " + axis + Number(bottom_absolute, 9);
        } else {
            double r_relative = r - point[std::size_t(Axis(2))];
            ours += " R" + Number(r_relative, 9) + " " + axis + bottom_text;
        }
    }

    // One cycle block: the holes it drills move the program point to the last hole at the clear
    // plane.
    void Block(bool first)
    {
        std::string ours = first ? "G" + std::to_string(code) : "";
        if (first || retract_change) {
            ours += retract == 98 ? " G98" : " G99";
            retract_change = false;
        }
        std::array<double, 2> step{};
        ours += first && Chance(15) ? "" : HoleWords(step);
        std::string reference = ours;
        const bool heights = first || incremental || Chance(20);
        if (heights) {
            if (!first && code != 87 && Chance(50)) ChooseHeights();  // G87 keeps its middle height inside
            HeightWords(ours, reference);
        }
        const std::string words = CodeWords(first);
        ours += words;
        reference += words;
        int repeats = 1;
        if (code != 74 && code != 88 && Chance(25)) {  // rs274's G74 takes no L
            repeats = Pick(2, 4);
            ours += " L" + std::to_string(repeats);
            reference += " L" + std::to_string(repeats);
        }
        Apart(ours, reference);
        // Where the tool ends: the last hole, at the clear plane.
        const double height = point[std::size_t(Axis(2))];
        const double start = std::max(height, r);
        const double clear = retract == 99 ? r : start;
        for (int k = 0; k < 2; ++k)
            point[std::size_t(Axis(k))] += incremental ? step[std::size_t(k)] * repeats : step[std::size_t(k)];
        point[std::size_t(Axis(2))] = code == 88 ? bottom : clear;  // G88 leaves the tool in the bore
    }

    // A line between two blocks of a cycle that moves nothing: coolant, a feed, the distance
    // mode again (another would read the remembered R and depth anew).
    void Idle()
    {
        switch (Pick(0, 3)) {
        case 0: Both(Chance(50) ? "M8" : "M9"); break;
        case 1: Both("F" + std::to_string(Pick(50, 500))); break;
        default: Distance(incremental, true); break;
        }
    }

    // A series of cycle blocks; one in a sub-program writes its distance mode and ends with G80.
    void Series(bool in_sub = false)
    {
        Distance(Chance(35), in_sub);
        code = ChooseCode();
        // G85 and G89 feed out to the clear plane here; rs274 feeds to R and rapids on. A
        // series that follows another without G80 keeps G99.
        // G98 returns to R here where R is above the start, to the start in rs274.
        const bool g98 = Chance(50) && code != 85 && code != 89 && (!active || retract == 98);
        started = active;
        if (!active) initial = point[std::size_t(Axis(2))];  // rs274 keeps it until G80
        ChooseHeights();
        retract = g98 && r <= point[std::size_t(Axis(2))] ? 98 : 99;
        if (code == 83 || code == 73) ChoosePeck(false);
        active = true;
        Block(true);
        started = true;
        // G88 leaves the tool in the bore, for the operator to take out.
        for (int more = code == 88 ? 0 : Pick(0, 3); more > 0; --more) {
            if (retract == 98 && Chance(15)) {
                retract = 99;
                retract_change = true;
            }
            if (Chance(20)) Idle();
            Block(false);
        }
        if (in_sub) {
            active = false;
            Both("G80");
        } else if (code == 88) {
            // Out of the bore as the operator would take the tool: rs274 leaves it diagonally
            // towards the next hole, this dialect straight up to R first.
            Cancel();
            std::array<double, 3> up = point;
            up[std::size_t(Axis(2))] = initial;
            Rapid(up);
        } else if (Chance(30)) {
            Cancel();
        }
    }

    // A series in a sub-program called with a repeat count. It ends with a rapid back to the
    // height it started at, so that every call drills the same holes in G90, and in G91 the
    // next ones from where the last call ended.
    void SubSeries()
    {
        const std::array<double, 3> before = point;
        const auto normal = std::size_t(Axis(2));
        lines = &sub;
        const int number = sub_number + subs++;
        Both("O" + std::to_string(number));
        Series(true);
        // Back to the start, or in G91 only to its height: every call drills the same holes,
        // or the next ones.
        const bool advances = incremental;
        Distance(false, true);
        if (advances) Both("G0 " + std::string(1, "XYZ"[normal]) + Number(point[normal] = before[normal]));
        else Rapid(before);
        Both("M99");
        lines = &main;
        const int calls = Pick(1, 3);
        Both("M98 P" + std::to_string(number) + " L" + std::to_string(calls));
        if (!advances) return;
        for (int k = 0; k < 2; ++k) {
            const auto axis = std::size_t(Axis(k));
            point[axis] = before[axis] + (point[axis] - before[axis]) * calls;
        }
    }

    int sub_number;
    int subs = 0;
    std::vector<Line> main, sub;
    std::vector<Line>* lines = &main;
    int parameters = 0;

    bool inch = false;
    bool incremental = false;
    int plane = 0;
    int system = 0;
    double work[3][3] = {};
    std::array<double, 3> point{};  // program millimetres in the active work system
    int spindle = 0;

    bool active = false;
    bool started = false;  // the series has drilled: R stays below the tool
    int code = 81;
    int retract = 99;
    bool retract_change = false;
    double initial = 0;  // the height where the series began
    double r = 0, bottom = 0, peck = 0, middle = 0;
};

// A move's end at the point, within the reference's printing.
bool EndsAt(const Move& move, pose_cart point)
{
    return std::fabs(move.end.x - point.x) < 1e-6 && std::fabs(move.end.y - point.y) < 1e-6 &&
           std::fabs(move.end.z - point.z) < 1e-6;
}

bool IsZeroLength(const Move& move)
{
    return move.kind != MoveKind::Arc && EndsAt(move, move.start);
}

// The one axis along which `to` lies `distance` from `from` (the others equal), or -1.
int AlongOneAxis(pose_cart from, pose_cart to, double distance)
{
    const double d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-9) continue;
        if (axis >= 0 || std::fabs(std::fabs(d[k]) - distance) > 1e-6) return -1;
        axis = k;
    }
    return axis;
}

// G73's back-off after a peck: a rapid by the chip-break distance from the depth reached, then
// one to the clearance above that depth on the same side.
bool IsChipBreak(const std::vector<Move>& moves, std::size_t i)
{
    if (i == 0 || i + 1 >= moves.size()) return false;
    const Move &peck = moves[i - 1], &back = moves[i], &down = moves[i + 1];
    if (peck.kind != MoveKind::Feed || back.kind != MoveKind::Traverse || down.kind != MoveKind::Traverse)
        return false;
    const int axis = AlongOneAxis(peck.end, back.end, kChipBreak);
    if (axis < 0 || AlongOneAxis(peck.end, down.end, kClearance) != axis) return false;
    const auto along = [axis](pose_cart p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    return (along(back.end) - along(peck.end)) * (along(down.end) - along(peck.end)) > 0;
}

// rs274 counts its pecks by subtracting the peck from R again and again: where the depth is a
// whole number of pecks, the rounding may leave room for one more peck, which ends on the
// bottom and is followed by its retract (G83 to R, then down to the clearance above the peck,
// G73 to the clearance) and the final feed to the same bottom; the peck came down from the
// clearance above the one before (a hole as deep as the clearance, drilled again, comes from
// where it goes back to). The moves of that peck, or 0.
std::size_t PeckOnTheBottom(const std::vector<Move>& moves, std::size_t i)
{
    const Move& peck = moves[i];
    if (i == 0 || peck.kind != MoveKind::Feed) return 0;
    for (std::size_t back = 1; back <= 2 && i + back + 1 < moves.size(); ++back) {
        if (moves[i + back].kind != MoveKind::Traverse) return 0;
        const Move &clearance = moves[i + back], &bottom = moves[i + back + 1];
        if (AlongOneAxis(peck.end, clearance.end, kClearance) >= 0 && !EndsAt(moves[i - 1], clearance.end) &&
            bottom.kind == MoveKind::Feed && EndsAt(bottom, peck.end))
            return back + 1;
    }
    return 0;
}

// The moves as drawn: without zero-length moves, and without G73's back-off on our side and
// rs274's extra peck on the bottom on its side.
std::vector<Move> Drawn(const std::vector<Move>& moves, bool ours)
{
    std::vector<Move> drawn;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (IsZeroLength(moves[i]) || (ours && IsChipBreak(moves, i))) continue;
        if (const std::size_t extra = ours ? 0 : PeckOnTheBottom(moves, i); extra > 0) {
            i += extra - 1;  // the final feed is kept
            continue;
        }
        drawn.push_back(moves[i]);
    }
    return drawn;
}

// The reference's moves of each piece: the runs that start at a traverse to the marker point.
std::vector<std::vector<Move>> SplitAtMarkers(const std::vector<Move>& moves)
{
    std::vector<std::vector<Move>> pieces;
    for (const Move& move : moves) {
        if (move.kind == MoveKind::Traverse && EndsAt(move, {kMarker, kMarker, kMarker})) pieces.emplace_back();
        if (!pieces.empty()) pieces.back().push_back(move);
    }
    return pieces;
}

std::string Describe(const Move& move)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s %.4f %.4f %.4f",
                  move.kind == MoveKind::Traverse ? "T" : move.kind == MoveKind::Feed ? "F" : "A", move.end.x,
                  move.end.y, move.end.z);
    return text;
}

// The first move where the two differ, described, or empty when they agree.
std::string FirstDifference(const std::vector<Move>& ours, const std::vector<Move>& reference)
{
    for (std::size_t i = 0; i < std::max(ours.size(), reference.size()); ++i) {
        const std::string mine = i < ours.size() ? Describe(ours[i]) : "(none)";
        const std::string theirs = i < reference.size() ? Describe(reference[i]) : "(none)";
        if (i < ours.size() && i < reference.size()) {
            const double tolerance = reference[i].inch ? DrawnMoves::kInchTolerance : DrawnMoves::kMillimetreTolerance;
            const pose_cart a = ours[i].end, b = reference[i].end;
            if (ours[i].kind == reference[i].kind && std::fabs(a.x - b.x) <= tolerance &&
                std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
                continue;
        }
        return "move " + std::to_string(i) + ": ours " + mine + ", rs274 " + theirs;
    }
    return {};
}

std::string Text(const std::vector<Line>& lines, bool ours)
{
    std::string text;
    for (const Line& line : lines) text += (ours ? line.ours : line.reference) + "\n";
    return text;
}

// A batch of pieces: our program of each, and the reference's program of them all.
struct Batch {
    std::vector<std::string> ours;
    std::string reference;
};

Batch MakeBatch(unsigned first_seed, unsigned count)
{
    Batch batch;
    std::string reference_main, reference_subs;
    for (unsigned k = 0; k < count; ++k) {
        CycleGenerator generator(first_seed + k, int(k));
        const std::vector<Line> main = generator.Piece();
        const std::vector<Line>& sub = generator.Sub();
        batch.ours.push_back(kPieceReset + Text(main, true) + "M30\n" + Text(sub, true));
        reference_main += kPieceReset + Text(main, false);
        reference_subs += Text(sub, false);
    }
    batch.reference = reference_main + "M30\n" + reference_subs;
    return batch;
}

// Each piece of a batch draws what rs274 draws of it.
void ExpectBatchDrawsTheReferencesMoves(const std::string& rs274, unsigned first_seed, unsigned count)
{
    const Batch batch = MakeBatch(first_seed, count);
    const Rs274Reference::Trace reference = Rs274Reference::Run(rs274, batch.reference);
    ASSERT_EQ(reference.error, "") << "seeds from " << first_seed;
    const std::vector<std::vector<Move>> pieces = SplitAtMarkers(reference.moves);
    ASSERT_EQ(pieces.size(), count);
    for (unsigned k = 0; k < count; ++k) {
        const Rs274Reference::Trace ours = DrawnMoves::Of(DrawnMoves::LinesOf(batch.ours[k]));
        ASSERT_EQ(ours.error, "") << "seed " << first_seed + k << ":\n" << batch.ours[k];
        EXPECT_EQ(FirstDifference(Drawn(ours.moves, true), Drawn(pieces[k], false)), "")
            << "seed " << first_seed + k << ":\n" << batch.ours[k];
    }
}

// Hundreds of generated cycle pieces draw the moves rs274 makes of them.
TEST(CycleDifferential, PiecesDrawTheReferenceInterpretersMoves)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    constexpr unsigned kFirstSeed = 1, kPieces = 300, kBatch = 100;
    for (unsigned first = kFirstSeed; first < kFirstSeed + kPieces && !HasFailure(); first += kBatch)
        ExpectBatchDrawsTheReferencesMoves(rs274, first, kBatch);
}

}  // namespace
