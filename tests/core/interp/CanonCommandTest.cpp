// A canonical command: its values, text, argument block and state copy.
#include "core/machine/MachineState.h"
#include "core/interp/CanonCodes.h"
#include "core/interp/CanonCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Values leave the command first in, first out: 1.5 was first in the list and is the first one
// popped. Three pops for three values leave the underflow count at 0, which tells a normal drain
// from one that ran past the end.
TEST(CanonCommandTest, ValuesComeOutInTheOrderTheyWentIn)
{
    CanonCommand command(TV_CANON_STRAIGHT_FEED, nullptr, {1.5, -2.0, 3.25});
    EXPECT_EQ(command.GetType(), 1);
    EXPECT_STREQ(command.GetTag(), "TVCMD");
    EXPECT_EQ(command.ValueCount(), 3u);
    EXPECT_EQ(command.PopValue(), 1.5);
    EXPECT_EQ(command.PopValue(), -2.0);
    EXPECT_EQ(command.PopValue(), 3.25);
    EXPECT_EQ(command.PopUnderflows(), 0);
}

// A default command has type 0 and a null state. Popping it neither throws nor stops at the first
// fault: each pop answers -DBL_MAX and adds one to the count, so two pops give 2.
TEST(CanonCommandTest, PoppingAnEmptyQueueAnswersTheEmptyValueAndCountsTheFault)
{
    CanonCommand command;
    EXPECT_EQ(command.GetType(), 0);
    EXPECT_EQ(command.GetMachineState(), nullptr);
    EXPECT_EQ(command.PopValue(), -DBL_MAX);
    EXPECT_EQ(command.PopValue(), -DBL_MAX);
    EXPECT_EQ(command.PopUnderflows(), 2);
}

TEST(CanonCommandTest, PeekingLeavesTheValuesForTheRunner)
{
    CanonCommand command(TV_CANON_DWELL, nullptr, {0.5, 7.0});
    // The index counts from the present front, not from the values first given. After 0.5 is
    // popped, 7.0 moves from index 1 to index 0.
    EXPECT_EQ(command.PeekValue(1), 7.0);
    EXPECT_EQ(command.PeekValue(0), 0.5);
    EXPECT_EQ(command.PopValue(), 0.5);
    EXPECT_EQ(command.PeekValue(0), 7.0);
    // Looking past the end answers kVacant and, unlike PopValue on an empty queue, leaves the
    // underflow count alone.
    EXPECT_EQ(command.PeekValue(1), CanonCommand::kVacant);
    EXPECT_EQ(command.ValueCount(), 1u);
    EXPECT_EQ(command.PopUnderflows(), 0);
}

TEST(CanonCommandTest, TextIsCutToWholeCharactersWithin1023Bytes)
{
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        const char* name;
        std::string text;
        std::string stored;
    } cases[] = {
        {"short text is kept", "(tool 1) \xC3\xA9t\xC3\xA9", "(tool 1) \xC3\xA9t\xC3\xA9"},
        {"exactly 1023 bytes", std::string(1023, 'a'), std::string(1023, 'a')},
        {"1024 plain bytes lose one", std::string(1024, 'b'), std::string(1023, 'b')},
        // 1022 bytes then a 3-byte character: the character would end at byte 1025.
        {"a character across the limit is dropped whole", std::string(1022, 'c') + euro, std::string(1022, 'c')},
        {"a character ending at 1023 stays", std::string(1020, 'd') + euro + "x", std::string(1020, 'd') + euro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanonCommand command;
        // The length is passed along, so wxString decodes exactly the bytes of the case before
        // SetText encodes and cuts them.
        command.SetText(wxString::FromUTF8(c.text.data(), c.text.size()));
        EXPECT_EQ(std::string(command.GetUtf8Text()), c.stored);
        EXPECT_EQ(command.GetText(), wxString::FromUTF8(c.stored.data(), c.stored.size()));
    }
}

TEST(CanonCommandTest, SettingTextAgainReplacesAllOfIt)
{
    CanonCommand command;
    command.SetText("a longer comment");
    command.SetText("m6");
    EXPECT_EQ(std::string(command.GetUtf8Text()), "m6");
    EXPECT_TRUE(command.HasText());
}

TEST(CanonCommandTest, ArgumentsAreCopiedAndFlagsBecomeZeroOrOne)
{
    CanonCommand command;
    EXPECT_FALSE(command.HasArgs());
    // The argument block can be read before SetArgs was called; its slots then hold the vacant
    // value.
    EXPECT_EQ(command.GetArgs()[33], -DBL_MAX);

    double arguments[CanonCommand::kArgumentCount];
    int flags[CanonCommand::kArgumentCount];
    for (int i = 0; i < CanonCommand::kArgumentCount; ++i) {
        arguments[i] = i * 0.5;
        flags[i] = i % 3 == 0 ? 7 : 0;  // any non-zero flag is "given"
    }
    // Either pointer may be null, and a null block leaves that half as it was. The two calls
    // therefore add up: the second brings the flags and must keep the arguments of the first.
    command.SetArgs(arguments, nullptr);
    EXPECT_EQ(command.GetArgFlags()[3], 0.0);  // flags untouched without a flag block
    command.SetArgs(nullptr, flags);
    for (int i = 0; i < CanonCommand::kArgumentCount; ++i) {
        EXPECT_EQ(command.GetArgs()[i], i * 0.5);
        EXPECT_EQ(command.GetArgFlags()[i], i % 3 == 0 ? 1.0 : 0.0);
    }
    EXPECT_TRUE(command.HasArgs());
}

TEST(CanonCommandTest, FlagsGivenAloneLeaveEveryArgumentVacant)
{
    CanonCommand command;
    int flags[CanonCommand::kArgumentCount] = {};
    flags[5] = 1;
    command.SetArgs(nullptr, flags);
    for (int i = 0; i < CanonCommand::kArgumentCount; ++i) {
        EXPECT_EQ(command.GetArgs()[i], -DBL_MAX) << i;
        EXPECT_EQ(command.GetArgFlags()[i], i == 5 ? 1.0 : 0.0) << i;
    }
    EXPECT_TRUE(command.HasArgs());
    // GivenArgs can be indexed even when only flags were set, and answers the vacant value for
    // slot 5 although its flag is 1.
    EXPECT_EQ(command.GivenArgs()[5], -DBL_MAX);
}

// MachineState holds pointers into its own parameters array, so a plain member-by-member copy
// would still point into the source. The copy must aim them at its own array, or later changes by
// the builder would reach a command already queued.
TEST(CanonCommandTest, TheStateCopyIsIndependentOfTheBuildersState)
{
    MachineState state;
    *state.position_z = 4.0;
    // The state is copied during construction: position_z is 4.0 here, and the 9.0 written
    // afterwards must not show in the command.
    CanonCommand command(TV_CANON_STRAIGHT_TRAVERSE, &state);
    *state.position_z = 9.0;

    MachineState* copy = command.GetMachineState();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &state);
    EXPECT_EQ(*copy->position_z, 4.0);
    // The copy's references point into its own parameters.
    EXPECT_EQ(copy->position_z, &copy->parameters[5023]);
}

}  // namespace
