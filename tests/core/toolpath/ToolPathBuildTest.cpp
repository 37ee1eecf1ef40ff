// The recorder's rebuild without an OpenGL context: the vertices stay in the client array.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/exec/TrajectoryControl.h"
#include "tests/core/ControllerFixture.h"
#include "core/toolpath/ToolPathView.h"
#include "tests/core/toolpath/RecordedPath.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Each test finds a live controller and a path whose recording has begun, so it only appends
// motions and calls BuildGLArrays.
class ToolPathBuildTest : public ControllerFixture {
protected:
    // The base runs first because Find needs an instance that is already registered. The assertion
    // is fatal, and GoogleTest skips the test body after a fatal failure in SetUp, so the tests
    // use both pointers unchecked.
    void SetUp() override
    {
        ControllerFixture::SetUp();
        controller = ControllerTable::Find(kInstance);
        ASSERT_NE(controller, nullptr);
        path = controller->GetToolPath();
        recorded::StartGeneration(*controller->GetToolPath());
        controller->SetToolPathGenerating(true);
    }

    // Reading takes the text off the error list, so a second call for the same message finds
    // nothing. The zeroed buffer gives an empty string if nothing is written.
    std::string LastError()
    {
        char text[256] = {};
        tvCntlGetLastError(kInstance, text, sizeof text);
        return text;
    }

    // Borrowed, not owned. Both belong to the current instance and have to be fetched again after
    // a cleanup and a new init.
    Controller* controller = nullptr;
    ToolPath* path = nullptr;
};

TEST_F(ToolPathBuildTest, BuildFillsTheRenderBlockAndLowersTheFlags)
{
    recorded::Straight(*path, {0, 0, 5, 0}, true);
    recorded::Straight(*path, {10, 0, 0, 0});
    // Raised by hand so that the build can be seen to lower it.
    path->SetPathReady(true);
    ASSERT_EQ(path->BuildGLArrays({3}), 0);
    EXPECT_FALSE(path->IsPathReady());
    EXPECT_FALSE(controller->IsGeneratingToolPath());
    EXPECT_FALSE(path->IsBuilding());
    // No context, so no buffer objects: said once, and the client array serves.
    EXPECT_EQ(LastError(), "Vertex Buffer Objects requested but not available.");
    EXPECT_FALSE(path->IsBufferInUse());

    path->FillRenderData();
    const ToolPathRenderData& render = path->GetRenderData();
    EXPECT_EQ(render.instance, kInstance);
    EXPECT_EQ(render.trajectory, controller->GetTrajectoryControl());
    EXPECT_EQ(render.vertex_count, 4);  // origin, rapid end, joint, feed end
    ASSERT_NE(render.vertices, nullptr);
    EXPECT_EQ(render.vertices[3].colour, static_cast<std::uint32_t>(controller->colors.line));
    // The change from rapid to feed starts a second strip that repeats the joint, which is why
    // three points give four vertices.
    EXPECT_EQ(render.strip_count, 2);
    EXPECT_EQ(render.line_table_count, 1);
    // The argument {3} stands for one program of three lines. Index 2 is its last line, and the
    // entry counts the vertices up to there, here all 4.
    EXPECT_EQ(render.line_tables[0][2], 4);
    EXPECT_FLOAT_EQ(render.maxima[0], 10);
    EXPECT_FLOAT_EQ(render.maxima[2], 5);
    EXPECT_EQ(render.buffer_name, 0u);
    EXPECT_EQ(render.trail_count, 0);
}

TEST_F(ToolPathBuildTest, MissingBufferObjectsAreReportedWhileTheNewPathIsOnItsWay)
{
    // As after a generation request: the flag is up until the rebuild.
    ASSERT_TRUE(controller->IsGeneratingToolPath());
    recorded::Straight(*path, {10, 0, 0, 0});
    ASSERT_EQ(path->BuildGLArrays({1}), 0);
    char text[256] = {};
    ASSERT_EQ(tvCntlGetLastError(kInstance, text, sizeof text), 0) << "the text is in the error list";
    EXPECT_STREQ(text, "Vertex Buffer Objects requested but not available.");
    EXPECT_EQ(tvCntlGetLastError(kInstance, text, sizeof text), -11) << "said once";
}

TEST_F(ToolPathBuildTest, ViewFramesAPartAwayFromTheOrigin)
{
    // A 10 x 10 square at X/Y 100 to 110, the first motion from the work origin.
    recorded::Straight(*path, {100, 100, 5, 0}, true);
    for (const auto& corner : {std::array<double, 4>{110, 100, 5, 0}, {110, 110, 5, 0}, {100, 110, 5, 0}, {100, 100, 5, 0}})
        recorded::Straight(*path, corner);
    ASSERT_EQ(path->BuildGLArrays({5}), 0);
    path->FillRenderData();
    const float top[4] = {0, 0, 0, 1};
    const ToolPathView::ViewFrame frame = ToolPathView::FrameOfExtents(path->GetRenderData(), top);
    // Counting the work origin would stretch X from 0 to 110 and put the centre at 55. Only the
    // end of the first rapid counts, so X runs from 100 to 110.
    EXPECT_FLOAT_EQ(frame.centre[0], 105);
    EXPECT_FLOAT_EQ(frame.centre[1], 105);
    EXPECT_FLOAT_EQ(frame.centre[2], 5);
    EXPECT_DOUBLE_EQ(frame.extent.width, 10);
    EXPECT_DOUBLE_EQ(frame.extent.height, 10);
}

TEST_F(ToolPathBuildTest, FailedBuildKeepsThePreviousArraysAndLowersTheGeneratingFlag)
{
    recorded::Straight(*path, {10, 0, 0, 0});
    ASSERT_EQ(path->BuildGLArrays({1}), 0);

    // No program loaded: nothing changes, path-ready stays up for the next update.
    controller->SetToolPathGenerating(true);
    // Raised before both failures because they treat it differently: an empty line list leaves it
    // up, a generation without motion lowers it. The generating flag falls in both.
    path->SetPathReady(true);
    EXPECT_EQ(path->BuildGLArrays({}), -11);
    EXPECT_TRUE(path->IsPathReady());
    EXPECT_FALSE(controller->IsGeneratingToolPath());

    // A generation without motion.
    recorded::StartGeneration(*controller->GetToolPath());
    controller->SetToolPathGenerating(true);
    path->SetPathReady(true);
    EXPECT_EQ(path->BuildGLArrays({1}), -11);
    EXPECT_FALSE(path->IsPathReady());
    EXPECT_FALSE(controller->IsGeneratingToolPath());
    // These are the two vertices of the first build, the origin and the feed end; neither failure
    // replaced them.
    EXPECT_EQ(path->GetArrays().vertices.size(), 2u);
}

TEST_F(ToolPathBuildTest, ProfileCanTurnBufferObjectsOff)
{
    // The running instance started without this setting, so it is shut down first and initialised
    // again once the profile is written.
    ASSERT_EQ(tvCntlCleanup(kInstance), 0);
    WriteProfile("[Preferences]\nDisableVboToolPath=1\n");
    ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
    controller = ControllerTable::Find(kInstance);
    path = controller->GetToolPath();
    recorded::StartGeneration(*controller->GetToolPath());
    recorded::Straight(*path, {10, 0, 0, 0});
    ASSERT_EQ(path->BuildGLArrays({1}), 0);
    // Buffer objects that were never requested cannot be missing. Another text, or none, is
    // accepted.
    EXPECT_NE(LastError(), "Vertex Buffer Objects requested but not available.");
    EXPECT_FALSE(path->IsBufferInUse());
}

}  // namespace
