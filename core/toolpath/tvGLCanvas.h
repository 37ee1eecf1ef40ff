#pragma once
// The base of the tool-path canvases (MillGLCanvas, LatheGLCanvas, TangGLCanvas): an OpenGL
// canvas inside a tool-path window that draws the recorder's path on every render call of
// its window that changes the picture, and lets the user turn (left drag, a trackball), zoom
// (right drag, wheel) and pan (Ctrl or both buttons) the view; double-clicks reset it. A paint
// or size event and a handler only change what the next render draws.
//
// The base holds what all three share: the GL context (one for all windows, owned by the
// recorder), the owning controller, the view state, the view set-up, the path drawing, the
// mouse handling and mouse-click signalling (which the lathe canvas refuses). GUI thread only.
#include "core/toolpath/ToolPathRenderData.h"
#include "core/toolpath/ToolPathView.h"

// GLEW's header must come before the toolkit's, which includes gl.h.
#include <GL/glew.h>
#include <wx/colour.h>
#include <wx/glcanvas.h>

#include <array>

class ToolPathHost;

class tvGLCanvas : public wxGLCanvas {
public:
    // The zoom at which the path fills nine tenths of the view.
    static constexpr double kWholePathZoom = 0.9;
    // Paths of more vertices are drawn with plain lines, neither smoothed nor blended.
    static constexpr int kMostSmoothedVertices = 50000;
    // Vertices of the path drawn at a time: the lines a software renderer bins for a piece
    // take a few hundred bytes each.
    static constexpr int kDrawPiece = 2048;

    tvGLCanvas(ToolPathHost* controller, wxWindow* parent, wxWindowID id, const int* attributes,
               const wxPoint& pos, const wxSize& size, long style, const wxString& name,
               const wxPalette& palette = wxNullPalette);

    // The shared context (not owned). It is made current on this canvas only once the
    // canvas is shown on screen.
    virtual void SetContext(wxGLContext* context);
    wxGLContext* GetContext() const { return context; }
    // Makes the context current on this canvas (initialising GLEW for it); false without a
    // context or before the canvas is shown and has its native window.
    bool MakeContextCurrent();

    // View presets; each replaces the rotation and keeps pan and zoom.
    virtual void SetViewIsometric() { ApplyPreset(ToolPathView::kIsometric); }
    virtual void SetViewTop() { ApplyPreset(ToolPathView::kTop); }
    virtual void SetViewBottom() { ApplyPreset(ToolPathView::kBottom); }
    virtual void SetViewYPlus90() { ApplyPreset(ToolPathView::kYPlus90); }
    virtual void SetViewYMinus90() { ApplyPreset(ToolPathView::kYMinus90); }
    virtual void SetViewHome() { ApplyPreset(ToolPathView::kHome); }
    // 0 top, 1 bottom, 2 Y+, 3 Y-, 4 isometric, 5 home; other numbers change nothing. 0.
    virtual int SetView(int preset);
    virtual int SetZoom(double zoom);
    // The preset with no pan and the zoom that shows the whole path, as a double-click gives.
    int ResetView(int preset);

    // Whether a render would change the picture: the canvas has not drawn yet or was exposed,
    // resized or invalidated since its last frame, or the view, the colours or the render
    // block's path, highlight or trail differ from what that frame drew.
    bool NeedsFrame(const ToolPathRenderData& render) const;
    // The next `frames` renders draw whatever they find.
    void Invalidate(int frames = 1);

    // Draws one frame from the render block, which the recorder owns and keeps alive for the
    // canvas's life.
    virtual void Render(const ToolPathRenderData* render) = 0;

    // The world length one pixel spans when the path of these extents (X, Y, Z) is framed at
    // the zoom in the turn of the last preset; 0 while the canvas has no pixels or the zoom is 0.
    double PixelSize(const float maxima[3], const float minima[3], double atZoom) const;
    // Where world points fall in the window at the canvas's zoom, pan and turn, the path framed
    // as the last frame framed it; a map without scale before the first frame.
    ToolPathView::WindowMap GetWindowMap() const;

    // Mouse-click signalling: while on, a left press records its world X and Y (and a
    // release its own) instead of turning the view. Switching sets the flag and forgets the
    // recorded click. -11 on a canvas without signalling.
    virtual int SetSignalMouseClicks(bool on);
    virtual int IsSignalMouseClicks(bool& on) const;
    // The world X, Y of the recorded press or release, Z 0; -11 unless signalling is on and
    // a press was recorded.
    virtual int GetLeftMouseDn(double& x, double& y, double& z) const;
    virtual int GetLeftMouseUp(double& x, double& y, double& z) const;

