// The generation worker end to end: a loaded program runs through the file executor's
// interpreter and the runner in display mode into display records; errors, aborts, repeated
// requests, program replacement and teardown while a worker runs.
#include "core/toolpath/ToolPathLineReader.h"
#include "tests/core/toolpath/ProgramFixture.h"

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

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
    // A window's update lowers it once the arrays are rebuilt; with no window, the generation.
    EXPECT_EQ(Generating(), 0) << "no window is there to take the path in";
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

// A load holds generations off from its stop of the running one until the new program is in: a
// generation asked for on another thread meanwhile waits, then runs on the new program.
TEST_F(GenerationTest, AGenerationAskedForWhileTheProgramIsReplacedRunsOnTheNewOne)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, kEndless), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    {
        const ToolPath::Hold hold(&Path());
        EXPECT_FALSE(Path().IsGenerating()) << "the hold ended the running generation";
        ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
        EXPECT_FALSE(Path().IsGenerating()) << "nothing runs while the program is replaced";
        ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X4\nG0 X5\n"), 0);
        EXPECT_FALSE(Path().IsGenerating());
    }
    EXPECT_EQ(Generating(), 1) << "the request is carried out";
    Path().WaitForGeneration();
    ASSERT_EQ(RecordCount(), 2);
    EXPECT_FLOAT_EQ(Record(1).end[0], 5.0f);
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

// A reader that asked for a record just before a generation started gets the recorder's lock
// only after the generation has begun: it gets no record (the generation unmaps the old ones)
// and ends no writing (the generation keeps every record).
TEST_F(GenerationTest, AReaderOvertakenByAGenerationGetsNoRecordAndTheGenerationKeepsAll)
{
    Generate("G0 X1\nG0 X2\n");
    constexpr int kMoves = 2000;
    std::string program;
    for (int i = 0; i < kMoves; ++i) program += "G1 X" + std::to_string(i % 10) + "\n";
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);

    std::optional<qlMutexLocker> hold(std::in_place, &Path().GetMutex());
    // The answer and, with a record, its end X: 1 in the old path, 0 in the new one.
    auto reader = std::async(std::launch::async, [] {
        void* record = nullptr;
        const int answer = tvToolPathGetExecution(kInstance, 0, &record, nullptr);
        return std::make_pair(answer, record ? static_cast<const ToolPathDisplayRecord*>(record)->end[0] : -1.0f);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the reader waits for the lock
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    hold.reset();
    const auto [answer, endX] = reader.get();
    // A reader held up until the whole generation had ended may have its first record.
    if (answer == 0) {
        EXPECT_EQ(endX, 0.0f) << "a record of the path the generation unmaps";
    } else {
        EXPECT_EQ(answer, -11);
    }
    Path().WaitForGeneration();
    EXPECT_EQ(RecordCount(), kMoves);
}

// The endless program of the fixture runs line 0 once, then lines 1 to 4 over and over: the
// WHILE, two moves and the END that jumps back.
TEST_F(GenerationTest, AProgramThatNeverEndsStopsAtTheLineLimitNamingTheLine)
{
    Cntl().ProfileWriteInt("Preferences", "PreviewLineLimit", 1000);
    P(100) = 1.0;
    ASSERT_TRUE(GenerateOrGiveUp(kEndless)) << "the generation never stopped by itself";

    // 1000 lines: line 0, 249 rounds of four, then the WHILE and both moves; the END is next.
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Line 5: Preview stopped: the program ran more than 1000 lines and does not seem to end "
                         "(limit: PreviewLineLimit in [Preferences]).");
    EXPECT_EQ(RecordCount(), 500);
    EXPECT_FALSE(Path().IsPathReady());
    EXPECT_EQ(Percent(), 100.0);
    EXPECT_EQ(Generating(), 0);
    EXPECT_EQ(P(100), 1.0) << "the machine state is restored as after any generation";
}

TEST_F(GenerationTest, AProgramThatNeverEndsStopsAtTheMotionLimitNamingTheLine)
{
    Cntl().ProfileWriteInt("Preferences", "PreviewMotionLimit", 100);
    ASSERT_TRUE(GenerateOrGiveUp(kEndless)) << "the generation never stopped by itself";

    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Motion 101 is the first of a round: G1 X1 on line 3.
    EXPECT_EQ(errors[0], "Line 3: Preview stopped: the program made more than 100 motions and does not seem to "
                         "end (limit: PreviewMotionLimit in [Preferences]).");
    EXPECT_EQ(RecordCount(), 101) << "the display file grows no further";
    EXPECT_FALSE(Path().IsPathReady());
}

