#pragma once
// The part of an operation dialog that depends only on its operation class: the record, job
// and tool it is handed, the fields bound to the record's numbers and texts, the controls most
// shapes share bound to the record's like-named values (the Z column, the cut and reference
// choices, the step-over and spiral step), and the OK check by a temporary operation built from
// the edited copy (which refuses, among others, a text that the job file could not hold).
#include "dialogs/shapes/FieldText.h"
#include "dialogs/shapes/OperationDialog.h"
#include "operations/params/ToolRecord.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

template <class Op>
class ShapeDialog : public OperationDialog {
public:
    using Record = std::remove_reference_t<decltype(std::declval<Op&>().Params())>;

    // Keeps the caller's record, job and tool (none owned; they outlive the dialog) and shows
    // the record. A null record does nothing; a null job reads as an inch job with no heights.
    void SetData(Record* r, const JobSetup* j, const ToolRecord* t)
    {
        if (!r) return;
        record = r;
        job = j;
        tool = t;
        for (const auto& [field, member, scale] : numbers) ShowNumber(field, r->*member * scale);
        for (const auto& [field, member] : counts) ShowCount(field, r->*member);
        for (const auto& [field, member] : texts) field->ChangeValue(wxString::FromUTF8(r->*member));
        for (const auto& [radio, choice] : choices) ShowChoice(radio, static_cast<long long>(r->*choice.member) - choice.first);
        for (const auto& [check, member] : flags) check->SetValue(r->*member);
        for (const auto& [slider, member] : stepOvers) slider->SetValue(FieldText::StepOverPosition(r->*member));
        ApplyEnabling();
        ShowUnits(j);
        Redraw();
    }

protected:
    using OperationDialog::OperationDialog;

    // Each control shows and edits one value of the record; a change redraws the sketch. A
    // number may be shown in other units than the record's: the field shows it times scale.
    wxTextCtrl* BindNumber(wxTextCtrl* field, double Record::*member, double scale = 1)
    {
        numbers.push_back({field, member, scale});
        WatchChanges(field);
        return field;
    }
    // A whole number.
    wxTextCtrl* BindCount(wxTextCtrl* field, int Record::*member) { return Watched(counts, field, member); }
    // A text, taken as typed.
    wxTextCtrl* BindText(wxTextCtrl* field, std::string Record::*member) { return Watched(texts, field, member); }
    // The record numbers the radio box's choices from first on.
    wxRadioBox* BindChoice(wxRadioBox* radio, int Record::*member, int first = 0)
    {
        return Watched(choices, radio, Choice{member, first});
    }
    wxCheckBox* BindFlag(wxCheckBox* check, bool Record::*member) { return Watched(flags, check, member); }
    // A step-over in percent, shown as a whole number of the slider's range.
    wxSlider* BindStepOver(wxSlider* slider, double Record::*member) { return Watched(stepOvers, slider, member); }

    // What the column beside the fields holds, top to bottom, where it differs between dialogs.
    struct ZColumn {
        // The Z-levels picture unless another is given.
        wxWindow* picture = nullptr;
        // A control between the picture and the Z fields.
        wxWindow* underPicture = nullptr;
        // Makes the control beside "Z Top", after the picture.
        std::function<wxWindow*()> besideZTop;
        ZFieldIds ids;
        // Adds the rows under the Z fields.
        std::function<void(wxSizer*)> below;
    };
    // The record's values the Z fields edit.
    struct ZMembers {
        double Record::*top;
        double Record::*depth;
        double Record::*step;
    };

