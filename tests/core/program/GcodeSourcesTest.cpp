#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/program/GcodeFile.h"
#include "core/program/GcodeString.h"
#include "core/program/GcodeStringArray.h"
#include "core/machine/MachineState.h"
#include "tests/core/ControllerFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// A controller whose working directory is the temporary home, so its "Subroutines" folder is
// ours to fill.
class GcodeSourcesTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        previous_dir = std::filesystem::current_path();
        std::filesystem::current_path(home.Path());
        ControllerFixture::SetUp();
        controller = ControllerTable::Find(kInstance);
        ASSERT_NE(controller, nullptr);
        std::filesystem::create_directory(home.Path() / "Subroutines");
    }
    void TearDown() override
    {
        ControllerFixture::TearDown();
        std::filesystem::current_path(previous_dir);
    }

    std::string Write(const std::filesystem::path& relative, const std::string& bytes) const
    {
        const auto path = home.Path() / relative;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string WriteSub(int number, const std::string& text) const
    {
        return Write(std::filesystem::path("Subroutines") / ("O" + std::to_string(number)), text);
    }

    static std::vector<wxString> Lines(const GcodeContainer& source)
    {
        std::vector<wxString> lines;
        wxString line;
        for (int i = 0; i < source.CountLines(); ++i) {
            EXPECT_EQ(source.ReadLine(i, line), 0) << "line " << i;
            lines.push_back(line);
        }
        return lines;
    }

    // Every text queued in the error list of an instance, oldest first.
    static std::vector<wxString> Errors(Controller& owner)
    {
        std::vector<wxString> texts;
        wxString text;
        while (owner.GetLastError(text) == 0) texts.push_back(text);
        return texts;
    }

    std::filesystem::path previous_dir;
    Controller* controller = nullptr;
    MachineState state;
};

// One program text with CR-LF and LF line ends, empty lines of both kinds, a one-character
// line, a UTF-8 and an ISO-8859-1 line, and a last line without a line feed.
const std::string kFixture = "G0 X1\r\n\r\nG1 Y2\n\n%\nX\n(\xC3\xA9)\n\xE9 latin\nM30";

