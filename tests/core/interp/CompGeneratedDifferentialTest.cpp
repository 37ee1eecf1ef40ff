// Cutter radius compensation against the reference interpreter (rs274): seeded generated
// contours under G41 and G42, drawn move by move by both.
//
// A contour is a chain of straight moves and arcs (I/J and R forms, clockwise and
// counter-clockwise) joined at corners of every angle: tangent, slight, square, sharp, nearly
// reversing and (between straight moves) reversing. Its moves may be shorter than the radius
// and its arcs smaller than the tool, on the side away from the tool, and now and then on the
// tool's side, where both refuse them; contours close back to their start, run Z moves inside
// them, run in millimetres and inches, absolute and incremental, with tools from a fiftieth of a
// millimetre to an inch across, and some run in a sub-program called with repeats or with only
// their middle in a sub-program. A program that one of the two refuses is refused by the other.
//
// Left out by construction, as the two differ there by design (CompDifferentialTest.cpp shows
// the first two):
// - the lead-in's end (its corner with the first move is clearly inside or outside for both,
//   and only its end is not compared);
// - the last corner before a G40 move that turns away from the tool, or nearly goes straight on,
//   which is rounded here: that arc is left out of the comparison;
// - a G40 move with an incremental or a missing word (from the tool's compensated position here,
//   from the programmed end in rs274): G40 moves are absolute with X and Y;
// - corners that turn less than kStraightOn, which rs274 takes for none, and rs274's rules for
//   corners that nearly reverse: tangent joins are written to seven decimals, within 1e-5 radians
//   of none, and a corner turns at least kStraightOn from straight and from reversing;
// - an arc that runs back along the one before it, which rs274 refuses;
// - a Z move before an outside corner (rounded before the Z move here, after it in rs274);
// - an inside corner at a move too short for it (kSturdy radii), where each refuses gouges the
//   other does not: rs274 draws a move running backwards where the join passes its end;
// - corner arcs that turn the tool in place (Negligible);
// - an arc on the tool's side as large as the tool within a thousandth of a millimetre (it runs
//   here just inside the tool, rs274 refuses it), an arc as the first compensated move (refused
//   here), full circles (not joined to the next move here), an R a hair short of half the chord.
//
// All contours run as one rs274 program, each behind a comment that names it; a contour that
// rs274 refuses ends that run, and the next run starts behind it. Our interpreter runs each
// contour on its own.
#include "tests/core/interp/DrawnMoves.h"
#include "tests/core/interp/Rs274Reference.h"
#include "tests/core/interp/SeededDraws.h"
#include "tests/support/TempDir.h"

#include "common/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Rs274Reference::Move;
using Rs274Reference::MoveKind;

using DrawnMoves::kMillimetresPerInch;
constexpr double kHalfTurn = 3.141592653589793;

// Tool n is the n-th; diameters in inches, as the reference's tool table gives them.
constexpr double kToolDiameters[] = {0.002, 0.02, 0.125, 0.25, 0.5, 1.0};
constexpr int kTools = int(std::size(kToolDiameters));
// A contour ends its chain of moves beyond this distance from the origin, in millimetres.
constexpr double kReach = 300;
// rs274 takes a corner that turns less than this (radians) for none: no arc rounds it, no
// crossing of the offset paths ends it.
constexpr double kStraightOn = 0.06;
// A move this many tool radii long, or an arc this many radii about, takes an inside corner.
constexpr double kSturdy = 4;
// Sub-program and loop numbers of contour n: kFirstContourSub + n and kFirstContourSub + kMostContours + n.
constexpr int kFirstContourSub = 1000;
constexpr int kMostContours = 5000;

std::string ToolTable()
{
    return Rs274Reference::ToolTable('D', {std::begin(kToolDiameters), std::end(kToolDiameters)});
}

std::vector<double> ToolRadii()
{
    std::vector<double> radii;
    for (const double diameter : kToolDiameters) radii.push_back(diameter * kMillimetresPerInch / 2);
    return radii;
}

struct PathPoint {
    double x = 0, y = 0;
};

PathPoint operator+(PathPoint a, PathPoint b) { return {a.x + b.x, a.y + b.y}; }
PathPoint operator-(PathPoint a, PathPoint b) { return {a.x - b.x, a.y - b.y}; }
PathPoint operator*(double k, PathPoint a) { return {k * a.x, k * a.y}; }
PathPoint Along(double heading) { return {std::cos(heading), std::sin(heading)}; }
// A quarter turn counter-clockwise.
PathPoint LeftTurn(PathPoint a) { return {-a.y, a.x}; }
double Length(PathPoint a) { return std::hypot(a.x, a.y); }
double Heading(PathPoint a) { return std::atan2(a.y, a.x); }

