// Previews of programs whose loops and sub-programs nest: a loop number belongs to its own call
// level, a program that ends inside a call or a loop is refused, and every generated nesting
// previews as the same program written out without loops or calls.
#include "core/machine/CoreToolTable.h"
#include "core/machine/ToolPathDisplayRecord.h"
#include "tests/core/interp/Rs274Reference.h"
#include "tests/core/interp/SeededDraws.h"
#include "tests/core/toolpath/GenerationFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class CallsAndLoopsGenerationTest : public GenerationFixture {
protected:
    // The records of the last generation.
    std::vector<ToolPathDisplayRecord> Records(int count)
    {
        std::vector<ToolPathDisplayRecord> records;
        for (int i = 0; i < count; ++i) records.push_back(Record(i));
        return records;
    }

    // Both programs preview without an error to the same moves (their lines may differ).
    void ExpectSamePath(const std::string& program, const std::string& written_out)
    {
        const int expected_count = Generate(written_out);
        ASSERT_EQ(LastError(), "") << written_out;
        const std::vector<ToolPathDisplayRecord> expected = Records(expected_count);
        const int count = Generate(program);
        ASSERT_EQ(LastError(), "") << program;
        ASSERT_EQ(count, expected_count) << program;
        for (int i = 0; i < count; ++i) {
            const ToolPathDisplayRecord& r = Record(i);
            EXPECT_EQ(r.flags, expected[std::size_t(i)].flags) << "record " << i;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_FLOAT_EQ(r.end[axis], expected[std::size_t(i)].end[axis]) << "record " << i << " axis " << axis;
                EXPECT_FLOAT_EQ(r.centre[axis], expected[std::size_t(i)].centre[axis]) << "record " << i;
            }
        }
    }
};

// The caller's DO1 loop runs its two passes although the sub-program it calls has a DO1 loop of
// its own: both draw what the same program with DO2 in the sub-program draws.
TEST_F(CallsAndLoopsGenerationTest, ALoopNumberReusedInASubProgramKeepsTheCallersLoop)
{
    const std::string caller = "G21 G90 G17 F100\nG0 X0 Y0 Z0\n#101=0\nWHILE [#101 LT 2] DO1\nG1 X[#101+1]\n"
                               "M98 P1000\n#101=[#101+1]\nEND1\nG1 Y5\nM30\n";
    const std::string sub = "O1000\n#102=0\nWHILE [#102 LT 1] DO%\nG1 Z-1\n#102=[#102+1]\nEND%\nM99\n";
    auto with = [&](char loop) {
        std::string text = caller + sub;
        for (char& c : text)
            if (c == '%') c = loop;
        return text;
    };
    const std::string written_out = "G21 G90 G17 F100\nG0 X0 Y0 Z0\nG1 X1\nG1 Z-1\nG1 X2\nG1 Z-1\nG1 Y5\nM30\n";
    ExpectSamePath(with('2'), written_out);
    ExpectSamePath(with('1'), written_out);
    EXPECT_EQ(Generate(with('1')), 6);
}

// An outer loop's END after a call returns to the outer WHILE, not into a loop of the same
// number inside the sub-program, however deep the calls went.
TEST_F(CallsAndLoopsGenerationTest, AnEndAfterNestedCallsReturnsToItsOwnWhile)
{
    const std::string program = "G21 G90 F100\nG0 X0 Y0 Z0\nM98 P100\nM30\n"
                                "O100\n#110=0\nWHILE [#110 LT 2] DO3\nG1 X[#110+1]\nM98 P200\n#110=[#110+1]\nEND3\nM99\n"
                                "O200\n#120=0\nWHILE [#120 LT 2] DO3\nG1 Y[#120+1]\nM98 P300 L2\n#120=[#120+1]\nEND3\nM99\n"
                                "O300\n#130=0\nWHILE [#130 LT 1] DO3\nG1 Z-1\n#130=[#130+1]\nEND3\nM99\n";
    std::string written_out = "G21 G90 F100\nG0 X0 Y0 Z0\n";
    for (int x = 1; x <= 2; ++x) {
        written_out += "G1 X" + std::to_string(x) + "\n";
        for (int y = 1; y <= 2; ++y) written_out += "G1 Y" + std::to_string(y) + "\nG1 Z-1\nG1 Z-1\n";
    }
    ExpectSamePath(program, written_out + "M30\n");
}

