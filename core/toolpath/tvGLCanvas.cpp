/*
 * Keeps the view state of a tool-path canvas, draws the path with it and changes it from mouse
 * input. Handlers and setters alter only fields such as zoom, pan and view_rotation; the next
 * frame reads them. Within a frame BeginFrame must come before SetupView, which uses the centre
 * and size it computes, and EndFrame closes the frame by storing its inputs in shown. NeedsFrame
 * compares the present inputs with that record. SetupView also keeps the viewport and matrices,
 * through which UnProject later turns mouse positions into world points for clicks and pans.
 */
#include "core/toolpath/tvGLCanvas.h"

#include "core/ApiResult.h"
#include "core/toolpath/ToolPathHost.h"
#include "core/program/GcodeContainer.h"
#include "core/toolpath/ToolPathGl.h"
#include "core/toolpath/Trackball.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <wx/dcclient.h>

#include <algorithm>
#include <iterator>
#include <cstddef>
#include <cstdint>

tvGLCanvas::tvGLCanvas(ToolPathHost* controller, wxWindow* parent, wxWindowID id, const int* attributes,
                       const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                       const wxPalette& palette)
    : wxGLCanvas(parent, id, attributes, pos, size, style | wxTRANSPARENT_WINDOW, name, palette),
      controller(controller), parent_panel(parent)
{
    // The whole client area is drawn by OpenGL: the toolkit never erases it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Of the handlers bound here OnSize alone calls Skip; the others end their event on this
    // canvas.
    Bind(wxEVT_SIZE, &tvGLCanvas::OnSize, this);
    Bind(wxEVT_PAINT, &tvGLCanvas::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &tvGLCanvas::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &tvGLCanvas::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &tvGLCanvas::OnRightDown, this);
    Bind(wxEVT_RIGHT_UP, &tvGLCanvas::OnRightUp, this);
    Bind(wxEVT_MOTION, &tvGLCanvas::OnMotion, this);
    Bind(wxEVT_RIGHT_DCLICK, &tvGLCanvas::OnRightDClick, this);
    Bind(wxEVT_LEFT_DCLICK, &tvGLCanvas::OnLeftDClick, this);
    Bind(wxEVT_MOUSEWHEEL, &tvGLCanvas::OnMouseWheel, this);
    Bind(wxEVT_LEAVE_WINDOW, &tvGLCanvas::OnLeaveWindow, this);
    // Consumed without effect, so that nothing erases the picture or reaches the host.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_KEY_DOWN, [](wxKeyEvent&) {});
    Bind(wxEVT_KEY_UP, [](wxKeyEvent&) {});
    Bind(wxEVT_ENTER_WINDOW, [](wxMouseEvent&) {});
}

// Stores the pointer and touches no OpenGL state, so it can be called before the canvas is shown;
// MakeContextCurrent does the rest.
void tvGLCanvas::SetContext(wxGLContext* shared)
{
    context = shared;
}

int tvGLCanvas::SetView(int preset)
{
    if (ToolPathView::IsPreset(preset)) ApplyPreset(static_cast<ToolPathView::Preset>(preset));
    return ApiResult::Ok;
}

int tvGLCanvas::SetZoom(double factor)
{
    zoom = factor;
    return ApiResult::Ok;
}

// An unknown preset leaves the rotation as it is, but pan and zoom are still reset.
int tvGLCanvas::ResetView(int preset)
{
    SetView(preset);
    pan[0] = pan[1] = pan[2] = 0.0;
    zoom = kWholePathZoom;
    return ApiResult::Ok;
}

void tvGLCanvas::Invalidate(int frames)
{
    // The larger request wins and requests do not add up: Invalidate(2) followed by Invalidate(1)
    // owes two frames, not three.
    owed_frames = std::max(owed_frames, frames);
}

bool tvGLCanvas::NeedsFrame(const ToolPathRenderData& render) const
{
    // The cheap tests come first, so the inputs are gathered, and the controller asked for its
    // current line, only when nothing else already calls for a frame.
    return !initialised || owed_frames > 0 || !(InputsOf(render) == shown);
}

