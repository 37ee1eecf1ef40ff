// Tool-path windows and canvases on a real OpenGL context: what a canvas draws, read back
// with glReadPixels, the windows' bookkeeping, and the mouse. Tests named *AnyDriver run again
// with MESA_GL_VERSION_OVERRIDE=1.4, where the vertices stay client arrays.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/toolpath/ToolPath.h"
#include "core/toolpath/LatheGLCanvas.h"
#include "core/toolpath/MillGLCanvas.h"
#include "core/toolpath/TangGLCanvas.h"
#include "core/toolpath/ToolPathGl.h"
#include "core/toolpath/ToolPathWindow.h"
#include "core/tvApi.h"
#include "tests/core/toolpath/RecordedPath.h"
#include "tests/support/TempHome.h"
#include "tests/support/WxApp.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <glib.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Pixel {
    int red, green, blue;
};

class ToolPathWindowTest : public testing::Test {
protected:
    static constexpr int kInstance = 0;

    void SetUp() override
    {
        ASSERT_EQ(tvCntlInit((home.Path() / "Qls").string().c_str(), kInstance), kInstance);
        controller = ControllerTable::Find(kInstance);
        path = controller->GetToolPath();
        frame = new wxFrame(nullptr, wxID_ANY, "tool path", wxDefaultPosition, wxSize(400, 300));
        // A frame stretches a single child over its client area; the hosts sit on a board.
        board = new wxPanel(frame);
        host = NewHost();
        frame->Show();
        app.Yield();
        UseTestColours();
    }

    // Red lines, a white highlight and a gradient in blue alone, so that green marks the
    // highlight and red the path.
    void UseTestColours()
    {
        controller->colors.line = 0x0000FF;
        controller->colors.rapid = 0x0000FF;
        controller->colors.arc = 0x0000FF;
        controller->colors.highlight = 0xFFFFFF;
        controller->colors.background_top = 0xA00000;     // (0, 0, 160)
        controller->colors.background_bottom = 0x3C0000;  // (0, 0, 60)
    }

    void TearDown() override
    {
        tvCntlCleanup(kInstance);
        frame->Destroy();
        app.Yield();
    }

    wxPanel* NewHost(wxPoint at = wxPoint(0, 0))
    {
        return new wxPanel(board, wxID_ANY, at, wxSize(kWidth, kHeight));
    }

    // A 10 x 5 rectangle from the origin, one program line an edge, the bottom edge first.
    void RecordRectangle()
    {
        controller->GetStringSource().SetText("G1 X10\nY5\nX0\nY0\n");
        controller->SetCurrentSource(&controller->GetStringSource());
        recorded::StartGeneration(*path);
        const std::array<std::array<double, 4>, 4> corners{{{10, 0, 0, 0}, {10, 5, 0, 0}, {0, 5, 0, 0}, {0, 0, 0, 0}}};
        for (int line = 0; line < 4; ++line) {
            controller->CurrentState().line_number = line;
            recorded::Straight(*path, corners[line]);
        }
        path->SetPathReady(true);
    }

    tvGLCanvas* Canvas(wxWindow* on)
    {
        ToolPathWindow* window = path->FindToolPathWindow(on->GetId());
        return window ? window->GetCanvas() : nullptr;
    }

