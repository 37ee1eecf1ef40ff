#pragma once
// The polyline dialog: the user draws a contour as a list of entities (a start point, lines,
// arcs and a return to the start), sees it drawn to scale, and sets how it is cut: the
// direction, inside, outside, on the line or as a pocket with its pattern, angle, finish and
// step-over, and the Z levels.
#include "dialogs/shapes/PolylineSketch.h"
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/records/opPolyline.h"

#include <vector>

class wxButton;
class wxListBox;
class wxNotebook;
class wxPanel;

class PolylineW : public ShapeDialog<opPolyline> {
public:
    static constexpr int kId = 10198;
    enum ControlId {
        ID_CLEAR_LIST = 10000,
        ID_LIST = 10204,
        ID_ENTITY_PAGES = 10205,
        ID_OPEN_PAGE = 10206,
        ID_OPEN_X = 10002,
        ID_OPEN_Y = 10003,
        ID_OPEN_ADD = 10213,
        ID_OPEN_REPLACE = 10225,
        ID_OPEN_DELETE = 10010,
        ID_LINE_PAGE = 10207,
        ID_LINE_X = 10210,
        ID_LINE_Y = 10211,
        ID_LINE_ADD = 10212,
        ID_LINE_REPLACE = 10001,
        ID_LINE_DELETE = 10007,
        ID_ARC_PAGE = 10208,
        ID_ARC_DIRECTION = 10215,
        ID_ARC_ABS_INC = 10216,
        ID_ARC_TYPE = 10201,
        ID_ARC_END_X = 10219,
        ID_ARC_END_Y = 10202,
        ID_ARC_CENTRE_X = 10220,
        ID_ARC_CENTRE_Y = 10217,
        ID_ARC_ADD = 10221,
        ID_ARC_REPLACE = 10006,
        ID_ARC_DELETE = 10008,
        ID_CLOSE_PAGE = 10209,
        ID_CLOSE_ADD = 10214,
        ID_CLOSE_REPLACE = 10226,
        ID_CLOSE_DELETE = 10009,
        ID_VIEW_PAGES = 10218,
        ID_PREVIEW = 10203,
        ID_Z_PAGE = 10222,
        ID_DIRECTION = 10087,
        ID_CUT_PATH = 10089,
        ID_ZIG_ANGLE = 10200,
        ID_ZIG_SPIRAL = 10223,
        ID_FINISH = 10224,
        ID_STEP_OVER = 10044,
        ID_Z_TOP = 10041,
        ID_Z_STEP = 10043,
        ID_Z_DEPTH = 10042,
        ID_MENU_DELETE = 25002,
        ID_MENU_INSERT = 25005,
    };
    // The "Arc Type" choices.
    enum ArcType { kCentreArc = 0, kRadiusArc = 1, kPointOnArc = 2 };

    PolylineW(wxWindow* parent, wxWindowID id = kId, const wxString& title = "Polyline",
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = kStyle);

    // Shows the record's entities (and its other values, as every shape dialog does). A record
    // without a first entity opens with a placeholder Open, which the first Open entered
    // replaces (added or put in place of the selected row).
    void SetData(PolylineParams* r, const JobSetup* j, const ToolRecord* t);

    Sketch BuildSketch() const override { return shown.sketch; }
    // Draws the list again; a list without width or height keeps the picture it had.
    void DrawPreview();
    const PolylineSketch::Mapping& PreviewMapping() const { return shown.mapping; }
    const std::vector<PolylineEntity>& Entities() const { return entities; }

    // Append (true) or replace the selected entity (false) from the page's fields. An entity
    // that cannot join the contour at its place is refused with a box naming it, and nothing
    // changes.
    void AddOpen(bool append);
    void AddLine(bool append);
    void AddArc(bool append);
    void AddClose(bool append);
    void DeleteSelected();
    // A blank entity after the selected one, to be filled by a Replace.
    void InsertBlank();

    wxButton* clearListButton = nullptr;
    wxListBox* entityList = nullptr;
    wxNotebook* entityPages = nullptr;
    wxPanel* openPage = nullptr;
    wxPanel* linePage = nullptr;
    wxPanel* arcPage = nullptr;
    wxPanel* closePage = nullptr;
    wxTextCtrl* openXText = nullptr;
    wxTextCtrl* openYText = nullptr;
    wxButton* openAddButton = nullptr;
    wxTextCtrl* lineXText = nullptr;
    wxTextCtrl* lineYText = nullptr;
    wxButton* arcDirectionButton = nullptr;
    wxButton* arcAbsIncButton = nullptr;
    wxRadioBox* arcTypeRadio = nullptr;
    wxTextCtrl* arcEndXText = nullptr;
    wxTextCtrl* arcEndYText = nullptr;
    wxTextCtrl* arcCentreXText = nullptr;
    wxTextCtrl* arcCentreYText = nullptr;
    wxStaticText* arcCentreXLabel = nullptr;
    wxStaticText* arcCentreYLabel = nullptr;
    std::vector<wxButton*> editButtons;  // the Replace and Delete buttons a selection shows
    wxNotebook* viewPages = nullptr;
    wxRadioBox* directionRadio = nullptr;
    wxRadioBox* cutPathRadio = nullptr;
    wxTextCtrl* zigAngleText = nullptr;
    wxRadioBox* zigSpiralRadio = nullptr;
    wxTextCtrl* finishText = nullptr;
    wxSlider* stepOverSlider = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zStepText = nullptr;
    wxTextCtrl* zDepthText = nullptr;

private:
    void BuildControls() override;
    void BuildEntityPages(wxSizer* column);
    void BuildZPage(wxPanel* page);
    void ApplyEnabling() override;
    bool ReadMore(PolylineParams& edited) override;

    // The row selected in the list that holds an entity, or -1.
    int SelectedEntity() const;
    // Puts the entity at the end or at the selected row when it can join the contour there;
    // false when nothing changed.
    bool Store(const PolylineEntity& entity, bool append);
    void ShowCurrentPoint(double x, double y);
    void RefreshList();
    void ShowSelected();
    void ShowArcType(int type);
    void ShowFlags();
    // Whether the pages after an Open (line, arc, close) take entries.
    void EnableContourPages(bool on);

    void OnClearList(wxCommandEvent& event);
    void OnListSelect(wxCommandEvent& event);
    void OnContextMenu(wxMouseEvent& event);

    std::vector<PolylineEntity> entities;
    PolylineSketch::Preview shown;
    bool incremental = false;
    bool counterClockwise = false;
    bool awaitingStart = false;  // the list shows the placeholder row, not an entity
};
