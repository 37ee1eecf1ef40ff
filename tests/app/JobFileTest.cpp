/*
 * Writes job files and programs to temporary folders and reads them back, comparing lists,
 * programs and raw bytes. A job passes from JobList::JobLines through JobFile::Write to disk, then
 * through JobFile::Read into operations that JobList::Load takes over. Lines that cannot be read
 * travel beside the operations as KeptLine records and have to be passed to Load as well, or the
 * next save would lose them. Programs go one way only, from BuildProgramText to WriteProgram.
 */
#include "app/JobFile.h"
#include "common/Numbers.h"
#include "common/TextFile.h"
#include "operations/base/DepthPasses.h"
#include "operations/records/opJobSettings.h"
#include "tests/app/JobFixture.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

using namespace JobFixture;

namespace {

JobList SmallJob()
{
    JobList jobs;
    jobs.Append(std::make_unique<opJobSettings>(Job()));
    jobs.Append(std::make_unique<opTool>(Tool(1, 10)));
    jobs.Append(Disabled(std::make_unique<opCircle>(Circle(1))));
    jobs.Append(std::make_unique<opCircle>(Circle(2)));
    jobs.RegenerateAll();
    return jobs;
}

TEST(JobFile, SavedJobReadsBackAsTheSameListAndProgram)
{
    TempDir dir;
    JobList saved = SmallJob();
    const std::string path = (dir.Path() / "a.job").string();
    std::string message;
    ASSERT_TRUE(JobFile::Write(path, saved.JobLines(), message)) << message;

    const std::string bytes = FileBytes(path);
    // A line starts with the type number, the enabled flag and the type's name: the job settings
    // are type 1 and enabled, the first circle is type 5 with flag 0.
    EXPECT_EQ(bytes.substr(0, 4), "1|1|");
    EXPECT_NE(bytes.find("\r\n2|1|TOOL|"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n5|0|CIRCLE|"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("\r\n"));

    std::vector<std::unique_ptr<Operation>> ops;
    ASSERT_TRUE(JobFile::Read(path, ops, message)) << message;
    JobList loaded;
    // Load takes the operations over, so the vector is not used after this. The default limits
    // must leave the saved lines unchanged for the next check to hold.
    loaded.Load(std::move(ops), MachineLimits{});
    EXPECT_EQ(loaded.JobLines(), saved.JobLines());
    EXPECT_EQ(loaded.BuildProgramText(), saved.BuildProgramText());
}

TEST(JobFile, PolylineLinesAreReadAndSavedBackByteForByte)
{
    TempDir dir;
    const std::vector<std::string> job = SmallJob().JobLines();
    // Nine values head the line, then come 20 segments of six values each: 9 + 20 * 6 = 129, the
    // count the reader asks for. Five segments are written out here and the loop adds the 15
    // unused ones, which start with -1.
    std::string polyline = "22|1|POLYLINE|1|3|1|30.0000|0.0100|0.0000|-0.2000|0.1000|40.0000|"
                           "1|0.0000|0.0000|0.0000|0.0000|0.0000|3|2.0000|0.0000|0.0000|0.0000|0.0000|"
                           "8|2.0000|2.0000|2.0000|1.0000|0.0000|3|0.0000|2.0000|0.0000|0.0000|0.0000|"
                           "2|0.0000|0.0000|0.0000|0.0000|0.0000|";
    for (int i = 5; i < 20; ++i) polyline += "-1|0.0000|0.0000|0.0000|0.0000|0.0000|";
    const std::string bytes = job[0] + "\r\n" + job[1] + "\r\n" + polyline + "\r\n";
    const std::string path = dir.Write("p.job", bytes);
    std::vector<std::unique_ptr<Operation>> ops;
    std::vector<KeptLine> unread;
    std::string message;
    ASSERT_TRUE(JobFile::Read(path, ops, message, &unread)) << message;
    EXPECT_TRUE(unread.empty());
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[2]->Type(), 22);
    JobList loaded;
    loaded.Load(std::move(ops), MachineLimits{});
    EXPECT_NE(loaded.FindOp(2)->GetGcodeText(), "");
    ASSERT_TRUE(JobFile::Write(path, loaded.JobLines(), message)) << message;
    // This can only match because the values above already have the four decimals that saving
    // writes.
    EXPECT_EQ(FileBytes(path), bytes);
}

TEST(JobFile, LinesThatGiveNoOperationAreSkipped)
{
    TempDir dir;
    const std::string good = SmallJob().JobLines()[0];
    // Mixes all three line ends and leaves the last line without one. Types 0 and 23 lie outside
    // the known ones, and the rectangle has too few values. Only the job settings and the user
    // G-code remain, as types 1 and 19.
    const std::string path =
        dir.Write("b.job", "garbage\r\n" + good + "\n\n0|1|Job\r23|1|X\n5|1|RECTANGLE|1|2\r\n19|1|UserGCode|G0 X1");
    std::vector<std::unique_ptr<Operation>> ops;
    std::string message;
    ASSERT_TRUE(JobFile::Read(path, ops, message));
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0]->Type(), 1);
    EXPECT_EQ(ops[1]->Type(), 19);
}

