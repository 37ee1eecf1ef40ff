#pragma once
// One queued machine action: a TV_CANON_ code, its numeric values in the order the builder
// pushed them, an optional UTF-8 text, the macro argument block and (unless the layer queues
// for a preview, which never reads it) a private copy of the interpreter's machine state as it
// stood when the command was built.
#include <boost/container/small_vector.hpp>
#include <wx/string.h>

#include <array>
#include <cfloat>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

class MachineState;

class CanonCommand {
public:
    static constexpr int kArgumentCount = 34;
    static constexpr std::size_t kTextSize = 1024;  // at most 1,023 bytes of text and a zero
    static constexpr double kVacant = -DBL_MAX;     // an argument (or value) not given
    static constexpr const char* kTag = "TVCMD";

    // Code 0, no state copy, no values.
    CanonCommand();
    // The state is copied when it is not null; the values are queued in order.
    CanonCommand(int code, const MachineState* state, std::initializer_list<double> values = {});
    // Makes this command what the constructor makes of the same arguments, reusing its storage.
    void Assign(int code, const MachineState* state, std::initializer_list<double> values);
    ~CanonCommand();
    CanonCommand(const CanonCommand&) = delete;
    CanonCommand& operator=(const CanonCommand&) = delete;

    const char* GetTag() const { return tag; }
    int GetType() const { return type; }

    // Copies the 34 argument values when given, and turns the 34 set flags into 0.0 or 1.0
    // when given.
    void SetArgs(const double* arguments, const int* flags);
    const std::array<double, kArgumentCount>& GetArgs() const { return Arguments().values; }
    const std::array<double, kArgumentCount>& GetArgFlags() const { return Arguments().flags; }
    // True when the block is passed on to a called sub-program: the first argument (which no
    // word fills; M98 marks its call there) is not vacant, or the block gave an argument.
    bool HasArgs() const;
    // The arguments a called sub-program receives: those the block gave, the others vacant
    // whatever an earlier block left in them; the first as it stands.
    std::array<double, kArgumentCount> GivenArgs() const;

    // Stores the text's UTF-8 form, cut to 1,023 bytes without splitting a character.
    void SetText(const wxString& text);
    wxString GetText() const;
    std::string_view GetUtf8Text() const;
    bool HasText() const { return !text.empty(); }

    // Removes and returns the front value; an empty queue answers the empty value (-DBL_MAX)
    // and counts the fault, so a reader that pops too many gets a defined "not given".
    double PopValue()
    {
        if (popped == values.size()) {
            ++pop_underflows;
            return kVacant;
        }
        return values[popped++];
    }
    std::size_t ValueCount() const { return values.size() - popped; }
    // The i-th value not yet taken off, left in place; past the last one the empty value. An
    // observer reads a queued command with it before the runner takes the values off.
    double PeekValue(std::size_t i) const { return i < ValueCount() ? values[popped + i] : kVacant; }
    int PopUnderflows() const { return pop_underflows; }

    // The state copy made at construction, or null.
    MachineState* GetMachineState() const { return machine_state.get(); }

private:
    struct ArgumentBlock {
        std::array<double, kArgumentCount> values;
        std::array<double, kArgumentCount> flags;
    };
    // Every argument vacant and no flag set: the block of a command that was given none.
    static const ArgumentBlock& NoArguments();
    const ArgumentBlock& Arguments() const { return arguments ? *arguments : NoArguments(); }

    void Reset();

    const char* tag;
    int type;
    // A motion carries a dozen values: held in the command itself, not in an allocation of
    // their own.
    static constexpr std::size_t kHeldValues = 16;
    boost::container::small_vector<double, kHeldValues> values;
    std::size_t popped = 0;  // values taken off the front
    // Made by SetArgs: most commands carry no arguments, and the block is most of a command.
    std::unique_ptr<ArgumentBlock> arguments;
    std::unique_ptr<MachineState> machine_state;
    std::string text;  // at most kTextSize - 1 bytes, no zero byte
    int pop_underflows = 0;
};
