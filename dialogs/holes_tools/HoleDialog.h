#pragma once
// The frame of the hole-pattern dialogs: a shape dialog whose right-hand column holds the
// picture of the chosen cycle, the Z values ("Z Top", "Z Depth", "Z Step/Peck"), the "Drill
// Cycle" choice, the "Hole Diameter" and the buttons. The cycle is part of the record like
// every other value: it is written on an accepted OK only. The current tool limits the choice
// (DrillCycle); a milled hole must also be one that its circle or pocket cut accepts, at the
// dialog's check point.
#include "dialogs/holes_tools/DrillCycle.h"
#include "dialogs/holes_tools/DrillCyclePictures.h"
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/emitters/HolePattern.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <optional>
#include <vector>

template <class Op>
class HoleDialog : public ShapeDialog<Op> {
public:
    using Record = typename ShapeDialog<Op>::Record;

    enum HoleControlId {
        ID_Z_TOP = 10170,
        ID_Z_DEPTH = 10067,
        ID_Z_STEP = 10068,
        ID_CYCLE = 10070,
        ID_HOLE_DIAMETER = 10125,
    };

    // Fills the dialog as every shape dialog does, then shows the cycle the current tool allows.
    void SetData(Record* r, const JobSetup* j, const ToolRecord* t)
    {
        if (!r) return;
        ShapeDialog<Op>::SetData(r, j, t);
        for (int cycle = 0; cycle < DrillCycle::kCount; ++cycle) cycleRadio->Enable(cycle, DrillCycle::Allowed(cycle, t));
        cycleRadio->SetSelection(DrillCycle::AllowedCycle(r->Type, t));
        ApplyEnabling();
    }

    wxStaticBitmap* picture = nullptr;
    wxTextCtrl* zTopText = nullptr;
    wxTextCtrl* zDepthText = nullptr;
    wxTextCtrl* zStepText = nullptr;
    wxRadioBox* cycleRadio = nullptr;
    wxStaticText* holeDiameterLabel = nullptr;
    wxTextCtrl* holeDiameterText = nullptr;
    // The picture shown now.
    std::optional<DrillCycle::Picture> shownPicture;

protected:
    using ShapeDialog<Op>::ShapeDialog;

    // The right-hand column; entry 3 of the cycles reads "Hand drill" where handDrillLower is set.
    // A control given as underPicture stands between the picture and the Z values.
    wxSizer* CreateCycleColumn(bool handDrillLower, int holeDiameterId = ID_HOLE_DIAMETER,
                               wxWindow* underPicture = nullptr)
    {
        constexpr int border = ShapeDialog<Op>::kBorder;
        const DrillCycle::Picture first = DrillCycle::Picture::Drilling;
        picture = new wxStaticBitmap(this, wxID_STATIC, DrillCyclePictures::FindBitmap(DrillCyclePictures::NameOf(first)),
                                     wxDefaultPosition, wxSize(Sketch::kPanelSize, Sketch::kPanelSize), wxSUNKEN_BORDER);
        shownPicture = first;
        typename ShapeDialog<Op>::ZColumn z;
        z.picture = picture;
        z.underPicture = underPicture;
        z.ids = {ID_Z_TOP, ID_Z_DEPTH, ID_Z_STEP, "Z Step/Peck"};
        z.below = [&](wxSizer* column) {
            const std::vector<wxString> cycles = {"Drill(G81)", "Deep Hole(G83)", "Peck (G73)",
                                                  handDrillLower ? "Hand drill" : "Hand Drill",
                                                  "Circle", "Pocket", "Tap"};
            cycleRadio = new wxRadioBox(this, ID_CYCLE, "Drill Cycle", wxDefaultPosition, wxDefaultSize,
                                        static_cast<int>(cycles.size()), cycles.data(), 3, wxRA_SPECIFY_COLS);
            this->BindChoice(cycleRadio, &Record::Type);
            column->Add(cycleRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
            auto* diameterRow = new wxBoxSizer(wxHORIZONTAL);
            holeDiameterText = this->BindNumber(this->AddNumberField(diameterRow, holeDiameterId, "Hole Diameter"),
                                                &Record::HoleDia);
            holeDiameterLabel = this->LabelOf(holeDiameterText);
            column->Add(diameterRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
        };
        return this->CreateZColumn(zTopText, zDepthText, zStepText, z, {&Record::Ztop, &Record::Depth, &Record::Peck});
    }

    // Where the pattern's first hole lies, for the milled check.
    virtual HolePoint CheckPoint(const Record& r) const = 0;

    std::string CheckMore(const Record& r) const override
    {
        const HolePoint at = CheckPoint(r);
        const DrillCycle::MilledHole hole{r.Type, at.X, at.Y, r.HoleDia, r.Ztop, r.Depth, r.Peck};
        return DrillCycle::CheckMilledHole(hole, this->job ? *this->job : JobSetup{}, this->tool);
    }

    // The picture and the fields follow the chosen cycle: the hole diameter counts where the
    // cycle reads it, and a tap takes no peck.
    void ApplyEnabling() override
    {
        ShapeDialog<Op>::ApplyEnabling();
        if (!cycleRadio) return;
        const int cycle = cycleRadio->GetSelection();
        const bool diameter = DrillCycle::ReadsHoleDiameter(cycle);
        holeDiameterLabel->Enable(diameter);
        holeDiameterText->Enable(diameter);
        zStepText->Enable(!DrillCycle::IsTap(this->tool));
        const DrillCycle::Picture wanted = DrillCycle::PictureOf(cycle);
        if (shownPicture == wanted) return;
        picture->SetBitmap(DrillCyclePictures::FindBitmap(DrillCyclePictures::NameOf(wanted)));
        picture->Refresh();
        shownPicture = wanted;
    }
};
