// The generation worker end to end: a loaded program runs through the file executor's
// interpreter and the runner in display mode into display records; errors, aborts, repeated
// requests, program replacement and teardown while a worker runs.
#include "tests/core/toolpath/ProgramFixture.h"

#include <fstream>

using GenerationTest = ProgramFixture;

namespace {

int Generating()
{
    int flag = -1;
    EXPECT_EQ(tvToolPathGetGenerating(0, &flag), 0);
    return flag;
}

double Percent()
{
    double percent = -1.0;
    EXPECT_EQ(tvToolPathGeneratedPercent(0, &percent), 0);
    return percent;
}

}  // namespace

TEST_F(GenerationTest, EveryMotionBecomesARecordInProgramOrder)
{
    Generate("G0 X1 Y2 Z3\nG1 X4\n(no motion)\nG1 Y5\n");

    ASSERT_EQ(RecordCount(), 3);
    const ToolPathDisplayRecord& rapid = Record(0);
    EXPECT_TRUE(rapid.IsStraight());
    EXPECT_TRUE(rapid.IsRapid());
    EXPECT_FLOAT_EQ(rapid.end[0], 1.0f);
    EXPECT_FLOAT_EQ(rapid.end[1], 2.0f);
    EXPECT_FLOAT_EQ(rapid.end[2], 3.0f);
    const ToolPathDisplayRecord& feed = Record(1);
    EXPECT_FALSE(feed.IsRapid());
    EXPECT_FLOAT_EQ(feed.end[0], 4.0f);
    EXPECT_EQ(feed.source_line, 1);
    EXPECT_EQ(Record(2).source_line, 3);
    EXPECT_FLOAT_EQ(Record(2).end[1], 5.0f);

    EXPECT_EQ(Percent(), 100.0);
    EXPECT_TRUE(Path().IsPathReady());
    EXPECT_EQ(Generating(), 1) << "the flag stays up until the arrays are rebuilt";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GenerationTest, ProgramEndStopsTheGeneration)
{
    Generate("G0 X1\nM30\nG0 X2\n");
    EXPECT_EQ(RecordCount(), 1);
    EXPECT_TRUE(Path().IsPathReady());
}

TEST_F(GenerationTest, ProgramWithoutMotionLeavesNoRecords)
{
    Generate("G1 X1\n");
    ASSERT_EQ(RecordCount(), 1);
    Generate("#100=1\n(nothing moves)\n");
    EXPECT_EQ(RecordCount(), 0) << "no record of the earlier generation remains";
    EXPECT_EQ(Percent(), 100.0);
    EXPECT_TRUE(Path().IsPathReady());
}

TEST_F(GenerationTest, ErrorLineIsReportedWithItsNumberAndEndsTheGeneration)
{
    Generate("G0 X1\nG7.7 X2\nG0 X3\n");

    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Line 2: ", 0), 0u) << errors[0];
    EXPECT_GT(errors[0].size(), std::string("Line 2: ").size()) << "the interpreter's text follows";
    EXPECT_EQ(RecordCount(), 1) << "the lines before the error were recorded";
    EXPECT_FALSE(Path().IsPathReady());
    EXPECT_EQ(Percent(), 100.0);
    EXPECT_EQ(Generating(), 0);
}

TEST_F(GenerationTest, ErrorInAFileProgramNamesTheFile)
{
    const std::string path = (home.Path() / "bad.tap").string();
    std::ofstream(path, std::ios::binary) << "G7.7\r\nG0 X1\r\n";
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, path.c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    Path().WaitForGeneration();

    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("File \"" + path + "\", Line 1: ", 0), 0u) << errors[0];
}

TEST_F(GenerationTest, ErrorAfterASuccessfulGenerationLowersTheReadyFlag)
{
    Generate("G0 X1\n");
    ASSERT_TRUE(Path().IsPathReady());
    Generate("G7.7\n");
    EXPECT_FALSE(Path().IsPathReady()) << "the partial records of the failed program must not be drawn";
}

