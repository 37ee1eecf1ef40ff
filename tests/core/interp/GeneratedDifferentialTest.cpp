// Generated programs against the reference interpreter (rs274): seeded random pieces in the
// language the mill dialect shares with RS274NGC (PieceGenerator.h), drawn move by move by both.
//
// All pieces run as one rs274 program, each from its reset. Our interpreter runs each piece on its
// own, and the reference's moves are split after our move counts.
//
// Lathe pieces (see PieceGenerator) run the same way through the lathe dialect in diameter mode
// and rs274 in G7, and in radius mode and rs274 in G8, from a reset of their own.
//
// Generated arithmetic expressions, of every operator and function, are compared by value
// the same way, thousands in one program.
//
// Generated programs of nested sub-program calls, WHILE loops and IF/GOTO jumps are compared
// with their O-word forms, which rs274 reads. Left out by construction: DO 0 (its END is never
// found here, so the loop is refused when it ends), a GOTO out of a loop or a sub-program (a
// GOTO here searches the whole program text, and rs274 has none), M98 L0 other than in the
// main program outside loops and jumps (rs274 then loses its blocks or runs the next line
// twice). Every third batch is of lathe programs, which move X and Z only, without G90/G91
// and G65, in diameter and in radius mode by turns.
#include "tests/core/interp/DrawnMoves.h"
#include "tests/core/interp/PieceGenerator.h"
#include "tests/core/interp/Rs274Reference.h"
#include "tests/core/interp/SeededDraws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using DrawnMoves::Machine;
using GeneratedPieces::kLatheReset;
using GeneratedPieces::kReset;
using GeneratedPieces::PieceGenerator;

// Writes arithmetic expressions from a seed: chains of the binary operators at one bracket
// level and the functions, kept inside their domains by construction (divisors and moduli
// at least 1, powers of small positive bases, arguments of sqrt, ln, asin and acos in
// range), so that rs274 evaluates every one of them.
class ExpressionGenerator : SeededDraws {
public:
    explicit ExpressionGenerator(unsigned seed) : SeededDraws(seed) {}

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

};

// Writes a program of nested sub-program calls, loops and jumps from a seed, in our dialect and
// in rs274's. Sub-program k calls only those after it (M98 P L, read alike by both), so that the
// calls end; every level moves, changes the parameters its moves and conditions read, and nests
// WHILE loops (their DO numbers free at their call level, so a sub-program reuses its caller's),
// forward IF ... GOTO and GOTO jumps over lines (to a number or an expression), backward
// IF ... GOTO loops, IF ... THEN, and in sub-programs IF ... THEN M99 returns; the mill's also
// set and choose work offsets and G52 offsets. Every level may call macros with G65 P A B C; a
// macro moves by and changes its arguments #1 to #3 (its own, the caller's come back at the
// return) and calls only the macros after it.
// rs274 has no WHILE, GOTO or IF of this form, nor G65: its program has O-word while, if and
// do ... while blocks in their place, which run the same lines, and its macros are O-word
// sub-programs (defined before the main part) called with the arguments #1 to #3. Parameters
// change by halves and conditions compare with quarters, so that no rounding decides a branch.
class NestingGenerator : SeededDraws {
public:
    // The lathe's programs move X and Z only, without G90/G91.
    explicit NestingGenerator(unsigned seed, bool lathe = false) : SeededDraws(seed), lathe(lathe) {}

    // A program's main part (up to its M30), its sub-programs and, in rs274's dialect, the
    // macros that stand before all main parts.
    struct Parts {
        std::string main, subs, macros;
    };