TEST_F(GcodeSourcesTest, EachSourceCountsAndReadsTheSameTextByItsOwnRule)
{
    const wxString e_acute = wxString::FromUTF8("\xC3\xA9");
    const std::string path = Write("fixture.tap", kFixture);

    GcodeFile file(controller);
    ASSERT_EQ(file.Open(path, true), 0);
    GcodeStringArray array(controller);
    ASSERT_EQ(array.Open(path), 0);
    GcodeString string(controller);
    string.SetText(array.GetText());
    GcodeStringArray typed(controller);  // the same text put into the buffer by its owner
    typed.SetText(array.GetText());
    typed.SplitLines();

    const std::vector<wxString> file_lines{"G0 X1", "", "G1 Y2", "%", "X", "(" + e_acute + ")",
                                           e_acute + " latin", "M30"};
    const std::vector<wxString> string_lines{"G0 X1", "G1 Y2", "%", "X", "(" + e_acute + ")",
                                             e_acute + " latin", "M30"};
    const std::vector<wxString> array_lines{"G0 X1\r", "\r", "G1 Y2", "%", "X",
                                            "(" + e_acute + ")", e_acute + " latin", "M30"};
    const struct {
        const char* name;
        const GcodeContainer& source;
        const std::vector<wxString>& expected;
    } cases[] = {
        {"file", file, file_lines},
        {"string", string, string_lines},
        {"string array from a file", array, array_lines},
        {"string array from its buffer", typed, array_lines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.source.IsLoaded());
        EXPECT_EQ(c.source.CountLines(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(Lines(c.source), c.expected);
        wxString out = "untouched";
        EXPECT_EQ(c.source.ReadLine(-1, out), -2);
        EXPECT_EQ(c.source.ReadLine(c.source.CountLines(), out), -2);
        EXPECT_EQ(out, "untouched");
        // The bytes the generation reads are the same lines as UTF-8.
        for (int i = 0; i < c.source.CountLines(); ++i) {
            wxString wide;
            std::string bytes;
            ASSERT_EQ(c.source.ReadLine(i, wide), 0);
            ASSERT_EQ(c.source.ReadLineUtf8(i, bytes), 0);
            EXPECT_EQ(bytes, wide.utf8_string()) << "line " << i;
        }
        std::string bytes = "untouched";
        EXPECT_EQ(c.source.ReadLineUtf8(-1, bytes), -2);
        EXPECT_EQ(c.source.ReadLineUtf8(c.source.CountLines(), bytes), -2);
        EXPECT_EQ(bytes, "untouched");
    }
}

TEST_F(GcodeSourcesTest, FileLinesEndAtLineFeedsAndCarriageReturns)
{
    const struct {
        const char* bytes;
        std::vector<wxString> lines;
    } cases[] = {
        {"G0\n\nG1\n", {"G0", "G1"}},        // two line feeds in a row make no line
        {"\n\nG0", {"G0"}},                  // nor do line feeds at the start
        {"%\n", {"%"}},                      // a one-character line keeps its text
        {"G0\r\n\r\n\r\nM30", {"G0", "", "", "M30"}},  // empty CR-LF lines stay, read empty
        {"\r", {""}},
        {"G0 X1\rG0 Y2\rG0 Z3\r", {"G0 X1", "G0 Y2", "G0 Z3"}},  // a carriage return alone ends a line
        {"G0\r\rG1", {"G0", "", "G1"}},  // and an empty one stays, as an empty CR-LF line does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        GcodeFile file(controller);
        ASSERT_EQ(file.Open(Write("case.tap", c.bytes), true), 0);
        EXPECT_EQ(Lines(file), c.lines);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            std::string bytes;
            ASSERT_EQ(file.ReadLineUtf8(int(i), bytes), 0);
            EXPECT_EQ(bytes, c.lines[i].utf8_string()) << "line " << i;
        }
    }
}

TEST_F(GcodeSourcesTest, FileLinesEndWhereverTheirLineEndFallsInTheWordsTheScanReads)
{
    // Lines of 1 to 24 characters, with control characters one bit away from a line feed or a
    // carriage return among them, each ended by a line feed, a carriage return or both: the ends
    // fall at every place of the eight-byte words the scan reads, the last line has none.
    const std::string characters = "G1 X\x0b\x0c\x0e\x8a\x8d" "5";
    const char* const ends[] = {"\n", "\r", "\r\n"};
    std::string bytes;
    std::vector<wxString> lines;
    for (int length = 1; length <= 24; ++length) {
        std::string line;
        for (int i = 0; i < length; ++i) line += characters[std::size_t(i) % characters.size()];
        bytes += line + (length < 24 ? ends[length % 3] : "");
        lines.push_back(GcodeContainer::DecodeLine(line));
    }
    GcodeFile file(controller);
    ASSERT_EQ(file.Open(Write("words.tap", bytes), true), 0);
    EXPECT_EQ(Lines(file), lines);
}

TEST_F(GcodeSourcesTest, StringLinesEndAtEveryCarriageReturnAndLineFeedAndNoneIsEmpty)
{
    const struct {
        const char* bytes;
        std::vector<wxString> lines;
    } cases[] = {
        {"", {}},
        {"\r\n\r\n\n\r", {}},
        {"G0", {"G0"}},
        {"\r\rG0\n\r\nG1\r", {"G0", "G1"}},           // runs of line ends in any order make no line
        {"G0\rG1\nG2\r\nG3", {"G0", "G1", "G2", "G3"}},  // each kind of line end, the last line without one
        {"G0\nG1\nG2\r", {"G0", "G1", "G2"}},            // a carriage return only after many line feeds
        {"G0\r\nG1\nG2\nG3\rG4", {"G0", "G1", "G2", "G3", "G4"}},  // and only before them
        {"(\xC3\xA9)\nG0 X1 Y2 Z3", {wxString::FromUTF8("(\xC3\xA9)"), "G0 X1 Y2 Z3"}},
        {"G0\xFF X1 Y2 Z3\nG1", {}},  // a text that is not UTF-8 has no lines
        {"G0 X1\nG1 Y2\xFF", {}},     // wherever the byte that is not stands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        GcodeString string(controller);
        ASSERT_EQ(string.SetUtf8(c.bytes), 0);
        EXPECT_EQ(Lines(string), c.lines);
        std::string last;
        if (!c.lines.empty()) {
            ASSERT_EQ(string.ReadLineUtf8(string.CountLines() - 1, last), 0);
            EXPECT_EQ(last, c.lines.back().utf8_string());
        }
    }
}

TEST_F(GcodeSourcesTest, EverySourceReadsLinesEndedByCarriageReturnsAlone)
{
    const std::string bytes = "G0 X1\rG0 Y2\r\xE9\rG0 Z3\r";
    const std::string path = Write("mac.tap", bytes);
    GcodeFile file(controller);
    ASSERT_EQ(file.Open(path, true), 0);
    GcodeStringArray array(controller);
    ASSERT_EQ(array.Open(path), 0);
    GcodeString string(controller);
    string.SetText(wxString::FromUTF8("G0 X1\rG0 Y2\r\xC3\xA9\rG0 Z3\r"));
    // Each line is decoded by itself: the ISO-8859-1 line leaves the others UTF-8.
    const std::vector<wxString> expected{"G0 X1", "G0 Y2", wxString::FromUTF8("\xC3\xA9"), "G0 Z3"};
    EXPECT_EQ(Lines(file), expected);
    EXPECT_EQ(Lines(array), expected);
    EXPECT_EQ(Lines(string), expected);
}

// A NUL byte is no line end: the line keeps it and what follows, for the interpreter to refuse.
TEST_F(GcodeSourcesTest, EverySourceKeepsANulByteInsideItsLine)
{
    using namespace std::string_literals;
    const std::string path = Write("nul.tap", "G0 X0\nG1 X1\0Y2\n(\xE9)\0Y3\n"s);
    GcodeFile file(controller);
    ASSERT_EQ(file.Open(path, true), 0);
    GcodeStringArray array(controller);
    ASSERT_EQ(array.Open(path), 0);
    GcodeString string(controller);
    ASSERT_EQ(string.SetUtf8("G0 X0\nG1 X1\0Y2\n(\xC3\xA9)\0Y3\n"s), 0);
    const std::string expected[] = {"G0 X0", "G1 X1\0Y2"s, "(\xC3\xA9)\0Y3"s};
    for (const GcodeContainer* source : {static_cast<const GcodeContainer*>(&file), static_cast<const GcodeContainer*>(&array),
                                         static_cast<const GcodeContainer*>(&string)}) {
        ASSERT_EQ(source->CountLines(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i);
            wxString wide;
            std::string bytes;
            ASSERT_EQ(source->ReadLine(i, wide), 0);
            ASSERT_EQ(source->ReadLineUtf8(i, bytes), 0);
            EXPECT_EQ(wide.utf8_string(), expected[i]);
            EXPECT_EQ(bytes, expected[i]);
        }
    }
}

TEST_F(GcodeSourcesTest, FailedOpensGiveTheirCodesAndReportToTheOwningController)
{
    // A second instance owns the source: its error list gets the message, instance 0's not.
    ASSERT_EQ(tvCntlInit((home.Path() / "Second").string().c_str(), 1), 1);
    Controller* second = ControllerTable::Find(1);
    ASSERT_NE(second, nullptr);
    Errors(*controller);

    GcodeFile file(second);
    GcodeStringArray array(second);
    EXPECT_EQ(file.Open((home.Path() / "missing.tap").string(), true), -33);
    EXPECT_EQ(array.Open((home.Path() / "missing.tap").string()), -33);
    EXPECT_EQ(file.Open(home.Path().string(), true), -8);
    EXPECT_TRUE(Errors(*second).empty());

    const std::string empty = Write("empty.tap", "");
    EXPECT_EQ(file.Open(empty, true), -5);
    EXPECT_EQ(array.Open(empty), -5);
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(file.CountLines(), 0);
    EXPECT_EQ(file.GetFileName(), "");
    EXPECT_EQ(Errors(*second), (std::vector<wxString>{"file is empty", "file is empty"}));
    EXPECT_TRUE(Errors(*controller).empty());
    tvCntlCleanup(1);
}

TEST_F(GcodeSourcesTest, OpeningAnotherFileReplacesTheFirst)
{
    GcodeFile file(controller);
    const std::string first = Write("first.tap", "G0\nG1\nG2\n");
    const std::string second = Write("second.tap", "M30\n");
    ASSERT_EQ(file.Open(first, true), 0);
    EXPECT_EQ(file.GetFileName(), first);
    ASSERT_EQ(file.Open(second, true), 0);
    EXPECT_EQ(file.GetFileName(), second);
    EXPECT_EQ(Lines(file), std::vector<wxString>{"M30"});
    file.Close();
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(file.GetFileName(), "");
    wxString out;
    EXPECT_EQ(file.ReadLine(0, out), -2);
}

TEST_F(GcodeSourcesTest, ReplaceLineWritesOnlyIntoAWritableMapping)
{
    const std::string path = Write("edit.tap", "G0 X1\r\nM30\r\n");
    GcodeFile file(controller);
    ASSERT_EQ(file.Open(path, true), 0);
    EXPECT_EQ(file.ReplaceLine(0, "G1"), -1);  // read-only
    ASSERT_EQ(file.Open(path, false), 0);
    EXPECT_EQ(file.ReplaceLine(0, "G0 X12"), -1);  // longer than the line
    EXPECT_EQ(file.ReplaceLine(-1, "G1"), -1);
    EXPECT_EQ(file.ReplaceLine(2, "G1"), -1);
    EXPECT_EQ(file.ReplaceLine(0, "G0 X2"), 0);
    EXPECT_EQ(file.ReplaceLine(1, "M2"), 0);
    file.Close();
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "G0 X2\r\nM20\r\n");
}

