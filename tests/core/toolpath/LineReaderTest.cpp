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

public:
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

protected:
    Controller controller;
    GcodeString program{&controller};
};

// Takes lines first..last-1 in order: the first kInOrderToReadAhead are the caller's to read,
// the rest come read ahead. False at the first line that does not.
bool TakesInOrder(ToolPathLineReader& reader, int first, int last)
{
    for (int i = first; i < last; ++i) {
        const bool caller = i - first < ToolPathLineReader::kInOrderToReadAhead;
        if (caller ? reader.Take(i) != nullptr : !LineReaderTest::TakesLine(reader, i)) {
            ADD_FAILURE() << "line " << i;
            return false;
        }
    }
    return true;
}

TEST_F(LineReaderTest, EveryLineComesInOrderAndNoneAfterTheLast)
{
    ToolPathLineReader reader(program, 0);
    ASSERT_TRUE(TakesInOrder(reader, 0, kLines));
    EXPECT_EQ(reader.Take(kLines), nullptr);
    EXPECT_EQ(reader.Take(kLines), nullptr) << "asked again past the end";
}

TEST_F(LineReaderTest, AfterALineOutOfOrderTheCallerReadsAWhileAndReadingGoesOnAfterIt)
{
    ToolPathLineReader reader(program, 0);
    ASSERT_TRUE(TakesInOrder(reader, 0, 300));
    const int jumps[] = {10, kLines - 2, 3 * ToolPathLineReader::kBatchLines, 0, 40};
    for (const int target : jumps) {
        SCOPED_TRACE(target);
        EXPECT_EQ(reader.Take(target), nullptr);
        ASSERT_TRUE(TakesInOrder(reader, target + 1, std::min(target + 1200, kLines)));
    }
    // A loop of a few lines is the caller's alone.
    for (int round = 0; round < 3; ++round)
        for (int i = 100; i < 105; ++i) EXPECT_EQ(reader.Take(i), nullptr);
    EXPECT_EQ(reader.Take(-1), nullptr);
    EXPECT_TRUE(TakesInOrder(reader, 0, 100)) << "after a line before the first, reading goes on at the first";
    EXPECT_EQ(reader.Take(kLines + 5), nullptr);
    EXPECT_EQ(reader.Take(kLines + 6), nullptr);
}

TEST_F(LineReaderTest, ReadingStartsAtTheFirstLineAskedFor)
{
    ToolPathLineReader reader(program, 500);
    EXPECT_TRUE(TakesInOrder(reader, 500, 600));
}

TEST_F(LineReaderTest, StopsCleanlyWhetherBatchesWaitOrNoneWasTaken)
{
    for (const int taken : {0, 1, ToolPathLineReader::kInOrderToReadAhead + 1, 700}) {
        ToolPathLineReader reader(program, 0);
        ASSERT_TRUE(TakesInOrder(reader, 0, taken));
    }
    GcodeString empty{&controller};
    ToolPathLineReader reader(empty, 0);
    EXPECT_EQ(reader.Take(0), nullptr);
}

}  // namespace
