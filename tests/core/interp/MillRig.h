#pragma once
// An interpreter of a dialect on its own machine state, program source and canonical layer, for
// the dialects' tests: lines are executed one by one and the queued commands taken off in order.
#include "core/controller/Controller.h"
#include "core/program/GcodeString.h"
#include "core/interp/Canon.h"
#include "core/interp/MillInterpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

struct QueuedCommand {
    int code;
    std::vector<double> values;
    std::string text = {};
};

// The same commands, code and values, in the same order.
inline void ExpectSameCommands(const std::vector<QueuedCommand>& commands, const std::vector<QueuedCommand>& expected)
{
    ASSERT_EQ(commands.size(), expected.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].code, expected[i].code) << "command " << i;
        EXPECT_EQ(commands[i].values, expected[i].values) << "command " << i;
    }
}

template <class Dialect>
struct DialectRig {
    // Millimetre machine, feed 10, rotary rollover off.
    DialectRig() { interp.init_modal_state(210, 10.0, 0, 0, 0); }

    int Line(const std::string& text, int index = 0) { return interp.rs274ngc_execute(text.c_str(), index, false, 0); }
    // Executes a line as the run loops do, with its side effects (macro calls).
    int LiveLine(const std::string& text) { return interp.rs274ngc_execute(text.c_str(), 0, true, 0); }
    // Executes the lines in order; the first result other than 0 (or 0).
    int Lines(std::initializer_list<std::string> lines)
    {
        int index = 0;
        for (const auto& text : lines)
            if (const int result = Line(text, index++); result != 0) return result;
        return 0;
    }
    // Runs a program from the rig's source line by line, so that look-ahead scans read the
    // lines after the current one: the first result other than 0 (or 0). M2 and M30 end it, and
    // so does the line limit: the lines after it are only looked ahead at.
    int Run(const std::string& program, int line_limit = std::numeric_limits<int>::max())
    {
        source.SetText(wxString::FromUTF8(program));
        for (int index = 0; index < std::min(line_limit, source.GetLineCount()); ++index) {
            wxString text;
            source.GetLine(index, text);
            const int result = Line(text.utf8_str().data(), index);
            if (result == GCodeInterpreter::kProgramEnd) return 0;
            if (result != 0) return result;
        }
        return 0;
    }
    // Takes every queued command off, oldest first.
    std::vector<QueuedCommand> Take()
    {
        std::vector<QueuedCommand> out;
        while (auto command = canon.TakeFront()) {
            QueuedCommand taken{command->GetType(), {}, std::string(command->GetUtf8Text())};
            while (command->ValueCount() > 0) taken.values.push_back(command->PopValue());
            out.push_back(std::move(taken));
        }
        return out;
    }
    // The queued commands with that code, oldest first.
    std::vector<QueuedCommand> Take(int code)
    {
        std::vector<QueuedCommand> out;
        for (auto& command : Take())
            if (command.code == code) out.push_back(std::move(command));
        return out;
    }
    double& P(int number) { return state.parameters[std::size_t(number)]; }

    Controller controller;
    MachineState state;
    GcodeString source{&controller};
    Canon canon{&controller, &state};
    Dialect interp{&canon, &source, &state};
};

using MillRig = DialectRig<MillInterpreter>;