TEST_F(GcodeSourcesTest, FindLineNumberWrapsAroundAndIgnoresBlanksAndCase)
{
    GcodeString program(controller);
    program.SetText("G0\nG1\nN10 X1\nG2\nG3\nG4\nn 2\t0 g0\nN100\nN7\n");
    GcodeStringArray mdi(controller);
    mdi.SetText("G0\nn 1 0 g0\n");
    mdi.SplitLines();
    EXPECT_EQ(mdi.FindLineNumber(0, 10), 1);
    const struct {
        int start, n, line;
    } cases[] = {
        {5, 10, 2},   // lines 5 to the end first, then from the first line
        {0, 20, 6},   // "n 2<tab>0 g0" carries N20
        {7, 10, 2},   // N100 is not N10
        {8, 7, 8},    // the start line itself
        {100, 7, 8},  // a start past the end searches every line
        {0, 99, -1},
        {-1, 10, -1},  // a negative start is refused
    };
    for (const auto& c : cases)
        EXPECT_EQ(program.FindLineNumber(c.start, c.n), c.line) << c.start << " N" << c.n;
}

TEST_F(GcodeSourcesTest, FindLoopEndMatchesItsOwnLoopNumber)
{
    GcodeString program(controller);
    program.SetText("WHILE [#1 LT 3] DO 1\n"
                    "WHILE [#2 LT 3] DO 2\n"
                    "#2 = [#2 + 1]\n"
                    "N20 END 2\n"
                    "#1 = [#1 + 1]\n"
                    "e n d 1\n"
                    "M30\n");
    EXPECT_EQ(program.FindLoopEnd(0, 1), 5);
    EXPECT_EQ(program.FindLoopEnd(1, 2), 3);
    EXPECT_EQ(program.FindLoopEnd(3, 2), -1);  // the search starts after the WHILE line
    EXPECT_EQ(program.FindLoopEnd(0, 3), -1);
    EXPECT_EQ(program.FindLoopEnd(-1, 1), -1);
}

