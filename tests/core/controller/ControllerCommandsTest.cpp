// Controller commands: moving the file run's line and the feed-hold lock.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/controller/ControllerValue.h"
#include "core/exec/GcodeExec.h"
#include "tests/core/ControllerFixture.h"
#include "tests/support/TempDir.h"

#include <string>

namespace {

class ControllerCommandsTest : public ControllerFixture {
protected:
    Controller& C() { return *ControllerTable::Find(kInstance); }
    double& ControlWord() { return C().CurrentState().parameters[3004]; }

    // Maps a program of `lines` lines as the file source.
    void OpenProgram(int lines)
    {
        std::string text;
        for (int i = 0; i < lines; ++i) text += "G1 X" + std::to_string(i) + "\n";
        ASSERT_EQ(C().GetFileSource().Open(folder.Write("ten.nc", text), true), 0);
        ASSERT_EQ(C().GetFileSource().GetLineCount(), lines);
    }

    // Every pending log line, oldest first, joined by newlines.
    std::string DrainLog()
    {
        std::string all;
        char line[512];
        while (tvCntlGetLastLogMsg(kInstance, line, sizeof line) == 0) all += std::string(line) + "\n";
        return all;
    }

    TempDir folder;
};

TEST_F(ControllerCommandsTest, SetGcodeLineKeepsTheLineInsideTheProgram)
{
    OpenProgram(10);
    GcodeExec& exec = *C().GetFileExec();
    const struct {
        int asked, line;
    } cases[] = {{4, 4}, {1000, 9}, {10, 9}, {-3, 0}, {9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(C().SetGcodeLine(c.asked, false), 0);
        EXPECT_EQ(exec.GetCurrentLine(), c.line);
        EXPECT_EQ(C().GetReportedLine(), c.line);
    }

    // Line 0 starts the run afresh: nothing executed yet.
    exec.SetLastExecutedLine(6);
    C().SetGcodeLine(3, false);
    EXPECT_EQ(exec.GetLastExecutedLine(), 6);
    C().SetGcodeLine(0, false);
    EXPECT_EQ(exec.GetLastExecutedLine(), -1);

    // The value interface moves the line too.
    ASSERT_EQ(tvCntlSetValue(kInstance, CV_LINE_NUMBER, 0, 5.0), 0);
    double line = -1;
    ASSERT_EQ(tvCntlGetValue(kInstance, CV_LINE_NUMBER, 0, &line), 0);
    EXPECT_EQ(line, 5.0);
    ASSERT_EQ(tvCntlSetValue(kInstance, CV_LINE_NUMBER, 0, 1e300), 0);
    EXPECT_EQ(exec.GetCurrentLine(), 9);
}

TEST_F(ControllerCommandsTest, AnEmptyProgramKeepsLineZero)
{
    EXPECT_EQ(C().SetGcodeLine(5, false), 0);
    EXPECT_EQ(C().GetFileExec()->GetCurrentLine(), 0);
}

TEST_F(ControllerCommandsTest, ALockedFeedHoldWaitsForTheUnlock)
{
    ASSERT_EQ(tvCntlSetLogging(kInstance, 1), 0);
    DrainLog();
    ControlWord() = 1;
    EXPECT_FALSE(C().FeedHold());
    EXPECT_TRUE(C().IsFeedHoldPending());
    char text[128];
    ASSERT_EQ(tvCntlGetLastError(kInstance, text, sizeof text), 0);
    EXPECT_STREQ(text, "Feed Hold disabled by CNTL2");
    EXPECT_EQ(DrainLog().find("Attempt transition"), std::string::npos);  // nothing was posted

    C().SetFeedHoldEnabled(false);  // remembers the word as it was
    EXPECT_EQ(ControlWord(), 1);
    C().SetFeedHoldEnabled(true);
    EXPECT_EQ(ControlWord(), 0);
    // The waiting hold is posted now; an idle machine has no transition for it, so it waits on.
    EXPECT_NE(DrainLog().find("Attempt transition"), std::string::npos);
    EXPECT_TRUE(C().IsFeedHoldPending());
}

TEST_F(ControllerCommandsTest, TheFeedHoldLockLeavesTheOtherBits)
{
    ControlWord() = 2;
    C().SetFeedHoldEnabled(false);
    EXPECT_EQ(ControlWord(), 3);
    C().SetFeedHoldEnabled(true);
    EXPECT_EQ(ControlWord(), 2);
    EXPECT_FALSE(C().FeedHold());  // unlocked, but an idle machine takes no hold
    EXPECT_FALSE(C().IsFeedHoldPending());
}

}  // namespace
