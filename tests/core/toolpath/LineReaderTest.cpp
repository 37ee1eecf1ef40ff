// The generation's read-ahead: a program's lines come read and lexed in order, a jump is read
// by the worker itself and reading goes on after it, and the reader stops cleanly at any point.
#include "core/controller/Controller.h"
#include "core/program/GcodeString.h"
#include "core/toolpath/ToolPathLineReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Lines "G1 X<index>": more than a few batches of them.
constexpr int kLines = ToolPathLineReader::kBatchLines * (ToolPathLineReader::kBatches + 3) + 17;

class LineReaderTest : public ::testing::Test {
protected:
    LineReaderTest()
    {
        std::string text;
        for (int i = 0; i < kLines; ++i) text += "G1 X" + std::to_string(i) + "\n";
        program.SetUtf8(text);
    }

    // Takes line `index` and checks it; false when the reader had no line.
    static bool TakesLine(ToolPathLineReader& reader, int index)
    {
        const LexedLine* line = reader.Take(index);
        if (line == nullptr) return false;
        EXPECT_EQ(line->text, "G1 X" + std::to_string(index));
        EXPECT_TRUE(line->lexed);
        EXPECT_STREQ(line->normalised.c_str(), ("g1x" + std::to_string(index)).c_str());
        return true;
    }

    Controller controller;
    GcodeString program{&controller};
};

TEST_F(LineReaderTest, EveryLineComesInOrderAndNoneAfterTheLast)
{
    ToolPathLineReader reader(program, 0);
    for (int i = 0; i < kLines; ++i) ASSERT_TRUE(TakesLine(reader, i)) << "line " << i;
    EXPECT_EQ(reader.Take(kLines), nullptr);
    EXPECT_EQ(reader.Take(kLines), nullptr) << "asked again past the end";
}

TEST_F(LineReaderTest, ALineOutOfOrderIsLeftToTheCallerAndReadingGoesOnAfterIt)
{
    ToolPathLineReader reader(program, 0);
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(TakesLine(reader, i));
    const int jumps[] = {10, kLines - 2, 3 * ToolPathLineReader::kBatchLines, 0};
    for (const int target : jumps) {
        SCOPED_TRACE(target);
        EXPECT_EQ(reader.Take(target), nullptr);
        for (int i = target + 1; i < std::min(target + 600, kLines); ++i) ASSERT_TRUE(TakesLine(reader, i));
    }
    EXPECT_EQ(reader.Take(-1), nullptr);
    EXPECT_TRUE(TakesLine(reader, 0)) << "after a line before the first, reading goes on at the first";
    EXPECT_EQ(reader.Take(kLines + 5), nullptr);
    EXPECT_EQ(reader.Take(kLines + 6), nullptr);
}

TEST_F(LineReaderTest, ReadingStartsAtTheFirstLineAskedFor)
{
    ToolPathLineReader reader(program, 500);
    EXPECT_TRUE(TakesLine(reader, 500));
    EXPECT_TRUE(TakesLine(reader, 501));
}

TEST_F(LineReaderTest, StopsCleanlyWhetherBatchesWaitOrNoneWasTaken)
{
    for (int taken = 0; taken < 3; ++taken) {
        ToolPathLineReader reader(program, 0);
        for (int i = 0; i < taken; ++i) ASSERT_TRUE(TakesLine(reader, i));
    }
    GcodeString empty{&controller};
    ToolPathLineReader reader(empty, 0);
    EXPECT_EQ(reader.Take(0), nullptr);
}

}  // namespace
