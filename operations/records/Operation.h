#pragma once
// One entry of a job: a parameter record that validates itself, writes itself as a job-file
// line and writes its G-code through its own modal writer.
#include "common/Numbers.h"
#include "operations/base/JobLine.h"
#include "operations/base/RecordChecks.h"
#include "operations/records/OperationTypes.h"
#include "operations/writer/GCodeWriter.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

class Operation {
public:
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Writes the operation's G-code from the job and the current tool; nothing when disabled.
    // The tool is the caller's current tool: a tool strategy writes its cutting data into it.
    virtual void GenerateGCode(const JobSetup& job, ToolRecord& tool) = 0;
    // The message of the first failing check, or empty when acceptable or disabled.
    virtual std::string Validate(const JobSetup& job, const ToolRecord* tool) const = 0;
    // The tag and the record's values, without the type and enabled fields, numbers with the
    // four decimals of the file format.
    virtual std::string GetJobLine() const = 0;
    // The same line with every number that four decimals would change written whole: it reads
    // back as the very record. For an operation refused as it stands whose four-decimal line
    // would pass once reopened (a ramp angle of 1e-300 saved as 0).
    virtual std::string GetWholeJobLine() const = 0;
    // Whether the record, job and tool as their four-decimal lines give them back pass the
    // operation's checks (the trial run aside).
    virtual bool PassesOnceSaved(const JobSetup& job, const ToolRecord* tool) const = 0;
    // The parameter record; its type follows from Type().
    virtual void* GetData() = 0;
    // An enabled copy with the same record and no G-code yet.
    virtual std::unique_ptr<Operation> Clone() const = 0;

    // The G-code when enabled, else empty.
    const std::string& GetGcodeText() const;
    // Why the enabled operation cuts nothing although it passed its checks; empty otherwise.
    std::string NothingCutReason() const { return enabled ? writer.NothingCutReason() : std::string(); }
    int Type() const { return type; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }

protected:
    explicit Operation(int typeNumber) : type(typeNumber) {}

    // The class's own emitter and checks; OperationOf handles the enabled flag, the reset and
    // the checks every class shares.
    virtual bool Emit(const JobSetup& job, ToolRecord& tool) = 0;
    virtual std::string Check(const JobSetup& job, const ToolRecord* tool) const = 0;

    std::string gcode;
    GCodeWriter writer{gcode};
    bool enabled = true;
    const int type;
};

// Refusal of a text that would break its job-file line: the format has no escape for "|".
inline constexpr std::string_view kBarInTextMessage = "Text fields cannot contain the character |";
// Refusals of work the current tool cannot do: a tap has no cutting side and only taps holes.
inline constexpr std::string_view kTapCannotMillMessage =
    "The current tool is a tap, which cannot mill: change to a milling tool first";
inline constexpr std::string_view kTapOnlyTapsMessage =
    "The current tool is a tap: choose the Tap cycle, or change to a drill or milling tool first";
// A tapping cycle turns and feeds as a tap's pitch says: no other tool has one.
inline constexpr std::string_view kTapCycleNeedsATapMessage =
    "The Tap cycle needs a tap as the current tool: change to a tap first";

// The shared part of every operation class: Derived has `static constexpr int kType` and a
// record with `JobLineFields(record, visitor)` calling visitor(name, field) for each job-file
// value in order (see JobLine.h).
template <class Derived, class Record>
class OperationOf : public Operation {
public:
    explicit OperationOf(const Record& r) : Operation(Derived::kType), params(r) {}
    // Whether the job-file line ends in a bar after its last value, as the polyline's does.
    static constexpr bool kBarAfterLastValue = false;

    std::string GetJobLine() const override { return LineText(false); }
    std::string GetWholeJobLine() const override { return LineText(true); }
    bool PassesOnceSaved(const JobSetup& job, const ToolRecord* tool) const override
    {
        return SavedChecks(job, tool).empty();
    }
    void* GetData() override { return &params; }
    std::unique_ptr<Operation> Clone() const override { return std::make_unique<Derived>(params); }
    Record& Params() { return params; }
    const Record& Params() const { return params; }

    // A milling operation refused with a tap, the class's checks, then the texts and the range
    // of every number, then the four decimals of the job file (see RecordChecks.h), then a trial
    // run: the emitter must not stop at a limit of Limits.h with this job and tool.
    std::string Validate(const JobSetup& job, const ToolRecord* tool) const override
    {
        if (!enabled) return {};
        if (auto message = ChecksOf(job, tool); !message.empty()) return message;
        if (auto message = CheckSavedDecimals(job, tool); !message.empty()) return message;
        return TrialRun(job, tool);
    }