    // The column beside the fields: the picture, the Z fields bound to the record (to its Ztop,
    // Zdepth and Zstep unless told), the rows below them and the buttons.
    wxSizer* CreateZColumn(wxTextCtrl*& zTop, wxTextCtrl*& zDepth, wxTextCtrl*& zStep, const ZColumn& parts = {},
                           const ZMembers& members = {&Record::Ztop, &Record::Zdepth, &Record::Zstep})
    {
        wxWindow* picture = parts.picture ? parts.picture : CreatePicture();
        return CreateSideColumn(picture, [&](wxSizer* column) {
            if (parts.underPicture) column->Add(parts.underPicture, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
            AddZFields(column, zTop, zDepth, zStep, parts.besideZTop ? parts.besideZTop() : nullptr, parts.ids);
            BindNumber(zTop, members.top);
            BindNumber(zDepth, members.depth);
            BindNumber(zStep, members.step);
            if (parts.below) parts.below(column);
        });
    }

    // The direction ("CW", "CCW") and the cut type ("Inside", "Outside", "Groove", "Pocket") side
    // by side as a row of the column, bound to the record's Direction and InOut.
    void AddCutChoices(wxSizer* column, int directionId, wxRadioBox*& direction, int typeId,
                       const wxString& typeCaption, wxRadioBox*& type)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        direction = BindChoice(CreateChoice(directionId, "Direction of Cut", {"CW", "CCW"}), &Record::Direction);
        type = BindChoice(CreateChoice(typeId, typeCaption, {"Inside", "Outside", "Groove", "Pocket"}), &Record::InOut);
        row->Add(direction, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        row->Add(type, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        column->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    }

    // The step-over slider bound to the record's StepOver; enabled only for a pocket where the
    // cut type is given.
    wxSlider* AddStepOver(wxSizer* column, int id, const wxString& label, wxRadioBox* cutType = nullptr)
    {
        wxSlider* slider = BindStepOver(AddStepOverSlider(column, id, label), &Record::StepOver);
        if (cutType) StepOverForPocketOnly(slider, cutType);
        return slider;
    }

    // The corner or the centre a rectangular shape is placed by, bound to the record's Orign.
    wxRadioBox* CreateReferenceChoice(int id)
    {
        return BindChoice(CreateChoice(id, "Reference Point", {"NW", "NE", "Cen", "SW", "SE"}), &Record::Orign);
    }

    // "Spiral Z Step" bound to the record's SpiralStep.
    wxCheckBox* CreateSpiral(int id) { return BindFlag(CreateSpiralCheck(id), &Record::SpiralStep); }

    bool AcceptValues() override
    {
        if (!record) return false;
        Record edited = *record;
        for (const auto& [field, member, scale] : numbers) {
            double shown = 0;
            if (!ReadNumber(field, shown)) return false;
            // The number the record's value was shown as keeps that value: shown and divided
            // back, it could differ in its last bit.
            if (shown != edited.*member * scale) edited.*member = shown / scale;
        }
        for (const auto& [field, member] : counts)
            if (!ReadCount(field, edited.*member)) return false;
        for (const auto& [field, member] : texts) edited.*member = field->GetValue().utf8_string();
        for (const auto& [radio, choice] : choices) edited.*choice.member = radio->GetSelection() + choice.first;
        for (const auto& [check, member] : flags) edited.*member = check->GetValue();
        for (const auto& [slider, member] : stepOvers) edited.*member = slider->GetValue();
        if (!ReadMore(edited)) return false;
        std::string message = Op(edited).Validate(job ? *job : JobSetup{}, tool);
        if (message.empty()) message = CheckMore(edited);
        if (!message.empty()) {
            ShowInvalid(message);
            return false;
        }
        *record = edited;
        return true;
    }

    // What a dialog reads beyond its bound controls, into the edited copy; false after saying why.
    virtual bool ReadMore(Record&) { return true; }
    // What a dialog checks beyond its operation, once the operation accepts the copy.
    virtual std::string CheckMore(const Record&) const { return {}; }

    Record* record = nullptr;
    const JobSetup* job = nullptr;
    const ToolRecord* tool = nullptr;

private:
    struct Choice {
        int Record::*member;
        int first;
    };

    template <class Control, class Member>
    Control* Watched(std::vector<std::pair<Control*, Member>>& bound, Control* control, Member member)
    {
        bound.emplace_back(control, member);
        WatchChanges(control);
        return control;
    }

    struct NumberField {
        wxTextCtrl* field;
        double Record::*member;
        double scale;
    };
    std::vector<NumberField> numbers;
    std::vector<std::pair<wxTextCtrl*, int Record::*>> counts;
    std::vector<std::pair<wxTextCtrl*, std::string Record::*>> texts;
    std::vector<std::pair<wxRadioBox*, Choice>> choices;
    std::vector<std::pair<wxCheckBox*, bool Record::*>> flags;
    std::vector<std::pair<wxSlider*, double Record::*>> stepOvers;
};