// A UTF-8 byte-order mark that an editor put before the first line is no part of it, in a file
// and in a program text; one later in a line stays. A file keeps its mark when a line is
// replaced.
TEST_F(GcodeSourcesTest, AByteOrderMarkBeforeTheFirstLineIsNoPartOfIt)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<wxString> expected = {"G0 X1", wxString::FromUTF8("G1 X2 (\xEF\xBB\xBF)")};
    GcodeString text(controller);
    ASSERT_EQ(text.SetUtf8(bom + "G0 X1\nG1 X2 (" + bom + ")\n"), 0);
    EXPECT_EQ(Lines(text), expected);
    ASSERT_EQ(text.SetText(wxString::FromUTF8(bom + "G0 X1\r\nG1 X2 (" + bom + ")")), 0);
    EXPECT_EQ(Lines(text), expected);

    GcodeFile file(controller);
    const std::string path = Write("bom.nc", bom + "G0 X1\r\nG1 X2 (" + bom + ")\r\n");
    ASSERT_EQ(file.Open(path, false), 0);
    EXPECT_EQ(Lines(file), expected);
    EXPECT_EQ(file.ReplaceLine(0, "G0 X9"), 0);
    file.Close();
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bom + "G0 X9\r\nG1 X2 (" + bom + ")\r\n");

    ASSERT_EQ(file.Open(Write("only-bom.nc", bom), true), 0);
    EXPECT_EQ(file.CountLines(), 0);
}