    // The program in our dialect (first) and in rs274's. The `index`-th program of a run has
    // sub-program and O-word numbers of its own, so that rs274 runs many in one program: their
    // macros, their main parts, then their sub-programs.
    std::pair<Parts, Parts> Program(int index)
    {
        const int subs = Pick(0, kMostSubs);
        first_sub = kFirstSub + kMostSubs * index;
        first_macro = kFirstMacro + kMostMacros * index;
        macros = lathe ? 0 : Pick(0, kMostMacros);  // the lathe refuses G65
        blocks = kBlocksPerProgram * index;
        Parts our_parts, reference_parts;
        for (int m = 0; m < macros; ++m) {
            ours.clear();
            reference.clear();
            macro = m;
            const std::string name = MacroName(m);
            Ours("O" + std::to_string(first_macro + m));
            Reference(name + " sub");
            Body(subs, subs, 0, {});
            Ours("M99");
            Reference(name + " endsub");
            our_parts.subs += ours;
            reference_parts.macros += reference;
        }
        macro = -1;
        for (int k = 0; k < subs; ++k) {
            ours.clear();
            reference.clear();
            Both("O" + std::to_string(first_sub + k));
            Body(k + 1, subs, 0, {});
            Both("M99");
            our_parts.subs += ours;
            reference_parts.subs += reference;
        }
        ours.clear();
        reference.clear();
        Both(lathe ? "G21 G18 F100\nS1000 M3\nG0 X0 Z0"
                   : "G21 G17 G90 G94 G91.1 G54 F100\nG52 X0 Y0 Z0\nG10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X0 Y0 Z0\n"
                     "G0 X0 Y0 Z0");
        for (int v = 0; v < kValues; ++v) Both("#" + std::to_string(kFirstValue + v) + "=0");
        Body(0, subs, 0, {});
        our_parts.main = ours;
        reference_parts.main = reference;
        return {our_parts, reference_parts};
    }

private:
    static constexpr int kMostSubs = 4, kFirstSub = 5000;
    static constexpr int kMostMacros = 3, kFirstMacro = 8000;
    static constexpr int kArguments = 3;  // A, B and C: #1 to #3
    static constexpr int kBlocksPerProgram = 1000;  // far more than a program writes
    static constexpr int kDeepest = 3;          // nesting of loops and jumps within one level
    static constexpr int kValues = 4, kFirstValue = 100;
    // One loop counter per loop written, after the values, so that no loop changes another's
    // counter: at most 8 levels (main, sub-programs, macros) of at most 4 + 16 + 64 items.
    static constexpr int kFirstCounter = kFirstValue + kValues;
    static constexpr std::size_t kLoopNumbers = 3;  // DO 1 to 3: END finds no other

    void Ours(const std::string& line) { ours += line + "\n"; }
    void Reference(const std::string& line) { reference += line + "\n"; }
    void Both(const std::string& line)
    {
        Ours(line);
        Reference(line);
    }

    std::string Half(int low, int high)
    {
        const int halves = Pick(2 * low, 2 * high);
        char text[16];
        std::snprintf(text, sizeof text, "%g", halves / 2.0);
        return text;
    }
    // A parameter: one of the values, or in a macro one of its arguments.
    std::string Value()
    {
        if (macro >= 0 && Chance(40)) return "#" + std::to_string(Pick(1, kArguments));
        return "#" + std::to_string(kFirstValue + Pick(0, kValues - 1));
    }
    std::string MacroName(int m) const { return "o<macro" + std::to_string(first_macro + m) + ">"; }
    std::string Condition()
    {
        const std::string comparison = Chance(50) ? " GT " : " LT ";
        return "[" + Value() + comparison + std::to_string(Pick(-4, 4)) + (Chance(50) ? ".25" : ".75") + "]";
    }
    int Block() { return ++blocks; }

