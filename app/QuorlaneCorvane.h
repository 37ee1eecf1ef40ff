#pragma once
// The main frame: the job list with its buttons and menus, the job labels and the toolpath
// preview of the in-process core. The job's rules live in JobList; the frame shows the list,
// asks the user and keeps the preview in step after every change.
#include "app/AppFolders.h"
#include "app/CorePreview.h"
#include "app/JobList.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxBitmapButton;
class wxButton;
class wxFileConfig;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxPanel;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class ListOps;
struct CircleParams;
struct RectangleParams;
struct SurfaceParams;
struct HoleCircleParams;
struct HoleLineParams;
struct HoleRectangleParams;
struct HoleListParams;
struct LinkParams;
struct ArcSlotParams;
struct KeywaySlotParams;
struct PolygonParams;
struct PolylineParams;
struct EngraveParams;
struct UserGCodeParams;
struct GearParams;
struct SplineParams;
struct ThreadMillParams;
struct ToolStrategyRecord;

class QuorlaneCorvane : public wxFrame {
public:
    // Refusal code of the edit command: the operation's type has no dialog.
    static constexpr int kNoDialog = -99;

    // Asks for a file: (message, folder, proposed name, wildcard, wxFD_OPEN or wxFD_SAVE) -> the
    // path chosen, empty when cancelled.
    using FileChooser = std::function<wxString(const wxString& message, const wxString& folder,
                                               const wxString& name, const wxString& wildcard, long style)>;

    QuorlaneCorvane(const AppFolders& folders, wxWindow* parent, wxWindowID id = 10000,
                    const wxString& title = "Quorlane Corvane", const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE);
    ~QuorlaneCorvane() override;

    // A default size opens the frame at StartSize on its screen.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);
    // The size the frame opens at: roomy where the screen's work area allows, never larger
    // than that area and never below the minimum.
    static wxSize StartSize(const wxSize& workArea, const wxSize& minimum);
    // Repaints the list after showing.
    bool Show(bool show = true) override;

    // Reads the colours, the machine's maxima and the controller folder; hides the post button
    // when no controller folder is set. The frame uses the settings but does not own them.
    void LoadSettings(wxFileConfig* config);

    JobList& Jobs() { return jobs; }
    const MachineLimits& Maxima() const { return maxima; }
    const std::string& ControllerDir() const { return controllerDir; }
    // The data folder, which stored tool-table names write as "%WORKING_DIR%".
    const std::string& WorkingDir() const { return folders.data; }
    wxFileConfig* Settings() const { return settings; }
    // Whether the job, and the program, are as last saved or opened: what the exit question
    // asks about.
    bool JobSaved() const { return !HasUnsavedJob(); }
    bool GcodeSaved() const { return ProgramSource() == savedProgramSource; }
    int SelectedRow() const { return selectedRow; }

    // Replaces the file dialog (tests answer it); an empty chooser restores the dialog.
    void SetFileChooser(FileChooser chooser);
    // Whether a menu item or button of that id has a command; the others are left out of the
    // menus, and their buttons disabled, until their commands exist.
    static bool HasCommand(int id);

    // Whether the job differs from what was last opened or saved (an empty job is all saved).
    bool HasUnsavedJob() const;
    // Asks to save a job of more than two rows that has unsaved work, and saves it on Yes.
    void OfferToSaveJob();
    // Offers to save, then empties the job, its list and the job file field.
    void ClearJob();
    // Writes the settings file now; a failure is reported. True when written.
    bool FlushSettings();
    // Remembers the row and enables the move buttons where a move is allowed.
    void SelectRow(int row);
    // Rebuilds the list (keeping the selected row when asked), the milling commands' state, then
    // the preview.
    void RefreshList(bool keepSelection);
    // Hands the job's program to the core and starts a generation.
    void RefreshPreview();
    // Shows a job's units, material, strategy and heights.
    void ShowJobLabels(const JobSetup& job);
    // The current job's labels; empty ones once the job has gone.
    void ShowCurrentJobLabels();
    // Says under the preview whether it is being generated, or why it shows no toolpath.
    void ShowPreviewState();
    // A new job's path is shown whole, whatever pan, zoom and turn the last one had.
    void FitPreview();