    // A record that skipped validation may hold anything: numbers out of range, or an emitter
    // that stops at a limit (GCodeWriter::Stop), leave no text at all rather than part of a
    // program; validation gives the reason.
    void GenerateGCode(const JobSetup& job, ToolRecord& tool) override
    {
        if (!enabled) return;
        writer.Reset();
        writer.SetUnits(job.Units);
        std::string range = RecordChecks::OutOfRange(params);
        if (range.empty()) range = RecordChecks::OutOfRange(job);
        if (range.empty()) range = RecordChecks::OutOfRange(tool);
        if (range.empty()) Emit(job, tool);
        else writer.Stop(range);
        if (writer.Stopped()) gcode.clear();
    }

    // Reads "enabled|tag|values..."; null when the tag is not this class's, with why in
    // `error` when given.
    static std::unique_ptr<Operation> FromJobLine(std::string_view rest, std::string* error = nullptr)
    {
        const size_t bar = rest.find('|');
        std::string_view enabledField = rest.substr(0, bar);
        auto tokens = JobLine::Split(bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1));
        if (const std::string_view tag = FindOperationType(Derived::kType)->tag; tokens.front() != tag) {
            if (error) *error = "the tag is not " + std::string(tag);
            return nullptr;
        }
        tokens.erase(tokens.begin());
        auto op = std::make_unique<Derived>(Record{});
        int on = 1;
        Numbers::ParseInt(enabledField, on);
        op->enabled = on != 0;
        JobLine::Reader reader(std::move(tokens));
        Record::JobLineFields(op->params, reader);
        return op;
    }

protected:
    Record params;

private:
    std::string LineText(bool keepWhole) const
    {
        JobLine::Writer w(FindOperationType(Derived::kType)->tag, keepWhole);
        Record::JobLineFields(params, w);
        std::string text = std::move(w).Text();
        if constexpr (Derived::kBarAfterLastValue) text += "|";
        return text;
    }

    bool HasBarInText() const
    {
        bool found = false;
        auto visitor = [&](std::string_view, const auto& field) {
            if constexpr (std::is_convertible_v<decltype(field), std::string_view>)
                found = found || std::string_view(field).find('|') != std::string_view::npos;
        };
        Record::JobLineFields(params, visitor);
        return found;
    }

    std::string ChecksOf(const JobSetup& job, const ToolRecord* tool) const
    {
        if (tool && tool->IsTap() && FindOperationType(Derived::kType)->mills)
            return std::string(kTapCannotMillMessage);
        if (auto message = Check(job, tool); !message.empty()) return message;
        if (HasBarInText()) return std::string(kBarInTextMessage);
        return RecordChecks::OutOfRange(params);
    }

    std::string CheckSavedDecimals(const JobSetup& job, const ToolRecord* tool) const
    {
        if (auto message = RecordChecks::VanishingNumber(params); !message.empty()) return message;
        auto checks = [](const Record& r, const JobSetup& j, const ToolRecord* t) { return Derived(r).ChecksOf(j, t); };
        const std::string saved = SavedChecks(job, tool);
        if (saved.empty()) return {};
        // Name the first number whose rounding alone fails: the record's, the tool's, the job's.
        auto message = RecordChecks::FirstRoundingThatFails(
            params, [&](const Record& r) { return !checks(r, job, tool).empty(); });
        if (message.empty() && tool)
            message = RecordChecks::FirstRoundingThatFails(
                *tool, [&](const ToolRecord& t) { return !checks(params, job, &t).empty(); });
        if (message.empty())
            message = RecordChecks::FirstRoundingThatFails(
                job, [&](const JobSetup& j) { return !checks(params, j, tool).empty(); });
        return message.empty() ? saved + " once saved with 4 decimals" : message;
    }

    // The checks of the record, job and tool as their job-file lines give them back.
    std::string SavedChecks(const JobSetup& job, const ToolRecord* tool) const
    {
        using RecordChecks::AsSaved;
        const ToolRecord savedTool = tool ? AsSaved(*tool) : ToolRecord{};
        return Derived(AsSaved(params)).ChecksOf(AsSaved(job), tool ? &savedTool : nullptr);
    }

    std::string TrialRun(const JobSetup& job, const ToolRecord* tool) const
    {
        Derived trial(params);
        trial.writer.CountOnly();
        ToolRecord current = tool ? *tool : ToolRecord{};
        trial.GenerateGCode(job, current);
        return trial.writer.StopReason();
    }
};

// A new operation from a complete job-file line ("type|enabled|tag|values"), or null for an
// empty line, an unknown type, a tag that does not match the type or values that the class
// refuses; why goes to `error` when given and known.
std::unique_ptr<Operation> CreateOperationFromJobLine(std::string_view line, std::string* error = nullptr);
