// The main frame's controls: menu bar, job settings, operation list with its buttons, the
// preview panel and the operation buttons grouped by kind.
#include "app/AppFolders.h"
#include "app/FrameIds.h"
#include "app/JobFileDropTarget.h"
#include "app/Pictures.h"
#include "app/QuorlaneCorvane.h"
#include "common/PathField.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The size the frame opens at where the screen has room: the preview then gets most of it.
const wxSize kRoomySize(1200, 800);
const wxSize kPreviewMinimum(200, 200);
const wxSize kListMinimum(160, 120);  // five rows; the list grows with the frame's height
// A value shortened to its room is never narrower: a few letters and the ellipsis.
const wxSize kShortenedValueMinimum(60, -1);

struct MenuItem {
    int id;  // 0: a separator
    const char* label;
};

struct Menu {
    const char* title;
    std::vector<MenuItem> items;
};

const Menu kMenus[] = {
    {"File",
     {{FrameId::MenuNewJob, "New Job"},
      {FrameId::MenuOpenJob, "Open Job"},
      {FrameId::MenuSaveJob, "Save Job"},
      {FrameId::MenuSaveJobAs, "SaveAs"},
      {0, ""},
      {FrameId::MenuExit, "Exit"}}},
    {"2D Milling",
     {{FrameId::MenuSurface, "Surface"},
      {FrameId::MenuRectangle, "Rectangle"},
      {FrameId::MenuCircle, "Circle"},
      {FrameId::MenuPolygon, "PolygonW"},
      {FrameId::MenuPolyline, "Polyline"},
      {FrameId::MenuKeywaySlot, "Keyway Slot"},
      {FrameId::MenuArcSlot, "Arc Slot"},
      {FrameId::MenuLink, "Link"},
      {FrameId::MenuThreadMill, "Thread Dizi"},
      {FrameId::MenuEngrave, "Engrave"}}},
    {"Drill",
     {{FrameId::MenuHoleLine, "Line of Holes"},
      {FrameId::MenuHoleRectangle, "Rectangle of Holes"},
      {FrameId::MenuHoleList, "List of Holes"},
      {FrameId::MenuHoleCircle, "Circle of Holes"}}},
    {"4th Axis", {{FrameId::MenuGear, "Gear"}, {FrameId::MenuSpline, "Spline"}}},
    {"Code Control", {{FrameId::MenuUserGcode, "User Gcode"}, {FrameId::MenuToolStrategy, "Tool Strategy"}}},
    {"Config",
     {{FrameId::MenuMaterials, "Materials"},
      {FrameId::MenuMachineSettings, "Machine Max Settings"},
      {FrameId::MenuToolTable, "Tool Table"},
      {FrameId::MenuToolPathColors, "Tool Path Colors"},
      {FrameId::MenuOutputSettings, "Output Settings"}}},
    {"Help", {{FrameId::MenuHelpContents, "Help Contents"}, {FrameId::MenuAbout, "About"}}},
};

struct ButtonGroup {
    const char* heading;
    std::vector<MenuItem> buttons;  // row by row, left then right
};

const ButtonGroup kOperationGroups[] = {
    {"Dizi",
     {{FrameId::SurfaceButton, "Surface"},
      {FrameId::RectangleButton, "Rectangle"},
      {FrameId::CircleButton, "Circle"},
      {FrameId::PolygonButton, "Polygon"},
      {FrameId::PolylineButton, "Polyline"},
      {FrameId::KeywaySlotButton, "Keyway Slot"},
      {FrameId::ArcSlotButton, "Arc Slot"},
      {FrameId::LinkButton, "Link"},
      {FrameId::ThreadMillButton, "Thread Dizi"},
      {FrameId::EngraveButton, "Engrave"}}},
    {"Drill",
     {{FrameId::HoleCircleButton, "Bolt Circle"},
      {FrameId::HoleLineButton, "Line of Holes"},
      {FrameId::HoleRectangleButton, "Rectangle"},
      {FrameId::HoleListButton, "List of Holes"}}},
    {"4th Axis", {{FrameId::GearButton, "Gear"}, {FrameId::SplineButton, "Spline"}}},
    {"Code Control", {{FrameId::UserGcodeButton, "User Gcode"}, {FrameId::ToolStrategyButton, "Tool Strategy"}}},
};

// A button whose command is not there yet stays in its place, disabled.
wxButton* CommandButton(wxWindow* parent, int id, const wxString& label, long style = 0)
{
    auto* button = new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, style);
    button->Enable(QuorlaneCorvane::HasCommand(id));
    return button;
}

wxFont ValueFont()
{
    return wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma");
}

wxFont HeadingFont()
{
    return wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma");
}

}  // namespace

