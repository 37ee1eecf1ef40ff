// The rebuild with a current OpenGL context: the vertices move into a buffer object where the
// driver offers one (OpenGL 1.5 with GL_ARB_vertex_buffer_object), else stay client arrays.
// The suite also runs with MESA_GL_VERSION_OVERRIDE=1.4 for the older driver.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/toolpath/ToolPath.h"
#include "core/toolpath/ToolPathGl.h"
#include "core/tvApi.h"
#include "tests/core/toolpath/RecordedPath.h"
#include "tests/support/TempHome.h"
#include "tests/support/WxApp.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

// Each test gets a fresh controller with its own home folder, a real window and a current context,
// since buffer calls work only on the context current in this thread. The tests skip by driver:
// two need buffer objects, the third needs a driver without them.
class VertexBufferTest : public testing::Test {
protected:
    static constexpr int kInstance = 0;

    void SetUp() override
    {
        // The call hands back the instance number on success, so any other value stops the set-up
        // here.
        ASSERT_EQ(tvCntlInit((home.Path() / "Qls").string().c_str(), kInstance), kInstance);
        frame = new wxFrame(nullptr, wxID_ANY, "gl");
        canvas = new wxGLCanvas(frame, wxID_ANY, nullptr, wxDefaultPosition, wxSize(64, 64));
        // The canvas needs a realised window before a context can be made current on it, hence
        // Show and a round of event handling first.
        frame->Show();
        app.Yield();
        context = std::make_unique<wxGLContext>(canvas);
        ASSERT_TRUE(context->SetCurrent(*canvas));
        // GLEW looks up the entry points through the current context; before this the ARB
        // functions used below have no address to call.
        ASSERT_TRUE(ToolPathGl::InitGlew());
        path = ControllerTable::Find(kInstance)->GetToolPath();
        recorded::StartGeneration(*path);
        // One rapid down the Z axis, then two feed moves, to X10 and on to Y10.
        recorded::Straight(*path, {0, 0, 5, 0}, true);
        recorded::Straight(*path, {10, 0, 0, 0});
        recorded::Straight(*path, {10, 10, 0, 0});
    }

    void TearDown() override
    {
        // The context goes before the canvas it was created for. Destroy only queues the frame for
        // deletion, and the Yield after it lets that happen while the application object still
        // exists.
        context.reset();
        frame->Destroy();
        app.Yield();
        tvCntlCleanup(kInstance);
    }

    // Members are destroyed in reverse order, so the home folder outlives the application object.
    TempHome home;
    WxTestApp app;
    // A plain pointer, because wxWidgets windows are released through Destroy; the canvas is
    // deleted with its parent frame.
    wxFrame* frame = nullptr;
    wxGLCanvas* canvas = nullptr;
    std::unique_ptr<wxGLContext> context;
    ToolPath* path = nullptr;
};

TEST_F(VertexBufferTest, VerticesMoveIntoABufferObject)
{
    if (!ToolPathGl::HasVertexBuffers()) GTEST_SKIP() << "the driver offers no vertex buffer objects";
    ASSERT_EQ(path->BuildGLArrays({3}), 0);
    ASSERT_TRUE(path->IsBufferInUse());
    path->FillRenderData();
    const ToolPathRenderData& render = path->GetRenderData();
    EXPECT_EQ(render.vertices, nullptr);
    ASSERT_NE(render.buffer_name, 0u);
    // Three moves have four end points, and the joint between rapid and feed adds one more: 4 + 1
    // = 5.
    ASSERT_EQ(render.vertex_count, 5);  // origin, rapid end, joint, two feed ends

    std::vector<ToolPathVertex> uploaded(5);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, render.buffer_name);
    glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, 5 * sizeof(ToolPathVertex), uploaded.data());
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    EXPECT_EQ(ToolPath::CheckGLError(), GL_NO_ERROR);
    EXPECT_EQ(uploaded[4].x, 10.0f);
    EXPECT_EQ(uploaded[4].y, 10.0f);
    // Index 2 is the joint, where the feed colour has to begin; index 4 above is the last feed
    // end, X10 Y10.
    EXPECT_EQ(uploaded[2].colour, static_cast<std::uint32_t>(ControllerTable::Find(kInstance)->colors.line));

    // A rebuild replaces the buffer.
    const unsigned int first = render.buffer_name;
    ASSERT_EQ(path->BuildGLArrays({3}), 0);
    // The reference taken earlier sees the refreshed data, which is why the old name was copied
    // out first.
    path->FillRenderData();
    EXPECT_NE(render.buffer_name, 0u);
    // The driver may hand out a freed name again, so an existing buffer under the old name is
    // wrong only when the new one is called something else.
    EXPECT_FALSE(glIsBufferARB(first) && first != render.buffer_name);
}

