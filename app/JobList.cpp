#include "app/JobList.h"

#include "common/MessageBox.h"
#include "operations/DepthPasses.h"

#include <wx/defs.h>

#include <utility>

namespace {
constexpr int kJobSettingsType = 1;
constexpr int kToolType = 2;
constexpr int kToolStrategyType = 20;

bool IsToolOrStrategy(int type)
{
    return type == kToolType || type == kToolStrategyType;
}
}  // namespace

Operation* JobList::FindOp(int row) const
{
    return row >= 0 && row < Count() ? ops[row].get() : nullptr;
}

void JobList::SetCurrentTool(const ToolRecord* t)
{
    if (t) tool = *t;
}

void JobList::ActivateToolAt(int row)
{
    if (Count() < 2) return;
    for (int r = std::min(row, Count() - 1); r >= 1; --r) {
        if (ops[r]->Type() != kToolType) continue;
        SetCurrentTool(static_cast<const ToolRecord*>(ops[r]->GetData()));
        for (int s = r; s < Count(); ++s)
            if (ops[s]->Type() == kToolStrategyType) ops[s]->GenerateGCode(Job(), tool);
        return;
    }
}

bool JobList::PassesValidation(Operation& op, const JobSetup& job, const ToolRecord& tool)
{
    const std::string message = op.Validate(job, &tool);
    if (message.empty()) return true;
    MessageBox::Show(message + "\rOperation will be disabled", "Invalid Entry", wxOK);
    op.SetEnabled(false);
    return false;
}

void JobList::ValidateAll()
{
    ActivateToolAt(1);
    for (auto& op : ops) {
        PassesValidation(*op, Job(), tool);
        if (op->Type() == kToolType && op->IsEnabled())
            SetCurrentTool(static_cast<const ToolRecord*>(op->GetData()));
    }
}

void JobList::RegenerateAll()
{
    ValidateAll();
    ActivateToolAt(1);
    for (auto& op : ops) {
        op->GenerateGCode(Job(), tool);
        if (op->Type() == kToolType && op->IsEnabled())
            SetCurrentTool(static_cast<const ToolRecord*>(op->GetData()));
    }
}

void JobList::GenerateAt(int row)
{
    Operation* op = FindOp(row);
    if (!op) return;
    ActivateToolAt(row);
    op->GenerateGCode(Job(), tool);
}

int JobList::CopyOp(int row)
{
    if (row < 2) return 0;
    Operation* original = FindOp(row);
    if (!original) return kNoRow;
    std::unique_ptr<Operation> copy = original->Clone();
    ActivateToolAt(row);
    if (PassesValidation(*copy, Job(), tool)) copy->GenerateGCode(Job(), tool);
    ops.insert(ops.begin() + row, std::move(copy));
    return 0;
}

void JobList::RegenerateIfToolOrStrategy(int typeA, int typeB)
{
    if (IsToolOrStrategy(typeA) || IsToolOrStrategy(typeB)) RegenerateAll();
}

int JobList::MoveOpUp(int row)
{
    if (row <= 0 || row >= Count()) return kNoRow;
    std::swap(ops[row], ops[row - 1]);
    RegenerateIfToolOrStrategy(ops[row]->Type(), ops[row - 1]->Type());
    return 0;
}

int JobList::MoveOpDown(int row)
{
    if (row < 0 || row + 1 >= Count()) return kNoRow;
    std::swap(ops[row], ops[row + 1]);
    RegenerateIfToolOrStrategy(ops[row]->Type(), ops[row + 1]->Type());
    return 0;
}

int JobList::DeleteOp(int row)
{
    if (!FindOp(row)) return kNoRow;
    const int type = ops[row]->Type();
    ops.erase(ops.begin() + row);
    if (type == kJobSettingsType) FindCurrentJob();  // never keep the record of a deleted operation
    if (type == kToolType) RegenerateAll();
    return 0;
}

int JobList::ToggleEnable(int row)
{
    Operation* op = FindOp(row);
    if (row < 2 || !op) return 0;
    if (op->IsEnabled()) {
        op->SetEnabled(false);
    } else {
        op->SetEnabled(true);
        RegenerateAll();
    }
    return 0;
}

void JobList::Append(std::unique_ptr<Operation> op)
{
    if (op->Type() == kJobSettingsType) job = static_cast<JobSetup*>(op->GetData());
    ops.push_back(std::move(op));
}

void JobList::Load(std::vector<std::unique_ptr<Operation>> loaded, const MachineLimits& maxima)
{
    Clear();
    for (auto& op : loaded) {
        if (op->Type() == kToolType) SetCurrentTool(static_cast<const ToolRecord*>(op->GetData()));
        Append(std::move(op));
    }
    if (job) {
        maxima.ApplyTo(*job);
        // The depth passes follow the loaded job's own strategy, not the last New Job's.
        SetZStepStrategy(job->Strategy);
    }
    RegenerateAll();
}

void JobList::Clear()
{
    ops.clear();
    job = nullptr;
}

void JobList::FindCurrentJob()
{
    job = nullptr;
    for (auto& op : ops)
        if (op->Type() == kJobSettingsType) job = static_cast<JobSetup*>(op->GetData());
}

std::string JobList::BuildProgramText() const
{
    size_t size = 0;
    for (const auto& op : ops) size += op->GetGcodeText().size();
    std::string text;
    text.reserve(size);
    for (const auto& op : ops) text += op->GetGcodeText();
    return text;
}

std::vector<std::string> JobList::JobLines() const
{
    std::vector<std::string> lines;
    lines.reserve(ops.size());
    for (const auto& op : ops)
        lines.push_back(Operation::FormatInt(op->Type()) + "|" + Operation::FormatBool(op->IsEnabled()) + "|" +
                        op->GetJobLine());
    return lines;
}

std::string JobList::TypeName(int type)
{
    const OperationType* t = FindOperationType(type);
    return t ? std::string(t->caption) : std::string("Operation Not found");
}

std::string ProgramListing(const std::string& program)
{
    return program + "M09 \r\n" + "M05 \r\n" + "M30 (end of file)\r\n";
}