TEST_F(GcodeSourcesTest, LoopStartsAreForgottenWhenANewProgramIsLoaded)
{
    GcodeString program(controller);
    program.SetText("WHILE [1] DO 1\nEND 1\n");
    EXPECT_EQ(program.GetLoopStart(1), -1);
    program.SetLoopStart(0, 1);
    program.SetLoopStart(4, 1);  // a later WHILE replaces the earlier one
    EXPECT_EQ(program.GetLoopStart(1), 4);
    EXPECT_EQ(program.GetLineMaps().loop_map.size(), 1u);
    program.SetText("M30\n");
    EXPECT_EQ(program.GetLoopStart(1), -1);

    GcodeFile file(controller);
    file.SetLoopStart(3, 2);
    ASSERT_EQ(file.Open(Write("loop.tap", "M30\n"), true), 0);
    EXPECT_EQ(file.GetLoopStart(2), -1);
}

TEST_F(GcodeSourcesTest, ControllerOwnsOneSourceOfEachKind)
{
    EXPECT_EQ(controller->GetFileSource().GetOwner(), controller);
    EXPECT_EQ(controller->GetStringSource().GetOwner(), controller);
    EXPECT_EQ(controller->GetMdiSource().GetOwner(), controller);
    EXPECT_EQ(controller->GetCurrentSource(), &controller->GetFileSource());
}

// Sub-program calls: O1000 and O2000 live in "Subroutines"; the main program is a string.
class GcodeSubProgramTest : public GcodeSourcesTest {
protected:
    void SetUp() override
    {
        GcodeSourcesTest::SetUp();
        program = std::make_unique<GcodeString>(controller);
        program->SetText("G0 X0\nM98 P1000 L3\nN50 G0 X5\nM30\nO200\nN20 G1 X2\nM99\n");
        for (int i = 0; i < kSubLocalCount; ++i) state.parameters[i] = 100 + i;
        arguments.fill(MachineState::kVacant);
        arguments[1] = 7.0;
    }

    double Local(int i) const { return state.parameters[i]; }

    std::unique_ptr<GcodeString> program;
    std::array<double, kSubLocalCount> arguments{};
};