TEST_F(VertexBufferTest, APathOfManyUploadChunksReachesTheBufferWhole)
{
    if (!ToolPathGl::HasVertexBuffers()) GTEST_SKIP() << "the driver offers no vertex buffer objects";
    // A zig-zag of 200,000 feed moves: some three megabytes of vertices.
    constexpr int kMoves = 200000;
    // A new generation, so that record 0 is the first zig-zag move and not the rapid from the
    // set-up.
    recorded::StartGeneration(*path);
    // X swings between 0 and 100 while Y creeps up by 0.001, so neighbouring vertices differ and a
    // lost or misplaced chunk shows up.
    for (int i = 0; i < kMoves; ++i) recorded::Straight(*path, {(i % 2) * 100.0, i * 0.001, -1, 0});
    const ToolPathDisplayRecord* records = path->GetExecutionRecord(0);
    ASSERT_NE(records, nullptr);
    ToolPathArrays expected;
    ToolPathArraySettings settings;
    const Controller& controller = *ControllerTable::Find(kInstance);
    // The reference is built straight from the records, so its settings must match those of the
    // path: colour and rotary values come from the same controller, and the line counts equal the
    // argument of BuildGLArrays below.
    settings.line_colour = static_cast<std::uint32_t>(controller.colors.line);
    settings.rotary_orientation = controller.preferences.rotation_about;
    settings.rotary_centre = controller.preferences.RotaryAxisPosition();
    settings.container_line_counts = {1};
    ASSERT_TRUE(ToolPathArrayBuilder(settings).Build(std::span(records, kMoves), expected));

    ASSERT_EQ(path->BuildGLArrays({1}), 0);
    ASSERT_TRUE(path->IsBufferInUse());
    path->FillRenderData();
    const ToolPathRenderData& render = path->GetRenderData();
    // The counts must agree first, as the read-back below takes its length from the expected
    // array.
    ASSERT_EQ(render.vertex_count, static_cast<int>(expected.vertices.size()));
    std::vector<ToolPathVertex> uploaded(expected.vertices.size());
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, render.buffer_name);
    glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(uploaded.size() * sizeof(ToolPathVertex)),
                          uploaded.data());
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    EXPECT_EQ(ToolPath::CheckGLError(), GL_NO_ERROR);
    // Counting gives one failure with a total instead of one message for each wrong vertex.
    int differing = 0;
    for (std::size_t i = 0; i < uploaded.size(); ++i)
        if (std::memcmp(&uploaded[i], &expected.vertices[i], sizeof(ToolPathVertex)) != 0) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(VertexBufferTest, OlderDriverKeepsClientArrays)
{
    if (ToolPathGl::HasVertexBuffers()) GTEST_SKIP() << "runs with MESA_GL_VERSION_OVERRIDE=1.4";
    // Lacking buffers is no failure of the build: it still returns 0, and only the last error text
    // tells of the fallback.
    ASSERT_EQ(path->BuildGLArrays({3}), 0);
    EXPECT_FALSE(path->IsBufferInUse());
    path->FillRenderData();
    ASSERT_NE(path->GetRenderData().vertices, nullptr);
    EXPECT_EQ(path->GetRenderData().vertex_count, 5);
    char text[128] = {};
    tvCntlGetLastError(kInstance, text, sizeof text);
    EXPECT_STREQ(text, "Vertex Buffer Objects requested but not available.");
}

}  // namespace