// Arrays enter by address and count, not by content: a block refilled in place with the same
// counts compares equal, and its owner has to call Invalidate to get it drawn.
tvGLCanvas::FrameInputs tvGLCanvas::InputsOf(const ToolPathRenderData& render) const
{
    FrameInputs in;
    in.vertices = render.vertices;
    in.buffer = render.buffer_name;
    in.buffer_pieces = render.buffer_pieces;
    in.buffer_piece_count = render.buffer_piece_count;
    in.vertex_count = render.vertex_count;
    // DrawPath draws no path without strips, so a moving program line then causes no frames.
    in.highlighted = render.strips ? HighlightedVertices(render) : 0;
    in.program_loaded = render.program && render.program->IsLoaded();
    // Maxima start at slot 0 and minima at slot 4 of the eight, so neither array may have more
    // than four entries.
    std::copy(std::begin(render.maxima), std::end(render.maxima), in.extents.begin());
    std::copy(std::begin(render.minima), std::end(render.minima), in.extents.begin() + 4);
    in.trail = render.trail;
    in.trail_count = render.trail_count;
    in.trail_wrapped = render.trail_wrapped;
    if (controller) in.colours = {controller->GetColors().background_top, controller->GetColors().background_bottom,
                                  controller->GetColors().highlight};
    std::copy(std::begin(view_rotation), std::end(view_rotation), in.rotation.begin());
    in.zoom = zoom;
    std::copy(std::begin(pan), std::end(pan), in.pan.begin());
    in.width = client_width;
    in.height = client_height;
    return in;
}

void tvGLCanvas::ApplyPreset(ToolPathView::Preset preset)
{
    // Drags change view_rotation alone; the copy in fit_rotation stays until the next preset.
    PresetRotation(preset, view_rotation);
    std::copy(std::begin(view_rotation), std::end(view_rotation), std::begin(fit_rotation));
}

int tvGLCanvas::SetSignalMouseClicks(bool on)
{
    signalling = on;
    click_recorded = false;
    return ApiResult::Ok;
}

int tvGLCanvas::IsSignalMouseClicks(bool& on) const
{
    on = signalling;
    return ApiResult::Ok;
}

int tvGLCanvas::RecordedClick(const double point[2], double& x, double& y, double& z) const
{
    // One flag serves both points and a press sets it. Until the button goes up, the release point
    // is therefore that of an earlier click, or 0, 0 if there was none. The outputs stay untouched
    // on failure.
    if (!signalling || !click_recorded) return ApiResult::NothingThere;
    x = point[0];
    y = point[1];
    z = 0.0;
    return ApiResult::Ok;
}

int tvGLCanvas::GetLeftMouseDn(double& x, double& y, double& z) const
{
    return RecordedClick(left_down, x, y, z);
}

int tvGLCanvas::GetLeftMouseUp(double& x, double& y, double& z) const
{
    return RecordedClick(left_up, x, y, z);
}

double tvGLCanvas::PixelSize(const float maxima[3], const float minima[3], double atZoom) const
{
    return ToolPathView::PixelSize(ToolPathView::ExtentInView(minima, maxima, fit_rotation), client_width,
                                   client_height, atZoom);
}

ToolPathView::WindowMap tvGLCanvas::GetWindowMap() const
{
    // The viewport is read back by the first frame's view set-up.
    if (viewport[2] <= 0) return {};
    // Fitted again here because the client size may have changed since SetupView fitted the view
    // for its frame.
    return ToolPathView::MapOfView(ToolPathView::AspectFit(view, client_width, client_height), view_rotation, zoom,
                                   pan, centre, client_width, client_height);
}

void tvGLCanvas::SetClientArea(int width, int height)
{
    client_width = width;
    client_height = height;
}

int tvGLCanvas::CheckGLError()
{
    return static_cast<int>(glGetError());
}