// One contour in our dialect and in rs274's: the same lines but for sub-program calls.
struct GeneratedContour {
    std::string ours;
    std::string reference_subs;  // o-word sub-programs, written before the main programs
    std::string reference_main;
    // The G40 move turns away from the tool, or nearly goes straight on: our last contour move
    // may end with an arc about its programmed end that rs274 leaves out.
    bool exit_may_round = false;
};

// Writes one contour from a seed. Positions are followed in millimetres as the written words
// read, so that corners and tangents are those of the program text.
class ContourGenerator : SeededDraws {
public:
    ContourGenerator(unsigned seed, int label) : SeededDraws(seed), label(label) {}

    GeneratedContour Write()
    {
        tool = Pick(1, kTools);
        radius = kToolDiameters[tool - 1] * kMillimetresPerInch / 2;
        left = Chance(50);
        inch = Chance(30);
        const int layout = Pick(0, 9);  // 0-5 plain, 6-7 the whole contour repeated, 8-9 its middle called
        const std::string sub = std::to_string(kFirstContourSub + label);
        Both("(contour " + std::to_string(label) + ")");
        Both("G40 G17 G90 G94 G21");
        Both("F100");
        Both("G0 X0 Y0 Z5");
        if (inch) Both("G20");
        if (layout == 6 || layout == 7) {
            const std::string repeats = std::to_string(Pick(1, 3));
            const std::string loop = std::to_string(kFirstContourSub + kMostContours + label);
            Ours("M98 P" + sub + " L" + repeats);
            Reference("o" + loop + " repeat [" + repeats + "]");
            Reference("o" + sub + " call");
            Reference("o" + loop + " endrepeat");
            Sub(sub, [this] {
                Body(false, {}, true);  // each pass a step down, from its own start
                Both("G90");
            });
        } else {
            Body(layout <= 5, layout >= 8 ? sub : "");
        }
        Both("G90 G21");
        if (!ours_sub.empty()) contour.ours += "M30\n" + ours_sub;
        return contour;
    }

private:
    double Units() const { return inch ? kMillimetresPerInch : 1.0; }

    void Ours(const std::string& line) { (in_sub ? ours_sub : contour.ours) += line + "\n"; }
    void Reference(const std::string& line)
    {
        (in_sub ? contour.reference_subs : contour.reference_main) += line + "\n";
    }
    void Both(const std::string& line)
    {
        Ours(line);
        Reference(line);
    }
    // Writes lines as the sub-program of that number, called where the caller writes the call.
    template <class ContourLines>
    void Sub(const std::string& number, ContourLines lines)
    {
        in_sub = true;
        Ours("O" + number);
        Reference("o" + number + " sub");
        lines();
        Ours("M99");
        Reference("o" + number + " endsub");
        in_sub = false;
    }
    std::string Code(std::string written) { return Chance(10) ? "g" + written.substr(1) : written; }