TEST(JobFile, UnreadLinesAreKeptWithTheirNumbersAndPlaceAndNamedInTheMessage)
{
    TempDir dir;
    const std::vector<std::string> good = SmallJob().JobLines();
    // Line by line: 1 is garbage, 2 the settings, 3 blank, 4 the tool, 5 a polyline cut short, 6 a
    // circle. The polyline therefore has two operations before it, and the blank line still counts
    // in its line number.
    const std::string path = dir.Write("c.job", "garbage\r\n" + good[0] + "\r\n \r\n" + good[1] +
                                                    "\r\n22|1|POLYLINE|0|1|2\r\n" + good[3] + "\r\n");
    std::vector<std::unique_ptr<Operation>> ops;
    std::vector<KeptLine> unread;
    std::string message;
    ASSERT_TRUE(JobFile::Read(path, ops, message, &unread));
    ASSERT_EQ(ops.size(), 3u);
    ASSERT_EQ(unread.size(), 2u) << "a blank line is no lost work";
    EXPECT_EQ(unread[0].lineNumber, 1);
    EXPECT_EQ(unread[0].opsBefore, 0u);
    EXPECT_EQ(unread[0].text, "garbage");
    EXPECT_EQ(unread[1].lineNumber, 5);
    EXPECT_EQ(unread[1].opsBefore, 2u);

    // Saved again, the file holds every line it held, in the same order.
    JobList jobs;
    // The kept lines are passed without a move because the message check below still needs them.
    // The blank third line is the one line that is not written back.
    jobs.Load(std::move(ops), MachineLimits{}, unread);
    ASSERT_TRUE(JobFile::Write(path, jobs.JobLines(), message));
    EXPECT_EQ(FileBytes(path),
              "garbage\r\n" + good[0] + "\r\n" + good[1] + "\r\n22|1|POLYLINE|0|1|2\r\n" + good[3] + "\r\n");

    // The message separates its lines with a bare carriage return. The polyline's three values are
    // the 0, 1 and 2 after its name.
    EXPECT_EQ(JobFile::UnreadLinesMessage("/j/c.job", unread),
              "2 lines of \"/j/c.job\" could not be read as operations (lines 1, 5).\r"
              "They are kept as written and saved back with the job.\r"
              "Line 1: \"garbage\" is no operation type.\r"
              "Line 5: 3 values where 129 belong.");
    // Seven lines, numbered 10 to 16: the message names the first five and replaces the rest by
    // dots.
    std::vector<KeptLine> many(7);
    for (int i = 0; i < 7; ++i) many[i].lineNumber = 10 + i;
    EXPECT_NE(JobFile::UnreadLinesMessage("x.job", many).find("7 lines of \"x.job\" could not be read as operations "
                                                              "(lines 10, 11, 12, 13, 14, ...)"),
              std::string::npos);
    EXPECT_EQ(JobFile::UnreadLinesMessage("x.job", {{3, 0, "x", ""}}),
              "1 line of \"x.job\" could not be read as an operation (line 3).\r"
              "It is kept as written and saved back with the job.");
}

// Every job file of the tree: the test data and the application's own files.
std::vector<std::filesystem::path> JobFilesOfTheTree()
{
    std::vector<std::filesystem::path> files;
    for (const auto& root : {std::filesystem::path(DEVIZEV_TEST_DATA_DIR) / ".." / "..",
                             std::filesystem::path(DEVIZEV_RESOURCES_DIR)})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == ".job") files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes each run visit the files in the same
    // one.
    std::sort(files.begin(), files.end());
    return files;
}