// A loop or a call left open where the program ends is an error naming a line, and so is an END
// whose WHILE belongs to another call level.
TEST_F(CallsAndLoopsGenerationTest, ProgramsEndingInsideACallOrALoopAreRefused)
{
    struct Case {
        const char* program;
        const char* error;
    };
    const Case cases[] = {
        {"G1 X1 F100\nM98 P100\nM30\nO100\nG1 X2\n",
         "Line 5: The program ended inside a sub-program: its M99 was never reached."},
        {"G1 X1 F100\n#1=0\nWHILE [#1 LT 2] DO1\nG1 X2\n#1=[#1+1]\n",
         "Line 5: The program ended inside a WHILE loop: its END was never reached."},
        {"G1 X1 F100\n#1=0\nWHILE [#1 LT 2] DO1\nM99\nEND1\n",
         "Line 4: The program ended inside a WHILE loop: its END was never reached."},
        {"G1 X1 F100\nWHILE [1 LT 2] DO1\nM98 P100\nEND1\nM30\nO100\nEND1\nM99\n",
         "Line 7: END without matching WHILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Generate(c.program);
        EXPECT_EQ(LastError(), c.error);
        EXPECT_FALSE(ControllerTable::Find(kInstance)->GetToolPath()->IsPathReady());
    }
    // M99 with no call ends a program outside any loop, as before.
    EXPECT_EQ(Generate("G1 X1 F100\n#1=0\nWHILE [#1 LT 2] DO1\n#1=[#1+1]\nEND1\nG1 X2\nM99\nG1 X3\n"), 2);
    EXPECT_EQ(LastError(), "");
}

// A contour under G42 in a sub-program called three times, G40 after the return, previews as
// the same moves written out: its corners, the exit corner before G40 included.
TEST_F(CallsAndLoopsGenerationTest, CutterCompensationInARepeatedSubProgramKeepsItsCorners)
{
    ASSERT_EQ(tvToolSetData(kInstance, CoreToolTable::TOOL_RADIUS, 1, 0.05), 0);  // inches
    const std::string head = "G21 G17 G90 G40 F100\nG0 X-39.0116 Y-4.2556 Z1.9068\nG41 D1 G1 X-25.0044 Y-13.3307\n";
    const std::string contour = "G1 X-17.9236 Y-26.8600\nG3 X0.0580 Y-29.9381 I11.7852 J14.7856\n"
                                "G1 X12.6145 Y-14.4901\nG1 X-25.0044 Y-13.3307\n";
    const std::string tail = "G40 G1 X-39.0116 Y-4.2556\nM30\n";
    ExpectSamePath(head + "M98 P100 L3\n" + tail + "O100\n" + contour + "M99\n", head + contour + contour + contour + tail);
    ExpectSamePath(head + "M98 P100\n" + tail + "O100\n" + contour + "M99\n", head + contour + tail);
}

// A generated program of nested loops and sub-program calls: each item is a move, a loop or a call.
struct Item {
    enum Kind { kMove, kLoop, kCall } kind = kMove;
    double x = 0, y = 0;          // a move's end
    int loop = 1, count = 0;      // a loop's number and passes
    int sub = 0, repeat = 1;      // a call's sub-program and its L
    std::vector<Item> body;       // a loop's body
};

class NestingGenerator : SeededDraws {
public:
    // Without loops the programs are plain RS274NGC, which the reference interpreter reads.
    NestingGenerator(unsigned seed, bool loops) : SeededDraws(seed), with_loops(loops) {}

    // Sub-program k may call only the sub-programs after it, so that the calls end.
    std::string Program(int subs)
    {
        bodies.clear();
        for (int k = 0; k < subs; ++k) bodies.push_back(Body(k + 1, subs, 0, {}));
        const std::vector<Item> main = Body(0, subs, 0, {});
        std::string text = "G21 G90 G17 F100\nG0 X0 Y0 Z0\n" + Write(main) + "M30\n";
        for (int k = 0; k < subs; ++k) text += "O" + std::to_string(kFirstSub + k) + "\n" + Write(bodies[k]) + "M99\n";
        written_out = "G21 G90 G17 F100\nG0 X0 Y0 Z0\n";
        WriteOut(main);
        written_out += "M30\n";
        return text;
    }
    std::string written_out;

private:
    static constexpr int kFirstSub = 5000;


    // The items of one level; `open` are the loop numbers already open around them at this level.
    std::vector<Item> Body(int first_callee, int subs, int depth, std::vector<int> open)
    {
        std::vector<Item> items;
        const int size = Pick(1, 4);
        for (int i = 0; i < size; ++i) {
            Item item;
            const int kind = Pick(0, 9);
            std::vector<int> free;
            for (int n = 1; n <= 3; ++n)
                if (std::find(open.begin(), open.end(), n) == open.end()) free.push_back(n);
            if (with_loops && kind < 4 && depth < 2 && !free.empty()) {
                item.kind = Item::kLoop;
                item.loop = free[std::size_t(Pick(0, int(free.size()) - 1))];
                item.count = Pick(0, 3);
                std::vector<int> inner = open;
                inner.push_back(item.loop);
                item.body = Body(first_callee, subs, depth + 1, inner);
            } else if (kind < 7 && first_callee < subs) {
                item.kind = Item::kCall;
                item.sub = Pick(first_callee, subs - 1);
                item.repeat = Pick(1, 2);
            } else {
                item.x = Pick(-500, 500) / 10.0;
                item.y = Pick(-500, 500) / 10.0;
            }
            items.push_back(std::move(item));
        }
        return items;
    }

    std::string Write(const std::vector<Item>& items)
    {
        std::string text;
        char line[96];
        for (const Item& item : items) {
            switch (item.kind) {
            case Item::kMove:
                std::snprintf(line, sizeof line, "G1 X%.1f Y%.1f\n", item.x, item.y);
                text += line;
                break;
            case Item::kCall:
                std::snprintf(line, sizeof line, "M98 P%d L%d\n", kFirstSub + item.sub, item.repeat);
                text += line;
                break;
            case Item::kLoop: {
                const int var = 100 + variables++;
                std::snprintf(line, sizeof line, "#%d=0\nWHILE [#%d LT %d] DO%d\n", var, var, item.count, item.loop);
                text += line + Write(item.body);
                std::snprintf(line, sizeof line, "#%d=[#%d+1]\nEND%d\n", var, var, item.loop);
                text += line;
                break;
            }
            }
        }
        return text;
    }

    void WriteOut(const std::vector<Item>& items)
    {
        char line[64];
        for (const Item& item : items) {
            if (item.kind == Item::kMove) {
                std::snprintf(line, sizeof line, "G1 X%.1f Y%.1f\n", item.x, item.y);
                written_out += line;
            } else if (item.kind == Item::kLoop) {
                for (int pass = 0; pass < item.count; ++pass) WriteOut(item.body);
            } else {
                for (int pass = 0; pass < item.repeat; ++pass) WriteOut(bodies[std::size_t(item.sub)]);
            }
        }
    }

    bool with_loops;
    std::vector<std::vector<Item>> bodies;
    int variables = 0;
};

TEST_F(CallsAndLoopsGenerationTest, NestedLoopsAndCallsPreviewAsTheirWrittenOutForm)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        NestingGenerator generator(seed, true);
        const std::string program = generator.Program(int(seed % 4));
        ExpectSamePath(program, generator.written_out);
        if (HasFatalFailure()) return;
    }
}

// Programs of nested, repeated sub-program calls draw the moves the reference interpreter
// makes of them, in order.
TEST_F(CallsAndLoopsGenerationTest, NestedCallsDrawTheReferenceInterpretersMoves)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    constexpr double kMillimetresPerInch = 25.4;  // records hold inches
    for (unsigned seed = 100; seed < 116; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        NestingGenerator generator(seed, false);
        const std::string program = generator.Program(3);
        const Rs274Reference::Trace reference = Rs274Reference::Run(rs274, program);
        ASSERT_EQ(reference.error, "") << program;
        const int count = Generate(program);
        ASSERT_EQ(LastError(), "") << program;
        ASSERT_EQ(std::size_t(count), reference.moves.size()) << program;
        for (int i = 0; i < count; ++i) {
            const pose_cart& end = reference.moves[std::size_t(i)].program_end;
            EXPECT_NEAR(Record(i).end[0] * kMillimetresPerInch, end.x, 1e-3) << "record " << i;
            EXPECT_NEAR(Record(i).end[1] * kMillimetresPerInch, end.y, 1e-3) << "record " << i;
            EXPECT_NEAR(Record(i).end[2] * kMillimetresPerInch, end.z, 1e-3) << "record " << i;
        }
    }
}

}  // namespace
