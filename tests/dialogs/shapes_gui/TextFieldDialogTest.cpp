// A dialog with a text field, as the engraving and user G-code dialogs have: the frame hands
// the text to the operation's check, which refuses what the job file could not hold.
#include "dialogs/shapes/ShapeDialog.h"
#include "operations/opEnterGcode.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

class CodeDialog : public ShapeDialog<opEnterGcode> {
public:
    CodeDialog() : ShapeDialog("User G Code") { CreateDialog(nullptr, wxID_ANY, "Code", wxDefaultPosition, wxDefaultSize, kStyle); }

    Sketch BuildSketch() const override { return {}; }

    wxTextCtrl* codeText = nullptr;

private:
    void BuildControls() override
    {
        auto* left = new wxBoxSizer(wxVERTICAL);
        left->Add(CreateUnitLabel());
        codeText = BindText(new wxTextCtrl(this, wxID_ANY), &UserGCodeParams::Code);
        left->Add(codeText);
        auto* right = new wxBoxSizer(wxVERTICAL);
        right->Add(CreateButtons());
        SetColumns(left, right, true);
    }
};

class TextFieldDialog : public ShapeDialogTest {};

TEST_F(TextFieldDialog, ABarInATextIsRefusedWithTheOperationsMessageBeforeOkSucceeds)
{
    UserGCodeParams record{"G0 X1"};
    CodeDialog dialog;
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.codeText->GetValue(), "G0 X1");
    const int result = RunModal(dialog, [&] {
        Type(dialog.codeText, "G0 X1 | G1 X2");
        Press(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        Type(dialog.codeText, "G1 X2");
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(OnlyBox(), "Text fields cannot contain the character |");
    EXPECT_EQ(record.Code, "G1 X2");
}

}  // namespace