bool tvGLCanvas::MakeContextCurrent()
{
    // A context can be made current only on a canvas that has its native window.
    if (!context || !IsShownOnScreen() || GetXWindow() == 0) return false;
    if (!context->SetCurrent(*this)) return false;
    // GLEW can load its entry points only with a context current, hence after SetCurrent. If that
    // fails, the next call tries again, yet this one still returns true: callers must not take
    // true to mean that extensions are present.
    if (!glew_ready) {
        glew_ready = ToolPathGl::InitGlew();
        software_renderer = ToolPathGl::IsSoftwareRenderer();
    }
    return true;
}

bool tvGLCanvas::ActivateContext()
{
    // OnSize calls MakeContextCurrent directly instead, so that a resize before the first frame
    // does not mark the canvas as initialised and NeedsFrame keeps returning true.
    if (!MakeContextCurrent()) return false;
    initialised = true;
    return true;
}

wxColour tvGLCanvas::Unpack(int packed)
{
    // 0xB9742F gives red 47, green 116, blue 185; bits above the lowest 24 are ignored.
    return wxColour(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
}

void tvGLCanvas::SetGLColour(const wxColour& colour)
{
    glColor3ub(colour.Red(), colour.Green(), colour.Blue());
}

void tvGLCanvas::FetchHighlight()
{
    if (controller) highlight = Unpack(controller->GetColors().highlight);
}

void tvGLCanvas::BeginFrame(const ToolPathRenderData& render)
{
    CheckGLError();
    FetchHighlight();
    CheckGLError();
    FrameExtents(render);
}

void tvGLCanvas::EndFrame()
{
    CheckGLError();
    glFlush();
    SwapBuffers();
    CheckGLError();
    // Recorded only here, at the end: a frame that does not get this far leaves shown as it was,
    // and NeedsFrame still reports the difference.
    if (last_render) shown = InputsOf(*last_render);
    if (owed_frames > 0) --owed_frames;
}

void tvGLCanvas::FrameExtents(const ToolPathRenderData& render)
{
    // Measured in the preset's turn, not the current one, so the scale does not pulse while the
    // user rotates the path.
    const ToolPathView::ViewFrame frame = ToolPathView::FrameOfExtents(render, fit_rotation);
    for (int axis = 0; axis < 3; ++axis) centre[axis] = frame.centre[axis];
    view = frame.extent;
}

void tvGLCanvas::DrawGradient()
{
    // Loads the box into whichever matrix is current on entry and returns with the modelview
    // matrix current.
    glLoadIdentity();
    // Near 1 and far -99999 admit z from -1 to 99999, which includes the polygon's z of 0.
    glOrtho(0, box_width, 0, box_height, 1, -99999);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glBegin(GL_POLYGON);
    SetGLColour(background_bottom);
    // OpenGL blends between vertex colours, so two bottom and two top corners are enough for the
    // gradient.
    glVertex2f(0, 0);
    SetGLColour(background_top);
    glVertex2f(0, box_height);
    glVertex2f(box_width, box_height);
    SetGLColour(background_bottom);
    glVertex2f(box_width, 0);
    glVertex2f(0, 0);
    glEnd();
    glPopMatrix();
}

void tvGLCanvas::SetupView()
{
    // Replaces the raw extent from FrameExtents with one fitted to the window's shape, so a unit
    // of length covers as many pixels across as up.
    view = ToolPathView::AspectFit(view, client_width, client_height);
    // The modelview matrix has to be current here: everything below multiplies into the current
    // matrix, and it is read back as the modelview.
    glLoadIdentity();
    // Smoothing works through alpha, so it needs blending too. Both are enabled on each frame
    // because DrawPath turns them off for a long path.
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // Each call multiplies on the right, so a vertex meets them in reverse: centred and panned,
    // scaled, turned, then fitted to the box. Near and far are swapped, which makes depth grow
    // with z; the negative Z scale below reverses that, so in the unrotated view a higher world Z
    // is nearer.
    glOrtho(-view.width / 2, view.width / 2, -view.height / 2, view.height / 2, 99999, -99999);
    float rotation[16];
    tb_quat_matrix(rotation, view_rotation);
    glMultMatrixf(rotation);
    glScaled(zoom, zoom, -zoom);
    // Pan is in world units and applied before the turn, which is why OnMotion can add differences
    // of world points to it directly.
    glTranslated(pan[0] - centre[0], pan[1] - centre[1], pan[2] - centre[2]);
    // Read back after the last transform, so that UnProject inverts exactly what the path is drawn
    // with.
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
}

int tvGLCanvas::DrawPath(const ToolPathRenderData& render)
{
    if (!render.program || !render.program->IsLoaded()) return -1;
    if (!render.strips) return 0;
    // Sources are tried in order: buffer pieces, then the single buffer, then client memory.
    // Without vertex buffer support the first two are passed over, and with no source at all
    // nothing is drawn.
    const bool buffers = render.buffer_in_use && ToolPathGl::HasVertexBuffers();
    const bool fromBuffer = buffers && render.buffer_name != 0;
    const bool fromPieces = buffers && render.buffer_piece_count > 0 && render.buffer_pieces;
    if (!fromBuffer && !fromPieces && !render.vertices) return 0;
    // Smoothed lines cost a software renderer seconds a frame on a path this long.
    if (render.vertex_count > kMostSmoothedVertices) {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    }

    glEnableClientState(GL_VERTEX_ARRAY);
    // With 10 highlighted vertices, 0 to 9 form the highlighted strip and the coloured one starts
    // at 9.
    const int highlighted = HighlightedVertices(render);
    // The coloured part starts at the last highlighted vertex, so the path has no gap.
    const int first = highlighted > 0 ? highlighted - 1 : 0;
    if (fromPieces) {
        for (int i = 0; i < render.buffer_piece_count; ++i) {
            const ToolPathBufferPiece& piece = render.buffer_pieces[i];
            // Must precede DrawVertices, since glVertexPointer and glColorPointer take the buffer
            // bound at the time of the call. A strip cannot span two buffers: neighbouring pieces
            // join without a gap only if the later one repeats the last vertex of the earlier.
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, piece.buffer);
            DrawVertices(nullptr, highlighted, first, render.vertex_count, piece.first_vertex,
                         piece.first_vertex + piece.vertex_count);
        }
    } else {
        if (fromBuffer) glBindBufferARB(GL_ARRAY_BUFFER_ARB, render.buffer_name);
        // With the buffer bound the pointers are offsets into it.
        DrawVertices(fromBuffer ? nullptr : render.vertices, highlighted, first, render.vertex_count, 0,
                     render.vertex_count);
    }
    if (fromBuffer || fromPieces) {
        // While a buffer stays bound, client-memory pointers set by later drawing would be read as
        // offsets into it.
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        // The pointers hold on to their buffer: one that the next rebuild deletes would keep its
        // memory until the next frame, beside the new path's.
        glVertexPointer(3, GL_FLOAT, sizeof(ToolPathVertex), nullptr);
        glColorPointer(3, GL_UNSIGNED_BYTE, sizeof(ToolPathVertex), nullptr);
    }
    // DrawVertices leaves the colour array enabled; it would override glColor in later drawing.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    return 0;
}