    // The word of a coordinate reaching `millimetres` along an axis; `at` becomes what it reads.
    std::string AxisWord(char letter, double millimetres, double& at, int decimals)
    {
        const double value = incremental ? (millimetres - at) / Units() : millimetres / Units();
        char text[64];
        std::snprintf(text, sizeof text, "%c%.*f", letter, decimals, value);
        const double read = std::strtod(text + 1, nullptr) * Units();
        at = incremental ? at + read : read;
        return text;
    }
    // A centre offset word: relative to the start whatever the distance mode.
    std::string OffsetWord(char letter, double millimetres, double& read, int decimals)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%c%.*f", letter, decimals, millimetres / Units());
        read = std::strtod(text + 1, nullptr) * Units();
        return text;
    }
    // X and Y of a move to `to`; a word that would not change an absolute coordinate is
    // sometimes left out, unless `both`.
    std::string Words(PathPoint to, int decimals, bool both = false)
    {
        const PathPoint from = at;
        std::string x = AxisWord('X', to.x, at.x, decimals), y = AxisWord('Y', to.y, at.y, decimals);
        const bool keep_x = incremental ? at.x != from.x : at.x != from.x || both || Chance(50);
        const bool keep_y = incremental ? at.y != from.y : at.y != from.y || both || Chance(50);
        if (!keep_x && !keep_y) return x + " " + y;
        return (keep_x ? x : "") + (keep_x && keep_y ? " " : "") + (keep_y ? y : "");
    }

    // Seven decimals keep the corners of tangent joins within 1e-5 radians of none.
    int Decimals() const { return grid ? 0 : 7; }

    // The turn, left positive, of a corner that is clearly inside (towards the tool) or outside
    // for both, where the tool's side of a move ending or starting off the path by the radius
    // over `length` turns by atan(radius / length) here.
    double ClearTurn(bool inside, double length, double most = kHalfTurn - 0.1)
    {
        // The tool's side of the move turns towards the tool here: an inside corner needs more
        // turn, an outside one less.
        const double slant = std::atan(radius / length);
        const double turn = grid ? kHalfTurn / 2 : inside ? Uniform(slant + 0.1, most) : Uniform(0.1, most - slant);
        return (inside == left ? 1 : -1) * turn;
    }

    // The lead-in, the chain (in the sub-program `middle` when one is named) and the G40 move,
    // which may turn away from the tool when `may_turn_away`.
    void Body(bool may_turn_away, const std::string& middle, bool step_down = false)
    {
        grid = !inch && Chance(30);
        // The start, from which the lead-in meets the first move at a clear corner.
        const PathPoint first{grid ? double(Pick(-50, 50)) : Uniform(-50, 50),
                          grid ? double(Pick(-50, 50)) : Uniform(-50, 50)};
        heading = grid ? Pick(0, 3) * kHalfTurn / 2 : Uniform(-kHalfTurn, kHalfTurn);
        double lead = 3 * radius + (grid ? double(Pick(5, 20)) : Uniform(5, 20));
        if (grid) lead = std::ceil(lead);
        // rs274 ends an inside lead-in where its offset meets the first move's: not behind its start.
        const bool inside = Chance(50);
        const PathPoint start = first - lead * Along(heading - ClearTurn(inside, lead, inside ? 2.0 : kHalfTurn - 0.1));
        // Rapid to the start in absolute coordinates (the contour may follow another), and the
        // step down of a repeated pass.
        incremental = false;
        Both(Code("G90") + " G0 " + Words(start, 4));
        if (step_down) Both(Code("G91") + " G0 Z-1");
        incremental = Chance(30);
        if (incremental || step_down) Both(Code(incremental ? "G91" : "G90"));
        const std::string side = left ? Code("G41") : Code("G42");
        const std::string tool_word = "D" + std::to_string(tool);
        if (Chance(25)) {
            Both(side + " " + tool_word);
            Both("G1 " + Words(first, 4));
        } else {
            Both(side + " " + tool_word + " G1 " + Words(first, 4));
        }
        const PathPoint contour_start = at;
        const auto chain = [&] {
            const int moves = Pick(1, 8);
            for (int i = 0; i < moves && Length(at) < kReach; ++i) {
                // A move along the axis before a corner: an outside one is rounded before it
                // here, after it in rs274.
                const bool axis_move = i > 0 && Chance(12);
                if (axis_move) ZMove();
                if (i > 0 && Chance(5)) SwitchDistanceMode();
                const bool straight = i == 0 || Chance(55);
                double turn = 0;
                if (i > 0) turn = axis_move ? (Chance(30) ? 0 : InsideTurn()) : Turn(straight && last_straight);
                // A move too short for an inside corner at either end is only joined outside.
                if (short_move && Inside(turn)) turn = axis_move ? 0 : -turn;
                heading += turn;
                const bool sturdy = Inside(turn);
                // rs274 ends an inside lead-in on the first move, past where it starts here:
                // long enough for that and for an inside corner at its end.
                if (i == 0) Straight(2 * kSturdy * radius + 1);
                else if (straight) Straight(sturdy ? kSturdy * radius + 1 : 0);
                else Arc(sturdy);
                last_straight = straight;
            }
            // Closed back to its start, where that makes a clear corner.
            const PathPoint back = contour_start - at;
            const double turn = std::remainder(Heading(back) - heading, 2 * kHalfTurn);
            const bool clear = std::fabs(turn) >= kStraightOn && std::fabs(turn) < kHalfTurn - 0.3 &&
                               !(short_move && Inside(turn));
            if (Chance(35) && clear && Length(back) > kSturdy * radius + 1) {
                heading = Heading(back);
                Both(Code("G1") + " " + Words(contour_start, 4));
            }
        };
        if (middle.empty()) {
            chain();
        } else {
            Ours("M98 P" + middle);
            Reference("o" + middle + " call");
            Sub(middle, chain);
        }
        Exit(may_turn_away);
    }

    double Either() { return Chance(50) ? 1 : -1; }
    // Whether a turn goes towards the tool (or reverses).
    bool Inside(double turn) const { return (left ? turn : -turn) > 0 || std::fabs(turn) > kHalfTurn - 0.3; }
    // A corner that turns towards the tool.
    double InsideTurn() { return (left ? 1 : -1) * (grid ? kHalfTurn / 2 : Uniform(kStraightOn, 2.5)); }

    // A corner: the turn from the heading, left positive.
    // Reversals only between straight moves: rs274 refuses an arc that runs back along the
    // one before it.
    double Turn(bool between_lines)
    {
        if (grid) return Pick(between_lines ? -2 : -1, between_lines ? 2 : 1) * kHalfTurn / 2;
        const int kind = Pick(0, 11);
        switch (kind) {
        case 0: return 0;  // tangent
        case 1: return Either() * Uniform(kStraightOn, 0.2);
        case 2: return Either() * kHalfTurn / 2;
        case 3: return Either() * kHalfTurn / 4;
        case 4: return Either() * (kHalfTurn - Uniform(kStraightOn, 0.3));  // nearly reversing
        case 5: return between_lines ? kHalfTurn : kHalfTurn / 2;
        default: return Either() * Uniform(kStraightOn, kHalfTurn - kStraightOn);
        }
    }

    double SegmentLength()
    {
        if (grid) return Pick(1, 40);
        switch (Pick(0, 5)) {
        case 0: return radius * Uniform(0.05, 0.95);  // shorter than the radius
        case 1: return radius * Uniform(0.95, 2.5);
        default: return Uniform(1, 60);
        }
    }

    void Straight(double least = 0)
    {
        const double length = std::max(least, SegmentLength());
        short_move = length < kSturdy * radius + 1;
        const std::string z = Chance(8) ? " " + ZWord() : "";
        Both(Code("G1") + " " + Words(at + length * Along(heading), Decimals()) + z);
    }

    // An arc from the heading after a corner: on the side away from the tool, or on the tool's
    // side when it is larger than the tool (now and then smaller: refused by both).
    void Arc(bool sturdy)
    {
        double arc_radius = grid ? Pick(1, 30)
                          : Chance(25) ? radius * Uniform(0.1, 0.95)
                          : Chance(30) ? radius * Uniform(1.05, 3)
                          : Chance(85) ? Uniform(1, 40)
                                       : Uniform(40, 400);
        if (sturdy) arc_radius = std::max(arc_radius, kSturdy * radius + 1);
        if (grid) arc_radius = std::ceil(arc_radius);
        bool ccw = Chance(50);
        const bool tool_inside = left == ccw;
        if (tool_inside && arc_radius <= radius + 0.001 && !Chance(5)) ccw = !ccw;
        if (left == ccw && std::fabs(arc_radius - radius) < 0.001) arc_radius = radius + 0.01;
        const int turn = ccw ? 1 : -1;
        const double most = 2 * kHalfTurn - 0.2;  // short of a full circle
        double sweep = grid ? Pick(1, 3) * kHalfTurn / 2 : Chance(20) ? Uniform(1e-3, 0.2) : Uniform(0.2, most);
        const double sturdy_length = kSturdy * radius + 1;
        if (sturdy) sweep = std::clamp(sweep, std::min(1.0, sturdy_length / arc_radius), most);
        short_move = arc_radius < sturdy_length || sweep * arc_radius < sturdy_length;
        const bool radius_form = !grid && Chance(50) && std::fabs(sweep - kHalfTurn) > 0.2;
        const PathPoint centre = at + arc_radius * (turn * LeftTurn(Along(heading)));
        const PathPoint to = centre + arc_radius * Along(Heading(at - centre) + turn * sweep);
        if (Length(to) > kReach || Length(centre) > kReach) {
            Straight(kSturdy * radius + 1);
            return;
        }
        const int decimals = Decimals();
        const PathPoint from = at;
        std::string words = Code(ccw ? "G3" : "G2") + " " + Words(to, decimals);
        PathPoint read_centre = centre;
        if (radius_form) {
            const double chord = Length(at - from);
            const double signed_radius = sweep > kHalfTurn ? -arc_radius : arc_radius;
            char text[64];
            std::snprintf(text, sizeof text, " R%.7f", signed_radius / Units());
            words += text;
            // The centre as the reader finds it from the R word.
            const double r = std::fabs(std::strtod(text + 2, nullptr)) * Units();
            const PathPoint middle = 0.5 * (from + at);
            const double height = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
            const PathPoint across = (1 / chord) * LeftTurn(at - from);
            const bool centre_left = (turn > 0) == (signed_radius > 0);
            read_centre = middle + (centre_left ? height : -height) * across;
        } else {
            double i = 0, j = 0;
            words += " " + OffsetWord('I', centre.x - from.x, i, decimals + 1);
            words += " " + OffsetWord('J', centre.y - from.y, j, decimals + 1);
            read_centre = from + PathPoint{i, j};
        }
        if (Chance(8)) words += " " + ZWord();
        Both(words);
        heading = Heading(at - read_centre) + turn * kHalfTurn / 2;
    }

    std::string ZWord()
    {
        char text[32];
        std::snprintf(text, sizeof text, "Z%.3f", incremental ? Uniform(-1, 1) / Units() : Uniform(-5, 0) / Units());
        return text;
    }

    void ZMove() { Both(Code("G1") + " " + ZWord()); }

    void SwitchDistanceMode()
    {
        incremental = !incremental;
        Both(Code(incremental ? "G91" : "G90"));
    }

    // The G40 move: clearly towards the tool's side, or (when `may_turn_away`, where it ends
    // the program's moves) away from it or nearly straight on.
    void Exit(bool may_turn_away)
    {
        const double length = 2 * radius + Uniform(1, 20);
        const int kind = may_turn_away ? Pick(0, 3) : 0;
        contour.exit_may_round = kind > 0;
        heading += kind == 3 ? Uniform(-0.05, 0.05) : ClearTurn(kind == 0, length);
        const std::string motion = Chance(20) ? Code("G0") : Code("G1");
        // In absolute coordinates with both words: after G40 an incremental word, or a word left
        // out, starts from the tool's compensated position here, from the programmed end in
        // rs274.
        if (incremental) SwitchDistanceMode();
        const std::string to = Words(at + length * Along(heading), 4, true);
        if (Chance(20)) {
            Both(Code("G40"));
            Both(motion + " " + to);
        } else {
            Both(Code("G40") + " " + motion + " " + to);
        }
    }

    int label;
    GeneratedContour contour;
    std::string ours_sub;  // our sub-program, after the main program's M30
    bool in_sub = false;
    int tool = 1;
    double radius = 0;
    bool left = true, inch = false, incremental = false, grid = false;
    bool last_straight = true;
    bool short_move = false;  // the last move: too short for an inside corner
    PathPoint at;                  // millimetres
    double heading = 0;        // of the path where it is, radians
};

