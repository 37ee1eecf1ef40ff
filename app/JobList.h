#pragma once
// The job being edited: an ordered list of operations with the current job settings and the
// current tool, and the rules of what is written again after each change. No window here: the
// main frame shows the list and hands the program to the preview.
#include "app/MachineLimits.h"
#include "operations/Operation.h"

#include <memory>
#include <string>
#include <vector>

class JobList {
public:
    // Refusal code of the list operations: no operation at that row.
    static constexpr int kNoRow = -100;

    int Count() const { return static_cast<int>(ops.size()); }
    // The operation at a row, or null outside the list.
    Operation* FindOp(int row) const;
    // The job settings of the list (the last job-settings operation), or null when none.
    JobSetup* CurrentJob() const { return job; }
    const ToolRecord& CurrentTool() const { return tool; }
    // Copies the tool into the current tool; null changes nothing.
    void SetCurrentTool(const ToolRecord* t);

    // Makes the nearest tool at or above the row (row 0 excepted) current, with every tool
    // strategy from that tool to the end of the list applied to it, as they write their G-code.
    void ActivateToolAt(int row);
    // Validates every operation; a failure is shown under "Invalid Entry" and disables it.
    void ValidateAll();
    // Validates, then writes every operation's G-code, each with the tool above it.
    void RegenerateAll();
    // Writes one operation's G-code with the tool above it: after an add or an edit of an
    // operation that is neither the job settings, a tool nor a tool strategy.
    void GenerateAt(int row);

    // Puts an enabled copy before the operation (rows 0 and 1 are never copied). The copy is
    // validated like a full regeneration: an invalid one is reported and disabled.
    int CopyOp(int row);
    // Swaps with the neighbour; everything is written again when a tool or tool strategy moved.
    int MoveOpUp(int row);
    int MoveOpDown(int row);
    // Removes the operation; everything is written again when it was a tool.
    int DeleteOp(int row);
    // Disables (nothing written again) or enables (everything written again); rows 0 and 1 stay.
    int ToggleEnable(int row);

    // Where the move buttons may move the selected row: nothing moves from or into rows 0 and 1.
    static bool CanMoveUp(int row) { return row > 2; }
    bool CanMoveDown(int row) const { return row > 1 && row < Count() - 1; }

    void Append(std::unique_ptr<Operation> op);
    // Replaces the job by the operations of a job file: the last job-settings operation becomes
    // the current job, its Z-step strategy the process's, and the machine's maxima replace the
    // job's own; then everything is written again.
    void Load(std::vector<std::unique_ptr<Operation>> loaded, const MachineLimits& maxima);
    // Empties the list; no current job afterwards.
    void Clear();

    // The G-code of the enabled operations in list order, with nothing between them.
    std::string BuildProgramText() const;
    // The job-file lines, "type|enabled|" and the operation's own line each.
    std::vector<std::string> JobLines() const;

    // The caption of an operation type in the list, "Operation Not found" for other numbers.
    static std::string TypeName(int type);

private:
    // Shows the failed check and disables the operation; true when it passed.
    static bool PassesValidation(Operation& op, const JobSetup& job, const ToolRecord& tool);
    void RegenerateIfToolOrStrategy(int typeA, int typeB);
    // The job that validations and emitters read: the current one, or empty settings.
    const JobSetup& Job() const { return job ? *job : noJob; }
    void FindCurrentJob();

    std::vector<std::unique_ptr<Operation>> ops;
    JobSetup* job = nullptr;
    JobSetup noJob;
    ToolRecord tool;
};

// The listing of a program as the ".tap" file holds it: the program and the three end lines.
std::string ProgramListing(const std::string& program);