    // Lets GTK lay the windows out: their sizes reach the native windows in its frame clock's
    // layout phase, which only the main loop's own iterations run.
    void Settle()
    {
        app.Yield();
        for (int i = 0; i < 10; ++i) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            wxMilliSleep(5);
        }
    }

    // Creates the window and lets the toolkit realise it.
    void Create(wxWindow* on)
    {
        ASSERT_EQ(tvToolPathCreate(kInstance, on->GetId()), 0);
        Settle();
    }

    // Renders and reads the frame back. A mill canvas's first render only binds the context,
    // and Mesa's software driver takes the window's size at the first buffer swap: the third
    // frame is the one to look at. The driver keeps the back buffer after a swap.
    std::vector<unsigned char> Draw(wxWindow* on)
    {
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(tvToolPathUpdate(kInstance, on->GetId()), 0);
        return ReadFrame();
    }

    static std::vector<unsigned char> ReadFrame(int width = kWidth, int height = kHeight)
    {
        std::vector<unsigned char> pixels(width * height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static Pixel At(const std::vector<unsigned char>& pixels, int x, int y, int width = kWidth)
    {
        const unsigned char* p = &pixels[(y * width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    // Pixels of the path: the gradient holds no red, and the axis triad's red stays in the
    // columns left of x = 48.
    static int PathPixels(const std::vector<unsigned char>& pixels)
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 48; x < kWidth; ++x) count += At(pixels, x, y).red > 60 ? 1 : 0;
        return count;
    }

    // Loads the program through the exported functions and waits (boundedly) for the worker.
    void Generate(const char* program)
    {
        ASSERT_EQ(tvCntlLoadGcodeString(kInstance, program), 0);
        ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
        path->WaitForGeneration();
    }

    // The chord tolerance of the arcs in the first window's view, as the arrays drawn have it.
    double ShownArcTolerance() const
    {
        const ToolPathArrays& arrays = path->GetArrays();
        return arrays.arc_views.empty() ? arrays.arc_tolerance : arrays.arc_views.front().tolerance;
    }

    // Updates until the arrays are rebuilt for the zoom (boundedly), then draws.
    double DrawAtZoom(double zoom)
    {
        EXPECT_EQ(tvToolPathSetZoom(kInstance, host->GetId(), zoom), 0);
        const double before = ShownArcTolerance();
        for (int i = 0; i < 500 && ShownArcTolerance() == before; ++i) {
            EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
            wxMilliSleep(2);
        }
        Draw(host);
        return ShownArcTolerance();
    }

    // The vertices of a buffer object.
    static std::vector<ToolPathVertex> BufferVertices(unsigned int buffer, int count)
    {
        std::vector<ToolPathVertex> vertices(static_cast<std::size_t>(count));
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
        glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(vertices.size() * sizeof(ToolPathVertex)),
                              vertices.data());
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        return vertices;
    }

    // The vertices drawn, read back from the buffer objects where they live in them; a piece
    // after the first begins with the last vertex of the one before, which the path has once.
    std::vector<ToolPathVertex> DrawnVertices() const
    {
        const ToolPathRenderData& render = path->GetRenderData();
        std::vector<ToolPathVertex> vertices(static_cast<std::size_t>(render.vertex_count));
        if (render.buffer_piece_count > 0) {
            vertices.clear();
            for (int i = 0; i < render.buffer_piece_count; ++i) {
                const ToolPathBufferPiece& piece = render.buffer_pieces[i];
                EXPECT_EQ(piece.first_vertex, std::max(static_cast<int>(vertices.size()) - 1, 0)) << i;
                const std::vector<ToolPathVertex> held = BufferVertices(piece.buffer, piece.vertex_count);
                if (i > 0 && !held.empty()) {
                    EXPECT_EQ(std::memcmp(&held.front(), &vertices.back(), sizeof(ToolPathVertex)), 0) << i;
                }
                vertices.insert(vertices.end(), held.begin() + (i > 0 ? 1 : 0), held.end());
            }
        } else if (render.vertices) {
            std::copy(render.vertices, render.vertices + render.vertex_count, vertices.begin());
        } else {
            vertices = BufferVertices(render.buffer_name, render.vertex_count);
        }
        return vertices;
    }

    // How far the middle of a chord between vertices first..last (inclusive) comes inside the
    // circle about (cx, cy) of that radius, at the most.
    static double WorstChord(const std::vector<ToolPathVertex>& vertices, std::size_t first, std::size_t last, double cx,
                             double cy, double radius)
    {
        double worst = 0.0;
        for (std::size_t i = first + 1; i <= last && i < vertices.size(); ++i) {
            const ToolPathVertex& a = vertices[i - 1];
            const ToolPathVertex& b = vertices[i];
            worst = std::max(worst, radius - std::hypot((a.x + b.x) / 2.0 - cx, (a.y + b.y) / 2.0 - cy));
        }
        return worst;
    }

    // The reddest pixel along a row (vertical = false) or a column, between from and to.
    static int Reddest(const std::vector<unsigned char>& pixels, bool vertical, int fixed, int from, int to)
    {
        int best = from;
        for (int i = from; i <= to; ++i) {
            const Pixel p = vertical ? At(pixels, fixed, i) : At(pixels, i, fixed);
            const Pixel b = vertical ? At(pixels, fixed, best) : At(pixels, best, fixed);
            if (p.red > b.red) best = i;
        }
        return best;
    }

    TempHome home;
    WxTestApp app;
    Controller* controller = nullptr;
    ToolPath* path = nullptr;
    wxFrame* frame = nullptr;
    wxPanel* board = nullptr;
    wxPanel* host = nullptr;
    wxPanel* second = nullptr;
};

}  // namespace

namespace {

TEST_F(ToolPathWindowTest, MillCanvasDrawsGradientPathAndHighlightAnyDriver)
{
    RecordRectangle();
    Create(host);
    const std::vector<unsigned char> pixels = Draw(host);
    EXPECT_EQ(path->IsBufferInUse(), ToolPathGl::HasVertexBuffers());

    // The gradient: the bottom colour at the lower edge, the top colour at the upper edge.
    for (int x : {0, kWidth - 1}) {
        const Pixel bottom = At(pixels, x, 0);
        const Pixel top = At(pixels, x, kHeight - 1);
        EXPECT_NEAR(bottom.blue, 60, 3);
        EXPECT_NEAR(top.blue, 160, 3);
        EXPECT_EQ(bottom.red + bottom.green + top.red + top.green, 0);
    }

    // 10 x 5 in 160 x 120 pixels: the width decides, 10 world units span 0.9 of the width.
    // Edges at x = 8 and 152, y = 24 and 96 (from the bottom).
    const int right = Reddest(pixels, false, 60, 120, kWidth - 1);
    EXPECT_NEAR(right, 152, 1);
    EXPECT_GT(At(pixels, right, 60).red, 60);
    EXPECT_EQ(At(pixels, right, 60).green, 0);  // in the line colour
    const int left = Reddest(pixels, false, 60, 0, 40);
    EXPECT_NEAR(left, 8, 1);
    const int top = Reddest(pixels, true, 80, 70, kHeight - 1);
    EXPECT_NEAR(top, 96, 1);
    EXPECT_EQ(At(pixels, 80, top).green, 0);

    // Program line 0 (the current line) drew the bottom edge: in the highlight colour.
    const int bottom = Reddest(pixels, true, 80, 0, 50);
    EXPECT_NEAR(bottom, 24, 1);
    EXPECT_GT(At(pixels, 80, bottom).green, 60);
}

TEST_F(ToolPathWindowTest, MesasSoftwareRendererIsKnownAndDrawsThePathInFinishedPieces)
{
    // The tests draw through Mesa in software: the path goes in pieces there, which keeps the
    // renderer's binned lines to one piece (a renderer not recognised would take the whole path
    // in one draw and bin all of it).
    RecordRectangle();
    Create(host);
    EXPECT_GT(PathPixels(Draw(host)), 100);
    EXPECT_TRUE(ToolPathGl::IsSoftwareRenderer()) << glGetString(GL_RENDERER);
}

TEST_F(ToolPathWindowTest, ADrawnFrameLeavesNoBufferHeldByTheVertexPointers)
{
    RecordRectangle();
    Create(host);
    EXPECT_GT(PathPixels(Draw(host)), 100);
    if (!ToolPathGl::HasVertexBuffers()) GTEST_SKIP() << "the driver offers no vertex buffer objects";
    ASSERT_TRUE(path->IsBufferInUse());
    // A buffer still named by a pointer outlives its deletion by the next rebuild.
    GLint vertexBuffer = -1;
    GLint colourBuffer = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BUFFER_BINDING, &vertexBuffer);
    glGetIntegerv(GL_COLOR_ARRAY_BUFFER_BINDING, &colourBuffer);
    EXPECT_EQ(vertexBuffer, 0);
    EXPECT_EQ(colourBuffer, 0);
}

