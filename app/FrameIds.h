#pragma once
// The command and control ids of the main frame: menu items, buttons, the list, the preview
// panel and its timer, and the list's popup menu.
#include <wx/defs.h>

namespace FrameId {
enum : int {
    Frame = 10000,
    // File menu
    MenuNewJob = 10123,
    MenuOpenJob = 10097,
    MenuSaveJob = 10135,
    MenuSaveJobAs = 10136,
    MenuExit = wxID_EXIT,
    // 2D Milling menu
    MenuSurface = 10006,
    MenuRectangle = 10030,
    MenuCircle = 10031,
    MenuPolygon = 10196,
    MenuPolyline = 10197,
    MenuKeywaySlot = 10045,
    MenuArcSlot = 10046,
    MenuLink = 10047,
    MenuThreadMill = 10048,
    MenuEngrave = 10071,
    // Drill menu
    MenuHoleLine = 10072,
    MenuHoleRectangle = 10073,
    MenuHoleList = 10096,
    MenuHoleCircle = 10109,
    // 4th Axis menu
    MenuGear = 10110,
    MenuSpline = 10111,
    // Code Control menu
    MenuUserGcode = 10185,
    MenuToolStrategy = 10186,
    // Config menu
    MenuMaterials = 10005,
    MenuMachineSettings = 10051,
    MenuToolTable = 10118,
    MenuToolPathColors = 10165,
    MenuOutputSettings = 10188,
    // Help menu
    MenuHelpContents = 10132,
    MenuAbout = 10133,

    // Job controls
    UnitsLabel = 10155,
    JobFileText = 10137,
    OperationList = 10152,
    PreviewPanel = 10149,
    NewJobButton = 10171,
    LoadJobButton = 10177,
    SaveJobButton = 10002,
    ToolChangeButton = 10003,
    SaveGcodeButton = 10007,
    ShowGcodeButton = 10004,
    PostButton = 10191,
    MoveUpButton = 10168,
    MoveDownButton = 10169,
    ExitButton = 10008,
    HelpButton = 10153,

    // Operation buttons of the right-hand column
    SurfaceButton = 10009,
    RectangleButton = 10010,
    CircleButton = 10011,
    PolygonButton = 10035,
    PolylineButton = 10199,
    KeywaySlotButton = 10012,
    ArcSlotButton = 10013,
    LinkButton = 10158,
    ThreadMillButton = 10001,
    EngraveButton = 10032,
    HoleCircleButton = 10018,
    HoleLineButton = 10019,
    HoleRectangleButton = 10020,
    HoleListButton = 10021,
    GearButton = 10022,
    SplineButton = 10023,
    UserGcodeButton = 10015,
    ToolStrategyButton = 10017,

    // The list's popup menu
    PopupEdit = 25001,
    PopupDelete = 25002,
    PopupMoveUp = 25003,
    PopupMoveDown = 25004,
    PopupCopy = 25006,
    PopupEnable = 25007,

    PreviewTimer = 25000,
    GcodeListing = 10094,
};
}  // namespace FrameId
