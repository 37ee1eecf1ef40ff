#pragma once
// The canvas of a lathe: a fixed dark-blue gradient and the path, viewed with +Z to the right
// and +X downwards at home. Unlike the mill canvas it draws
// from its first render, has no axis triad and no trail, and refuses mouse-click signalling.
#include "core/toolpath/tvGLCanvas.h"

class LatheGLCanvas : public tvGLCanvas {
public:
    LatheGLCanvas(ToolPathHost* controller, wxWindow* parent, wxWindowID id, const int* attributes,
                  const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                  const wxPalette& palette = wxNullPalette);

    void Render(const ToolPathRenderData* render) override;

    int SetSignalMouseClicks(bool on) override;
    int IsSignalMouseClicks(bool& on) const override;
    int GetLeftMouseDn(double& x, double& y, double& z) const override;
    int GetLeftMouseUp(double& x, double& y, double& z) const override;

protected:
    void PresetRotation(ToolPathView::Preset preset, float q[4]) const override;
    void DrawBackground();
};