TEST_F(ToolPathWindowTest, LatheCanvasDrawsItsOwnGradientFromTheFirstRenderAnyDriver)
{
    ASSERT_EQ(tvCntlSetMode(kInstance, 1), 0);
    RecordRectangle();
    Create(host);
    ASSERT_NE(dynamic_cast<LatheGLCanvas*>(Canvas(host)), nullptr);
    EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
    EXPECT_TRUE(Canvas(host)->IsInitialised());  // drawn at once
    EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);  // at the window's size
    const std::vector<unsigned char> pixels = ReadFrame();
    const Pixel bottom = At(pixels, 0, 0);
    const Pixel top = At(pixels, 0, kHeight - 1);
    EXPECT_NEAR(bottom.red, 50, 3);
    EXPECT_NEAR(bottom.green, 106, 3);
    EXPECT_NEAR(bottom.blue, 119, 3);
    EXPECT_NEAR(top.red, 0, 3);
    EXPECT_NEAR(top.green, 0, 3);
    EXPECT_NEAR(top.blue, 128, 3);
}

TEST_F(ToolPathWindowTest, KnifeAndPrinterProgramsAreDrawnInTheirCanvases)
{
    struct Case {
        int machine_type;
        const char* program;
        bool knife_canvas;
    };
    const Case cases[] = {
        {3, "G20 G90 F100\nG0 X0 Y0 Z1\nG1 Z-1\nG1 X10\nG1 Y5\nG1 X0\nG1 Y0\nG0 Z1\nM30\n", true},
        {4, "G20 G90 F100\nM83\nG1 X10 E0.5\nG1 Y5 E0.25\nG1 X0 E0.5\nG1 Y0 E0.25\nM30\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine_type);
        // The profile's machine type chooses the executors' dialect; cleaning up saves the
        // profile, so it is written in between.
        tvCntlCleanup(kInstance);
        std::ofstream(home.Path() / "Qls.ini", std::ios::binary)
            << "[DefaultMode]\nControlMode=" << c.machine_type << "\n";
        ASSERT_EQ(tvCntlInit((home.Path() / "Qls").string().c_str(), kInstance), kInstance);
        controller = ControllerTable::Find(kInstance);
        path = controller->GetToolPath();
        UseTestColours();
        Generate(c.program);
        ASSERT_TRUE(path->IsPathReady());

        wxPanel* on = NewHost();
        Create(on);
        tvGLCanvas* canvas = Canvas(on);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(dynamic_cast<TangGLCanvas*>(canvas) != nullptr, c.knife_canvas);
        EXPECT_NE(dynamic_cast<MillGLCanvas*>(canvas), nullptr);
        EXPECT_GT(PathPixels(Draw(on)), 100);
    }
}

// A turning program generated through the lathe dialect is drawn by the lathe canvas.
TEST_F(ToolPathWindowTest, LatheProgramPreviewsInTheLatheCanvasAnyDriver)
{
    ASSERT_EQ(tvCntlSetMode(kInstance, 1), 0);
    ASSERT_EQ(tvCntlSetDiaMode(kInstance, 1), 0);
    Generate("G18 G20 G98\nG0 X2 Z0\nG1 Z-1 F10\nG1 U-2\nM30\n");
    void* record = nullptr;
    ASSERT_EQ(tvToolPathGetExecution(kInstance, 2, &record, nullptr), 0);
    EXPECT_FLOAT_EQ(static_cast<const ToolPathDisplayRecord*>(record)->end[0], 0.0f);  // U-2 on a diameter
    EXPECT_FLOAT_EQ(static_cast<const ToolPathDisplayRecord*>(record)->end[2], -1.0f);
    Create(host);
    ASSERT_NE(dynamic_cast<LatheGLCanvas*>(Canvas(host)), nullptr);
    EXPECT_GT(PathPixels(Draw(host)), 50);
}

TEST_F(ToolPathWindowTest, WindowsShareOneContextUntilTheLastGoes)
{
    RecordRectangle();
    second = NewHost(wxPoint(200, 0));
    app.Yield();
    Create(host);
    Create(second);
    ASSERT_EQ(path->GetWindowCount(), 2);
    wxGLContext* context = path->GetContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Canvas(host)->GetContext(), context);
    EXPECT_EQ(Canvas(second)->GetContext(), context);
    Draw(host);
    Draw(second);

    EXPECT_EQ(tvToolPathDelete(kInstance, host->GetId()), 0);
    EXPECT_EQ(path->GetContext(), context);
    EXPECT_EQ(tvToolPathUpdate(kInstance, second->GetId()), 0);
    EXPECT_EQ(tvToolPathDelete(kInstance, second->GetId()), 0);
    EXPECT_EQ(path->GetWindowCount(), 0);
    EXPECT_EQ(path->GetContext(), nullptr);
    EXPECT_EQ(path->GetRenderData().vertex_count, 0);  // the arrays went with it

    Create(host);
    EXPECT_NE(path->GetContext(), nullptr);
}

