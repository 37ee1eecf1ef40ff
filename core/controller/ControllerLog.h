#pragma once
// The controller's log: time-stamped lines of API calls, state changes and run-loop events,
// written only while logging is switched on and drained one line at a time by the caller.
// Logged texts are data, never formats.
#include "core/controller/TextQueue.h"

#include <atomic>
#include <chrono>

class ControllerLog {
public:
    static constexpr size_t MaxPendingLines = 5000;

    // Switching on writes "Loggging Enabled."; switching off writes nothing.
    void SetLogging(bool on);
    bool IsLogging() const { return logging; }

    // Does nothing while logging is off (before any formatting or locking).
    void Log(const wxString& text);
    // As Log; " <file name>:<line>" is appended when sourceFile is given and line is not -1.
    void LogAt(const char* sourceFile, int line, const wxString& text);

    // True with the oldest pending line; false with the last line written when none is pending.
    bool TakeOldest(wxString& out) { return lines.TakeOldest(out); }

    // "%Y-%m-%d %H:%M:%S.mmm - text" in local time.
    static wxString FormatLine(std::chrono::system_clock::time_point when, const wxString& text);

private:
    std::atomic<bool> logging{false};
    TextQueue lines{MaxPendingLines};
};