void tvGLCanvas::DrawVertices(const ToolPathVertex* base, int highlighted, int first, int end, int heldFirst,
                              int heldEnd) const
{
    // Integer arithmetic, because base is null when a buffer is bound, and the colour offset must
    // then stand alone as the pointer value.
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    const void* positions = reinterpret_cast<const void*>(start);
    const void* colours = reinterpret_cast<const void*>(start + offsetof(ToolPathVertex, colour));
    const GLsizei stride = sizeof(ToolPathVertex);
    // Path vertices from..to - 1 that these vertices hold, drawn from their own indices.
    auto draw = [&](int from, int to) {
        // If these vertices hold path vertices 100 to 199 and 150 are highlighted, the highlighted
        // strip is their own 0 to 49 and the coloured one, from path vertex 149, their own 49 to
        // 99.
        from = std::max(from, heldFirst);
        to = std::min(to, heldEnd);
        // A line takes two vertices; a part that lies outside this piece is dropped here as well.
        if (to - from >= 2) DrawStrip(from - heldFirst, to - heldFirst);
    };
    if (highlighted > 0) {
        // An enabled colour array would win over SetGLColour, and a preceding piece leaves it
        // enabled.
        glDisableClientState(GL_COLOR_ARRAY);
        SetGLColour(highlight);
        glVertexPointer(3, GL_FLOAT, stride, positions);
        draw(0, highlighted);
    }
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, positions);
    glColorPointer(3, GL_UNSIGNED_BYTE, stride, colours);
    draw(first, end);
}