TEST_F(ToolPathWindowTest, UnknownHostsAndMissingPrograms)
{
    EXPECT_EQ(tvToolPathCreate(kInstance, wxWindow::NewControlId()), -39);
    EXPECT_EQ(tvToolPathSetView(kInstance, host->GetId(), 4), -39);
    EXPECT_EQ(tvToolPathSetZoom(kInstance, host->GetId(), 2.0), -39);
    EXPECT_EQ(tvToolPathDelete(kInstance, host->GetId()), 0);
    EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
    EXPECT_EQ(tvToolPathCreate(6, host->GetId()), -1);

    Create(host);
    EXPECT_EQ(tvToolPathSetView(kInstance, host->GetId(), 6), 0);
    EXPECT_EQ(tvToolPathSetZoom(kInstance, host->GetId(), 2.0), 0);
    EXPECT_DOUBLE_EQ(Canvas(host)->GetZoom(), 2.0);
    // A finished generation whose program was closed meanwhile: the rebuild's error.
    RecordRectangle();
    controller->GetStringSource().SetText("");
    EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), -11);
}

TEST_F(ToolPathWindowTest, AResizedHostMovesAndSizesTheCanvasOnce)
{
    RecordRectangle();
    Create(host);
    tvGLCanvas* canvas = Canvas(host);
    int sizeEvents = 0;
    canvas->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
        ++sizeEvents;
        event.Skip();
    });
    Draw(host);
    // The canvas follows the host as the host is sized, not only at the next update.
    sizeEvents = 0;
    host->SetSize(wxSize(120, 90));
    Settle();
    EXPECT_EQ(sizeEvents, 1);
    EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
    Settle();
    EXPECT_EQ(sizeEvents, 1);
    EXPECT_EQ(canvas->GetSize(), wxSize(120, 90));
    EXPECT_EQ(canvas->GetParent()->GetSize(), wxSize(120, 90));
    sizeEvents = 0;
    EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
    Settle();
    EXPECT_EQ(sizeEvents, 0);
    // The canvas's view now fits 120 x 90 pixels: 10 x 5 becomes 10 x 7.5.
    EXPECT_DOUBLE_EQ(canvas->GetViewSize().width, 10.0);
    EXPECT_DOUBLE_EQ(canvas->GetViewSize().height, 7.5);
}

// Sends a mouse event of the given type at a window point to the canvas.
void Mouse(tvGLCanvas* canvas, wxEventType type, int x, int y, int wheel = 0, bool left = false)
{
    wxMouseEvent event(type);
    event.SetEventObject(canvas);
    event.m_x = x;
    event.m_y = y;
    event.m_wheelRotation = wheel;
    event.m_wheelDelta = 120;
    event.m_leftDown = left;
    canvas->GetEventHandler()->ProcessEvent(event);
}

TEST_F(ToolPathWindowTest, SignalledClicksOnAKnifeWindowGiveWorldPoints)
{
    ASSERT_EQ(tvCntlSetMode(kInstance, 3), 0);
    RecordRectangle();
    Create(host);
    tvGLCanvas* canvas = Canvas(host);
    ASSERT_NE(dynamic_cast<TangGLCanvas*>(canvas), nullptr);
    Draw(host);

    double x = 0, y = 0, z = 7;
    int on = -1;
    ASSERT_EQ(tvToolPathSetSignalMouseClicks(kInstance, 1), 0);
    EXPECT_EQ(tvToolPathIsSignalMouseClicks(kInstance, &on), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(tvToolPathGetLeftMouseDn(kInstance, &x, &y, &z), -11);
    Mouse(canvas, wxEVT_LEFT_UP, 152, 24);  // a release alone records nothing
    EXPECT_EQ(tvToolPathGetLeftMouseUp(kInstance, &x, &y, &z), -11);

    // Pixel (152, 96 from the top) is the rectangle's corner (10, 0).
    const float before[4] = {canvas->GetViewRotation()[0], canvas->GetViewRotation()[1],
                             canvas->GetViewRotation()[2], canvas->GetViewRotation()[3]};
    Mouse(canvas, wxEVT_LEFT_DOWN, 152, kHeight - 24);
    Mouse(canvas, wxEVT_MOTION, 100, 40, 0, true);
    Mouse(canvas, wxEVT_LEFT_UP, 8, kHeight - 96);
    ASSERT_EQ(tvToolPathGetLeftMouseDn(kInstance, &x, &y, &z), 0);
    EXPECT_NEAR(x, 10.0, 0.1);
    EXPECT_NEAR(y, 0.0, 0.1);
    EXPECT_EQ(z, 0.0);
    ASSERT_EQ(tvToolPathGetLeftMouseUp(kInstance, &x, &y, &z), 0);
    EXPECT_NEAR(x, 0.0, 0.1);
    EXPECT_NEAR(y, 5.0, 0.1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas->GetViewRotation()[i], before[i]);  // not turned

    // Switching again forgets the click.
    ASSERT_EQ(tvToolPathSetSignalMouseClicks(kInstance, 1), 0);
    EXPECT_EQ(tvToolPathGetLeftMouseDn(kInstance, &x, &y, &z), -11);
    ASSERT_EQ(tvToolPathSetSignalMouseClicks(kInstance, 0), 0);
    EXPECT_EQ(tvToolPathIsSignalMouseClicks(kInstance, &on), 0);
    EXPECT_EQ(on, 0);
    // Without signalling a left drag turns the view.
    Mouse(canvas, wxEVT_LEFT_DOWN, 80, 60);
    Mouse(canvas, wxEVT_MOTION, 100, 60, 0, true);
    EXPECT_NE(canvas->GetViewRotation()[1], before[1]);
}

TEST_F(ToolPathWindowTest, AClickBeforeTheFirstDrawnFrameRecordsNothing)
{
    ASSERT_EQ(tvCntlSetMode(kInstance, 3), 0);
    RecordRectangle();
    Create(host);
    tvGLCanvas* canvas = Canvas(host);
    ASSERT_EQ(tvToolPathSetSignalMouseClicks(kInstance, 1), 0);

    // No frame is drawn and no view set up yet, so the window point maps to no world point.
    Mouse(canvas, wxEVT_LEFT_DOWN, 80, 60);
    Mouse(canvas, wxEVT_LEFT_UP, 80, 60);
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(tvToolPathGetLeftMouseDn(kInstance, &x, &y, &z), -11);
    EXPECT_EQ(tvToolPathGetLeftMouseUp(kInstance, &x, &y, &z), -11);

    // Once a frame is drawn the same click lands in the rectangle's middle.
    Draw(host);
    Mouse(canvas, wxEVT_LEFT_DOWN, 80, 60);
    ASSERT_EQ(tvToolPathGetLeftMouseDn(kInstance, &x, &y, &z), 0);
    EXPECT_NEAR(x, 5.0, 0.1);
    EXPECT_NEAR(y, 2.5, 0.1);
}

// A drag with the left button and Ctrl from one window point to another.
void PanDrag(tvGLCanvas* canvas, int fromX, int fromY, int toX, int toY)
{
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.m_x = fromX;
    press.m_y = fromY;
    press.m_controlDown = true;
    canvas->GetEventHandler()->ProcessEvent(press);
    Mouse(canvas, wxEVT_MOTION, toX, toY, 0, true);
    Mouse(canvas, wxEVT_LEFT_UP, toX, toY);
}

TEST_F(ToolPathWindowTest, PanAtAZoomOfZeroLeavesTheViewWhereItIs)
{
    RecordRectangle();
    Create(host);
    tvGLCanvas* canvas = Canvas(host);
    Draw(host);
    ASSERT_EQ(tvToolPathSetZoom(kInstance, host->GetId(), 0.0), 0);
    ASSERT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);  // a view that maps every point to one

    PanDrag(canvas, 50, 50, 90, 70);
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(canvas->GetPan()[axis], 0.0) << axis;

    // At a zoom of 1 the drag moves the picture with the mouse: 40 pixels are 2.5 world units
    // across a 10-unit view 160 pixels wide.
    ASSERT_EQ(tvToolPathSetZoom(kInstance, host->GetId(), 1.0), 0);
    ASSERT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
    PanDrag(canvas, 50, 50, 90, 50);
    EXPECT_NEAR(canvas->GetPan()[0], 2.5, 1e-6);
    EXPECT_NEAR(canvas->GetPan()[1], 0.0, 1e-6);
}