TEST_F(GcodeSubProgramTest, RepeatedCallRunsTheBodyAgainAndRestoresLocalsOnTheLastReturn)
{
    WriteSub(1000, "O1000\nG1 X#1\nM99\n");
    int line = 1;
    ASSERT_EQ(program->CallSub("", 1000, 3, -1, state, line, arguments.data()), 1);
    EXPECT_EQ(line, -1);  // the reader advances to the sub-program's first line
    EXPECT_EQ(program->GetActiveNumber(), 1);
    EXPECT_EQ(Local(1), 7.0);
    EXPECT_EQ(Local(0), MachineState::kVacant);
    wxString text;
    EXPECT_EQ(program->GetLine(1, text), 0);
    EXPECT_EQ(text, "G1 X#1");
    EXPECT_EQ(program->GetLineCount(), 3);
    EXPECT_EQ(program->GetFileName(), (std::filesystem::current_path() / "Subroutines" / "O1000").string());

    for (int pass = 2; pass <= 3; ++pass) {
        line = 2;
        EXPECT_EQ(program->ReturnSub(state, line, -1, true), 0) << "pass " << pass;
        EXPECT_EQ(line, -1);
        EXPECT_EQ(Local(1), 7.0);  // not restored between passes
    }
    line = 2;
    EXPECT_EQ(program->ReturnSub(state, line, -1, true), 1);
    EXPECT_EQ(line, 1);  // the reader goes on after the call
    EXPECT_EQ(program->GetActiveNumber(), 0);
    for (int i = 0; i < kSubLocalCount; ++i) EXPECT_EQ(Local(i), 100 + i) << "#" << i;
    EXPECT_EQ(program->ReturnSub(state, line, -1, true), -1);
    EXPECT_EQ(program->GetFileName(), "");
}

TEST_F(GcodeSubProgramTest, ASubProgramFileIsOpenedOnceAndAnsweredFromItsEntry)
{
    const std::string path = WriteSub(1000, "O1000\nM99\n");
    EXPECT_EQ(program->HasSub("O", 1000, -1, 0), 1);
    EXPECT_EQ(program->GetContainerCount(), 2);
    EXPECT_EQ(program->GetContainerLineCount(1), 2);
    std::filesystem::remove(path);  // found again without the file
    EXPECT_EQ(program->HasSub("O", 1000, -1, 0), 1);
    int line = 1;
    EXPECT_EQ(program->CallSub("", 1000, 1, -1, state, line, nullptr), 1);
    EXPECT_EQ(program->GetContainerCount(), 2);
    EXPECT_EQ(program->GetSubprograms().size(), 1u);
    EXPECT_EQ(Local(1), 101.0);  // no arguments: the locals stay

    EXPECT_EQ(program->HasSub("O", 3000, -1, 0), -1);
    EXPECT_EQ(program->GetActiveNumber(), 0);  // a missing file makes the program active again
    for (int i : {-1, 2}) EXPECT_EQ(program->GetContainerLineCount(i), 0) << i;

    program->ClearSubs();
    EXPECT_EQ(program->GetContainerCount(), 1);
    EXPECT_TRUE(program->GetSubprograms().empty());
    EXPECT_TRUE(program->GetCallStack().empty());
    EXPECT_EQ(program->HasSub("O", 1000, -1, 0), -1);
}

TEST_F(GcodeSubProgramTest, NestedReturnContinuesInTheCallingFile)
{
    WriteSub(1000, "O1000\nG1 X1\nM98 P2000\nG1 X3\nM99\n");
    WriteSub(2000, "O2000\nG1 X2\nM99\n");
    int line = 1;
    ASSERT_EQ(program->CallSub("", 1000, 1, -1, state, line, arguments.data()), 1);
    line = 2;  // the M98 P2000 line of O1000
    ASSERT_EQ(program->CallSub("", 2000, 1, -1, state, line, nullptr), 1);
    EXPECT_EQ(program->GetActiveNumber(), 2);
    EXPECT_EQ(program->GetCallStack().back()->caller->GetNumber(), 1);

    line = 2;
    EXPECT_EQ(program->ReturnSub(state, line, -1, true), 1);
    EXPECT_EQ(program->GetActiveNumber(), 1);
    EXPECT_EQ(line, 2);
    wxString text;
    ASSERT_EQ(program->GetLine(line + 1, text), 0);
    EXPECT_EQ(text, "G1 X3");
    EXPECT_EQ(Local(1), 7.0);  // O1000's arguments are back

    line = 4;
    EXPECT_EQ(program->ReturnSub(state, line, -1, true), 1);
    EXPECT_EQ(program->GetActiveNumber(), 0);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(Local(1), 101.0);
}