// What rs274 made of a run of contours: the moves of each contour it reached, by label, and
// its error (for the last contour reached) when it refused one.
struct ContourReferenceRun {
    std::map<int, std::vector<Move>> moves;
    int last = -1;
    std::string error;
};

ContourReferenceRun RunReference(const std::string& rs274, std::vector<GeneratedContour>::const_iterator begin,
                          std::vector<GeneratedContour>::const_iterator end, int first_label)
{
    std::string subs, main;
    for (auto contour = begin; contour != end; ++contour) {
        subs += contour->reference_subs;
        main += contour->reference_main;
    }
    const TempDir dir;
    const std::string program = dir.Write("program.ngc", subs + main + "M2\n");
    const std::string canon = (dir.Path() / "canon.txt").string();
    const std::string messages = (dir.Path() / "messages.txt").string();
    ContourReferenceRun run;
    const int status = Rs274Reference::Interpret(rs274, dir.Path(), program, canon, messages, nullptr, ToolTable());
    std::vector<std::string> lines, said;
    std::string error;
    TextFile::ReadLines(canon, lines, error);
    // Each contour's moves follow the comment that names it.
    std::map<int, int> label_of_call;
    for (const std::string& line : lines) {
        const std::size_t at = line.find("COMMENT(\"contour ");
        if (at == std::string::npos) continue;
        label_of_call[std::atoi(line.c_str())] = std::atoi(line.c_str() + at + 17);
    }
    const Rs274Reference::Trace trace = Rs274Reference::ParseTrace(lines);
    for (const Move& move : trace.moves) {
        const auto after = label_of_call.upper_bound(move.call);
        if (after != label_of_call.begin()) run.moves[std::prev(after)->second].push_back(move);
    }
    run.last = label_of_call.empty() ? first_label - 1 : label_of_call.rbegin()->second;
    if (status != 0) {
        TextFile::ReadLines(messages, said, error);
        for (const std::string& line : said)
            if (line != "executing") run.error += (run.error.empty() ? "" : " | ") + line;
        if (run.error.empty()) run.error = "rs274 ended with status " + std::to_string(status);
    } else if (!trace.error.empty()) {
        run.error = trace.error;
    }
    return run;
}