    // The client size the window has given the canvas (the size handler keeps it too).
    void SetClientArea(int width, int height);
    bool IsInitialised() const { return initialised; }
    const float* GetViewRotation() const { return view_rotation; }
    double GetZoom() const { return zoom; }
    const double* GetPan() const { return pan; }
    ToolPathView::ViewSize GetViewSize() const { return view; }

protected:
    // Everything a frame's pixels depend on besides the render block's arrays themselves.
    struct FrameInputs {
        const void* vertices = nullptr;
        unsigned buffer = 0;
        const void* buffer_pieces = nullptr;
        int buffer_piece_count = 0;
        int vertex_count = -1;
        int highlighted = 0;
        bool program_loaded = false;
        std::array<float, 8> extents{};
        const float* trail = nullptr;
        int trail_count = 0;
        bool trail_wrapped = false;
        std::array<int, 3> colours{};  // background top and bottom, highlight
        std::array<float, 4> rotation{};
        double zoom = 0;
        std::array<double, 3> pan{};
        int width = 0;
        int height = 0;
        bool operator==(const FrameInputs&) const = default;
    };
    FrameInputs InputsOf(const ToolPathRenderData& render) const;
    // The vertices drawn in the highlight colour: the current program line's, none while a
    // file runs.
    int HighlightedVertices(const ToolPathRenderData& render) const;

    // Reads and clears the OpenGL error flag; drawing goes on whatever it holds.
    static int CheckGLError();

    virtual void PresetRotation(ToolPathView::Preset preset, float q[4]) const = 0;
    void ApplyPreset(ToolPathView::Preset preset);

    // MakeContextCurrent, marking the canvas initialised when it succeeds.
    bool ActivateContext();
    // The highlight colour from the controller's path colours.
    void FetchHighlight();
    // The view centre and size from the extents.
    void FrameExtents(const ToolPathRenderData& render);
    // The start of a frame once the context is current: the highlight colour and the view
    // frame of the extents. The end: flush and swap. OpenGL errors are polled between.
    void BeginFrame(const ToolPathRenderData& render);
    void EndFrame();
    int RecordedClick(const double point[2], double& x, double& y, double& z) const;
    // The gradient polygon over the fixed box, bottom colour below, top colour above.
    void DrawGradient();
    // The modelview of the scene: aspect fit, ortho box, rotation, mirrored-Z scale, centre
    // and pan; the viewport and matrices are kept for UnProject.
    void SetupView();
    // The path as at most two line strips; -1 when the program is not loaded, else 0.
    int DrawPath(const ToolPathRenderData& render);
    // The part of the path that vertices at `base` (an offset into the bound buffer, or client
    // memory) hold, path vertices heldFirst to heldEnd - 1: of the highlighted vertices and of
    // the coloured ones from `first` to `end` - 1, what lies among them.
    void DrawVertices(const ToolPathVertex* base, int highlighted, int first, int end, int heldFirst,
                      int heldEnd) const;
    // The line strip through the vertices first to end - 1 of the bound arrays.
    void DrawStrip(int first, int end) const;
    // The world point under a window point at the given depth, with the kept matrices; false
    // (world untouched) when they cannot be inverted: before the first drawn frame, or at a
    // zoom of 0.
    bool UnProject(int x, int y, double depth, double world[3]) const;
    // Colours packed red | green << 8 | blue << 16.
    static wxColour Unpack(int packed);
    static void SetGLColour(const wxColour& colour);

    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRightDClick(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);

    enum DragMode { kDragNone = 0, kDragRotate = 1, kDragZoom = 2, kDragPan = 3 };

    wxGLContext* context = nullptr;
    ToolPathHost* controller = nullptr;
    wxWindow* parent_panel = nullptr;  // takes the keyboard focus on clicks
    int client_width = 0;
    int client_height = 0;
    bool initialised = false;
    bool glew_ready = false;
    bool software_renderer = false;  // of this canvas's context, read once GLEW is ready
    float view_rotation[4] = {0, 0, 0, 1};
    // The turn of the last preset: the path is fitted to the view as this turn shows it, so
    // that the whole path shows in every preset view and a trackball turn keeps the scale.
    float fit_rotation[4] = {0, 0, 0, 1};
    double zoom = kWholePathZoom;
    ToolPathView::ViewSize view{2.0, 2.0};
    float box_width = 10.0f;  // the fixed box of the background and the axis triad
    float box_height = 10.0f;
    double pan[3] = {0, 0, 0};
    double centre[3] = {0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};
    double modelview[16] = {};
    double projection[16] = {};
    bool signalling = false;
    bool click_recorded = false;
    double left_down[2] = {0, 0};
    double left_up[2] = {0, 0};
    const ToolPathRenderData* last_render = nullptr;
    DragMode drag_mode = kDragNone;
    float trackball_start[2] = {0, 0};
    int zoom_start[2] = {0, 0};
    int current_mouse[2] = {0, 0};
    int pan_start[2] = {0, 0};
    wxColour background_top{47, 116, 185};
    wxColour background_bottom{187, 213, 238};
    wxColour highlight{255, 255, 255};
    FrameInputs shown;  // of the last frame drawn
    // Frames to draw whatever they find. Mesa's software driver takes a window's new size at
    // the next buffer swap, so a new size costs two: the swap that picks it up, then the frame
    // at that size.
    int owed_frames = 2;
};