TEST_F(GenerationTest, MachineStateIsRestoredAfterTheRun)
{
    P(100) = 1.0;
    Generate("#100=5\nG1 X1\n");
    EXPECT_EQ(P(100), 1.0);
    EXPECT_EQ(Record(0).end[0], 1.0f);
}

TEST_F(GenerationTest, AbortStopsAnEndlessProgram)
{
    P(100) = 1.0;
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, kEndless), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ASSERT_EQ(tvToolPathGenerateAbort(kInstance), 0);
    Path().WaitForGeneration();

    EXPECT_FALSE(Path().IsGenerating());
    EXPECT_FALSE(Path().IsPathReady());
    EXPECT_EQ(Percent(), 100.0);
    EXPECT_EQ(Generating(), 0);
    EXPECT_EQ(P(100), 1.0) << "the next generation starts from the state before the aborted one";

    Generate("G0 X9\n");
    ASSERT_EQ(RecordCount(), 1);
    EXPECT_FLOAT_EQ(Record(0).end[0], 9.0f);
}

TEST_F(GenerationTest, RequestWhileAWorkerRunsIsCarriedOutAfterIt)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\nG1 X2\nG1 X3\n"), 0);
    const int before = Dialect().executed_blocks;
    // Whether the first worker is still running at the second request or not, both runs happen.
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    Path().WaitForGeneration();

    EXPECT_EQ(Dialect().executed_blocks - before, 6);
    EXPECT_EQ(RecordCount(), 3);
    EXPECT_TRUE(Path().IsPathReady());
}

TEST_F(GenerationTest, LoadingAProgramEndsARunningGenerationFirst)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, kEndless), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X4\n"), 0);
    EXPECT_FALSE(Path().IsGenerating()) << "the load joined the worker";

    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    Path().WaitForGeneration();
    ASSERT_EQ(RecordCount(), 1);
    EXPECT_FLOAT_EQ(Record(0).end[0], 4.0f);
}

TEST_F(GenerationTest, ClosingTheProgramEndsARunningGenerationFirst)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, kEndless), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ASSERT_EQ(tvCntlCloseGCodeFile(kInstance), 0);
    EXPECT_FALSE(Path().IsGenerating());
    // Nothing is generated any more: errors reach the list again.
    EXPECT_EQ(Generating(), 0);
    ASSERT_EQ(tvCntlSetLastError(kInstance, "after the close"), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{"after the close"});
}

TEST_F(GenerationTest, ReplacingOrClosingTheProgramTakesItsPathAway)
{
    for (const bool close : {false, true}) {
        Generate("G0 X1\n");
        ASSERT_TRUE(Path().IsPathReady());
        if (close)
            ASSERT_EQ(tvCntlCloseGCodeFile(kInstance), 0);
        else
            ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X2\n"), 0);
        EXPECT_FALSE(Path().IsPathReady()) << "closed: " << close;
    }
}

TEST_F(GenerationTest, CleanupEndsARunningGeneration)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, kEndless), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    EXPECT_EQ(tvCntlCleanup(kInstance), 0);
    EXPECT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance) << "the instance is free again";
}

TEST_F(GenerationTest, ExecutionRecordQueries)
{
    Generate("G0 X1\nG0 X2\n");
    void* record = nullptr;
    int size = 0;
    EXPECT_EQ(tvToolPathGetExecution(kInstance, 0, nullptr, &size), 0);
    EXPECT_EQ(size, 68);
    EXPECT_EQ(tvToolPathGetExecution(kInstance, 2, &record, nullptr), -11);
    EXPECT_EQ(record, nullptr);
    ASSERT_EQ(tvToolPathGetExecution(kInstance, -3, &record, nullptr), 0);
    EXPECT_FLOAT_EQ(static_cast<const ToolPathDisplayRecord*>(record)->end[0], 1.0f) << "a negative index is record 0";
    EXPECT_EQ(tvToolPathGetExecution(kInstance, 0, nullptr, nullptr), 0);
    EXPECT_EQ(tvToolPathGetExecution(7, 0, &record, &size), -1);
}
