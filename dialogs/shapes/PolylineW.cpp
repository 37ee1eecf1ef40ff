/*
 * Edits a contour as a list of entities, each typed on the Open, Line, Arc or Close page. The
 * working copy is `entities`, and list row i stands for entities[i], so the list's selection
 * serves as the index for replacing, deleting and inserting. SetData loads that copy from the
 * record, Store checks a changed copy before it takes over, and RefreshList rebuilds the rows and
 * the preview after an edit. The record's entity array is written only by ReadMore, which first
 * checks how the list begins and ends.
 */
#include "dialogs/shapes/PolylineW.h"

#include "common/MessageBox.h"
#include "common/Numbers.h"
#include "dialogs/shapes/DialogPictures.h"
#include "operations/paths/PolylineShape.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <tuple>

namespace {

// Shown in row 0 while awaitingStart is set; entities[0] already holds an Open behind it, so the
// row can be replaced like any other.
constexpr const char* kPlaceholderRow = "You must start witn an Open";
// The number in the text has to follow PolylineParams::kEntities, the limit that Store and
// InsertBlank test.
constexpr const char* kTooMany = "A polyline holds at most 20 entities";

wxFont TahomaFont(int points, bool bold)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL,
                  false, "Tahoma");
}

// wxTAB_TRAVERSAL lets the Tab key move between the controls placed on the page.
wxPanel* NewPage(wxWindow* parent, int id)
{
    return new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
}

// One row as the major dimension sets the choices side by side. The parent is passed in because
// these boxes sit on notebook pages and not on the dialog itself.
wxRadioBox* NewChoice(wxWindow* parent, int id, const wxString& caption, const std::vector<wxString>& choices)
{
    return new wxRadioBox(parent, id, caption, wxDefaultPosition, wxDefaultSize, static_cast<int>(choices.size()),
                          choices.data(), 1, wxRA_SPECIFY_ROWS);
}

// The row of an entity in the list: its name and end point, then its radius or its second point
// (centre, centre offset or point on the arc) after "C".
wxString RowText(const PolylineEntity& e)
{
    std::string row(PolylineEntityName(e.type));
    auto point = [](double x, double y) { return " X " + Numbers::Fixed(x, 4) + " Y " + Numbers::Fixed(y, 4); };
    // A Close or a blank falls to the default and shows its name alone. A line to 1.5, 2 reads as
    // its name followed by " X 1.5000 Y 2.0000"; a radius arc puts its radius before the end
    // point.
    switch (e.type) {
    case kPolylineOpen:
    case kPolylineLine: row += point(e.x, e.y); break;
    case kPolylineCwRadius:
    case kPolylineCcwRadius: row += " R " + Numbers::Fixed(e.r, 4) + point(e.x, e.y); break;
    case kPolylinePointOnArc:
    case kPolylineCwAbsCentre:
    case kPolylineCwIncCentre:
    case kPolylineCcwAbsCentre:
    case kPolylineCcwIncCentre: row += point(e.x, e.y) + " C" + point(e.cx, e.cy); break;
    default: break;
    }
    return wxString::FromUTF8(row);
}

}  // namespace

PolylineW::PolylineW(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style)
    : ShapeDialog("Polyline")
{
    CreateDialog(parent, id, title, pos, size, style);
}

