/*
 * Pins down how controller messages are queued, stamped with the time and worded. The queue and
 * the log both hand texts out oldest first through TakeOldest, which returns false once nothing
 * waits but still fills its argument with the last text. The log starts switched off and queues a
 * line of its own when switched on, so tests of later lines must take or count that one first. The
 * tests share no objects, so their order does not matter.
 */
#include "core/controller/ControllerLog.h"
#include "core/controller/MacroAlarm.h"
#include "core/controller/TextQueue.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>
#include <vector>

namespace {

// True when the line starts with a "YYYY-MM-DD hh:mm:ss.mmm - " time stamp.
bool HasTimeStamp(const wxString& line)
{
    // A 0 stands for a digit, other characters must match exactly. The shape is 26 characters
    // long, hence the Mid(26) that cuts the stamp off below.
    const std::string shape = "0000-00-00 00:00:00.000 - ";
    if (line.length() < shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '0' ? !(line[i] >= '0' && line[i] <= '9') : line[i] != shape[i])
            return false;
    return true;
}

TEST(TextQueue, DrainsOldestFirstThenRepeatsTheLastText)
{
    TextQueue errors;
    wxString text = "untouched";
    // Before the first Put, a failed take overwrites the argument with an empty text.
    EXPECT_FALSE(errors.TakeOldest(text));
    EXPECT_EQ(text, "");
    for (const char* e : {"first", "second", "third"})
        errors.Put(e);
    for (const char* e : {"first", "second", "third"}) {
        ASSERT_TRUE(errors.TakeOldest(text));
        EXPECT_EQ(text, e);
    }
    EXPECT_FALSE(errors.TakeOldest(text));
    EXPECT_EQ(text, "third");
}

TEST(TextQueue, TextNotQueuedOnlyReplacesTheLastText)
{
    TextQueue errors;
    errors.Put("queued");
    // False keeps the text out of the queue but makes it the last text, so it shows up once the
    // queue has run dry.
    errors.Put("while generating", false);
    wxString text;
    ASSERT_TRUE(errors.TakeOldest(text));
    EXPECT_EQ(text, "queued");
    EXPECT_FALSE(errors.TakeOldest(text));
    EXPECT_EQ(text, "while generating");
}

TEST(TextQueue, KeepsEveryEntryPutFromSeveralThreads)
{
    TextQueue errors;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                errors.Put("error");
        });
    for (auto& t : threads)
        t.join();
    // Four threads put 1000 texts each; a lost update would give a smaller count.
    EXPECT_EQ(errors.PendingCount(), 4000u);
}

TEST(ControllerLog, WritesNothingUntilSwitchedOn)
{
    ControllerLog log;
    log.Log("ignored");
    wxString line;
    EXPECT_FALSE(log.TakeOldest(line));
    EXPECT_EQ(line, "");

    log.SetLogging(true);
    EXPECT_TRUE(log.IsLogging());
    ASSERT_TRUE(log.TakeOldest(line));
    EXPECT_TRUE(HasTimeStamp(line)) << line;
    EXPECT_EQ(line.Mid(26), "Loggging Enabled.");
    wxString again;
    EXPECT_FALSE(log.TakeOldest(again));
    EXPECT_EQ(again, line);

    log.SetLogging(false);
    log.Log("ignored again");
    EXPECT_FALSE(log.TakeOldest(again));
    EXPECT_EQ(again, line);
}

TEST(ControllerLog, KeepsTheNewest5000Lines)
{
    ControllerLog log;
    log.SetLogging(true);
    for (int i = 0; i < 5001; ++i)
        log.Log(wxString::Format("line %d", i));
    wxString line;
    ASSERT_TRUE(log.TakeOldest(line));
    EXPECT_TRUE(line.EndsWith(" - line 1")) << line;
    int taken = 1;
    while (log.TakeOldest(line))
        ++taken;
    EXPECT_EQ(taken, 5000);
    EXPECT_TRUE(line.EndsWith(" - line 5000")) << line;
}

struct SourceCase {
    const char* file;
    int line;
    const char* ending;
};

TEST(ControllerLog, AppendsTheSourceFileNameAndLineWhenBothAreGiven)
{
    // The name needs a file and a line of 0 or more. Its folders are cut off at either kind of
    // slash, and percent signs stay as written.
    const SourceCase cases[] = {
        {nullptr, 12, " - text %s %d"},
        {"/src/core/GcodeExec.cpp", -1, " - text %s %d"},
        {"/src/core/GcodeExec.cpp", 12, " - text %s %d GcodeExec.cpp:12"},
        {"C:\\src\\Canon.cpp", 0, " - text %s %d Canon.cpp:0"},
        {"Canon.cpp", 7, " - text %s %d Canon.cpp:7"},
    };
    for (const auto& c : cases) {
        ControllerLog log;
        log.SetLogging(true);
        wxString line;
        log.TakeOldest(line);
        log.LogAt(c.file, c.line, "text %s %d");
        ASSERT_TRUE(log.TakeOldest(line));
        EXPECT_TRUE(line.EndsWith(c.ending)) << line;
    }
}

TEST(ControllerLog, FormatsLocalTimeWithMilliseconds)
{
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    // Lets mktime work out daylight saving, so the hour stays 7 in the local zone.
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(42);
    EXPECT_EQ(ControllerLog::FormatLine(when, "100% done"), "2024-03-05 07:08:09.042 - 100% done");
}

TEST(MacroAlarmText, NamesTheCodeAndTheMessageWithoutParentheses)
{
    // The blank depends on the message before its parentheses go, so "()" leaves one at the end.
    const std::pair<wxString, wxString> cases[] = {
        {"", "MACRO ALARM: 3001"},
        {"(TOOL BROKEN)", "MACRO ALARM: 3001 TOOL BROKEN"},
        {"%s%n (a(b)c)", "MACRO ALARM: 3001 %s%n abc"},
        {"()", "MACRO ALARM: 3001 "},
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(MacroAlarmText(3001, message), text) << message;
}

}  // namespace
