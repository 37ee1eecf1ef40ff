#include "app/JobList.h"

#include "common/MessageBox.h"
#include "operations/base/DepthPasses.h"
#include "operations/base/JobLine.h"
#include "operations/params/ToolStrategyRecord.h"

#include <wx/defs.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {
constexpr int kJobSettingsType = 1;
constexpr int kToolType = 2;
constexpr int kUserGcodeType = 19;
constexpr int kToolStrategyType = 20;

bool IsToolOrStrategy(int type)
{
    return type == kToolType || type == kToolStrategyType;
}

// Every operation but these cuts with the current tool's size and cutting data.
bool CutsWithTool(int type)
{
    return type != kJobSettingsType && !IsToolOrStrategy(type) && type != kUserGcodeType;
}
// An enabled tool becomes the tool (true), an enabled strategy's cutting data go into it.
bool TakeTool(Operation& op, ToolRecord& tool)
{
    if (!op.IsEnabled()) return false;
    if (op.Type() == kToolType) tool = *static_cast<const ToolRecord*>(op.GetData());
    if (op.Type() == kToolStrategyType) static_cast<const ToolStrategyRecord*>(op.GetData())->ApplyTo(tool);
    return op.Type() == kToolType;
}
}  // namespace

Operation* JobList::FindOp(int row) const
{
    return row >= 0 && row < Count() ? ops[row].get() : nullptr;
}

const ToolRecord* JobList::LastTool() const
{
    for (auto op = ops.rbegin(); op != ops.rend(); ++op)
        if ((*op)->Type() == kToolType && (*op)->IsEnabled()) return static_cast<const ToolRecord*>((*op)->GetData());
    return nullptr;
}

void JobList::SetCurrentTool(const ToolRecord* t)
{
    if (!t) return;
    tool = *t;
    hasTool = true;
}

// A disabled tool or strategy, whether the user or validation disabled it, hands nothing on:
// cutting with a tool that was refused is what validation is there to prevent. Strategies at or
// below the row are left alone: an operation cuts with what stands above it, as a full
// regeneration gives it.
void JobList::ActivateToolAt(int row)
{
    for (int r = std::min(row, Count() - 1); r >= 1; --r) {
        if (ops[r]->Type() != kToolType || !ops[r]->IsEnabled()) continue;
        SetCurrentTool(static_cast<const ToolRecord*>(ops[r]->GetData()));
        for (int s = r; s < row; ++s)
            if (ops[s]->Type() == kToolStrategyType) ops[s]->GenerateGCode(Job(), tool);
        return;
    }
    tool = ToolRecord{};
    hasTool = false;
}

void JobList::FollowTool(Operation& op)
{
    if (TakeTool(op, tool)) hasTool = true;
}

bool JobList::PassesValidation(int row, std::vector<Refusal>& refusals)
{
    Operation& op = *ops[row];
    const bool refusedBefore = refused.erase(&op) > 0;
    if (refusedBefore) op.SetEnabled(true);
    // Without a tool the operation's own checks would judge it by an empty tool's size.
    const bool wantsTool = op.IsEnabled() && CutsWithTool(op.Type()) && !hasTool;
    std::string message = wantsTool ? std::string(kNoToolMessage) : op.Validate(Job(), &tool);
    if (message.empty()) return true;
    op.SetEnabled(false);
    refused.emplace(&op, message);
    if (!refusedBefore) refusals.push_back({row, op.Type(), message});
    return false;
}

void JobList::Report(const std::vector<Refusal>& refusals)
{
    if (refusals.empty()) return;
    std::string text;
    for (const Refusal& r : refusals)
        text += "Row " + std::to_string(r.row + 1) + ", " + TypeName(r.type) + ": " + r.message + "\r";
    text += refusals.size() == 1 ? "Operation will be disabled" : "These operations will be disabled";
    MessageBox::Show(text, "Invalid Entry", wxOK);
}

// The tool state follows the list as the generation will: a tool counts only after it passed.
void JobList::ValidateAll()
{
    std::vector<Refusal> refusals;
    tool = ToolRecord{};
    hasTool = false;
    for (int row = 0; row < Count(); ++row) {
        PassesValidation(row, refusals);
        FollowTool(*ops[row]);
    }
    Report(refusals);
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
    if (!FindOp(row)) return;
    ActivateToolAt(row);
    std::vector<Refusal> refusals;
    if (PassesValidation(row, refusals)) ops[row]->GenerateGCode(Job(), tool);
    Report(refusals);
}

int JobList::CopyOp(int row)
{
    if (row < 2) return 0;
    Operation* original = FindOp(row);
    if (!original) return kNoRow;
    ops.insert(ops.begin() + row, original->Clone());
    GenerateAt(row);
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
    // Lines kept after it now follow the operation before it.
    const Operation* before = row > 0 ? ops[row - 1].get() : nullptr;
    for (auto& line : kept)
        if (line.first == ops[row].get()) line.first = before;
    refused.erase(ops[row].get());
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
        refused.erase(op);  // enabled by the user: a failure is news again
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

void JobList::Load(std::vector<std::unique_ptr<Operation>> loaded, const MachineLimits& maxima,
                   const std::vector<KeptLine>& unread)
{
    Clear();
    for (const KeptLine& line : unread) {
        const size_t before = std::min(line.opsBefore, loaded.size());
        kept.emplace_back(before == 0 ? nullptr : loaded[before - 1].get(), line.text);
    }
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
    refused.clear();
    kept.clear();
}

void JobList::FindCurrentJob()
{
    job = nullptr;
    for (auto& op : ops)
        if (op->Type() == kJobSettingsType) job = static_cast<JobSetup*>(op->GetData());
}

std::string JobList::WhyNoProgram() const
{
    for (const auto& op : ops) {
        if (op->GetData() != job || op->IsEnabled()) continue;
        const auto it = refused.find(op.get());
        const std::string state =
            it != refused.end() ? "The Job Settings were refused: " + it->second : "The Job Settings are disabled";
        return state + "\rNo program is written without its header";
    }
    return {};
}

std::string JobList::BuildProgramText() const
{
    if (!WhyNoProgram().empty()) return {};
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
    lines.reserve(ops.size() + kept.size());
    std::unordered_map<const Operation*, std::vector<const std::string*>> keptAt;
    for (const auto& line : kept) keptAt[line.first].push_back(&line.second);
    auto keptAfter = [&](const Operation* op) {
        if (const auto it = keptAt.find(op); it != keptAt.end())
            for (const std::string* line : it->second) lines.push_back(*line);
    };
    keptAfter(nullptr);
    // The tools as validation follows them, for what each refused operation is checked with.
    ToolRecord current;
    bool hasCurrent = false;
    for (const auto& op : ops) {
        const bool wasRefused = refused.contains(op.get());
        // A refused operation that its four-decimal line would let pass keeps its numbers whole,
        // so that the reopened job refuses it too.
        const bool whole = wasRefused && op->PassesOnceSaved(Job(), hasCurrent ? &current : nullptr);
        lines.push_back(JobLine::FormatInt(op->Type()) + "|" + JobLine::FormatBool(op->IsEnabled() || wasRefused) +
                        "|" + (whole ? op->GetWholeJobLine() : op->GetJobLine()));
        keptAfter(op.get());
        hasCurrent = TakeTool(*op, current) || hasCurrent;
    }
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