void PolylineW::BuildControls()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    clearListButton = new wxButton(this, ID_CLEAR_LIST, "Clear List");
    left->Add(clearListButton, 0, wxALL, kBorder);
    entityList = new wxListBox(this, ID_LIST, wxDefaultPosition, wxSize(300, 300), 0, nullptr, wxLB_SINGLE);
    left->Add(entityList, 0, wxEXPAND | wxALL, kBorder);
    // The entity pages have to exist before the bindings and first values below, which use
    // arcTypeRadio and the number fields.
    BuildEntityPages(left);

    // The contour and the Z settings share one place, as pages.
    wxSizer* right = CreateSideColumn(nullptr, [this](wxSizer* column) {
        viewPages = new wxNotebook(this, ID_VIEW_PAGES, wxDefaultPosition, wxSize(500, 600));
        // The panel is a child of the notebook, as AddPage requires of its pages, and takes the
        // place of the preview that other dialogs put in their field column.
        previewPanel = new wxPanel(viewPages, ID_PREVIEW, wxDefaultPosition,
                                   wxSize(PolylineSketch::kPanelSize, PolylineSketch::kPanelSize),
                                   wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
        previewPanel->SetBackgroundColour(*wxWHITE);
        previewPanel->SetFont(TahomaFont(10, true));
        viewPages->AddPage(previewPanel, "Graphic");
        auto* zPage = NewPage(viewPages, ID_Z_PAGE);
        zPage->SetFont(TahomaFont(10, true));
        BuildZPage(zPage);
        viewPages->AddPage(zPage, "Z settings");
        column->Add(viewPages, 0, wxALL, kBorder);
    });
    SetColumns(left, right, true);

    // Button events travel up from the pages to the dialog, so they can be caught here by id.
    // Mouse events do not travel up, which is why the right click is bound on the list itself.
    Bind(wxEVT_BUTTON, &PolylineW::OnClearList, this, ID_CLEAR_LIST);
    entityList->Bind(wxEVT_LISTBOX, &PolylineW::OnListSelect, this);
    entityList->Bind(wxEVT_RIGHT_DOWN, &PolylineW::OnContextMenu, this);
    // In these pairs true appends to the end of the list and false replaces the selected row.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddOpen(true); }, ID_OPEN_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddOpen(false); }, ID_OPEN_REPLACE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddLine(true); }, ID_LINE_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddLine(false); }, ID_LINE_REPLACE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddArc(true); }, ID_ARC_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddArc(false); }, ID_ARC_REPLACE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddClose(true); }, ID_CLOSE_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddClose(false); }, ID_CLOSE_REPLACE);
    // The four Delete buttons and the menu's Delete do the same thing: the selected row decides
    // what goes, not the page the button is on.
    for (int id : {ID_OPEN_DELETE, ID_LINE_DELETE, ID_ARC_DELETE, ID_CLOSE_DELETE})
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); }, id);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { DeleteSelected(); }, ID_MENU_DELETE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { InsertBlank(); }, ID_MENU_INSERT);
    // The flag is the state that AddArc reads; the button's label only reflects it.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        counterClockwise = !counterClockwise;
        ShowFlags();
    }, ID_ARC_DIRECTION);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        incremental = !incremental;
        ShowFlags();
    }, ID_ARC_ABS_INC);
    // This event comes from the user's click alone. SetSelection in code does not send it, so
    // ShowSelected has to call ShowArcType itself.
    arcTypeRadio->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent&) { ShowArcType(arcTypeRadio->GetSelection()); });
    FitPagesWhenShown({entityPages, viewPages});

    // The line, arc end and start fields begin with a number, so pressing Add without typing reads
    // 0, 0 and is not refused as empty text.
    ShowCurrentPoint(0, 0);
    ShowNumber(openXText, 0);
    ShowNumber(openYText, 0);
}