    // New Job Setup: the remembered settings, the dialog, and on OK a new job of the one
    // job-settings row with the machine's limits. Returns the dialog's result.
    int AddNewJob();
    // Runs the New Job dialog on the record; on OK the job labels show it.
    int RunNewJobDialog(JobSetup* job);
    // Runs the dialog of the row's operation on its own record and writes again what the change
    // needs: -100 for no row, kNoDialog for a type without a dialog, else 0.
    int EditOp(int row);
    // Whether EditOp has a dialog for the type.
    static bool HasEditDialog(int type);

    // Every add command starts here: an empty list asks for New Job Setup first. False when the
    // user cancelled it.
    bool EnsureJobStarted();
    // The operation dialogs on a record, with the current job and tool: each returns the modal
    // result, and the record changes only when it is wxID_OK.
    int RunCutCircleDialog(CircleParams* record);
    int RunCutRectangleDialog(RectangleParams* record);
    int RunSurfaceDDialog(SurfaceParams* record);
    int RunHoleCircleDialog(HoleCircleParams* record);
    int RunLineHolesDialog(HoleLineParams* record);
    int RunRectHolesDialog(HoleRectangleParams* record);
    int RunHoleListDialog(HoleListParams* record);
    int RunLinkDialog(LinkParams* record);
    int RunArcSlotDialog(ArcSlotParams* record);
    int RunKeywaySlotDialog(KeywaySlotParams* record);
    int RunPolygonWDialog(PolygonParams* record);
    int RunPolylineWDialog(PolylineParams* record);
    int RunEngraveDialog(EngraveParams* record);
    int RunEnterGCodeDialog(UserGCodeParams* record);
    int RunGearDialog(GearParams* record);
    int RunSplineDialog(SplineParams* record);
    int RunThreadMillDialog(ThreadMillParams* record);
    // The add commands: the dialog opens with the values last accepted in it, and OK appends the
    // new operation, written with the last tool of the job.
    void AddCutCircle();
    void AddRectangle();
    void AddSurface();
    void AddHoleCircle();
    void AddHoleLine();
    void AddHoleRectangle();
    void AddHoleList();
    void AddLink();
    void AddArcSlot();
    void AddKeywaySlot();
    void AddPolygon();
    void AddPolyline();
    // The Polyline menu item and button: a word of caution, then AddPolyline.
    void OnPolylineButton();
    void AddEngrave();
    void AddUserGcode();
    void AddGear();
    void AddSpline();
    void AddThreadMill();
    void AddToolStrategy();
    int RunToolStrategyDialog(ToolStrategyRecord* record);
    // Select a New Tool: the values last accepted in it, the dialog, and on OK a tool row at the
    // end that is the current tool from then on. Without a job (and without force) it refuses
    // with a message and returns 0; otherwise it returns the dialog's result.
    int AddTool(bool force);
    // Runs the tool dialog on the record with the current job, whose tool table name it expands
    // first.
    int RunToolSelectDialog(ToolRecord* record);
    // The right-click menu of a row: Edit where the row's type has a dialog; Delete, Copy and
    // Enable/Disable from row 1; Move Up and Move Down where the row may move.
    std::unique_ptr<wxMenu> CreateListMenu(int row) const;

    // Job files: an empty path asks for one. False when cancelled or the file was not written.
    bool SaveJob(const wxString& path);
    // Offers to save unsaved work, then replaces the job by the file's and names the lines it
    // could not read; a file that is no job is refused before the job is touched.
    bool LoadJob(const wxString& path);
    bool OpenJob();
    // How SaveGcode ended: a write that failed was reported already, with the file's name.
    enum class GcodeSave { kSaved, kCancelled, kFailed };
    // Asks for a ".tap" file name (proposing the job's) and writes the program to it; a name
    // holding "|", or an existing file the user will not replace, asks again.
    GcodeSave SaveGcode();
    // Writes the program to the ".tap" file; once it is written whole, the file becomes the
    // job's output file. A failure is reported and changes nothing.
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
    wxStaticText* previewStatus = nullptr;  // under the preview
    // The eighteen operation buttons of the right-hand column, by id.
    std::map<int, wxButton*> operationButtons;

private:
    void CreateControls();
    void CreateMenuBar();
    wxSizer* CreateJobColumn();
    wxSizer* CreateOperationColumn();
    void ShowLogo();

