// The operation list's commands: selection, the right-click menu with its items, the move
// buttons and the edit command behind a double click.
#include "app/FrameIds.h"
#include "app/QuorlaneCorvane.h"
#include "common/MessageBox.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

std::unique_ptr<wxMenu> QuorlaneCorvane::CreateListMenu(int row) const
{
    auto menu = std::make_unique<wxMenu>();
    const Operation* op = jobs.FindOp(row);
    if (op && HasEditDialog(op->Type())) menu->Append(FrameId::PopupEdit, _("Edit"));
    if (row >= 1) {
        menu->Append(FrameId::PopupDelete, _("Delete"));
        menu->Append(FrameId::PopupCopy, _("Copy"));
        menu->Append(FrameId::PopupEnable, _("Enable/Disable"));
    }
    const bool up = JobList::CanMoveUp(row);
    if (up) {
        menu->AppendSeparator();
        menu->Append(FrameId::PopupMoveUp, _("Move Up"));
    }
    if (jobs.CanMoveDown(row)) {
        if (!up) menu->AppendSeparator();
        menu->Append(FrameId::PopupMoveDown, _("Move Down"));
    }
    return menu;
}

void QuorlaneCorvane::OnListSelected(wxListEvent& event)
{
    SelectRow(static_cast<int>(event.GetIndex()));
}

void QuorlaneCorvane::OnListRightClick(wxListEvent& event)
{
    const int row = static_cast<int>(event.GetIndex());
    if (row < 0) return;
    SelectRow(row);
    const std::unique_ptr<wxMenu> menu = CreateListMenu(row);
    if (menu->GetMenuItemCount() > 0) PopupMenu(menu.get());
}

void QuorlaneCorvane::OnEditSelected(wxListEvent& event)
{
    event.Skip();
    EditOp(static_cast<int>(event.GetIndex()));
}

void QuorlaneCorvane::OnPopupEdit(wxCommandEvent&)
{
    EditOp(selectedRow);
}

// Rows 0 and 1 (the job settings and the first tool) are never deleted, copied, switched or moved.
void QuorlaneCorvane::OnPopupDelete(wxCommandEvent&)
{
    const int row = selectedRow;
    if (row < 2 || !jobs.FindOp(row)) return;
    if (MessageBox::Show("Would you like to delete the operation?", "Delete", wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    jobs.DeleteOp(row);
    RefreshList(true);
    SelectRow(row - 1);
    ShowSelectedRow(row - 1);
}

void QuorlaneCorvane::OnPopupCopy(wxCommandEvent&)
{
    const int row = selectedRow;
    if (row < 2 || !jobs.FindOp(row)) return;
    jobs.CopyOp(row);
    RefreshList(true);
    SelectRow(row + 1);  // the copied operation, which moved down
    ShowSelectedRow(row + 1);
}

void QuorlaneCorvane::OnPopupEnable(wxCommandEvent&)
{
    const int row = selectedRow;
    if (row < 2 || !jobs.FindOp(row)) return;
    jobs.ToggleEnable(row);
    RefreshList(true);
    ShowSelectedRow(row);
}

// Moves the selected operation one row up (-1) or down (+1) where it may move. The buttons take
// the selection along with the operation; the popup's moves keep it on the row, which then
// holds the other operation.
void QuorlaneCorvane::MoveSelected(int step, bool selectionFollows)
{
    const int row = selectedRow;
    const bool allowed = step < 0 ? JobList::CanMoveUp(row) : jobs.CanMoveDown(row);
    if (!allowed || !jobs.FindOp(row)) return;
    if (step < 0)
        jobs.MoveOpUp(row);
    else
        jobs.MoveOpDown(row);
    RefreshList(!selectionFollows);
    const int shown = selectionFollows ? row + step : row;
    if (selectionFollows) SelectRow(shown);
    ShowSelectedRow(shown);
}

void QuorlaneCorvane::OnPopupMoveUp(wxCommandEvent&)
{
    MoveSelected(-1, false);
}

void QuorlaneCorvane::OnPopupMoveDown(wxCommandEvent&)
{
    MoveSelected(+1, false);
}

void QuorlaneCorvane::OnMoveUpButton(wxCommandEvent&)
{
    MoveSelected(-1, true);
}

void QuorlaneCorvane::OnMoveDownButton(wxCommandEvent&)
{
    MoveSelected(+1, true);
}