    // The items of one level: `callee` is the first sub-program it may call, `open` the loop
    // numbers open around it at its call level.
    void Body(int callee, int subs, int depth, std::vector<int> open)
    {
        for (int items = Pick(1, 4); items > 0; --items) {
            const int kind = Pick(0, 99);
            const bool nest = depth < kDeepest;
            if (kind < 20 || (kind < 25 && lathe)) Move();
            else if (kind < 25) Offset();
            else if (kind < 40) Change();
            else if (kind < 48 && macro + 1 < macros) Macro();
            else if (kind < 55 && callee < subs) Call(callee, subs, depth);
            else if (kind < 70 && nest && open.size() < kLoopNumbers) Loop(callee, subs, depth, open);
            else if (kind < 78 && nest) Skip(callee, subs, depth, open);
            else if (kind < 86 && nest) Repeat(callee, subs, depth, open);
            else if (kind < 94) Then();
            else if (kind < 97 && (callee > 0 || macro >= 0)) Return();  // in a sub-program
            else Move();
        }
    }

    void Move()
    {
        if (lathe) return LatheMove();
        switch (Pick(0, 4)) {
        case 0: Both("G1 X[" + Value() + " + " + Half(-9, 9) + "] Y" + Half(-9, 9) + " Z[" + Value() + "]"); break;
        case 1: Both("G0 X" + Half(-9, 9) + " Y[" + Value() + " * 2]"); break;
        case 2: Both("G91 G1 X" + Value() + " Y" + Half(-3, 3)); Both("G90"); break;
        case 3: {
            const std::string i = Half(1, 4);
            const std::string end = Chance(50) ? " X0 Y0" : " X[2 * " + i + "] Y0";
            Both(std::string(Chance(50) ? "G91 G2" : "G91 G3") + end + " I" + i + " J0");
            Both("G90");
            break;
        }
        default:
            Both(std::string(Chance(50) ? "G91 G2" : "G91 G3") + " X4 Y" + Half(-2, 2) + " R" + Half(3, 6));
            Both("G90");
        }
    }

    // A straight move, or a rapid to a point and an arc from it: a half circle or a full one.
    void LatheMove()
    {
        switch (Pick(0, 2)) {
        case 0: Both("G1 X[" + Value() + " + " + Half(-9, 9) + "] Z[" + Value() + "]"); break;
        case 1: Both("G0 X" + Half(-9, 9) + " Z[" + Value() + " * 2]"); break;
        default: {
            const std::string x = Half(1, 20), k = Half(1, 4), arc = Chance(50) ? "G2" : "G3";
            Both("G0 X" + x + " Z0");
            const std::string half_circle = arc + " X" + x + " Z[-2 * " + k + "] I0 K-" + k;
            Both(Chance(50) ? half_circle : arc + " X" + x + " Z0 I" + Half(-3, 3) + " K-" + k);
        }
        }
    }

    // Work offsets of G54 and G55 set with G10 L2 or chosen, or a G52 offset (the mill's).
    void Offset()
    {
        switch (Pick(0, 2)) {
        case 0: Both("G10 L2 P" + std::to_string(Pick(1, 2)) + " X" + Half(-5, 5) + " Y[" + Value() + "]"); break;
        case 1: Both(Chance(50) ? "G54" : "G55"); break;
        default: Both("G52 X" + Half(-3, 3) + " Y" + Half(-3, 3));
        }
    }

    void Change()
    {
        const std::string value = Value();
        Both(value + "=[" + (Chance(70) ? value : "-" + value) + " + " + Half(-3, 3) + "]");
    }

    // M98 with L0 only in the main program outside loops and jumps: rs274 loses its O-word
    // blocks around it, and in a sub-program runs the line after it twice.
    void Call(int callee, int subs, int depth)
    {
        const int sub = first_sub + Pick(callee, subs - 1);
        const int repeat = std::max(Pick(-1, 3), callee == 0 && depth == 0 ? -1 : 1);
        Both("M98 P" + std::to_string(sub) + (repeat < 0 ? "" : " L" + std::to_string(repeat)));
    }