void PolylineW::BuildEntityPages(wxSizer* column)
{
    entityPages = new wxNotebook(this, ID_ENTITY_PAGES, wxDefaultPosition, wxSize(350, 300));
    entityPages->SetFont(TahomaFont(11, false));
    auto caption = [](wxWindow* page, const wxString& text) {
        auto* label = new wxStaticText(page, wxID_STATIC, text);
        label->SetFont(TahomaFont(12, false));
        return label;
    };
    // The members are passed as references to pointers and their addresses kept in the tuples, so
    // one loop can fill both openXText and openYText, or the line's pair.
    auto pointRows = [&](wxWindow* page, wxSizer* sizer, int idX, int idY, wxTextCtrl*& x, wxTextCtrl*& y) {
        for (auto [id, label, field] : {std::tuple{idX, "X", &x}, std::tuple{idY, "Y", &y}}) {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            *field = AddNumberField(row, id, label, page, wxDefaultSize.x);
            LabelOf(*field)->SetFont(TahomaFont(12, true));
            sizer->Add(row, 0, wxALL, kBorder);
        }
    };
    auto button = [&](wxWindow* page, wxSizer* sizer, int id, const wxString& label) {
        auto* b = new wxButton(page, id, label);
        sizer->Add(b, 0, wxALL, kBorder);
        return b;
    };

    openPage = NewPage(entityPages, ID_OPEN_PAGE);
    auto* open = new wxBoxSizer(wxVERTICAL);
    open->Add(caption(openPage, "Start Curve"), 0, wxALL, kBorder);
    pointRows(openPage, open, ID_OPEN_X, ID_OPEN_Y, openXText, openYText);
    openAddButton = button(openPage, open, ID_OPEN_ADD, "Add to End of List");
    button(openPage, open, ID_OPEN_REPLACE, "Replace Selected Entity");
    // Buttons put in editButtons are shown only while a row is selected (see ShowSelected). The
    // Replace button above is left out of them and stays in view, since it also puts the first
    // start point in place.
    editButtons.push_back(button(openPage, open, ID_OPEN_DELETE, "Delete From List"));
    openPage->SetSizer(open);

    linePage = NewPage(entityPages, ID_LINE_PAGE);
    auto* line = new wxBoxSizer(wxVERTICAL);
    line->Add(caption(linePage, "Line To:"), 0, wxALL, kBorder);
    pointRows(linePage, line, ID_LINE_X, ID_LINE_Y, lineXText, lineYText);
    button(linePage, line, ID_LINE_ADD, "Add To End of List");
    editButtons.push_back(button(linePage, line, ID_LINE_REPLACE, "Replace Selected Entity"));
    editButtons.push_back(button(linePage, line, ID_LINE_DELETE, "Delete From List"));
    linePage->SetSizer(line);

    arcPage = NewPage(entityPages, ID_ARC_PAGE);
    auto* arc = new wxBoxSizer(wxVERTICAL);
    auto* toggles = new wxBoxSizer(wxHORIZONTAL);
    arcDirectionButton = new wxButton(arcPage, ID_ARC_DIRECTION, "CW");
    arcAbsIncButton = new wxButton(arcPage, ID_ARC_ABS_INC, "ABS");
    toggles->Add(arcDirectionButton, 0, wxALL, kBorder);
    toggles->Add(arcAbsIncButton, 0, wxALL, kBorder);
    arc->Add(toggles, 0, wxALL, 0);
    // AddArc and ShowArcType compare the position of the choice with kRadiusArc and kPointOnArc,
    // so the order of these texts must match those constants.
    arcTypeRadio = NewChoice(arcPage, ID_ARC_TYPE, "Arc Type", {"Center", "Radius", "Point on Arc"});
    arc->Add(arcTypeRadio, 0, wxALL, kBorder);
    auto* grid = CreateFieldGrid();
    arcEndXText = AddNumberField(grid, ID_ARC_END_X, "End X", arcPage);
    arcEndYText = AddNumberField(grid, ID_ARC_END_Y, "End Y", arcPage);
    // These two fields serve all three arc types: a centre or its offset, a point on the arc, or
    // the radius in the first one alone.
    arcCentreXText = AddNumberField(grid, ID_ARC_CENTRE_X, "Center X", arcPage);
    arcCentreYText = AddNumberField(grid, ID_ARC_CENTRE_Y, "Center Y", arcPage);
    for (wxTextCtrl* field : {arcEndXText, arcEndYText, arcCentreXText, arcCentreYText})
        LabelOf(field)->SetFont(TahomaFont(8, true));
    // Kept because ShowArcType rewrites them. Messages name a field by its label as it reads at
    // that moment, so a refused radius is reported as "Radius" and not as a centre.
    arcCentreXLabel = LabelOf(arcCentreXText);
    arcCentreYLabel = LabelOf(arcCentreYText);
    arc->Add(grid, 0, wxALL, kBorder);
    button(arcPage, arc, ID_ARC_ADD, "Add to End of List");
    auto* arcEdit = new wxBoxSizer(wxHORIZONTAL);
    editButtons.push_back(button(arcPage, arcEdit, ID_ARC_REPLACE, "Replace Selected entity"));
    editButtons.push_back(button(arcPage, arcEdit, ID_ARC_DELETE, "Delete From List"));
    arc->Add(arcEdit, 0, wxALL, 0);
    arcPage->SetSizer(arc);

    closePage = NewPage(entityPages, ID_CLOSE_PAGE);
    auto* close = new wxBoxSizer(wxVERTICAL);
    close->Add(caption(closePage, "Close Curve"), 0, wxALL, kBorder);
    button(closePage, close, ID_CLOSE_ADD, "Add to End of List");
    close->Add(new wxStaticText(closePage, wxID_STATIC, "Return to start point will be added"), 0, wxALL, kBorder);
    button(closePage, close, ID_CLOSE_REPLACE, "Replace Selected Entity");
    editButtons.push_back(button(closePage, close, ID_CLOSE_DELETE, "Delete From List"));
    closePage->SetSizer(close);

    // The order fixes the page numbers used in the SetSelection calls: 0 Open, 1 Line, 2 Arc, 3
    // Close. A page added or moved here means changing those numbers too.
    entityPages->AddPage(openPage, "Open", true);
    entityPages->AddPage(linePage, "Line");
    entityPages->AddPage(arcPage, "Arc");
    entityPages->AddPage(closePage, "Close");
    column->Add(entityPages, 0, wxALL, kBorder);
}