TEST_F(ToolPathWindowTest, ALatheWindowRefusesClickQueries)
{
    ASSERT_EQ(tvCntlSetMode(kInstance, 2), 0);
    Create(host);
    double x = 0, y = 0, z = 0;
    int on = -1;
    EXPECT_EQ(tvToolPathSetSignalMouseClicks(kInstance, 1), 0);  // whatever the windows say
    EXPECT_EQ(tvToolPathIsSignalMouseClicks(kInstance, &on), -11);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(tvToolPathGetLeftMouseDn(kInstance, &x, &y, &z), -11);
    EXPECT_EQ(tvToolPathGetLeftMouseUp(kInstance, &x, &y, &z), -11);
    EXPECT_EQ(tvToolPathGetLeftMouseDn(kInstance, nullptr, &y, &z), -2);
}

TEST_F(ToolPathWindowTest, WheelDragsAndDoubleClicksChangeTheView)
{
    Create(host);
    tvGLCanvas* canvas = Canvas(host);
    Mouse(canvas, wxEVT_MOUSEWHEEL, 10, 10, 120);
    EXPECT_DOUBLE_EQ(canvas->GetZoom(), 0.9 * 1.36);
    Mouse(canvas, wxEVT_RIGHT_DOWN, 50, 50);
    wxMouseEvent drag(wxEVT_MOTION);
    drag.m_x = 50;
    drag.m_y = 60;
    drag.m_rightDown = true;
    canvas->GetEventHandler()->ProcessEvent(drag);
    EXPECT_DOUBLE_EQ(canvas->GetZoom(), 0.9 * 1.36 * 0.7);
    Mouse(canvas, wxEVT_RIGHT_UP, 50, 60);

    Mouse(canvas, wxEVT_RIGHT_DCLICK, 50, 60);
    float isometric[4];
    ToolPathView::MillPreset(ToolPathView::kIsometric, isometric);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(canvas->GetViewRotation()[i], isometric[i], 1e-6);
    EXPECT_DOUBLE_EQ(canvas->GetZoom(), 0.9);
    EXPECT_EQ(tvToolPathSetView(kInstance, host->GetId(), ToolPathView::kYPlus90), 0);
    EXPECT_NEAR(canvas->GetViewRotation()[1], std::sin(1.570795 / 2), 1e-6);
    Mouse(canvas, wxEVT_LEFT_DCLICK, 50, 60);
    EXPECT_EQ(canvas->GetViewRotation()[3], 1.0f);  // home: the top view
    EXPECT_EQ(canvas->GetPan()[0], 0.0);
}

