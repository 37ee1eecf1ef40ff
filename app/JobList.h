#pragma once
// The job being edited: an ordered list of operations with the current job settings and the
// current tool, and the rules of what is written again after each change. No window here: the
// main frame shows the list and hands the program to the preview.
#include "app/MachineLimits.h"
#include "operations/base/UnitSystem.h"
#include "operations/records/Operation.h"

#include <memory>
#include <map>
#include <string>
#include <vector>

// A line of a job file that gave no operation (an operation this version cannot read): kept so
// that saving the job writes it back where it stood, after the operations read before it.
struct KeptLine {
    int lineNumber = 0;    // 1-based, in the file it came from
    size_t opsBefore = 0;  // operations read from the lines above it
    std::string text;
    std::string reason;    // why it gave no operation, when the operation's class could tell
};

class JobList {
public:
    // Refusal code of the list operations: no operation at that row.
    static constexpr int kNoRow = -100;
    // Why an operation that cuts is refused when no valid tool comes before it.
    static constexpr const char* kNoToolMessage = "No enabled tool comes before this operation";

    int Count() const { return static_cast<int>(ops.size()); }
    // The operation at a row, or null outside the list.
    Operation* FindOp(int row) const;
    // The job settings of the list (the last job-settings operation), or null when none.
    JobSetup* CurrentJob() const { return job; }
    // The current job's units; inches without a job.
    int Units() const { return job ? job->Units : UnitSystem::kInch; }
    const ToolRecord& CurrentTool() const { return tool; }
    // Whether the current tool comes from an enabled, valid tool (or was set by the caller).
    bool HasCurrentTool() const { return hasTool; }
    // The tool an operation appended now would cut with: the last enabled tool row's record (a
    // refused tool is disabled), or null.
    const ToolRecord* LastTool() const;
    // Copies the tool into the current tool; null changes nothing.
    void SetCurrentTool(const ToolRecord* t);

    // Makes the nearest enabled tool at or above the row (row 0 excepted) current, with every
    // enabled tool strategy between that tool and the row applied to it, as they write their
    // G-code. Without such a tool there is no current tool.
    void ActivateToolAt(int row);
    // Validates every operation in list order, each with the tool and strategies above it.
    // The failures of the pass are shown in one "Invalid Entry" box naming their rows, and
    // disable their operations. An operation disabled by an earlier pass is checked again and
    // enabled once it passes; one disabled by the user stays disabled.
    void ValidateAll();
    // Validates, then writes every operation's G-code, each with the tool above it.
    void RegenerateAll();
    // Validates and writes one operation's G-code with the tool above it: after an add or an
    // edit of an operation that is neither the job settings, a tool nor a tool strategy.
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
    // job's own; then everything is written again. The file's unread lines are kept.
    void Load(std::vector<std::unique_ptr<Operation>> loaded, const MachineLimits& maxima,
              const std::vector<KeptLine>& unread = {});
    // Empties the list; no current job afterwards.
    void Clear();

    // Why the job writes no program: its job settings, which write the program's header (units
    // and modes), are disabled or were refused. Empty when it writes one, and when there is no job.
    std::string WhyNoProgram() const;
    // The G-code of the enabled operations in list order, with nothing between them; empty while
    // WhyNoProgram gives a reason.
    std::string BuildProgramText() const;
    // The job-file lines, "type|enabled|" and the operation's own line each, with the kept
    // lines after the operation they followed. An operation that only validation disabled is
    // written enabled: the file keeps the user's choice, and opening it checks it again; where
    // its four decimals would let it pass, its numbers are written whole, so that it is refused
    // again.
    std::vector<std::string> JobLines() const;

    // The caption of an operation type in the list, "Operation Not found" for other numbers.
    static std::string TypeName(int type);

private:
    // A failed check: the row (0-based), the operation's type and the message.
    struct Refusal {
        int row;
        int type;
        std::string message;
    };
    // Checks the operation with the current job and tool; a failure disables it and, unless
    // an earlier pass refused it already, joins the refusals. True when it passed.
    bool PassesValidation(int row, std::vector<Refusal>& refusals);
    // Shows the refusals in one "Invalid Entry" box; nothing when there are none.
    static void Report(const std::vector<Refusal>& refusals);
    // Takes an enabled tool as the current tool, and an enabled strategy's cutting data into it.
    void FollowTool(Operation& op);
    void RegenerateIfToolOrStrategy(int typeA, int typeB);
    // The job that validations and emitters read: the current one, or empty settings.
    const JobSetup& Job() const { return job ? *job : noJob; }
    void FindCurrentJob();

    std::vector<std::unique_ptr<Operation>> ops;
    JobSetup* job = nullptr;
    JobSetup noJob;
    ToolRecord tool;
    bool hasTool = false;
    // The operations that validation disabled, with the reason: checked again by every pass.
    std::map<const Operation*, std::string> refused;
    // The kept lines, each after the operation it followed (null: before the first).
    std::vector<std::pair<const Operation*, std::string>> kept;
};

// The listing of a program as the ".tap" file holds it: the program and the three end lines.
std::string ProgramListing(const std::string& program);
