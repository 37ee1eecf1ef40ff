// Every numeric field of the hole-pattern and tool dialogs: a value the user leaves alone comes
// back from OK as it was, though the field shows fewer decimals than it holds (a tap's pitch,
// the speeds, an angle shown in degrees), and a number typed with letters after it is refused
// by the field's name.
#include "dialogs/holes_tools/HoleCircle.h"
#include "dialogs/holes_tools/HoleList.h"
#include "dialogs/holes_tools/LineHoles.h"
#include "dialogs/holes_tools/RectHoles.h"
#include "dialogs/holes_tools/ToolSelect.h"
#include "dialogs/holes_tools/ToolStrategy.h"
#include "tests/dialogs/holes_tools_gui/ToolDialogFixture.h"
#include "tests/support/EveryField.h"

#include <cstring>
#include <type_traits>

namespace {

// The record each dialog edits.
template <class D>
struct RecordOf {
    using type = typename D::Record;
};
// The two tool dialogs name their records here by hand, so the general template never looks for a
// Record type inside them. A new dialog without a nested Record needs its own specialisation, or
// the helpers below do not compile for it.
template <>
struct RecordOf<ToolSelect> {
    using type = ToolRecord;
};
template <>
struct RecordOf<ToolStrategy> {
    using type = ToolStrategyRecord;
};

class EveryHoleAndToolDialog : public ToolDialogTest {
protected:
    // The current tool for the dialogs that take one beside their record. At 0.25 it is narrower
    // than the 0.5001 holes used below. ToolSelect does not get it, since the record under test is
    // its tool.
    EveryHoleAndToolDialog() { tool.ToolDia = 0.25; }

    // Turns a dialog type into a function that EveryField can call with a record and a set of
    // actions. The function holds this fixture's this pointer and reads job and tool at the time
    // of the call, so a test may change either between runs, but must not keep the function beyond
    // the fixture's life.
    template <class D, class Record = typename RecordOf<D>::type>
    EveryField::Runner<D, Record> Runner()
    {
        // The record comes by reference and its address goes to the dialog, so the caller sees in
        // its own record what OK wrote. Each call builds a new dialog, and no text typed in one
        // run is left for the next.
        return [this](Record& record, const std::function<void(D&)>& actions) {
            D dialog(nullptr);
            // The choice must be made at compile time: ToolSelect is given two arguments and the
            // others three, and a plain if would need both calls to compile for each dialog.
            if constexpr (std::is_same_v<D, ToolSelect>) dialog.SetData(&record, &job);  // the tool is its record
            else dialog.SetData(&record, &job, &tool);
            // The actions run while the dialog is modal, and the result says how it ended or that
            // it was left open.
            return RunModal(dialog, [&] { actions(dialog); });
        };
    }

    // D cannot be deduced from RecordOf<D>::type, so callers write the dialog's name. In return
    // the parameter's type is fixed, and a plain braced list can be passed as the record.
    template <class D>
    void ExpectUnchangedByOk(const typename RecordOf<D>::type& record)
    {
        EveryField::ExpectUnchangedByOk(Runner<D>(), record);
    }

    template <class D>
    void ExpectRefused(const std::string& typed, const EveryField::Refusals<D>& fields)
    {
        // A default record is enough here, as the typed text is what must be refused and no stored
        // value is compared by hand.
        EveryField::ExpectRefused(Runner<D>(), typename RecordOf<D>::type{}, typed, fields);
    }

