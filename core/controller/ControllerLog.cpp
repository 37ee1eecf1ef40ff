/*
 * Builds time-stamped log entries and queues them for a reader. An entry passes the logging switch
 * first, is then formatted by FormatLine, gets its source position if one was given, and goes last
 * into the bounded queue that TakeOldest drains.
 */
#include "core/controller/ControllerLog.h"

#include <cstdio>
#include <ctime>
#include <string_view>

void ControllerLog::SetLogging(bool on)
{
    // The flag is stored before the message is logged: switching on lets the message through,
    // switching off makes Log drop it.
    logging = on;
    Log("Loggging Enabled.");
}

void ControllerLog::Log(const wxString& text)
{
    LogAt(nullptr, -1, text);
}

void ControllerLog::LogAt(const char* sourceFile, int line, const wxString& text)
{
    if (!logging)
        return;
    wxString entry = FormatLine(std::chrono::system_clock::now(), text);
    if (sourceFile && line != -1) {
        std::string_view file(sourceFile);
        // Either separator ends the folder part, so "a/b\c.cpp" is logged as "c.cpp"; a name
        // without one is kept whole.
        const auto slash = file.find_last_of("/\\");
        if (slash != std::string_view::npos)
            file.remove_prefix(slash + 1);
        entry << " " << wxString::FromUTF8(file.data(), file.size()) << ":" << line;
    }
    lines.Put(entry);
}

wxString ControllerLog::FormatLine(std::chrono::system_clock::time_point when, const wxString& text)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // time_t holds whole seconds here, so the milliseconds are what remains after taking them off:
    // 12.345 s leaves 345.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::system_clock::from_time_t(seconds));
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[48];
    // The date and time take 19 characters, which leaves 29 of the 48 for the milliseconds and the
    // dash.
    const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(stamp + length, sizeof stamp - length, ".%03d - ", static_cast<int>(millis.count()));
    return wxString::FromAscii(stamp) + text;
}