// A corner arc that turns the tool in place: a corner a hair from straight, which the single
// precision of the look-ahead's record of a short next move or rs274's tolerance of 0.06
// radians decides either way. One that runs the whole circle round is not negligible.
bool Negligible(const Move& move)
{
    if (move.kind != MoveKind::Arc) return false;
    const double ax = move.start.x - move.centre.x, ay = move.start.y - move.centre.y;
    const double bx = move.end.x - move.centre.x, by = move.end.y - move.centre.y;
    const double sweep = std::atan2(ax * by - ay * bx, ax * bx + ay * by) * (move.turn > 0 ? 1 : -1);
    return std::hypot(move.end.x - move.start.x, move.end.y - move.start.y) < 1e-3 && sweep >= 0;
}

std::vector<Move> WithoutNegligibleArcs(std::vector<Move> moves)
{
    moves.erase(std::remove_if(moves.begin(), moves.end(), Negligible), moves.end());
    return moves;
}

// Our moves of a contour are the reference's, but for the arc that ends the last move here
// when the G40 move turns away from the tool; a contour refused by one is refused by the other.
void ExpectSameContour(const GeneratedContour& contour, const Rs274Reference::Trace& ours,
                       const std::vector<Move>& reference_moves, const std::string& reference_error)
{
    if (!reference_error.empty() || !ours.error.empty()) {
        EXPECT_NE(ours.error, "") << "rs274 refuses it: " << reference_error;
        EXPECT_NE(reference_error, "") << "refused here: " << ours.error;
        return;
    }
    std::vector<Move> moves = WithoutNegligibleArcs(ours.moves);
    const std::vector<Move> reference = WithoutNegligibleArcs(reference_moves);
    if (contour.exit_may_round && moves.size() == reference.size() + 1 && moves[moves.size() - 2].kind == MoveKind::Arc)
        moves.erase(moves.end() - 2);
    ASSERT_EQ(moves.size(), reference.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // A lead-in follows the rapid to its start: its end differs by design.
        if (i > 0 && moves[i - 1].kind == MoveKind::Traverse && moves[i].kind == MoveKind::Feed)
            EXPECT_EQ(reference[i].kind, MoveKind::Feed) << "move " << i;
        else
            DrawnMoves::ExpectSame(moves[i], reference[i], "move " + std::to_string(i));
    }
}

