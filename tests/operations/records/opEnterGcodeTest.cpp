/*
 * Checks how a block of G-code entered as free text is stored, validated and written out. Texts
 * pass through the job-line reader and writer, then through Validate, then through Generate with
 * and without comments. Results are compared byte for byte, because the text's own line ends and
 * the ones added around it differ.
 */
#include "operations/records/opEnterGcode.h"
#include "tests/operations/records/OperationTest.h"

namespace {

using UserGCode = OperationTest;

// The cast is unchecked, so op must hold UserGCodeParams. Returning a copy lets callers pass a
// temporary operation that dies with the expression.
std::string CodeOf(Operation& op)
{
    return static_cast<UserGCodeParams*>(op.GetData())->Code;
}

TEST(UserGCodeJobLine, LineFeedsTravelAsGraveAccents)
{
    auto back = ExpectJobLineRoundTrip(opEnterGcode({"G0 X1\nG0 X2"}), "UserGCode|G0 X1`G0 X2");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(CodeOf(*back), "G0 X1\nG0 X2");
    EXPECT_EQ(CodeOf(*CreateOperationFromJobLine("19|1|UserGCode|G0 X1~`M30")), "G0 X1\r\nM30");
    EXPECT_EQ(CodeOf(*CreateOperationFromJobLine("19|1|UserGCode")), "");
    EXPECT_EQ(CreateOperationFromJobLine("19|1|USERGCODE|G0"), nullptr);
}

// The line has no escape for "|": a text holding one would be cut there when read back, so
// validation refuses it; every other text passes unchecked.
TEST_F(UserGCode, OnlyABarIsRefused)
{
    EXPECT_EQ(CodeOf(*CreateOperationFromJobLine("19|1|UserGCode|G0 X1|G0 X2")), "G0 X1");
    EXPECT_EQ(opEnterGcode({"G0 X1|G0 X2"}).Validate(job, nullptr), kBarInTextMessage);
    for (const char* text : {"", "not G-code at all (((", "#<_x> = [1/0]\nM99"})
        EXPECT_EQ(opEnterGcode({text}).Validate(job, &tool), "") << text;
    opEnterGcode disabled({"a|b"});
    disabled.SetEnabled(false);
    EXPECT_EQ(disabled.Validate(job, &tool), "");
}

// Only the end of the text gets a \r\n; line feeds inside it stay bare.
TEST_F(UserGCode, TextPassesVerbatim)
{
    opEnterGcode op({"(my (own) code)\nG0 X1 Y2\nM00"});
    EXPECT_EQ(Generate(op), "(my (own) code)\nG0 X1 Y2\nM00\r\n");
    job.UseGcodeComments = true;
    EXPECT_EQ(Generate(op), "(***Start User G Code***)\r\n(my (own) code)\nG0 X1 Y2\nM00\r\n(***End User G Code***)\r\n");
}

TEST_F(UserGCode, EmptyTextIsOneEmptyLine)
{
    opEnterGcode op({""});
    EXPECT_EQ(Generate(op), "\r\n");
    job.UseGcodeComments = true;
    EXPECT_EQ(Generate(op), "(***Start User G Code***)\r\n\r\n(***End User G Code***)\r\n");
}

TEST_F(UserGCode, DisabledContributesNothing)
{
    opEnterGcode op({"M00"});
    // Generated once while enabled, so that the empty text after disabling shows earlier output is
    // no longer given out.
    Generate(op);
    op.SetEnabled(false);
    EXPECT_EQ(op.GetGcodeText(), "");
    EXPECT_EQ(Generate(op), "");
    auto copy = op.Clone();
    EXPECT_EQ(CodeOf(*copy), "M00");
}

}  // namespace