// The program without the header's time of writing, which is no part of what is compared.
std::string ProgramOf(const JobList& jobs)
{
    std::string program = jobs.BuildProgramText();
    const size_t started = program.find("(New File Started ");
    // Erases up to the line end but not the line end itself, so the rest of the program keeps its
    // lines.
    if (started != std::string::npos) program.erase(started, program.find('\n', started) - started);
    return program;
}

// The heights a program cuts at, in order, each once: its depth passes. A shape whose lines and
// arcs held more than four decimals takes another path once they round, at the same passes.
std::vector<double> PassHeights(const std::string& program)
{
    std::vector<double> heights;
    // Looks at every Z and reads a number from at most the 12 characters after it. A Z that no
    // number follows is skipped.
    for (size_t at = program.find('Z'); at != std::string::npos; at = program.find('Z', at + 1)) {
        double z = 0;
        if (Numbers::ParseDouble(std::string_view(program).substr(at + 1, 12), z)) heights.push_back(z);
    }
    std::sort(heights.begin(), heights.end());
    // Sorting first brings equal heights together, since unique only compares neighbours. The
    // tolerance takes up a difference of one in the fourth decimal: -0.2500 and -0.2501 count as
    // one height, -0.2500 and -0.2502 as two.
    heights.erase(std::unique(heights.begin(), heights.end(), [](double a, double b) { return std::fabs(a - b) < 1.5e-4; }),
                  heights.end());
    return heights;
}

// Open, save, open: the list writes the same program, and saves the same bytes from the first
// save on (a value of more decimals rounds at the first save: that is the file format, and the
// program keeps its depth passes). An operation refused when opened is refused again once saved
// and reopened.
TEST(JobFile, EveryJobFileOfTheTreeReopensAfterASaveWithTheSameProgram)
{
    // Some files hold operations that Load refuses with a message box, which must not stop the
    // test.
    MessageBoxAnswerer boxes;
    const auto files = JobFilesOfTheTree();
    // Without this check a wrong folder would give an empty list, and the loop would pass with
    // nothing compared.
    ASSERT_GT(files.size(), 25u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        TempDir dir;
        const std::string original = FileBytes(file.string());
        // Both rounds read and write this copy, so the files of the tree stay as they are.
        const std::string path = dir.Write("job.job", original);
        std::vector<std::string> bytes, programs;
        std::vector<std::vector<bool>> enabled;
        // Round 0 reads the original bytes and saves over them; round 1 reads that save. Index 0
        // below is thus the original's program, index 1 the saved file's.
        for (int round = 0; round < 2; ++round) {
            std::vector<std::unique_ptr<Operation>> ops;
            std::vector<KeptLine> unread;
            std::string message;
            ASSERT_TRUE(JobFile::Read(path, ops, message, &unread)) << message;
            JobList jobs;
            jobs.Load(std::move(ops), MachineLimits{}, unread);
            programs.push_back(ProgramOf(jobs));
            enabled.emplace_back();
            for (int row = 0; row < jobs.Count(); ++row) enabled.back().push_back(jobs.FindOp(row)->IsEnabled());
            ASSERT_TRUE(JobFile::Write(path, jobs.JobLines(), message)) << message;
            bytes.push_back(FileBytes(path));
        }
        // Five digits after a point anywhere in the original, as in 1.23456, mean that the first
        // save may round. Only the depth passes are compared then; otherwise the programs must be
        // equal.
        if (!std::regex_search(original, std::regex(R"(\.\d{5})"))) {
            EXPECT_EQ(programs[1], programs[0]);
        } else {
            const std::vector<double> before = PassHeights(programs[0]), after = PassHeights(programs[1]);
            // Stops here on different counts, because the loop indexes both lists by the length of
            // the first.
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1.5e-4);
        }
        EXPECT_EQ(enabled[1], enabled[0]);
        EXPECT_EQ(bytes[1], bytes[0]);
    }
    // Loading a job sets the depth strategy for the whole process, so it is put back for the tests
    // that follow.
    SetZStepStrategy("");
}