// The contours of `count` seeds from `first_seed` draw rs274's moves: rs274 runs as many of
// them at once as it accepts, our interpreter each on its own.
void ExpectContoursDrawTheReferencesMoves(const std::string& rs274, unsigned first_seed, int count)
{
    std::vector<GeneratedContour> contours;
    for (int label = 0; label < count; ++label)
        contours.push_back(ContourGenerator(first_seed + unsigned(label), label).Write());
    const std::vector<double> radii = ToolRadii();
    for (int next = 0; next < count;) {
        const ContourReferenceRun run = RunReference(rs274, contours.begin() + next, contours.end(), next);
        for (int label = next; label <= run.last; ++label) {
            const GeneratedContour& contour = contours[std::size_t(label)];
            SCOPED_TRACE("seed " + std::to_string(first_seed + unsigned(label)) + ":\n" + contour.ours);
            const Rs274Reference::Trace ours =
                DrawnMoves::Of(DrawnMoves::LinesOf(contour.ours), DrawnMoves::Machine::kMill, radii);
            ExpectSameContour(contour, ours, run.moves.count(label) ? run.moves.at(label) : std::vector<Move>{},
                              label == run.last ? run.error : "");
        }
        next = std::max(next + 1, run.last + 1);
    }
}

// A hundred and fifty generated compensated contours draw the moves rs274 makes of them, or are
// refused by both.
TEST(CompGeneratedDifferential, ContoursDrawTheReferenceInterpretersMoves)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    ExpectContoursDrawTheReferencesMoves(rs274, 1, 150);
}

}  // namespace
