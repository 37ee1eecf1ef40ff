/*
 * Fills, clears and reads back one reusable command record. Assign empties the record before
 * storing the new code, state copy and values, so nothing from an earlier use carries over. Until
 * SetArgs gives a command its own argument block, the argument readers fall back on one shared
 * vacant block.
 */
#include "core/interp/CanonCommand.h"

#include "common/Text.h"
#include "core/machine/MachineState.h"

#include <algorithm>
#include <cstring>

CanonCommand::CanonCommand()
{
    Reset();
}

CanonCommand::CanonCommand(int code, const MachineState* state, std::initializer_list<double> initial)
{
    Assign(code, state, initial);
}

void CanonCommand::Assign(int code, const MachineState* state, std::initializer_list<double> initial)
{
    Reset();
    type = code;
    // With a null state the pointer stays null, because Reset has already dropped the earlier
    // copy.
    if (state) machine_state = std::make_unique<MachineState>(*state);
    values.assign(initial.begin(), initial.end());
}

CanonCommand::~CanonCommand() = default;

void CanonCommand::Reset()
{
    tag = kTag;
    type = 0;
    text.clear();
    values.clear();
    popped = 0;
    arguments.reset();
    machine_state.reset();
    pop_underflows = 0;
}

const CanonCommand::ArgumentBlock& CanonCommand::NoArguments()
{
    static const ArgumentBlock none = [] {
        ArgumentBlock block;
        block.values.fill(kVacant);
        block.flags.fill(0.0);
        return block;
    }();
    return none;
}

void CanonCommand::SetArgs(const double* source, const int* flags)
{
    if (!source && !flags) return;
    // Starting from the vacant block keeps the half not passed defined; on a later call that half
    // keeps its earlier contents.
    if (!arguments) arguments = std::make_unique<ArgumentBlock>(NoArguments());
    if (source) std::copy(source, source + kArgumentCount, arguments->values.begin());
    if (flags)
        std::transform(flags, flags + kArgumentCount, arguments->flags.begin(),
                       [](int flag) { return flag != 0 ? 1.0 : 0.0; });
}

bool CanonCommand::HasArgs() const
{
    const ArgumentBlock& block = Arguments();
    // A value in slots 1 to 33 counts only through its flag, slot 0 also by value alone.
    return block.values[0] != kVacant ||
           std::any_of(block.flags.begin(), block.flags.end(), [](double flag) { return flag != 0.0; });
}

std::array<double, CanonCommand::kArgumentCount> CanonCommand::GivenArgs() const
{
    const ArgumentBlock& block = Arguments();
    std::array<double, kArgumentCount> given = block.values;
    // Slot 5 holding 2.5 with flag 0.0 comes out as kVacant; slot 0 is skipped, so its flag is not
    // consulted.
    for (std::size_t i = 1; i < given.size(); ++i)
        if (block.flags[i] == 0.0) given[i] = kVacant;
    return given;
}

void CanonCommand::SetText(const wxString& source)
{
    const wxScopedCharBuffer utf8 = source.utf8_str();
    std::string_view kept = Text::Utf8Prefix(std::string_view(utf8.data(), utf8.length()), kTextSize - 1);
    // Without a zero byte, find returns npos and substr keeps the whole prefix.
    text.assign(kept.substr(0, kept.find('\0')));  // the text ends at a zero byte
}

std::string_view CanonCommand::GetUtf8Text() const
{
    return text;
}

wxString CanonCommand::GetText() const
{
    const std::string_view bytes = GetUtf8Text();
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