    // WHILE [#c LT n] DO d ... END d, counted by a parameter of its own.
    void Loop(int callee, int subs, int depth, std::vector<int> open)
    {
        int loop = Pick(1, int(kLoopNumbers));
        while (std::find(open.begin(), open.end(), loop) != open.end()) loop = loop % int(kLoopNumbers) + 1;
        const std::string counter = "#" + std::to_string(kFirstCounter + counters++), block = std::to_string(Block());
        const std::string condition = "[" + counter + " LT " + std::to_string(Pick(0, 3)) + "]";
        Both(counter + "=0");
        Ours("WHILE " + condition + " DO" + std::to_string(loop));
        Reference("o" + block + " while " + condition);
        open.push_back(loop);
        Body(callee, subs, depth + 1, open);
        Both(counter + "=[" + counter + " + 1]");
        Ours("END" + std::to_string(loop));
        Reference("o" + block + " endwhile");
    }

    // IF [condition] GOTO n, or GOTO n, over lines to N n; n sometimes an expression.
    void Skip(int callee, int subs, int depth, const std::vector<int>& open)
    {
        const std::string label = std::to_string(10 * Block()), block = std::to_string(blocks);
        const bool always = Chance(25);
        const std::string condition = always ? "[1]" : Condition();
        const std::string target = Chance(25) ? "[" + block + " * 10]" : label;
        Ours(always ? "GOTO " + target : "IF " + condition + " GOTO " + target);
        Reference("o" + block + " if [" + condition + " EQ 0]");
        Body(callee, subs, depth + 1, open);
        Ours("N" + label);
        Reference("o" + block + " endif");
    }

    // N n ... IF [#c LT n] GOTO n: lines run once and then while the condition holds.
    void Repeat(int callee, int subs, int depth, const std::vector<int>& open)
    {
        const std::string label = std::to_string(10 * Block()), block = std::to_string(blocks);
        const std::string counter = "#" + std::to_string(kFirstCounter + counters++);
        const std::string condition = "[" + counter + " LT " + std::to_string(Pick(1, 3)) + "]";
        Both(counter + "=0");
        Ours("N" + label);
        Reference("o" + block + " do");
        Body(callee, subs, depth + 1, open);
        Both(counter + "=[" + counter + " + 1]");
        Ours("IF " + condition + " GOTO " + label);
        Reference("o" + block + " while " + condition);
    }

    // IF [condition] THEN a setting or a move.
    void Then()
    {
        const std::string condition = Condition(), block = std::to_string(Block());
        const std::string value = Value();
        const std::string action = Chance(50) ? value + "=[" + value + " + " + Half(-3, 3) + "]"
                                              : "G1 X" + Half(-9, 9) + (lathe ? " Z[" : " Y[") + Value() + "]";
        Ours("IF " + condition + " THEN " + action);
        Reference("o" + block + " if " + condition);
        Reference(action);
        Reference("o" + block + " endif");
    }

    // G65 of a macro after the one being written, with three arguments.
    void Macro()
    {
        const int m = Pick(macro + 1, macros - 1);
        std::string our_line = "G65 P" + std::to_string(first_macro + m), reference_line = MacroName(m) + " call";
        for (int a = 0; a < kArguments; ++a) {
            const std::string argument = Chance(50) ? Half(-5, 5) : "[" + Value() + " + " + Half(-2, 2) + "]";
            our_line += std::string(" ") + "ABC"[a] + argument;
            reference_line += " [" + argument + "]";
        }
        Ours(our_line);
        Reference(reference_line);
    }

    // IF [condition] THEN M99: a return before the sub-program's or the macro's end.
    void Return()
    {
        const std::string condition = Condition(), block = std::to_string(Block());
        Ours("IF " + condition + " THEN M99");
        Reference("o" + block + " if " + condition);
        Reference(macro >= 0 ? MacroName(macro) + " return" : "M99");
        Reference("o" + block + " endif");
    }

    bool lathe;
    std::string ours, reference;
    int counters = 0;
    int blocks = 0;
    int first_sub = kFirstSub;
    int first_macro = kFirstMacro;
    int macros = 0;
    int macro = -1;  // the macro being written
};