TEST_F(ToolPathWindowTest, AnUnchangedPictureIsNotDrawnAgainAnyDriver)
{
    RecordRectangle();
    Create(host);
    Draw(host);
    // Green in the back buffer stays until a render draws over it.
    auto paintGreen = [] {
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    paintGreen();
    EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
    EXPECT_EQ(At(ReadFrame(), 80, 60).green, 255);

    // A new zoom and an exposed canvas are drawn by the next update.
    const std::vector<std::function<void()>> changes = {
        [&] { tvToolPathSetZoom(kInstance, host->GetId(), 0.5); },
        [&] {
            Canvas(host)->Refresh();
            Settle();
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        paintGreen();
        EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
        EXPECT_EQ(At(ReadFrame(), 80, 60).green, 0) << "change " << i;
    }
    // A new path by the update that finds its arrays built: each update waits a little for the
    // build, which on a loaded machine may take longer.
    RecordRectangle();
    paintGreen();
    constexpr int kMostUpdates = 500;
    int updates = 0;
    for (; updates < kMostUpdates && At(ReadFrame(), 80, 60).green != 0; ++updates)
        EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
    EXPECT_LT(updates, kMostUpdates) << "the new path was never drawn";
}

TEST_F(ToolPathWindowTest, AResizedHostIsDrawnAtItsNewSizeByTheNextUpdate)
{
    RecordRectangle();
    Create(host);
    Draw(host);
    constexpr int kWide = 200;
    constexpr int kLow = 100;
    host->SetSize(wxSize(kWide, kLow));
    Settle();
    EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
    // 10 x 5 in 200 x 100 pixels: edges at x = 10 and 190, y = 5 and 95 (from the bottom).
    const std::vector<unsigned char> pixels = ReadFrame(kWide, kLow);
    int right = 150;
    for (int x = 150; x < kWide; ++x)
        if (At(pixels, x, 50, kWide).red > At(pixels, right, 50, kWide).red) right = x;
    EXPECT_NEAR(right, 190, 1);
}

TEST_F(ToolPathWindowTest, AProgramThatCannotBeReadOrIsClosedLeavesTheWindowEmpty)
{
    Create(host);
    Generate("G1 X10\nY5\nX0\nY0\n");
    EXPECT_GT(PathPixels(Draw(host)), 100);

    char error[256] = {};
    while (tvCntlGetLastError(kInstance, error, sizeof error) == 0) {
    }
    Generate("G1 X10\nY5\nG1 X0 Y0 Z0 Q\nY0\n");
    EXPECT_EQ(PathPixels(Draw(host)), 0);
    ASSERT_EQ(tvCntlGetLastError(kInstance, error, sizeof error), 0);
    EXPECT_EQ(std::string(error).rfind("Line 3: ", 0), 0u) << error;

    Generate("G1 X10\nY5\nX0\nY0\n");
    EXPECT_GT(PathPixels(Draw(host)), 100);
    ASSERT_EQ(tvCntlCloseGCodeFile(kInstance), 0);
    EXPECT_EQ(PathPixels(Draw(host)), 0);
}

TEST_F(ToolPathWindowTest, TheViewFollowsItsRequestsWhileAGenerationRuns)
{
    Create(host);
    std::string program;
    for (int i = 0; i < 20000; ++i) program += i % 2 ? "G1 X0\n" : "G1 X1\n";
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ASSERT_TRUE(path->IsBusy());
    tvGLCanvas* canvas = Canvas(host);
    EXPECT_EQ(tvToolPathSetView(kInstance, host->GetId(), ToolPathView::kYPlus90), 0);
    EXPECT_NEAR(canvas->GetViewRotation()[1], std::sin(1.570795 / 2), 1e-6);
    EXPECT_EQ(tvToolPathSetZoom(kInstance, host->GetId(), 3.0), 0);
    EXPECT_DOUBLE_EQ(canvas->GetZoom(), 3.0);
    tvToolPathGenerateAbort(kInstance);
    path->WaitForGeneration();
}

TEST_F(ToolPathWindowTest, ALongGenerationShowsItsPathSoFarUntilItIsStopped)
{
    Create(host);
    // A loop of zigzag moves that runs for a long time from the first lines of the program.
    std::string program = "#1=0\nWHILE [#1 LT 400000] DO1\nG1 X10 Y[#1/1000]\nG1 X0\n#1=#1+1\nEND1\nM2\n";
    for (int i = 0; i < 100; ++i) program += "(the end)\n";
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    for (int i = 0; i < 5000 && !path->IsPathPartial(); ++i) {
        EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
        wxMilliSleep(1);
    }
    ASSERT_TRUE(path->IsPathPartial());
    EXPECT_TRUE(path->IsGenerating());
    // Drawn while the worker runs on, without a highlighted line.
    EXPECT_GT(PathPixels(Draw(host)), 100);
    EXPECT_EQ(path->GetRenderData().line_table_count, 0);

    // A generation that does not end with its path takes its partial path with it.
    tvToolPathGenerateAbort(kInstance);
    path->WaitForGeneration();
    EXPECT_EQ(PathPixels(Draw(host)), 0);
    EXPECT_FALSE(path->IsPathPartial());
    EXPECT_EQ(path->GetRenderData().vertex_count, 0);
}

TEST_F(ToolPathWindowTest, ALongGenerationsPathComesInPiecesAsItsWholeBuildWouldMakeIt)
{
    Create(host);
    if (!ToolPathGl::HasVertexBuffers()) GTEST_SKIP() << "the driver offers no vertex buffer objects";
    // Its corners first, so that the extents, and with them the arcs' tolerance, are the
    // finished path's from the first records on; then rows of feeds and half circles.
    constexpr int kCells = 60000;
    std::string program = "G21 G90 G17 F500\nG0 X0 Y0 Z1\nG0 X100 Y50\n";
    for (int cell = 0; cell < kCells; ++cell) {
        const int x = cell % 100;
        const int y = cell / 100 % 50;
        program += "G1 X" + std::to_string(x) + " Y" + std::to_string(y) + " Z0\nG2 X" + std::to_string(x + 1) +
                   " I0.5 J0\n";
    }
    // A tail that moves nowhere keeps the generation running after the rows, so that the
    // updates below upload the sealed pieces while it runs, however busy the machine.
    program += "#1=0\nWHILE [#1 LT 200000] DO1\n#1=#1+1\nEND1\nM2\n";
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, program.c_str()), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    // The window updates while the worker runs, as the host's timer makes it.
    const ToolPathRenderData& render = path->GetRenderData();
    for (int i = 0; i < 20000 && (path->IsGenerating() || path->IsPathPartial() || render.vertex_count == 0); ++i) {
        EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
        wxMilliSleep(1);
    }
    ASSERT_FALSE(path->IsPathPartial());
    ASSERT_GT(render.buffer_piece_count, 1);

    const int records = path->GetRecordCount();
    ToolPathArraySettings settings;
    settings.rapid_colour = static_cast<std::uint32_t>(controller->colors.rapid);
    settings.line_colour = static_cast<std::uint32_t>(controller->colors.line);
    settings.arc_colour = static_cast<std::uint32_t>(controller->colors.arc);
    settings.container_line_counts = {controller->GetCurrentSource()->GetContainerLineCount(0)};
    settings.arc_tolerance = path->GetArrays().arc_tolerance;
    ToolPathArrays whole;
    ASSERT_TRUE(ToolPathArrayBuilder(settings).Build(std::span(path->GetExecutionRecord(0), records), whole));
    const std::vector<ToolPathVertex> drawn = DrawnVertices();
    ASSERT_EQ(drawn.size(), whole.vertices.size());
    EXPECT_EQ(std::memcmp(drawn.data(), whole.vertices.data(), drawn.size() * sizeof(ToolPathVertex)), 0);
    EXPECT_EQ(path->GetArrays().first_vertex, whole.first_vertex);
    EXPECT_EQ(path->GetArrays().line_tables, whole.line_tables);
    EXPECT_GT(PathPixels(Draw(host)), 100);
}

TEST_F(ToolPathWindowTest, ResettingTheViewShowsTheWholePathFromThePreset)
{
    Create(host);
    tvGLCanvas* canvas = Canvas(host);
    Draw(host);
    // Panned with Ctrl and a left drag, zoomed with the wheel, turned.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.m_x = 40;
    press.m_y = 40;
    press.m_controlDown = true;
    canvas->GetEventHandler()->ProcessEvent(press);
    Mouse(canvas, wxEVT_MOTION, 90, 70, 0, true);
    Mouse(canvas, wxEVT_LEFT_UP, 90, 70);
    Mouse(canvas, wxEVT_MOUSEWHEEL, 10, 10, 120);
    ASSERT_EQ(tvToolPathSetView(kInstance, host->GetId(), ToolPathView::kIsometric), 0);
    ASSERT_NE(canvas->GetPan()[0], 0.0);

    EXPECT_EQ(tvToolPathResetView(kInstance, host->GetId(), ToolPathView::kHome), 0);
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(canvas->GetPan()[axis], 0.0);
    EXPECT_DOUBLE_EQ(canvas->GetZoom(), tvGLCanvas::kWholePathZoom);
    EXPECT_EQ(canvas->GetViewRotation()[3], 1.0f);
    EXPECT_EQ(tvToolPathResetView(kInstance, second ? second->GetId() : wxWindow::NewControlId(), 0), -39);
}

TEST_F(ToolPathWindowTest, ArcsFollowTheZoomToHalfAPixelAnyDriver)
{
    Create(host);
    // A half circle of radius 50 over 100 x 50: at the zoom of the whole path a pixel of the
    // 160 x 120 window spans 100 / 160 / 0.9.
    Generate("G0 X0 Y0\nG2 X100 Y0 I50 J0\nM2\n");
    EXPECT_GT(PathPixels(Draw(host)), 20);
    const double wholePathPixel = 100.0 / kWidth / tvGLCanvas::kWholePathZoom;
    EXPECT_NEAR(ShownArcTolerance(), wholePathPixel / 2, 1e-3);
    const int coarse = path->GetRenderData().vertex_count;

    // Updates rebuild the arrays for a new zoom, the old ones drawn until the new arrive; none
    // while the chords stay within a pixel.
    EXPECT_NEAR(DrawAtZoom(1.5), wholePathPixel / 2, 1e-3);
    EXPECT_EQ(path->GetRenderData().vertex_count, coarse);
    EXPECT_NEAR(DrawAtZoom(4.5), wholePathPixel / 2 / 5, 1e-4);  // five times finer
    const int fine = path->GetRenderData().vertex_count;
    EXPECT_GT(fine, coarse);
    // Past the origin, the rapid's end and the joint, every chord within half a pixel.
    EXPECT_LE(WorstChord(DrawnVertices(), 2, fine - 1, 50, 0, 50), wholePathPixel / 2 / 5 + 1e-4);
    EXPECT_NEAR(DrawAtZoom(tvGLCanvas::kWholePathZoom), wholePathPixel / 2, 1e-3);
    EXPECT_EQ(path->GetRenderData().vertex_count, coarse);
}

TEST_F(ToolPathWindowTest, AProgramLoadedIntoAZoomedViewGetsItsArcsToHalfAPixelOfIt)
{
    Create(host);
    const char* program = "G0 X0 Y0\nG2 X100 Y0 I50 J0\nM2\n";
    Generate(program);
    Draw(host);
    const double wholePathPixel = 100.0 / kWidth / tvGLCanvas::kWholePathZoom;
    EXPECT_NEAR(DrawAtZoom(4.5), wholePathPixel / 2 / 5, 1e-4);
    // The same program again, the view kept: its first path is made for the whole path, then
    // for the zoom it is shown at.
    Generate(program);
    Draw(host);
    EXPECT_NEAR(DrawAtZoom(4.5), wholePathPixel / 2 / 5, 1e-4);
}

TEST_F(ToolPathWindowTest, ALargePathsArcsAreRebuiltToHalfAPixelWhereTheWindowLooksAnyDriver)
{
    // A circle of radius 10 cut in 9,999 passes, each two half circles, and a small circle of
    // radius 1 out to X 30, so that the view centres on the large circle's right-hand edge
    // (X 10, Y 0).
    constexpr int kPasses = 9999;
    constexpr double kRadius = 10.0;
    std::string program = "G0 X10 Y0 Z0\n";
    for (int pass = 1; pass <= kPasses; ++pass)
        program += "G1 Z-" + std::to_string(pass * 0.001) + "\nG3 X-10 Y0 I-10 J0\nG3 X10 Y0 I10 J0\n";
    program += "G0 Z1\nG0 X30\nG1 Z0\nG2 X30 Y0 I-1 J0\nM2\n";
    Create(host);
    Generate(program.c_str());
    EXPECT_GT(PathPixels(Draw(host)), 20);
    // The whole path is 40 wide: a pixel spans 40 / 160 / 0.9 of it.
    const double wholePathPixel = 40.0 / kWidth / tvGLCanvas::kWholePathZoom;
    EXPECT_NEAR(ShownArcTolerance(), wholePathPixel / 2, 1e-3);
    const int coarse = path->GetRenderData().vertex_count;

    // Zoomed forty times: every arc passes through the window, each to half a pixel of it.
    constexpr double kZoom = 40 * tvGLCanvas::kWholePathZoom;
    const double pixel = wholePathPixel * tvGLCanvas::kWholePathZoom / kZoom;
    EXPECT_NEAR(DrawAtZoom(kZoom), pixel / 2, pixel / 100);
    const std::vector<ToolPathVertex> vertices = DrawnVertices();
    const std::vector<int>& firstVertex = path->GetArrays().first_vertex;
    // The records: the rapid in, then a plunge and two half circles a pass.
    for (const int pass : {0, kPasses / 2, kPasses - 1}) {
        const std::size_t plunge = 1 + 3 * static_cast<std::size_t>(pass);
        ASSERT_LT(plunge + 3, firstVertex.size());
        const double worst = WorstChord(vertices, firstVertex[plunge + 1], firstVertex[plunge + 3] - 1, 0, 0, kRadius);
        EXPECT_LE(worst, pixel / 2 + 1e-4) << pass;
    }
    EXPECT_GT(path->GetRenderData().vertex_count, 4 * coarse);
    EXPECT_GT(PathPixels(ReadFrame()), 20);

    // The small circle, far from the window, kept the whole path's tolerance: a short pan keeps
    // the arrays, one that leaves the region around the window builds them again there.
    ASSERT_TRUE(path->GetArrays().has_distant_arcs);
    tvGLCanvas* canvas = Canvas(host);
    const ToolPathView::WindowMap built = path->GetArrays().arc_views.front().window;
    // Updates for about a second, or until the arrays are built for another window.
    auto updatesUntilRebuilt = [&] {
        for (int i = 0; i < 100 && path->GetArrays().arc_views.front().window == built; ++i) {
            EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
            wxMilliSleep(10);
        }
        return !(path->GetArrays().arc_views.front().window == built);
    };
    PanDrag(canvas, 40, 60, 120, 60);
    EXPECT_FALSE(updatesUntilRebuilt());
    for (int drag = 0; drag < 4; ++drag) PanDrag(canvas, 20, 60, 140, 60);
    EXPECT_TRUE(updatesUntilRebuilt());
}

TEST_F(ToolPathWindowTest, ARebuildForAZoomThatFailsIsNotStartedAgainUntilTheViewChanges)
{
    Create(host);
    Generate("G0 X0 Y0\nG2 X100 Y0 I50 J0\nM2\n");
    EXPECT_GT(PathPixels(Draw(host)), 20);
    const double tolerance = path->GetArrays().arc_tolerance;
    const int vertices = path->GetRenderData().vertex_count;
    // The records are gone: a rebuild reads none and the path drawn stays.
    std::remove(path->GetDisplayFilePath().c_str());
    auto updatesRefused = [&] {
        int refused = 0;
        for (int i = 0; i < 100; ++i) {
            refused += tvToolPathUpdate(kInstance, host->GetId()) != 0 ? 1 : 0;
            wxMilliSleep(2);
        }
        return refused;
    };
    EXPECT_EQ(tvToolPathSetZoom(kInstance, host->GetId(), 9.0), 0);
    EXPECT_EQ(updatesRefused(), 1);
    EXPECT_EQ(path->GetArrays().arc_tolerance, tolerance);
    Draw(host);
    EXPECT_EQ(path->GetRenderData().vertex_count, vertices);
    EXPECT_EQ(tvToolPathSetZoom(kInstance, host->GetId(), 20.0), 0);
    EXPECT_EQ(updatesRefused(), 1);
}

TEST_F(ToolPathWindowTest, AZoomedPathWithoutArcsIsNotBuiltAgainAnyDriver)
{
    RecordRectangle();
    Create(host);
    Draw(host);
    const double tolerance = path->GetArrays().arc_tolerance;
    const unsigned int buffer = path->GetRenderData().buffer_name;
    const ToolPathVertex* vertices = path->GetRenderData().vertices;
    EXPECT_EQ(tvToolPathSetZoom(kInstance, host->GetId(), 20.0), 0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(tvToolPathUpdate(kInstance, host->GetId()), 0);
        wxMilliSleep(2);
    }
    EXPECT_EQ(path->GetArrays().arc_tolerance, tolerance);
    EXPECT_EQ(path->GetRenderData().buffer_name, buffer);
    EXPECT_EQ(path->GetRenderData().vertices, vertices);
}

TEST_F(ToolPathWindowTest, APathTooLongToSmoothIsDrawnWithPlainLinesAnyDriver)
{
    RecordRectangle();
    Create(host);
    Draw(host);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));

    // A zigzag of more straight moves than are smoothed.
    recorded::StartGeneration(*path);
    for (int i = 0; i <= tvGLCanvas::kMostSmoothedVertices; ++i)
        recorded::Straight(*path, {double(i % 2), double(i) / tvGLCanvas::kMostSmoothedVertices, 0, 0});
    path->SetPathReady(true);
    EXPECT_GT(PathPixels(Draw(host)), 100);
    EXPECT_GT(path->GetRenderData().vertex_count, tvGLCanvas::kMostSmoothedVertices);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