void tvGLCanvas::DrawStrip(int first, int end) const
{
    // A software renderer bins all the lines of a draw before it rasterizes any: a long path
    // goes in pieces that share their end vertices, each finished before the next, so that the
    // renderer holds the binned lines of one piece, never a queue of them or the whole path.
    // A hardware driver would stall on every finish: it takes the path in one draw.
    const int piece = software_renderer ? kDrawPiece : std::max(end - first, 2);
    // For 5000 vertices on a software renderer the draws start at 0, 2047 and 4094 and take 2048,
    // 2048 and 906 vertices. In the single-draw case the first step reaches end - 1 and the loop
    // stops; the minimum piece of 2 keeps the step from being zero.
    for (int at = first; at + 1 < end; at += piece - 1) {
        glDrawArrays(GL_LINE_STRIP, at, std::min(piece, end - at));
        if (software_renderer) glFinish();
    }
}

int tvGLCanvas::HighlightedVertices(const ToolPathRenderData& render) const
{
    // A path without line tables (one a running generation is still writing) highlights
    // nothing: the current line is not asked for, since that waits for the worker's line.
    if (render.file_running || !controller || render.line_table_count == 0) return 0;
    // InputsOf counts through this method too, so a change of program line that moves the
    // highlight is enough to make a frame due.
    const auto [line, container] = controller->CurrentLineAndSource();
    return ToolPathView::HighlightCount(render, line, container);
}

bool tvGLCanvas::UnProject(int x, int y, double depth, double world[3]) const
{
    double found[3];
    // Mouse y runs down from the top and OpenGL's runs up: in a viewport 600 high, y = 100 becomes
    // 500. The height is the last frame's, matching the kept matrices.
    if (gluUnProject(x, viewport[3] - y, depth, modelview, projection, viewport, &found[0], &found[1], &found[2]) !=
        GL_TRUE)
        return false;
    std::copy(found, found + 3, world);
    return true;
}

void tvGLCanvas::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    SetClientArea(size.x, size.y);
    Invalidate(2);
    // glViewport acts on the current context, which the windows share, so it must first be made
    // current on this canvas. The viewport kept for UnProject changes only with the next
    // SetupView.
    if (MakeContextCurrent()) glViewport(0, 0, client_width, client_height);
    event.Skip();
}

void tvGLCanvas::OnPaint(wxPaintEvent&)
{
    // Constructing the paint DC validates the damaged region; without it the system could keep
    // sending paint events.
    wxPaintDC validate(this);
    Invalidate();  // what covered the canvas took its pixels
}

void tvGLCanvas::OnLeftDown(wxMouseEvent& event)
{
    if (parent_panel) parent_panel->SetFocus();
    const int x = event.GetX();
    const int y = event.GetY();
    // While signalling, a press returns before any drag begins. Without a render block it falls
    // through and sets a drag mode, which OnMotion ignores as long as signalling is on.
    if (signalling && last_render) {
        // A press that falls on no world point records nothing.
        double world[3];
        if (UnProject(x, y, 0.0, world)) {
            left_down[0] = world[0];
            left_down[1] = world[1];
            click_recorded = true;
        }
        return;
    }
    pan_start[0] = x;
    pan_start[1] = y;
    // The right button may already be down here; OnRightDown handles the opposite order, so both
    // buttons pan whichever came first.
    if (event.RightIsDown() || event.ControlDown()) {
        drag_mode = kDragPan;
        return;
    }
    drag_mode = kDragRotate;
    ToolPathView::ScreenToTrackball(x, y, client_width, client_height, trackball_start[0], trackball_start[1]);
}

