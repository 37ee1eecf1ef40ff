// Texts of job-file lines: whatever a user types comes back exactly after a save and a reload,
// and the line breaks of job files written before literal "`" and "~" had an escape still read
// as line breaks.
#include "operations/base/JobLine.h"
#include "operations/params/EngraveParams.h"
#include "operations/records/opEngrave.h"
#include "operations/records/opEnterGcode.h"
#include "operations/records/opJobSettings.h"
#include "operations/records/opTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct TextCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string text;
};

// Prints the name because the texts hold line breaks and control characters that would garble a
// test list.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextRoundTrip : public testing::TestWithParam<TextCase> {};

// The operation read back from the complete job-file line of op.
std::unique_ptr<Operation> Reloaded(const Operation& op)
{
    auto back = CreateOperationFromJobLine(std::to_string(op.Type()) + "|1|" + op.GetJobLine());
    // ASSERT needs a function that returns void, so null is just reported here and callers assert
    // again before they use the pointer.
    EXPECT_NE(back, nullptr) << op.GetJobLine();
    return back;
}

TEST_P(TextRoundTrip, UserGCodeEngravedTextAndCustomCodeComeBackExactly)
{
    const std::string& text = GetParam().text;
    EXPECT_EQ(JobLine::UnescapeText(JobLine::EscapeText(text)), text);

    opEnterGcode code(UserGCodeParams{text});
    auto codeBack = Reloaded(code);
    ASSERT_NE(codeBack, nullptr);
    EXPECT_EQ(static_cast<UserGCodeParams*>(codeBack->GetData())->Code, text);

    EngraveParams engrave;
    engrave.Text = text;
    // The text sits between fixed parts, so an escape character at its end is followed by a plain
    // dot instead of the end of the field.
    engrave.FontFile = "fonts/" + text + ".chr";
    engrave.Height = 1;
    opEngrave letters(engrave);
    auto lettersBack = Reloaded(letters);
    ASSERT_NE(lettersBack, nullptr);
    const auto& e = *static_cast<EngraveParams*>(lettersBack->GetData());
    EXPECT_EQ(e.Text, text);
    EXPECT_EQ(e.FontFile, engrave.FontFile);
    EXPECT_EQ(e.RotAngle, 0);  // the field after the texts is not shifted

    JobSetup job;
    job.CustomCode = text;
    // Rapid stands four places after CustomCode on the line, so reading 1 back shows that the text
    // neither added nor lost a token.
    job.Rapid = 1;
    opJobSettings settings(job);
    auto settingsBack = Reloaded(settings);
    ASSERT_NE(settingsBack, nullptr);
    EXPECT_EQ(static_cast<JobSetup*>(settingsBack->GetData())->CustomCode, text);
    EXPECT_EQ(static_cast<JobSetup*>(settingsBack->GetData())->Rapid, 1);
}

TEST_P(TextRoundTrip, ToolDescriptionComesBackExactlyWhenItFits)
{
    const std::string& text = GetParam().text;
    ToolRecord tool;
    // Strictly less leaves a byte for the closing zero. The memcpy below does not write that zero,
    // so the test relies on a new record's array being zero-filled.
    ASSERT_LT(text.size(), sizeof tool.Description);
    std::memcpy(tool.Description, text.data(), text.size());
    opTool op(tool);
    auto back = Reloaded(op);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(static_cast<ToolRecord*>(back->GetData())->Description), text);
}

// The utf8 literal is split before its e because a hex escape takes in all hex digits that follow,
// and e is one of them.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextRoundTrip,
    testing::Values(TextCase{"plain", "G0 X1 Y2"}, TextCase{"empty", ""}, TextCase{"backquote", "a`b"},
                    TextCase{"tilde", "~"}, TextCase{"backquotes_and_tildes", "``~~`~"},
                    TextCase{"carriage_return", "a\rb"}, TextCase{"line_feed", "a\nb"},
                    TextCase{"crlf", "G0 X1\r\nG0 X2\r\n"},
                    TextCase{"mixed", "(note `a`)\r\nG0 X1 ~\n`\r~"},
                    TextCase{"escape_character", "\x1b"}, TextCase{"escape_before_backquote", "\x1b`\x1b~\x1b\x1b"},
                    TextCase{"escape_before_line_break", "a\x1b\nb\x1b\r"},
                    TextCase{"utf8", "Gr\xc3\xb6\xc3\x9f" "e \xe2\x9c\x93 `\xe2\x82\xac~"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(JobLineText, OldFilesKeepTheirLineBreaks)
{
    // Without an escape in front, ` reads as a line feed and ~` as a carriage return with a line
    // feed, which gives three lines here.
    auto op = CreateOperationFromJobLine("19|1|UserGCode|G0 X1`G0 X2~`M30");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(static_cast<UserGCodeParams*>(op->GetData())->Code, "G0 X1\nG0 X2\r\nM30");
    auto engrave = CreateOperationFromJobLine("9|1|ENGRAVE|0|0|1|AB`C~|0|-0.01|f.chr|0");
    ASSERT_NE(engrave, nullptr);
    EXPECT_EQ(static_cast<EngraveParams*>(engrave->GetData())->Text, "AB\nC\r");
}

TEST(JobLineText, LiteralBackquoteAndTildeAreWrittenAfterAnEscape)
{
    // The escape marks a literal ` or ~, while the bare pair at the end stands for the line break.
    // Reading depends on this difference: without the mark, the typed ` after a would come back as
    // a line feed.
    EXPECT_EQ(JobLine::EscapeText("a`b~c\r\n"), "a\x1b`b\x1b~c~`");
    EXPECT_EQ(JobLine::UnescapeText("a\x1b`b\x1b~c~`"), "a`b~c\r\n");
    // An escape at the very end has nothing to mark and stays.
    EXPECT_EQ(JobLine::UnescapeText("a\x1b"), "a\x1b");
}

TEST(JobLineText, ABarIsStillRefused)
{
    // A bar has no escaped form, so Validate has to stop it before it is saved; the check works
    // without a tool.
    opEnterGcode op(UserGCodeParams{"G0 X1 | G0 X2"});
    EXPECT_EQ(op.Validate(JobSetup{}, nullptr), kBarInTextMessage);
}

}  // namespace
