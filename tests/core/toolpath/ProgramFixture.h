#pragma once
// A controller whose file executor runs a small test dialect: G0 and G1 with X, Y and Z queue
// straight moves, M2 and M30 end the program; everything else is the interpreter base's
// (parameters, expressions, WHILE loops). Helpers load programs and wait for generations.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/toolpath/ToolPath.h"
#include "tests/core/ControllerFixture.h"
#include "tests/core/interp/TestInterpreter.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// Waits for the end of the generation; a generation still running after a minute is aborted
// and false is returned, so that a program that is never stopped fails its test instead of
// hanging it.
bool GenerationEndsByItself(ToolPath& path);

class MotionTestInterpreter : public TestInterpreter {
public:
    using TestInterpreter::TestInterpreter;
    int execute_block(GCodeBlock& block, MachineState& state) override;

    // Called first for every block, on the generation worker, with the block's line index.
    std::function<void(int line)> on_block;

private:
    std::array<double, 3> position{};
    int motion = 0;  // G code times ten: 0 rapid, 10 feed
};

class ProgramFixture : public ControllerFixture {
protected:
    void SetUp() override;

    Controller& Cntl() { return *ControllerTable::Find(kInstance); }
    ToolPath& Path() { return *Cntl().GetToolPath(); }
    MotionTestInterpreter& Dialect() { return *dialect; }
    double& P(int number) { return Cntl().CurrentState().parameters[number]; }

    // Loads the text (lines joined with "\n"), asks for a generation and waits for its end.
    void Generate(const std::string& program);
    // Loads the text, asks for a generation and returns GenerationEndsByItself.
    bool GenerateOrGiveUp(const std::string& program);
    // The texts of the error list, oldest first; the list is emptied.
    std::vector<std::string> Errors();
    // Display records of the last generation, through the exported function.
    int RecordCount();
    const ToolPathDisplayRecord& Record(int index);

    // A program that never ends by itself.
    static constexpr const char* kEndless = "#100=7\nWHILE [1 EQ 1] DO1\nG1 X1\nG1 X2\nEND1\n";

    MotionTestInterpreter* dialect = nullptr;
};