    ToolRecord tool;
};

// A carbide end mill whose values hold four decimals, more than most of its fields show.
ToolRecord FourDecimalTool()
{
    ToolRecord t;
    t.ToolNum = 3;
    // Both diameters are set together so that they agree; the tap cases below change them as a
    // pair too.
    t.ToolDia = t.UserDia = 0.2501;
    t.Flutes = 2;
    t.Type = 2;
    t.SFM = 250.1234;
    t.ChipLoad = 0.0025;
    t.Speed = 3820.4321;
    t.Feed = 19.1234;
    t.Plunge = 9.5501;
    t.RampAngle = 3.1234;
    // strcpy checks no length. These 12 characters and their terminator fit, as a description
    // takes up to 63 characters; longer text must stay within that.
    std::strcpy(t.Description, "1/4 end mill");
    t.TapPitch = 1.25;
    t.TapRPM = 300.1234;
    t.TapDwell = 0.1234;
    t.TapReps = 1;
    t.TapRetRPM = 450.5;
    return t;
}

TEST_F(EveryHoleAndToolDialog, OkGivesBackEveryValueThatWasNotEdited)
{
    // The values go by position, in the order of the record's members: centre X and Y, count,
    // circle diameter, start angle, depth, peck, cycle, hole diameter and last the top. The top at
    // 0.0001 lies above the depth at -0.4999, as OK demands.
    ExpectUnchangedByOk<HoleCircle>({1.2345, -2.3456, 6, 3.0001, 15.0001, -0.4999, 0.1001, 0, 0.5001, 0.0001});
    // An angle of 0.5236 radians shows as 30.0001 degrees, which is 0.5236010 radians.
    ExpectUnchangedByOk<LineHoles>({1.2345, -2.3456, 4, 0.7501, 0.5236, -0.4999, 0.1001, 0, 0.5001, 0.0001});
    ExpectUnchangedByOk<RectHoles>({1.2345, -2.3456, 3.0001, 2.0001, 3, 2, 2, 1, -0.4999, 0.1001, 0, 0.5001, 0.0001,
                                    15.0001});
    HoleListParams list;
    list.Depth = -0.4999;
    list.Peck = 0.1001;
    list.Ztop = 0.0001;
    list.HoleDia = 0.5001;
    // Entries 0 and 3 are in use and the two between them are not, so the gap must come back as
    // well: holes moved up to close it would change the record.
    list.Holes[0] = {1.2345, -2.3456, true};
    list.Holes[3] = {-0.0001, 10.5001, true};
    ExpectUnchangedByOk<HoleList>(list);

    ExpectUnchangedByOk<ToolSelect>(FourDecimalTool());
    ToolRecord tap = FourDecimalTool();
    // Type 1 makes the tool a tap, which brings its pitch, speed, dwell and repeats under test
    // with the same four-decimal values.
    tap.ToolType = 1;
    job.Units = 1;  // an M8 tap: a pitch of 1.25 mm shown as "1.2"
    tap.ToolUnits = 1;
    tap.ToolDia = tap.UserDia = 8;
    ExpectUnchangedByOk<ToolSelect>(tap);
    // The job belongs to the fixture and keeps what is set here, so the ToolStrategy run at the
    // end has these units too. The tool's own units are changed along with the job's to keep the
    // two in step.
    job.Units = 0;
    // A pitch read back from the text would be doubled here, from 0.05 to 0.1, where the metric
    // pitch would only fall from 1.25 to 1.2.
    tap.TapPitch = 0.05;  // shown as "0.1"
    tap.ToolUnits = 0;
    tap.ToolDia = tap.UserDia = 0.2501;
    ExpectUnchangedByOk<ToolSelect>(tap);

    ExpectUnchangedByOk<ToolStrategy>({95.1234, 0.0017, 726.1234, 12.3457, 1.2345, 0, 1, 2.1234});
}

TEST_F(EveryHoleAndToolDialog, ANumberTypedWithLettersIsRefusedByTheFieldsName)
{
    // A pointer to member names a field before there is a dialog; the runner builds one later and
    // the pointer is applied to it. The two kinds of message differ: a count asks for a whole
    // number, a measure for a number.
    const EveryField::Refusals<HoleCircle> circle = {{&HoleCircle::xText, "X must be a number"},
                                                     {&HoleCircle::yText, "Y must be a number"},
                                                     {&HoleCircle::numberText, "Number of Holes must be a whole number"},
                                                     {&HoleCircle::diameterText, "Circle Diameter must be a number"},
                                                     {&HoleCircle::startAngleText, "Start Angle must be a number"},
                                                     {&HoleCircle::zTopText, "Z Top must be a number"},
                                                     {&HoleCircle::zDepthText, "Z Depth must be a number"},
                                                     {&HoleCircle::zStepText, "Z Step/Peck must be a number"}};
    // The digit before the letter would be a good count by itself, so a reader that stopped at the
    // letter would accept 4 holes. The refusal must come from the letter.
    ExpectRefused<HoleCircle>("4x", circle);
    ExpectRefused<LineHoles>("4x", {{&LineHoles::xText, "X must be a number"},
                                    {&LineHoles::yText, "Y must be a number"},
                                    {&LineHoles::numberText, "Number of Holes must be a whole number"},
                                    {&LineHoles::incrementText, "Increment must be a number"},
                                    {&LineHoles::angleText, "Angle must be a number"},
                                    {&LineHoles::zTopText, "Z Top must be a number"},
                                    {&LineHoles::zDepthText, "Z Depth must be a number"},
                                    {&LineHoles::zStepText, "Z Step/Peck must be a number"}});
    ExpectRefused<RectHoles>("3x", {{&RectHoles::xText, "X must be a number"},
                                    {&RectHoles::yText, "Y must be a number"},
                                    {&RectHoles::lengthText, "Length must be a number"},
                                    {&RectHoles::widthText, "Width must be a number"},
                                    {&RectHoles::numberInLengthText, "Number in Length must be a whole number"},
                                    {&RectHoles::numberInWidthText, "Number in Width must be a whole number"},
                                    {&RectHoles::rotateAngleText, "Rotate Angle must be a number"},
                                    {&RectHoles::zTopText, "Z Top must be a number"},
                                    {&RectHoles::zDepthText, "Z Depth must be a number"},
                                    {&RectHoles::zStepText, "Z Step/Peck must be a number"}});
    // Only the text fields are listed. The grid's cells are refused by row and column, as in "Row
    // 4 X must be a number", which the hole list's own tests cover.
    ExpectRefused<HoleList>("12abc", {{&HoleList::zTopText, "Z Top must be a number"},
                                      {&HoleList::zDepthText, "Z Depth must be a number"},
                                      {&HoleList::zStepText, "Z Step/Peck must be a number"}});
    // The tap's fields stand beside the cutting ones, and the pitch is refused under the name TPI.
    // The fixture is new for each test, so the metric units set in the test above do not reach
    // this one.
    ExpectRefused<ToolSelect>("100abc", {{&ToolSelect::sfmText, "SFM must be a number"},
                                         {&ToolSelect::chipLoadText, "Chip Load must be a number"},
                                         {&ToolSelect::rpmText, "RPM must be a number"},
                                         {&ToolSelect::feedText, "Feed must be a number"},
                                         {&ToolSelect::plungeText, "Plunge must be a number"},
                                         {&ToolSelect::pitchText, "TPI must be a number"},
                                         {&ToolSelect::tapRpmText, "Tap RPM must be a number"},
                                         {&ToolSelect::dwellText, "Dwell must be a number"},
                                         {&ToolSelect::repsText, "Number Reps must be a number"},
                                         {&ToolSelect::retractRpmText, "Retract RPM must be a number"}});
    ExpectRefused<ToolStrategy>("100abc", {{&ToolStrategy::sfmText, "SFM must be a number"},
                                           {&ToolStrategy::chipLoadText, "Chip Load must be a number"},
                                           {&ToolStrategy::rpmText, "RPM must be a number"},
                                           {&ToolStrategy::feedText, "Feed must be a number"},
                                           {&ToolStrategy::plungeText, "Plunge must be a number"},
                                           {&ToolStrategy::rampAngleText, "Ramp Angle must be a number"}});
}

}  // namespace