void QuorlaneCorvane::CreateControls()
{
    CreateMenuBar();

    // Borders of nested sizers add up: each gap between neighbours is one 5-pixel border, so
    // that the whole frame fits a small screen.
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    // ShowLogo sets the picture: the banner is decoded once.
    logoBitmap = new wxStaticBitmap(this, wxID_STATIC, wxNullBitmap, wxDefaultPosition, wxSize(667, 63));
    column->Add(logoBitmap, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxLEFT | wxRIGHT, 5);
    column->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);

    // The list grows in height and the preview in both directions as the frame grows.
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    column->Add(main, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    main->Add(CreateJobColumn(), 0, wxEXPAND);
    previewPanel = new wxPanel(this, FrameId::PreviewPanel, wxDefaultPosition, wxSize(450, 450),
                               wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    previewPanel->SetMinSize(kPreviewMinimum);
    previewPanel->SetBackgroundColour(wxColour(0, 0, 0));
    auto* previewColumn = new wxBoxSizer(wxVERTICAL);
    previewColumn->Add(previewPanel, 1, wxEXPAND);
    previewStatus = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    previewColumn->Add(previewStatus, 0, wxEXPAND | wxTOP, 2);
    main->Add(previewColumn, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    main->Add(CreateOperationColumn(), 0, wxALIGN_TOP);

    ShowLogo();
    // The least size that shows every control.
    SetMinClientSize(column->GetMinSize());
    SetDropTarget(new JobFileDropTarget(*this));
}

wxSize QuorlaneCorvane::StartSize(const wxSize& workArea, const wxSize& minimum)
{
    const wxSize fitted(std::min(kRoomySize.x, workArea.x), std::min(kRoomySize.y, workArea.y));
    return wxSize(std::max(fitted.x, minimum.x), std::max(fitted.y, minimum.y));
}

void QuorlaneCorvane::CreateMenuBar()
{
    // Items whose command is not there yet are left out, and so is a menu left empty.
    auto* bar = new wxMenuBar;
    for (const Menu& m : kMenus) {
        auto* menu = new wxMenu;
        for (const MenuItem& item : m.items) {
            if (item.id == 0) menu->AppendSeparator();
            else if (HasCommand(item.id)) menu->Append(item.id, wxGetTranslation(item.label));
        }
        if (menu->GetMenuItemCount() > 0)
            bar->Append(menu, wxGetTranslation(m.title));
        else
            delete menu;
    }
    SetMenuBar(bar);
}

wxSizer* QuorlaneCorvane::CreateJobColumn()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Job Settings"));
    left->Add(box, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);

    // The values take the room the job file's row gives the box, and no more: the material's
    // name is the user's own text, shortened on screen (ShowJobLabels gives it its tooltip).
    auto* values = new wxFlexGridSizer(2, 0, 0);
    values->AddGrowableCol(1);
    box->Add(values, 0, wxEXPAND | wxALL, 5);
    auto addValue = [&](const char* caption, wxWindowID id, long style = 0) {
        values->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, wxGetTranslation(caption), wxDefaultPosition,
                                     wxDefaultSize, wxALIGN_RIGHT),
                    0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 2);
        // Empty until a job is set up or opened.
        auto* label = new wxStaticText(box->GetStaticBox(), id, wxEmptyString, wxDefaultPosition,
                                       style ? kShortenedValueMinimum : wxDefaultSize, style);
        label->SetFont(ValueFont());
        values->Add(label, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 2);
        return label;
    };
    unitsLabel = addValue("Units:", FrameId::UnitsLabel);
    materialLabel = addValue("Material:", wxID_STATIC, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    zStrategyLabel = addValue("Z strategy:", wxID_STATIC);
    rapidHeightLabel = addValue("Rapid Height:", wxID_STATIC);
    clearanceHeightLabel = addValue("Clearance Height:", wxID_STATIC);

    auto* file = new wxFlexGridSizer(2, 0, 0);
    box->Add(file, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    file->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, _("Job File:")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // It shows the job's file and the saves go there: a typed path would be written over. The
    // file's name stays in view, the whole path in the tooltip.
    jobFileText = new wxTextCtrl(box->GetStaticBox(), FrameId::JobFileText, wxEmptyString, wxDefaultPosition,
                                 wxSize(160, -1), wxTE_READONLY);
    FollowPathEnd(*jobFileText);
    file->Add(jobFileText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    left->Add(listRow, 1, wxALIGN_CENTER_HORIZONTAL);
    auto* listColumn = new wxBoxSizer(wxVERTICAL);
    listRow->Add(listColumn, 0, wxEXPAND);
    auto* jobButtons = new wxBoxSizer(wxHORIZONTAL);
    listColumn->Add(jobButtons, 0, wxALIGN_CENTER_HORIZONTAL);
    jobButtons->Add(CommandButton(this, FrameId::NewJobButton, _("New Job")), 0, wxALL, 2);
    jobButtons->Add(CommandButton(this, FrameId::LoadJobButton, _("Load Job")), 0, wxALL, 2);
    operationList = new wxListCtrl(this, FrameId::OperationList, wxDefaultPosition, wxSize(160, 200),
                                   wxLC_REPORT | wxLC_NO_HEADER);
    operationList->SetMinSize(kListMinimum);
    listColumn->Add(operationList, 1, wxEXPAND | wxTOP | wxBOTTOM, 5);

    auto* fileButtons = new wxGridSizer(2, 2, 0, 0);
    listColumn->Add(fileButtons, 0, wxALIGN_CENTER_HORIZONTAL);
    fileButtons->Add(CommandButton(this, FrameId::SaveJobButton, _("Save Job")), 0, wxALL, 2);
    fileButtons->Add(CommandButton(this, FrameId::ToolChangeButton, _("Tool Change")), 0, wxALL, 2);
    saveGcodeButton = CommandButton(this, FrameId::SaveGcodeButton, _("Save Gcode"), wxBU_TOP);
    fileButtons->Add(saveGcodeButton, 0, wxALL, 2);
    showGcodeButton = CommandButton(this, FrameId::ShowGcodeButton, _("Show Gcode"), wxBU_TOP);
    fileButtons->Add(showGcodeButton, 0, wxALL, 2);
    postButton = CommandButton(this, FrameId::PostButton, _("Save and Load to Torvo4"));
    listColumn->Add(postButton, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 5);

    // The move buttons sit in a narrow grid beside the list, padded by spacers to centre them.
    auto* moves = new wxFlexGridSizer(12, 1, 0, 0);
    listRow->Add(moves, 0, wxALIGN_CENTER_VERTICAL);
    moveUpButton = new wxBitmapButton(this, FrameId::MoveUpButton, Pictures::MoveButtonTile(1));
    moveUpButton->SetBitmapDisabled(Pictures::MoveButtonTile(0));
    moves->Add(moveUpButton, 0, wxALL, 5);
    for (int i = 0; i < 4; ++i) moves->Add(5, 5, 0, wxALL, 5);
    moveDownButton = new wxBitmapButton(this, FrameId::MoveDownButton, Pictures::MoveButtonTile(3));
    moveDownButton->SetBitmapDisabled(Pictures::MoveButtonTile(2));
    moves->Add(moveDownButton, 0, wxALL, 5);
    for (int i = 0; i < 5; ++i) moves->Add(5, 5, 0, wxALL, 5);
    moveUpButton->Disable();
    moveDownButton->Disable();
    return left;
}

wxSizer* QuorlaneCorvane::CreateOperationColumn()
{
    auto* right = new wxBoxSizer(wxVERTICAL);
    for (const ButtonGroup& group : kOperationGroups) {
        auto* heading = new wxStaticText(this, wxID_STATIC, wxGetTranslation(group.heading));
        heading->SetFont(HeadingFont());
        right->Add(heading, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, right->IsEmpty() ? 0 : 5);
        auto* grid = new wxGridSizer(2, 0, 0);
        right->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL);
        for (const MenuItem& b : group.buttons) {
            wxButton* button = CommandButton(this, b.id, wxGetTranslation(b.label));
            operationButtons[b.id] = button;
            grid->Add(button, 0, wxEXPAND | wxALL, 1);
        }
    }
    auto* last = new wxBoxSizer(wxHORIZONTAL);
    right->Add(last, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 10);
    last->Add(CommandButton(this, FrameId::ExitButton, _("Exit")), 0, wxLEFT | wxRIGHT, 5);
    last->Add(CommandButton(this, FrameId::HelpButton, _("Help")), 0, wxLEFT | wxRIGHT, 5);
    return right;
}

// A "Logo.png" in the data folder replaces the banner.
void QuorlaneCorvane::ShowLogo()
{
    const wxString path = wxString::FromUTF8(JoinPath(folders.data, "Logo.png"));
    wxImage logo;
    wxLogNull quiet;  // a file that is no PNG keeps the banner without a message
    if (wxFileName::FileExists(path) && logo.LoadFile(path, wxBITMAP_TYPE_PNG)) {
        logoBitmap->SetBitmap(wxBitmap(logo));
    } else {
        wxBitmap banner = Pictures::FindBitmap("Bitmaps/PELLORA1.xpm");
        banner.SetMask(new wxMask(banner, wxColour(255, 255, 0)));
        logoBitmap->SetBitmap(banner);
    }
    logoBitmap->Refresh();
}