void tvGLCanvas::OnLeftUp(wxMouseEvent& event)
{
    double world[3];
    if (signalling && last_render && UnProject(event.GetX(), event.GetY(), 0.0, world)) {
        left_up[0] = world[0];
        left_up[1] = world[1];
    }
    // Releasing either button ends a two-button pan, and the one still held starts no drag until
    // it is pressed again.
    drag_mode = kDragNone;
}

void tvGLCanvas::OnRightDown(wxMouseEvent& event)
{
    if (signalling) return;
    if (parent_panel) parent_panel->SetFocus();
    if (event.LeftIsDown()) {
        // Takes over from the rotation that the left press began; starting at the present position
        // keeps the picture from jumping.
        drag_mode = kDragPan;
        pan_start[0] = event.GetX();
        pan_start[1] = event.GetY();
    } else {
        drag_mode = kDragZoom;
        zoom_start[0] = event.GetX();
        zoom_start[1] = event.GetY();
    }
}

void tvGLCanvas::OnRightUp(wxMouseEvent&)
{
    drag_mode = kDragNone;
}

void tvGLCanvas::OnMotion(wxMouseEvent& event)
{
    if (signalling || !event.Dragging()) return;
    const int x = event.GetX();
    const int y = event.GetY();
    current_mouse[0] = x;
    current_mouse[1] = y;
    switch (drag_mode) {
    case kDragRotate: {
        float p[2];
        ToolPathView::ScreenToTrackball(x, y, client_width, client_height, p[0], p[1]);
        float turn[4];
        tb_quat_from_drag(turn, trackball_start[0], trackball_start[1], p[0], p[1]);
        // The turn goes first because OpenGL gets the transposed matrix, which reverses the
        // product: the drag then acts after the existing rotation, about the window's axes and not
        // the part's.
        tb_quat_compose(turn, view_rotation, view_rotation);
        // Each motion turns only from the previous point, so the start has to follow the mouse or
        // earlier movement would be counted again.
        trackball_start[0] = p[0];
        trackball_start[1] = p[1];
        break;
    }
    case kDragZoom:
        // Only vertical movement zooms, measured since the last motion event.
        zoom = ToolPathView::ZoomAfterDrag(zoom, y - zoom_start[1]);
        zoom_start[1] = y;
        break;
    case kDragPan: {
        double from[3];
        double to[3];
        // Both points use the same depth and the matrices of the last frame. Translation cancels
        // in their difference, so several motions between two frames still add up correctly. If
        // either point fails, pan stays unchanged.
        if (UnProject(pan_start[0], pan_start[1], 0.0, from) && UnProject(x, y, 0.0, to))
            for (int axis = 0; axis < 3; ++axis) pan[axis] += to[axis] - from[axis];
        pan_start[0] = x;
        pan_start[1] = y;
        break;
    }
    case kDragNone: break;
    }
}

void tvGLCanvas::OnRightDClick(wxMouseEvent&)
{
    // Signalling does not block the double-click resets or the wheel.
    ResetView(ToolPathView::kIsometric);
}

void tvGLCanvas::OnLeftDClick(wxMouseEvent&)
{
    ResetView(ToolPathView::kHome);
}

void tvGLCanvas::OnMouseWheel(wxMouseEvent& event)
{
    zoom = ToolPathView::ZoomAfterWheel(zoom, event.GetWheelRotation(), event.GetWheelDelta());
}

void tvGLCanvas::OnLeaveWindow(wxMouseEvent&)
{
    // These handlers do not capture the mouse, so a release outside the window may not arrive;
    // ending the drag here keeps it from resuming when the pointer returns.
    drag_mode = kDragNone;
}