TEST(JobFile, WindowsPathsOfStoredFilesUseSlashes)
{
    TempDir dir;
    const std::string path = dir.Write(
        "c.job", "1|1|Job|C:\\Gcode\\part.tap|Steel|2|95|130|250|250|G0 X0\\Y0|0|Equal |0|1|0.1|C:\\Q\\T.wtl|1|1|1\r\n");
    std::vector<std::unique_ptr<Operation>> ops;
    std::string message;
    ASSERT_TRUE(JobFile::Read(path, ops, message));
    // The cast is unchecked and relies on the first line being job settings, type 1.
    const auto* job = static_cast<JobSetup*>(ops.at(0)->GetData());
    EXPECT_EQ(job->FileName, "C:/Gcode/part.tap");
    EXPECT_EQ(job->ToolTableName, "C:/Q/T.wtl");
    EXPECT_EQ(job->CustomCode, "G0 X0\\Y0");  // G-code passes through untouched
}

TEST(JobFile, FilesThatAreNoJobAreRefusedWithTheirReason)
{
    TempDir dir;
    struct Case {
        std::string path;
        std::string message;
    };
    // A folder with the right extension must be refused as well, with the message for a missing
    // file.
    std::filesystem::create_directory(dir.Path() / "folder.job");
    // The text file holds a good job line, so its extension alone refuses it, while .JOB passes as
    // an extension and fails only for being empty. The huge file is one byte over the limit. A
    // readable circle without job settings gets a different message from a file that yields no
    // operation at all.
    const Case cases[] = {
        {dir.Write("notes.txt", SmallJob().JobLines()[0]), "Unknown file type error"},
        {(dir.Path() / "missing.job").string(), "File could not be found"},
        {(dir.Path() / "folder.job").string(), "File could not be found"},
        {dir.Write("huge.job", std::string(TextFile::MaxBytes + 1, 'x')), "File could not be opened"},
        {dir.Write("nojob.job", "5|1|CIRCLE|0|0|4|0|0|0|-1|0.5|0|50\r\n"), "The file holds no job settings"},
        {dir.Write("empty.JOB", ""), "The file holds no job"},
        {dir.Write("blank.job", "\r\n \r\n"), "The file holds no job"},
        {dir.Write("unknown.job", "99|1|FUTURE|1|2\r\n"), "The file holds no job"},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Operation>> ops;
        std::string message;
        EXPECT_FALSE(JobFile::Read(c.path, ops, message)) << c.path;
        EXPECT_EQ(message, c.message) << c.path;
        // Holds for the lone circle too: its line could be read, but a refused file hands out
        // nothing.
        EXPECT_TRUE(ops.empty());
    }
}

TEST(ProgramFile, HoldsTheProgramTheEndLinesAndOneMoreLineEnd)
{
    TempDir dir;
    const std::string path = (dir.Path() / "p.tap").string();
    std::string message;
    // BuildProgramText returns only the operations' own text, here none. The three end lines and
    // the extra line end are added by WriteProgram.
    ASSERT_TRUE(JobFile::WriteProgram(path, JobList().BuildProgramText(), message));
    EXPECT_EQ(FileBytes(path), "M09 \r\nM05 \r\nM30 (end of file)\r\n\r\n");

    JobList jobs;
    jobs.Append(std::make_unique<opJobSettings>(Job()));
    jobs.RegenerateAll();
    ASSERT_TRUE(JobFile::WriteProgram(path, jobs.BuildProgramText(), message));
    EXPECT_EQ(FileBytes(path), "G98 G80 G17 G90 G54 G64 G91.1\r\n"
                           "\r\n"
                           "G20 G90\r\n"
                           "M09 \r\n"
                           "M05 \r\n"
                           "M30 (end of file)\r\n"
                           "\r\n");
}

TEST(ProgramFile, AFailedWriteIsReported)
{
    TempDir dir;
    std::string message;
    EXPECT_FALSE(JobFile::WriteProgram((dir.Path() / "no/such/p.tap").string(), "G0\r\n", message));
    // The folder no/such does not exist and is not made by writing. Only the presence of a message
    // is checked, not its wording.
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(JobFile::Write((dir.Path() / "no/such/a.job").string(), {"1|1|Job"}, message));
}

}  // namespace
