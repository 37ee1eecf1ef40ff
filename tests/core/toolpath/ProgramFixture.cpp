/*
 * Gives the controller's file executor a small dialect that turns program blocks into canon moves,
 * then loads programs, starts generations and reads errors and records back through the exported
 * functions. SetUp has to install the dialect before a program is generated. Generation runs apart
 * from the test's thread, so the helpers either block until it ends or poll it against a deadline.
 */
#include "tests/core/toolpath/ProgramFixture.h"

#include "core/exec/GcodeExec.h"
#include "core/interp/Canon.h"

#include <chrono>
#include <memory>
#include <thread>

int MotionTestInterpreter::execute_block(GCodeBlock& block, MachineState& state)
{
    if (on_block) on_block(state.line_number);
    // Other codes of this group leave the motion unchanged, and unnamed axes keep their position:
    // after "G1 X1", a line "Y2" feeds to X1 Y2.
    if (block.g_modes[1] == 0 || block.g_modes[1] == 10) motion = block.g_modes[1];
    const bool moves = block.Has(GCodeBlock::X) || block.Has(GCodeBlock::Y) || block.Has(GCodeBlock::Z);
    if (block.Has(GCodeBlock::X)) position[0] = block.x_number;
    if (block.Has(GCodeBlock::Y)) position[1] = block.y_number;
    if (block.Has(GCodeBlock::Z)) position[2] = block.z_number;
    if (moves && motion == 0)
        canon->StraightTraverse(position[0], position[1], position[2], 0, 0, 0, 1, Canon::kAllAxes, 0);
    else if (moves)
        canon->StraightFeed(position[0], position[1], position[2], 0, 0, 0, 1, Canon::kAllAxes, 0, Canon::kFeedKind);
    if (block.m_modes[4] == 2 || block.m_modes[4] == 30) {
        canon->ProgramEnd();
        return kProgramEnd;
    }
    return TestInterpreter::execute_block(block, state);
}

void ProgramFixture::SetUp()
{
    ControllerFixture::SetUp();
    GcodeExec& exec = *Cntl().GetFileExec();
    auto made = std::make_unique<MotionTestInterpreter>(exec.GetCanon(), exec.GetSource(), &Cntl().CurrentState());
    made->init_modal_state(210, 10.0, 0, 0, 0);
    // The raw pointer is taken before ownership passes to the executor, so it is valid only while
    // the executor keeps this interpreter.
    dialect = made.get();
    exec.SetInterpreter(std::move(made));
}

void ProgramFixture::Generate(const std::string& program)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    Path().WaitForGeneration();
}

bool GenerationEndsByItself(ToolPath& path)
{
    constexpr auto kGiveUpAfter = std::chrono::minutes(1);
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
    while (path.IsGenerating() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Read before the stop, which would otherwise make a timeout look like a normal end.
    const bool ended = !path.IsGenerating();
    path.StopGeneration();
    return ended;
}

bool ProgramFixture::GenerateOrGiveUp(const std::string& program)
{
    // ASSERT macros need a void function, so failures here are recorded and the wait still runs.
    EXPECT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
    EXPECT_EQ(tvToolPathGenerate(kInstance), 0);
    return GenerationEndsByItself(Path());
}

std::vector<std::string> ProgramFixture::Errors()
{
    std::vector<std::string> errors;
    char text[2048];
    while (tvCntlGetLastError(kInstance, text, sizeof text) == 0) errors.push_back(text);
    return errors;
}

int ProgramFixture::RecordCount()
{
    // Indexes start at 0, so the first one refused equals the number of records.
    int count = 0;
    void* record = nullptr;
    while (tvToolPathGetExecution(kInstance, count, &record, nullptr) == 0) ++count;
    return count;
}

const ToolPathDisplayRecord& ProgramFixture::Record(int index)
{
    void* record = nullptr;
    int size = 0;
    EXPECT_EQ(tvToolPathGetExecution(kInstance, index, &record, &size), 0);
    EXPECT_EQ(size, 68);
    return *static_cast<const ToolPathDisplayRecord*>(record);
}
