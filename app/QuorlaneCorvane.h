#pragma once
// The main frame: the job list with its buttons and menus, the job labels and the toolpath
// preview of the in-process core. The job's rules live in JobList; the frame shows the list,
// asks the user and keeps the preview in step after every change.
#include "app/AppFolders.h"
#include "app/CorePreview.h"
#include "app/JobList.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <map>

class wxBitmapButton;
class wxButton;
class wxFileConfig;
class wxListCtrl;
class wxListEvent;
class wxPanel;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class ListOps;

class QuorlaneCorvane : public wxFrame {
public:
    QuorlaneCorvane(const AppFolders& folders, wxWindow* parent, wxWindowID id = 10000,
                    const wxString& title = "Quorlane Corvane", const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxSize(900, 700), long style = wxDEFAULT_FRAME_STYLE);
    ~QuorlaneCorvane() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);
    // Repaints the list after showing.
    bool Show(bool show = true) override;

    // Reads the colours, the machine's maxima and the controller folder; hides the post button
    // when no controller folder is set. The frame uses the settings but does not own them.
    void LoadSettings(wxFileConfig* config);

    JobList& Jobs() { return jobs; }
    const MachineMaxima& Maxima() const { return maxima; }
    const std::string& ControllerDir() const { return controllerDir; }
    // The data folder, which stored tool-table names write as "%WORKING_DIR%".
    const std::string& WorkingDir() const { return folders.data; }
    wxFileConfig* Settings() const { return settings; }
    bool JobSaved() const { return jobSaved; }
    bool GcodeSaved() const { return gcodeSaved; }
    int SelectedRow() const { return selectedRow; }

    // Asks to save a job of more than two rows, then empties the list and the job file field.
    void ClearJob();
    // Remembers the row and enables the move buttons where a move is allowed.
    void SelectRow(int row);
    // Rebuilds the list (keeping the selected row when asked), then the preview.
    void RefreshList(bool keepSelection);
    // Hands the job's program to the core and starts a generation.
    void RefreshPreview();
    // Shows the current job's units, material, strategy and heights.
    void ShowJobLabels();

    // Job files: an empty path asks for one. False when cancelled or the file was not written.
    bool SaveJob(const wxString& path);
    // Replaces the job by the file's; a file that is no job is refused before the job is touched.
    bool LoadJob(const wxString& path);
    bool OpenJob();
    // Asks for a ".tap" file name and writes the program to it.
    bool SaveGcode();
    // Writes the program to the ".tap" file and makes it the job's output file.
    bool WriteGcodeFile(const wxString& path);
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files);
    // The listing window of the program, as the ".tap" file holds it; the caller destroys it.
    ListOps* CreateGcodeListing();

    // The controls other commands address.
    wxStaticBitmap* logoBitmap = nullptr;
    wxStaticText* unitsLabel = nullptr;
    wxStaticText* materialLabel = nullptr;
    wxStaticText* zStrategyLabel = nullptr;
    wxStaticText* rapidHeightLabel = nullptr;
    wxStaticText* clearanceHeightLabel = nullptr;
    wxTextCtrl* jobFileText = nullptr;
    wxListCtrl* operationList = nullptr;
    wxButton* saveGcodeButton = nullptr;
    wxButton* showGcodeButton = nullptr;
    wxButton* postButton = nullptr;
    wxBitmapButton* moveUpButton = nullptr;
    wxBitmapButton* moveDownButton = nullptr;
    wxPanel* previewPanel = nullptr;
    // The eighteen operation buttons of the right-hand column, by id.
    std::map<int, wxButton*> operationButtons;

private:
    void CreateControls();
    void CreateMenuBar();
    wxSizer* CreateJobColumn();
    wxSizer* CreateOperationColumn();
    void ShowLogo();

    void OnPreviewTimer(wxTimerEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnListSelected(wxListEvent& event);
    void OnShowGcode(wxCommandEvent& event);

    AppFolders folders;
    JobList jobs;
    CorePreview preview;
    wxTimer previewTimer;
    wxFileConfig* settings = nullptr;
    MachineMaxima maxima;
    std::string controllerDir;
    bool jobSaved = false;
    bool gcodeSaved = false;
    int selectedRow = 0;
};