TEST_F(GcodeSubProgramTest, SubProgramsInTheProgramItselfAndReturnsToALabel)
{
    int line = 1;
    ASSERT_EQ(program->CallSub("", 200, 1, -1, state, line, nullptr), 0);  // same container
    EXPECT_EQ(line, 3);
    line = 6;
    EXPECT_EQ(program->ReturnSub(state, line, 50, true), 0);  // M99 P50
    EXPECT_EQ(line, 1);  // the line before N50

    line = 1;
    ASSERT_EQ(program->CallSub("", 200, 1, 20, state, line, nullptr), 0);  // O200 from N20
    EXPECT_EQ(line, 4);
    EXPECT_EQ(program->ReturnSub(state, line, 99, true), 0);  // no N99: back after the call
    EXPECT_EQ(line, 1);

    EXPECT_EQ(program->CallSub("", 200, 1, 99, state, line, nullptr), -1);  // label not found
    EXPECT_EQ(program->CallSub("", 4000, 1, -1, state, line, nullptr), -1);
}

TEST_F(GcodeSubProgramTest, LineSearchesReadTheActiveSubProgramFile)
{
    WriteSub(1000, "O1000\nN10 G1 X1\nM99\n");
    int line = 1;
    ASSERT_EQ(program->CallSub("", 1000, 1, -1, state, line, nullptr), 1);
    EXPECT_EQ(program->FindLineNumber(0, 10), 1);   // N10 of O1000
    EXPECT_EQ(program->FindLineNumber(0, 50), -1);  // N50 is the program's
}

TEST_F(GcodeSubProgramTest, AFileCalledByNameRunsFromItsFirstLineOrItsLabel)
{
    const std::string path = Write("probe.nc", "G1 X1\nN30 G1 X3\nM99\n");
    int line = 1;
    ASSERT_EQ(program->CallSub(path, -1, 1, -1, state, line, nullptr), 1);
    EXPECT_EQ(line, -1);
    EXPECT_EQ(program->GetFileName(), path);
    line = 2;
    ASSERT_EQ(program->ReturnSub(state, line, -1, true), 1);

    ASSERT_EQ(program->CallSub(path, -1, 1, 30, state, line, nullptr), 1);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(program->GetContainerCount(), 3);  // one file per entry

    EXPECT_EQ(program->CallSub((home.Path() / "none.nc").string(), -1, 1, -1, state, line, nullptr), -1);
    EXPECT_EQ(program->GetActiveNumber(), 0);
}

TEST_F(GcodeSubProgramTest, AScanPutsItsSavedStackBackAndItsOwnFramesAreFreed)
{
    WriteSub(1000, "O1000\nM98 P2000\nM99\n");
    WriteSub(2000, "O2000\nM99\n");
    int line = 1;
    ASSERT_EQ(program->CallSub("", 1000, 1, -1, state, line, nullptr), 1);
    GcodeCallPosition saved = program->SaveCallPosition();

    // The scan calls O2000 and returns from it, then returns from O1000 too.
    line = 1;
    ASSERT_EQ(program->CallSub("", 2000, 1, -1, state, line, nullptr), 1);
    const std::weak_ptr<GcodeCallFrame> scan_frame = program->GetCallStack().back();
    EXPECT_EQ(program->ReturnSub(state, line, -1, false), 1);
    EXPECT_EQ(program->ReturnSub(state, line, -1, false), 1);
    EXPECT_TRUE(program->GetCallStack().empty());
    EXPECT_TRUE(scan_frame.expired());

    program->RestoreCallPosition(std::move(saved));
    EXPECT_EQ(program->GetActiveNumber(), 1);
    line = 2;
    EXPECT_EQ(program->ReturnSub(state, line, -1, true), 1);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(program->GetActiveNumber(), 0);
}

}  // namespace