// The lines are read ahead in batches: a loop whose body is longer than a batch jumps back
// over several of them every round.
TEST_F(GenerationTest, ALoopLongerThanTheReadAheadRunsEveryRoundInOrder)
{
    constexpr int kBody = ToolPathLineReader::kBatchLines + 100;
    constexpr int kRounds = 3;
    std::string program = "#1=0\nWHILE [#1 lt 3] DO1\n";
    for (int i = 0; i < kBody; ++i) program += "G1 X" + std::to_string(i) + "\n";
    program += "#1=[#1+1]\nEND1\nG7.7\n";
    Generate(program);

    ASSERT_EQ(RecordCount(), kRounds * kBody);
    for (int k = 0; k < kRounds * kBody; ++k) {
        const ToolPathDisplayRecord& record = Record(k);
        ASSERT_EQ(record.source_line, 2 + k % kBody) << "record " << k;
        ASSERT_FLOAT_EQ(record.end[0], float(k % kBody)) << "record " << k;
    }
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    const std::string prefix = "Line " + std::to_string(kBody + 5) + ": ";
    EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
}

TEST_F(GenerationTest, ProgramsWithinTheLimitsGenerateWhole)
{
    struct Case {
        const char* name;
        int lineLimit;  // the profile's value
        int motionLimit;
    };
    const Case cases[] = {
        {"exactly as many lines as the limit", 3, 0},
        {"exactly as many motions as the limit", 0, 3},
        {"a limit below 1 keeps the default", -5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cntl().ProfileWriteInt("Preferences", "PreviewLineLimit", c.lineLimit);
        Cntl().ProfileWriteInt("Preferences", "PreviewMotionLimit", c.motionLimit);
        Generate("G0 X1\nG1 X2\nG1 X3\n");
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(RecordCount(), 3);
        EXPECT_TRUE(Path().IsPathReady());
    }
}

TEST_F(GenerationTest, AbortStopsTheMotionsOfTheLineInHand)
{
    // The abort comes while line 1 is executed (as tvToolPathGenerateAbort asks for it): its
    // queued motion is never recorded.
    Dialect().on_block = [this](int line) {
        if (line == 1) Path().GenerateAbort();
    };
    ASSERT_TRUE(GenerateOrGiveUp("G1 X1\nG1 X2\nG1 X3\n"));
    EXPECT_EQ(RecordCount(), 1);
    EXPECT_FALSE(Path().IsPathReady());
}

TEST_F(GenerationTest, BlockDeleteSwitchesSkipOrKeepMarkedLines)
{
    struct Case {
        const char* name;
        int switchOn;  // -1: all switches off
        std::vector<float> ends;
    };
    const Case cases[] = {
        {"all off: the marked lines run", -1, {1, 5, 7, 9}},
        {"switch 0 skips a plain slash", 0, {1, 7, 9}},
        {"switch 1 skips /1", 1, {1, 5, 9}},
        {"switch 9 skips nothing here", 9, {1, 5, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int level = 0; level < 10; ++level)
            ASSERT_EQ(tvCntlSetBlockDelete(kInstance, level, level == c.switchOn ? 1 : 0), 0);
        Generate("G1 X1\n/G1 X5\n  /1 G1 X7\nG1 X9\n");
        EXPECT_TRUE(Errors().empty());
        ASSERT_EQ(RecordCount(), static_cast<int>(c.ends.size()));
        for (std::size_t i = 0; i < c.ends.size(); ++i) EXPECT_FLOAT_EQ(Record(static_cast<int>(i)).end[0], c.ends[i]);
        EXPECT_TRUE(Path().IsPathReady());
    }
}

TEST_F(GenerationTest, ASkippedLineRunsNothingAndKeepsTheLineNumbers)
{
    ASSERT_EQ(tvCntlSetBlockDelete(kInstance, 0, 1), 0);
    const int before = Dialect().executed_blocks;
    Generate("/G7.7\nG1 X2\n");
    EXPECT_TRUE(Errors().empty()) << "a skipped line is never read";
    EXPECT_EQ(Dialect().executed_blocks - before, 1);
    ASSERT_EQ(RecordCount(), 1);
    EXPECT_EQ(Record(0).source_line, 1);
}
