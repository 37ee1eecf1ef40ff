#pragma once
// What the toolpath recorder, its generation worker and its windows ask of the controller,
// besides what the executors ask (ExecHost): the preview's generating flag and bounds, the
// profile values and colours it draws with, and the line the controller reports as current.
// The controller implements it.
#include "core/exec/ExecHost.h"

#include <wx/string.h>

#include <utility>

class ToolPathHost : public ExecHost {
public:
    virtual void SetToolPathGenerating(bool on) = 0;
    virtual bool IsFileRunning() const = 0;
    // The canon abort, which a generation lowers for its own run and puts back afterwards.
    virtual void SetCanonAbort(bool on) = 0;
    virtual bool IsCanonAbort() const = 0;

    // Bounds of one run of a program without motion (the preview, the run-to-line scan), far
    // beyond any real program, so that one that never ends stops: lines executed (repeats
    // included) and motions made. A long program gets room in proportion to its length; the
    // profile may set others under these keys of [Preferences]; a value below 1 keeps the default.
    static constexpr const char* kLineLimitKey = "PreviewLineLimit";
    static constexpr const char* kMotionLimitKey = "PreviewMotionLimit";
    virtual int ProgramLineLimit(int programLines) = 0;
    virtual int ProgramMotionLimit(int programLines) = 0;

    virtual int ProfileGetInt(const wxString& section, const wxString& key, int fallback) = 0;
    virtual const ToolPathColors& GetColors() const = 0;
    // The current program line and the number of the program source part it is in, as the
    // value interface reports them.
    virtual std::pair<int, int> CurrentLineAndSource() = 0;

protected:
    ~ToolPathHost() = default;
};
