#pragma once
// The canvas of a mill: a vertical gradient behind everything, an axis triad in the lower
// left corner that turns with the view, the path (the part up to the current program line in
// the highlight colour while no file runs) and the trail of recent points. Its first render
// only binds the context; every later one draws a whole frame.
#include "core/toolpath/tvGLCanvas.h"

class MillGLCanvas : public tvGLCanvas {
public:
    MillGLCanvas(ToolPathHost* controller, wxWindow* parent, wxWindowID id, const int* attributes,
                 const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                 const wxPalette& palette = wxNullPalette);

    void Render(const ToolPathRenderData* render) override;

protected:
    void PresetRotation(ToolPathView::Preset preset, float q[4]) const override;
    // Takes the process-wide first-background flag of this kind of canvas: true once.
    virtual bool TakeFirstBackground();

    void DrawBackground();
    void DrawAxisTriad();
    void DrawTrail(const ToolPathRenderData& render);
};