// The controls of this page are bound to single members of the record, unlike the entity list,
// which SetData and ReadMore carry over by hand.
void PolylineW::BuildZPage(wxPanel* page)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    directionRadio = BindChoice(NewChoice(page, ID_DIRECTION, "Direction of Cut", {"CW", "CCW"}),
                                &PolylineParams::Direction);
    // ApplyEnabling recognises Pocket by its position, 3, so a choice put before it would move the
    // enabling to the wrong one.
    cutPathRadio = BindChoice(NewChoice(page, ID_CUT_PATH, "Cut Path", {"Inside", "Outside", "Groove", "Pocket"}),
                              &PolylineParams::InOut);
    choices->Add(directionRadio, 0, wxALL, kBorder);
    choices->Add(cutPathRadio, 0, wxALL, kBorder);
    column->Add(choices, 0, wxALL, 0);
    column->Add(new wxStaticText(page, wxID_STATIC, "Pocket Properties"), 0, wxALL, kBorder);
    auto* pocket = new wxBoxSizer(wxHORIZONTAL);
    zigAngleText = BindNumber(AddNumberField(pocket, ID_ZIG_ANGLE, "ZigAngle", page), &PolylineParams::ZigAngle);
    zigSpiralRadio = BindChoice(NewChoice(page, ID_ZIG_SPIRAL, "Zig or Spiral", {"Zig", "Spiral"}),
                                &PolylineParams::ZigSpiral);
    pocket->Add(zigSpiralRadio, 0, wxALL, kBorder);
    finishText = BindNumber(AddNumberField(pocket, ID_FINISH, "Finish", page), &PolylineParams::Finish);
    column->Add(pocket, 0, wxALL, 0);
    auto* stepOverRow = new wxBoxSizer(wxHORIZONTAL);
    stepOverRow->Add(new wxStaticText(page, wxID_STATIC, "% Step Over"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    stepOverSlider = BindStepOver(new wxSlider(page, ID_STEP_OVER, 50, FieldText::kStepOverMin,
                                               FieldText::kStepOverMax, wxDefaultPosition, wxSize(200, -1),
                                               wxSL_HORIZONTAL | wxSL_LABELS | wxSL_TOP | wxSL_SELRANGE),
                                  &PolylineParams::StepOver);
    stepOverRow->Add(stepOverSlider, 0, wxALL, kBorder);
    column->Add(stepOverRow, 0, wxALL, 0);
    auto* pictureRow = new wxBoxSizer(wxHORIZONTAL);
    pictureRow->Add(new wxStaticBitmap(page, wxID_STATIC, DialogPictures::FindBitmap("Bitmaps/MILLMEASURE.xpm"),
                                       wxDefaultPosition, wxSize(250, 250), wxSUNKEN_BORDER),
                    0, wxALL, kBorder);
    // Two columns hold one label and one field, which gives each Z value a row of its own;
    // CreateFieldGrid would set two pairs on a row.
    auto* zGrid = new wxFlexGridSizer(2, 0, 0);
    // In the order of every other dialog: the top, the depth, then the step.
    zTopText = BindNumber(AddNumberField(zGrid, ID_Z_TOP, "Z Top", page), &PolylineParams::Ztop);
    zDepthText = BindNumber(AddNumberField(zGrid, ID_Z_DEPTH, "Z Depth", page), &PolylineParams::Zdepth);
    zStepText = BindNumber(AddNumberField(zGrid, ID_Z_STEP, "Z Step", page), &PolylineParams::Zstep);
    pictureRow->Add(zGrid, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    column->Add(pictureRow, 0, wxALL, 0);
    page->SetSizer(column);
}

void PolylineW::ApplyEnabling()
{
    const bool pocket = cutPathRadio->GetSelection() == 3;
    // The list's type is spelled out because the controls are pointers to different classes, from
    // which no common type would be deduced.
    for (wxWindow* control : std::initializer_list<wxWindow*>{stepOverSlider, zigAngleText, zigSpiralRadio, finishText})
        control->Enable(pocket);
}

// A null record leaves the dialog as it was. The base fills its part first; the entities are then
// copied, so edits stay in the dialog until ReadMore runs.
void PolylineW::SetData(PolylineParams* r, const JobSetup* j, const ToolRecord* t)
{
    if (!r) return;
    ShapeDialog::SetData(r, j, t);
    entities.clear();
    entityList->Clear();
    // Only the first slot decides whether a contour is stored. The placeholder takes over that
    // slot's other values and becomes an Open.
    if (!IsPolylineEntity(r->Entities[0].type)) {
        // Nothing stored yet: a start point to be typed and put in place with Replace.
        PolylineEntity placeholder = r->Entities[0];
        placeholder.type = kPolylineOpen;
        entities.push_back(placeholder);
        entityList->Append(kPlaceholderRow);
        awaitingStart = true;
        // A line, arc or close needs a start point before it, so these pages wait until AddOpen
        // enables them.
        EnableContourPages(false);
        entityPages->SetSelection(0);
        entityList->SetSelection(0);
    } else {
        // Blanks stored in the middle stay where they are; the empty slots after the last go.
        int last = PolylineParams::kEntities - 1;
        while (!IsPolylineEntity(r->Entities[last].type)) --last;
        // Slot 0 holds an entity in this branch, so the search from the end stops there at the
        // latest. With entities in slots 0, 1 and 4, last is 4 and five entries are copied, two of
        // them blanks.
        entities.assign(r->Entities.begin(), r->Entities.begin() + last + 1);
        // A slot whose type is not an entity is reset whole, so leftover coordinates in it do not
        // reach the list or the preview.
        for (PolylineEntity& e : entities)
            if (!IsPolylineEntity(e.type)) e = PolylineEntity{};
        RefreshList();
    }
    // The placeholder branch fills the list without RefreshList, so its preview has not been drawn
    // yet.
    DrawPreview();
}

// Draw gives nothing when the points span no width or no height, and `shown` then keeps the last
// sketch. An Open at 0, 0 and a line to 5, 0 change nothing; a further line to 5, 3 gives a height
// and a new picture. An empty list does give a sketch, an empty one, which clears the panel.
void PolylineW::DrawPreview()
{
    if (auto preview = PolylineSketch::Draw(entities)) shown = std::move(*preview);
    Redraw();
}

// Gives -1 when no row is selected or the row has no entity behind it; callers test for a negative
// number before they index `entities`.
int PolylineW::SelectedEntity() const
{
    const int n = entityList->GetSelection();
    return n != wxNOT_FOUND && n < static_cast<int>(entities.size()) ? n : -1;
}

// Appends the entity or puts it in the selected row, and returns false with `entities` unchanged
// when no row is selected for a replacement, the list is full or the entity is refused.
bool PolylineW::Store(const PolylineEntity& entity, bool append)
{
    const int selected = SelectedEntity();
    if (!append && selected < 0) return false;
    // This limit also keeps the copy into trial.Entities below within its array.
    if (append && entities.size() >= static_cast<size_t>(PolylineParams::kEntities)) {
        ShowInvalid(kTooMany);
        return false;
    }
    // The change is made on a copy and judged in a trial record, because the check looks at an
    // entity by its index among the others. An empty text from PolylineEntityFault means it is
    // accepted.
    std::vector<PolylineEntity> edited = entities;
    const int index = append ? static_cast<int>(edited.size()) : selected;
    if (append) edited.push_back(entity);
    else edited[index] = entity;
    PolylineParams trial;
    std::copy(edited.begin(), edited.end(), trial.Entities.begin());
    if (const std::string fault = PolylineEntityFault(trial, index); !fault.empty()) {
        ShowInvalid(fault);
        return false;
    }
    entities = std::move(edited);
    ShowCurrentPoint(entity.x, entity.y);
    RefreshList();
    // RefreshList empties the list box and so drops the selection. A replacement keeps the number
    // of rows, so the old index still names the same entity.
    if (!append) entityList->SetSelection(selected);
    return true;
}

void PolylineW::AddOpen(bool append)
{
    PolylineEntity e{kPolylineOpen};
    if (!ReadNumber(openXText, e.x) || !ReadNumber(openYText, e.y)) return;
    // The placeholder row is where the first entity goes, whichever button puts it there.
    if (awaitingStart) {
        // Store replaces whatever row is selected, so row 0 is selected here in case the user has
        // moved off it.
        entityList->SetSelection(0);
        append = false;
    }
    Store(e, append);
    EnableContourPages(true);
    entityPages->SetSelection(1);
}

void PolylineW::AddLine(bool append)
{
    PolylineEntity e{kPolylineLine};
    // The second field is read only if the first was good, so two bad fields bring up one message
    // at a time.
    if (ReadNumber(lineXText, e.x) && ReadNumber(lineYText, e.y)) Store(e, append);
}

void PolylineW::AddArc(bool append)
{
    const int selected = SelectedEntity();
    // Leaves before the fields are read, because entities[selected] below needs a valid index.
    if (!append && selected < 0) return;
    PolylineEntity e = append ? PolylineEntity{} : entities[selected];
    // The type may change with a replacement, so the old centre and radius are cleared first: a
    // centre arc turned into a radius arc keeps no stale centre.
    e.cx = e.cy = e.r = 0;
    const int kind = arcTypeRadio->GetSelection();
    if (!ReadNumber(arcEndXText, e.x) || !ReadNumber(arcEndYText, e.y)) return;
    if (kind == kRadiusArc) {
        if (!ReadNumber(arcCentreXText, e.r)) return;
        if (e.r == 0) {
            MessageBox::Show("Radius cannot be zero", "Error", wxOK);
            return;
        }
        e.type = counterClockwise ? kPolylineCcwRadius : kPolylineCwRadius;
    } else {
        // For a point on the arc, cx and cy hold that point, and the three points settle the
        // direction, so both toggles are ignored. For a centre arc they pick the type: CCW with
        // INC gives kPolylineCcwIncCentre.
        if (!ReadNumber(arcCentreXText, e.cx) || !ReadNumber(arcCentreYText, e.cy)) return;
        if (kind == kPointOnArc) e.type = kPolylinePointOnArc;
        else if (counterClockwise) e.type = incremental ? kPolylineCcwIncCentre : kPolylineCcwAbsCentre;
        else e.type = incremental ? kPolylineCwIncCentre : kPolylineCwAbsCentre;
    }
    Store(e, append);
}

void PolylineW::AddClose(bool append)
{
    if (!Store(PolylineEntity{kPolylineClose}, append)) return;
    // What follows a Close is a new contour: its Open.
    EnableContourPages(false);
    if (append) entityPages->SetSelection(0);
}

void PolylineW::DeleteSelected()
{
    const int n = SelectedEntity();
    if (n < 0) return;
    // Later entities move up by one and no row stays selected after the refresh, so a second
    // Delete needs a new selection.
    entities.erase(entities.begin() + n);
    RefreshList();
}

void PolylineW::InsertBlank()
{
    const int n = SelectedEntity();
    if (n < 0) return;
    if (entities.size() >= static_cast<size_t>(PolylineParams::kEntities)) {
        ShowInvalid(kTooMany);
        return;
    }
    // The blank goes below the selected row: with row 2 selected it becomes row 3 and the old row
    // 3 becomes row 4. It can then be selected and filled with a Replace button.
    entities.insert(entities.begin() + n + 1, PolylineEntity{});
    RefreshList();
}

// Offers the end of the entity just stored as the starting value for the next line or arc, so that
// only the coordinate that differs needs typing.
void PolylineW::ShowCurrentPoint(double x, double y)
{
    ShowNumber(lineXText, x);
    ShowNumber(lineYText, y);
    ShowNumber(arcEndXText, x);
    ShowNumber(arcEndYText, y);
}

void PolylineW::RefreshList()
{
    // The rows now show the entities themselves, so the placeholder is gone, also when the list
    // has been emptied.
    awaitingStart = false;
    entityList->Clear();
    for (const PolylineEntity& e : entities) entityList->Append(RowText(e));
    DrawPreview();
}

void PolylineW::OnListSelect(wxCommandEvent& event)
{
    ShowSelected();
    event.Skip();
}

void PolylineW::ShowSelected()
{
    const int n = SelectedEntity();
    for (wxButton* b : editButtons) b->Show(n >= 0);
    if (n < 0) return;
    const PolylineEntity& e = entities[n];
    switch (e.type) {
    case kPolylineOpen:
        entityPages->SetSelection(0);
        ShowNumber(openXText, e.x);
        ShowNumber(openYText, e.y);
        return;
    case kPolylineLine:
        entityPages->SetSelection(1);
        ShowNumber(lineXText, e.x);
        ShowNumber(lineYText, e.y);
        return;
    case kPolylineClose: entityPages->SetSelection(3); return;
    default: break;
    }
    // A blank has no page of its own; the current page stays in front, ready to replace it.
    if (!IsPolylineEntity(e.type)) return;
    entityPages->SetSelection(2);
    const bool radius = e.type == kPolylineCwRadius || e.type == kPolylineCcwRadius;
    const int kind = e.type == kPolylinePointOnArc ? kPointOnArc : radius ? kRadiusArc : kCentreArc;
    // The comparison relies on the counter-clockwise types being numbered from
    // kPolylineCcwAbsCentre upwards. A point on the arc stores no direction and only centre arcs
    // store absolute or incremental, so in the other cases the toggles keep their last setting.
    if (kind != kPointOnArc) counterClockwise = e.type >= kPolylineCcwAbsCentre;
    if (kind == kCentreArc) incremental = e.type == kPolylineCwIncCentre || e.type == kPolylineCcwIncCentre;
    arcTypeRadio->SetSelection(kind);
    ShowArcType(kind);
    ShowNumber(arcEndXText, e.x);
    ShowNumber(arcEndYText, e.y);
    // A radius of 2.5 shows as 2.5000 in the first field, while the second gets 0 and is hidden by
    // ShowArcType.
    ShowNumber(arcCentreXText, radius ? e.r : e.cx);
    ShowNumber(arcCentreYText, radius ? 0 : e.cy);
}

void PolylineW::ShowArcType(int type)
{
    const bool radius = type == kRadiusArc;
    const bool point = type == kPointOnArc;
    arcCentreXLabel->SetLabel(radius ? "Radius" : point ? "X Point" : "X Center");
    arcCentreYLabel->SetLabel(point ? "Y Point" : "Y Center");
    arcCentreYText->Enable(!radius);
    arcCentreYText->Show(!radius);
    arcCentreYLabel->Show(!radius);
    arcDirectionButton->Enable(!point);
    arcAbsIncButton->Enable(!point);
    ShowFlags();
    // Labels of another length and the hidden or shown second field change the room needed, so the
    // page is laid out again.
    arcPage->Layout();
}

void PolylineW::ShowFlags()
{
    arcDirectionButton->SetLabel(counterClockwise ? "CCW" : "CW");
    arcAbsIncButton->SetLabel(incremental ? "INC" : "ABS");
}

// The Open page is not touched, so a start point can be entered even while the other three are
// greyed out.
void PolylineW::EnableContourPages(bool on)
{
    linePage->Enable(on);
    arcPage->Enable(on);
    closePage->Enable(on);
}

void PolylineW::OnClearList(wxCommandEvent& event)
{
    event.Skip();
    // Any answer but Yes leaves the list alone. Only the dialog's copy is cleared, so Cancel still
    // keeps the stored contour.
    if (MessageBox::Show("Are you sure you want to clear all data?", "Really?", wxYES_NO) != wxYES) return;
    EnableContourPages(false);
    entityPages->SetSelection(0);
    entities.clear();
    RefreshList();
}

void PolylineW::OnContextMenu(wxMouseEvent& event)
{
    wxMenu menu;
    menu.Append(ID_MENU_DELETE, "Delete");
    menu.Append(ID_MENU_INSERT, "Insert");
    // The click is relative to the list, while PopupMenu expects the dialog's coordinates, hence
    // the way through the screen. The call returns once the menu has closed, so a local menu lives
    // long enough.
    PopupMenu(&menu, ScreenToClient(entityList->ClientToScreen(event.GetPosition())));
    event.Skip();
}

bool PolylineW::ReadMore(PolylineParams& edited)
{
    // The test for an empty list has to come first, since front() and back() may not be called on
    // an empty vector. Blanks in the middle are accepted; one at either end is refused.
    const char* refusal = entities.empty()                          ? "Cannot save an empty list, use Cancel"
                          : entities.front().type != kPolylineOpen  ? "List must start with an OPEN"
                          : entities.back().type != kPolylineClose  ? "List must end with a CLOSE"
                                                                    : nullptr;
    if (refusal) {
        ShowInvalid(refusal);
        return false;
    }
    // Clears the slots after the new end: if eight entities were stored and five remain, slots 5
    // to 7 would otherwise keep the old ones.
    edited.Entities.fill(PolylineEntity{});
    std::copy(entities.begin(), entities.end(), edited.Entities.begin());
    return true;
}