    // Binds every command of the frame: the command table, the list events and closing.
    void BindCommands();
    // Focuses the list and makes the row its one selected row, scrolled into view.
    void ShowSelectedRow(int row);
    void MoveSelected(int step, bool selectionFollows);

    // The program's file name belongs to the job: without one, says that a job must be
    // started first and answers false; so too, saying why, when the job writes no program.
    bool HasJobForGcode();

    void OnPreviewTimer(wxTimerEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnNewJob(wxCommandEvent& event);
    void OnOpenJob(wxCommandEvent& event);
    void OnSaveJob(wxCommandEvent& event);
    void OnSaveJobAs(wxCommandEvent& event);
    void OnSaveGcode(wxCommandEvent& event);
    void OnShowGcode(wxCommandEvent& event);
    void OnMaterials(wxCommandEvent& event);
    void OnMachineSettings(wxCommandEvent& event);
    void OnHelpContents(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnToolChange(wxCommandEvent& event);
    void OnToolTable(wxCommandEvent& event);
    void OnToolPathColors(wxCommandEvent& event);
    // A tap cuts none of the milling operations: their buttons and menu items are enabled only
    // while the tool an added operation would cut with is no tap.
    void FollowCurrentTool();
    // Saves the program as SaveGcode does and hands the file to the external controller when
    // it is idle.
    void OnPostToController(wxCommandEvent& event);
    void OnOutputSettings(wxCommandEvent& event);
    void OnListSelected(wxListEvent& event);
    void OnListRightClick(wxListEvent& event);
    void OnEditSelected(wxListEvent& event);
    void OnMoveUpButton(wxCommandEvent& event);
    void OnMoveDownButton(wxCommandEvent& event);
    void OnPopupEdit(wxCommandEvent& event);
    void OnPopupDelete(wxCommandEvent& event);
    void OnPopupMoveUp(wxCommandEvent& event);
    void OnPopupMoveDown(wxCommandEvent& event);
    void OnPopupCopy(wxCommandEvent& event);
    void OnPopupEnable(wxCommandEvent& event);
    // The menu items and buttons of the operations run their add command.
    void OnAddOperation(wxCommandEvent& event);
    // The dialog is prepared, where it needs more than its record, before it is shown.
    template <class Dialog, class Record>
    int RunOperationDialog(Record* record, const std::function<void(Dialog&)>& prepare = {});
    template <class Op, class Record>
    void AddOperation(int (QuorlaneCorvane::*run)(Record*));

    // One row of the event table: a menu item's or a button's command.
    struct Command {
        const wxEventTypeTag<wxCommandEvent>* type;  // &wxEVT_MENU or &wxEVT_BUTTON
        int id;
        void (QuorlaneCorvane::*handler)(wxCommandEvent&);
    };
    static const Command kCommands[];

    AppFolders folders;
    JobList jobs;
    CorePreview preview;
    wxTimer previewTimer;
    wxFileConfig* settings = nullptr;
    MachineLimits maxima;
    std::string controllerDir;
    FileChooser chooseFile;
    // What the program is written from: the job's lines and which rows write G-code (the
    // program's own text carries the time it was made). Empty without a job.
    std::vector<std::string> ProgramSource() const;

    // The job's lines as last opened or saved: what counts as unsaved work.
    std::vector<std::string> savedJobLines;
    // The program's source as last written or opened.
    std::vector<std::string> savedProgramSource;
    int selectedRow = 0;
};