// Each program, run by our interpreter on its own, draws the next moves of the reference's run
// of them all, in order, and together they draw all of its moves; a program is named by its
// seed, the first's being `first_seed`.
void ExpectEachDrawsItsShare(const std::vector<std::string>& programs, unsigned first_seed,
                             const Rs274Reference::Trace& reference, Machine machine = Machine::kMill)
{
    ASSERT_EQ(reference.error, "") << "seeds from " << first_seed;
    std::size_t next = 0;  // the reference's first move of the program
    for (std::size_t k = 0; k < programs.size(); ++k) {
        SCOPED_TRACE("seed " + std::to_string(first_seed + k) + ":\n" + programs[k]);
        const Rs274Reference::Trace ours = DrawnMoves::Of(DrawnMoves::LinesOf(programs[k]), machine);
        ASSERT_EQ(ours.error, "");
        ASSERT_LE(next + ours.moves.size(), reference.moves.size());
        for (std::size_t i = 0; i < ours.moves.size(); ++i)
            DrawnMoves::ExpectSame(ours.moves[i], reference.moves[next + i], "move " + std::to_string(i));
        next += ours.moves.size();
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(next, reference.moves.size());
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
    ExpectEachDrawsItsShare(pieces, kFirstSeed, Rs274Reference::Run(rs274, program + "M2\n"));
}

// rs274's word for the lathe's X mode.
const char* XMode(Machine machine)
{
    return machine == Machine::kDiameterLathe ? "G7\n" : "G8\n";
}

// Hundreds of generated lathe pieces draw the moves rs274 makes of them in the same X mode.
TEST(GeneratedDifferential, LathePiecesDrawTheReferenceInterpretersMoves)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    constexpr unsigned kFirstSeed = 1, kPieces = 200;
    for (const Machine machine : {Machine::kDiameterLathe, Machine::kRadiusLathe}) {
        std::vector<std::string> pieces;
        std::string program = XMode(machine);
        for (unsigned seed = kFirstSeed; seed < kFirstSeed + kPieces; ++seed) {
            pieces.push_back(kLatheReset + PieceGenerator(seed, machine).Piece());
            program += pieces.back();
        }
        ExpectEachDrawsItsShare(pieces, kFirstSeed, Rs274Reference::Run(rs274, program + "M2\n"), machine);
    }
}

// Generated programs of nested calls, loops and jumps draw the moves rs274 makes of their
// O-word forms, in order. rs274 runs a batch of them as one program (each main part starts at
// the machine origin with its parameters cleared): in a longer one it counts sub-program levels
// that have long returned.
TEST(GeneratedDifferential, NestedProgramsDrawTheReferenceInterpretersMoves)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    constexpr unsigned kFirstSeed = 1, kPrograms = 60, kBatch = 10;
    for (unsigned first = kFirstSeed; first < kFirstSeed + kPrograms && !HasFailure(); first += kBatch) {
        // Every third batch for the lathe, in diameter and in radius mode by turns.
        const unsigned batch = first / kBatch;
        const bool lathe = batch % 3 == 2;
        const Machine machine = !lathe ? Machine::kMill : batch % 2 ? Machine::kRadiusLathe : Machine::kDiameterLathe;
        std::vector<std::string> programs;
        std::string reference_macros, reference_main = lathe ? XMode(machine) : "", reference_subs;
        for (unsigned seed = first; seed < first + kBatch; ++seed) {
            const auto [ours, reference] = NestingGenerator(seed, lathe).Program(int(seed - first));
            programs.push_back(ours.main + "M30\n" + ours.subs);
            reference_macros += reference.macros;
            reference_main += reference.main;
            reference_subs += reference.subs;
        }
        const std::string reference_program = reference_macros + reference_main + "M30\n" + reference_subs;
        ExpectEachDrawsItsShare(programs, first, Rs274Reference::Run(rs274, reference_program), machine);
    }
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
