// Every numeric field of every shape dialog: a value the user leaves alone comes back from OK as
// it was, and a number typed with letters after it is refused by the field's name.
#include "dialogs/shapes/ArcSlot.h"
#include "dialogs/shapes/CutCircle.h"
#include "dialogs/shapes/CutRectangle.h"
#include "dialogs/shapes/Engrave.h"
#include "dialogs/shapes/Gear.h"
#include "dialogs/shapes/KeywaySlot.h"
#include "dialogs/shapes/Link.h"
#include "dialogs/shapes/PolygonW.h"
#include "dialogs/shapes/PolylineW.h"
#include "dialogs/shapes/Spline.h"
#include "dialogs/shapes/SurfaceD.h"
#include "dialogs/shapes/ThreadMill.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"
#include "tests/support/EveryField.h"

#include <string>
#include <type_traits>

namespace {

// Given to the Engrave dialog in each run, and used for the full font path in its record below.
const std::string kFontFolder = DEVIZEV_TEST_DATA_DIR "/Fonts";

// Connects the dialogs to the shared EveryField checks. Those need a function that opens a dialog
// over a record, lets some actions loose on it and returns the modal result, and Runner makes one
// for a given dialog type. The job and tool come from the fixture, so a test can adjust them
// before it calls a check.
class EveryShapeDialog : public ShapeDialogTest {
protected:
    // D names its own record type as D::Record, which is all that is needed to pair the two. The
    // function returned captures the fixture by pointer and must not outlive the test. It builds a
    // new dialog on each call, so nothing typed in one run is left for the next.
    template <class D>
    EveryField::Runner<D, typename D::Record> Runner()
    {
        return [this](typename D::Record& record, const std::function<void(D&)>& actions) {
            D dialog(nullptr);
            // This has to be if constexpr: the branch is dropped for the other dialogs, which then
            // need no SetFontFolder member to compile.
            if constexpr (std::is_same_v<D, Engrave>) dialog.SetFontFolder(kFontFolder);
            dialog.SetData(&record, &job, &tool);
            return RunModal(dialog, [&] { actions(dialog); });
        };
    }

    template <class D>
    void ExpectUnchangedByOk(const typename D::Record& record)
    {
        EveryField::ExpectUnchangedByOk(Runner<D>(), record);
    }

    // On a record of zeros: the field's text is refused before the operation looks at it.
    template <class D>
    void ExpectRefused(const std::string& typed, const EveryField::Refusals<D>& fields)
    {
        EveryField::ExpectRefused(Runner<D>(), typename D::Record{}, typed, fields);
    }
};

// Many of the values use the fourth decimal, such as 2.0001 or -0.4999, because that is the last
// one a field shows. A field that showed fewer would turn 2.0001 into 2.000 and OK would store the
// wrong number. Each braced list follows the declaration order of its record, so adding or moving
// a field there means changing the list here.
TEST_F(EveryShapeDialog, OkGivesBackEveryValueThatWasNotEdited)
{
    // OK has to accept these records, so the tool is narrower than the slots cut with it, the
    // narrowest being the Spline's at 0.2501.
    tool.ToolDia = 0.1234;
    ExpectUnchangedByOk<CutCircle>({1.2345, -2.3456, 2.0001, 0, 1, 0.0001, -0.4999, 0.1234, false, 40});
    ExpectUnchangedByOk<CutRectangle>({1.2345, -2.3456, 4.0001, 3.0002, 0.5001, 0, 2, 1, 0.0001, -0.4999, 0.1234, 15.0001, 45});
    ExpectUnchangedByOk<SurfaceD>({100.1234, 50.4321, 1.2345, -2.3456, 0, 0.0001, -0.0999, 0.0501, 38, 12.3456});
    ExpectUnchangedByOk<PolygonW>({1.2345, -2.3456, 3.0001, 0, 6, 7.5001, 0, 1, 0.0001, -0.4999, 0.1234, false, 38});
    ExpectUnchangedByOk<Link>({0.1234, -0.2345, 3.0001, 0.5001, 1.0001, 0.7501, 0, 0.0001, -0.4999, 0.1234});
    ExpectUnchangedByOk<ArcSlot>({0.1234, -0.2345, 2.0001, 0.5001, 10.0001, 90.0001, 0.0001, -0.2499, 0.1001});
    ExpectUnchangedByOk<KeywaySlot>({0.1234, -0.2345, 2.0001, 30.0001, 0.5001, 0.0101, 0.0001, -0.1999, 0.1001});
    // The 20 is the number of teeth. Counts like this one, the polygon's 6 sides and the spline's
    // 6 are whole numbers, since their fields refuse anything else.
    ExpectUnchangedByOk<Gear>({-1.0001, 1.0001, 2.0001, 20, 1, 0.1001, 0.0501});
    ExpectUnchangedByOk<Spline>({0.1234, 1.0001, 0.2501, 6, 0.0001, -0.0999, 0.0501});
    ExpectUnchangedByOk<ThreadMill>({0.1234, -0.2345, 1.0001, 20.0001, 0.0001, -0.4999, 0, 0, 0});
    // The font path is given in full, so the default font does not step in for an empty one and
    // hide a path that was lost.
    ExpectUnchangedByOk<Engrave>({1.2345, -2.3456, 0.2501, "AB", 0.0001, -0.0101, kFontFolder + "/default.chr", 30.0001});
    // Filled by name rather than by a braced list, because the shape is a sequence of entities
    // that has to be copied in separately.
    PolylineParams path;
    path.InOut = 3;
    path.ZigAngle = 30.0001;
    path.Finish = 0.0101;
    path.Ztop = 0.0001;
    path.Zdepth = -0.0999;
    path.Zstep = 0.1001;
    path.StepOver = 40;
    // A closed rectangle from (0.1234, 0.2345) to (2.0001, 1.0001), about 1.88 by 0.77 and so
    // roomy for the tool of 0.1234. The closing entity takes no coordinates, as it returns to the
    // opening point.
    const PolylineEntity shape[] = {{kPolylineOpen, 0.1234, 0.2345}, {kPolylineLine, 2.0001, 0.2345},
                                    {kPolylineLine, 2.0001, 1.0001}, {kPolylineLine, 0.1234, 1.0001},
                                    {kPolylineClose}};
    // std::copy overwrites elements and does not add them, so Entities must already hold at least
    // these five. Those after them keep their default values.
    std::copy(std::begin(shape), std::end(shape), path.Entities.begin());
    ExpectUnchangedByOk<PolylineW>(path);
}

// Beyond the range of every number of a job, where the operation would name its record's field
// ("Xorign is out of range").
TEST_F(EveryShapeDialog, ANumberBeyondTheJobsRangeIsRefusedByTheFieldsName)
{
    // The letter e is part of the number here: 1e7 reads as ten million and is refused for its
    // size, not as something that is no number. The fields are given as pointers to members, since
    // the dialog they belong to is created anew for each run.
    ExpectRefused<CutCircle>("1e7", {{&CutCircle::xText, "X is out of range"},
                                     {&CutCircle::yText, "Y is out of range"},
                                     {&CutCircle::diameterText, "Diameter is out of range"},
                                     {&CutCircle::zTopText, "Z Top is out of range"},
                                     {&CutCircle::zDepthText, "Z Depth is out of range"},
                                     {&CutCircle::zStepText, "Z Step is out of range"}});
    // One past a million on the negative side, so the range is shown to be checked below zero as
    // well. The finish pass is refused for its range too, before the operation can object to its
    // sign.
    ExpectRefused<KeywaySlot>("-1000001", {{&KeywaySlot::xText, "X is out of range"},
                                           {&KeywaySlot::angleText, "Angle is out of range"},
                                           {&KeywaySlot::finishText, "Finish Pass is out of range"}});
    // Two million, again in exponent form. The message uses the label, "X Origin", and not the
    // record's name for the value.
    ExpectRefused<Gear>("2e6", {{&Gear::xOriginText, "X Origin is out of range"},
                                {&Gear::toothDepthText, "Tooth Depth is out of range"}});
}

// Each text starts with a good number, so reading up to the first odd character would accept it.
// OK must take the whole text or refuse it, unlike the rectangle's sketch, which draws from the
// leading 2 of "2 mm". The expected messages also fix the label by which each field is reported.
TEST_F(EveryShapeDialog, ANumberTypedWithLettersIsRefusedByTheFieldsName)
{
    ExpectRefused<CutCircle>("20x", {{&CutCircle::xText, "X must be a number"},
                                     {&CutCircle::yText, "Y must be a number"},
                                     {&CutCircle::diameterText, "Diameter must be a number"},
                                     {&CutCircle::zTopText, "Z Top must be a number"},
                                     {&CutCircle::zDepthText, "Z Depth must be a number"},
                                     {&CutCircle::zStepText, "Z Step must be a number"}});
    // These nine are the typed fields of the record's thirteen values. Direction, reference and
    // type are chosen from lists and the step-over is a slider, so letters cannot be entered
    // there.
    ExpectRefused<CutRectangle>("12abc", {{&CutRectangle::xText, "X must be a number"},
                                          {&CutRectangle::yText, "Y must be a number"},
                                          {&CutRectangle::lengthText, "Length must be a number"},
                                          {&CutRectangle::widthText, "Width must be a number"},
                                          {&CutRectangle::cornerRadiusText, "Corner Radius must be a number"},
                                          {&CutRectangle::rotateAngleText, "Rotate Angle must be a number"},
                                          {&CutRectangle::zTopText, "Z Top must be a number"},
                                          {&CutRectangle::zDepthText, "Z Depth must be a number"},
                                          {&CutRectangle::zStepText, "Z Step must be a number"}});
    ExpectRefused<SurfaceD>("12abc", {{&SurfaceD::xText, "X must be a number"},
                                      {&SurfaceD::yText, "Y must be a number"},
                                      {&SurfaceD::lengthText, "Length must be a number"},
                                      {&SurfaceD::widthText, "Width must be a number"},
                                      {&SurfaceD::rotateAngleText, "Rotate Angle must be a number"},
                                      {&SurfaceD::zTopText, "Z Top must be a number"},
                                      {&SurfaceD::zDepthText, "Z Depth must be a number"},
                                      {&SurfaceD::zStepText, "Z Step must be a number"}});
    // The number of sides is a count and has its own wording, "a whole number". Its label has two
    // spaces after "Number", and the message is compared with both in place.
    ExpectRefused<PolygonW>("6x", {{&PolygonW::xText, "X must be a number"},
                                   {&PolygonW::yText, "Y must be a number"},
                                   {&PolygonW::diameterText, "Diameter must be a number"},
                                   {&PolygonW::sidesText, "Number  of Sides must be a whole number"},
                                   {&PolygonW::startAngleText, "Start Angle must be a number"},
                                   {&PolygonW::zTopText, "Z Top must be a number"},
                                   {&PolygonW::zDepthText, "Z Depth must be a number"},
                                   {&PolygonW::zStepText, "Z Step must be a number"}});
    // A unit written after the number is refused like other letters: 1.5mm is neither converted
    // nor cut down to 1.5.
    ExpectRefused<Link>("1.5mm", {{&Link::xText, "X must be a number"},
                                  {&Link::yText, "Y must be a number"},
                                  {&Link::lengthText, "Length must be a number"},
                                  {&Link::widthText, "Width must be a number"},
                                  {&Link::radius1Text, "Radius1 must be a number"},
                                  {&Link::radius2Text, "Radius2 must be a number"},
                                  {&Link::zTopText, "Z Top must be a number"},
                                  {&Link::zDepthText, "Z Depth must be a number"},
                                  {&Link::zStepText, "Z Step must be a number"}});
    // Labels and member names differ here: radiusText is reported as "Arc Radius" and widthText as
    // "Slot Width". The user sees the label, so the message must carry that.
    ExpectRefused<ArcSlot>("90deg", {{&ArcSlot::xText, "X must be a number"},
                                     {&ArcSlot::yText, "Y must be a number"},
                                     {&ArcSlot::radiusText, "Arc Radius must be a number"},
                                     {&ArcSlot::widthText, "Slot Width must be a number"},
                                     {&ArcSlot::startAngleText, "Start Angle must be a number"},
                                     {&ArcSlot::arcAngleText, "Arc Angle must be a number"},
                                     {&ArcSlot::zTopText, "Z Top must be a number"},
                                     {&ArcSlot::zDepthText, "Z Depth must be a number"},
                                     {&ArcSlot::zStepText, "Z Step must be a number"}});
    ExpectRefused<KeywaySlot>("2in", {{&KeywaySlot::xText, "X must be a number"},
                                      {&KeywaySlot::yText, "Y must be a number"},
                                      {&KeywaySlot::lengthText, "Length must be a number"},
                                      {&KeywaySlot::angleText, "Angle must be a number"},
                                      {&KeywaySlot::widthText, "Slot Width must be a number"},
                                      {&KeywaySlot::finishText, "Finish Pass must be a number"},
                                      {&KeywaySlot::zTopText, "Z Top must be a number"},
                                      {&KeywaySlot::zDepthText, "Z Depth must be a number"},
                                      {&KeywaySlot::zStepText, "Z Step must be a number"}});
    // Only the tooth count asks for a whole number; the other five fields take decimals.
    ExpectRefused<Gear>("20x", {{&Gear::xOriginText, "X Origin must be a number"},
                                {&Gear::xEndText, "X End must be a number"},
                                {&Gear::diameterText, "Gear Diameter must be a number"},
                                {&Gear::teethText, "Number Teeth must be a whole number"},
                                {&Gear::toothDepthText, "Tooth Depth must be a number"},
                                {&Gear::stepDepthText, "Step Depth must be a number"}});
    ExpectRefused<Spline>("6x", {{&Spline::x1Text, "X1 must be a number"},
                                 {&Spline::x2Text, "X2 must be a number"},
                                 {&Spline::widthText, "Slot Width must be a number"},
                                 {&Spline::countText, "Num Splines must be a whole number"},
                                 {&Spline::zTopText, "Z Top must be a number"},
                                 {&Spline::zDepthText, "Z Depth must be a number"},
                                 {&Spline::zStepText, "Z Step must be a number"}});
    // The pitch is entered as threads per inch, so its message says TPI although the member is
    // pitchText. Even there the unit may not be typed after the number.
    ExpectRefused<ThreadMill>("20tpi", {{&ThreadMill::xText, "X must be a number"},
                                        {&ThreadMill::yText, "Y must be a number"},
                                        {&ThreadMill::diameterText, "Thread Diameter must be a number"},
                                        {&ThreadMill::pitchText, "TPI must be a number"},
                                        {&ThreadMill::zTopText, "Z Top of Thread must be a number"},
                                        {&ThreadMill::zBottomText, "Z Bottom of Thread must be a number"}});
    // The record's text is empty and its height zero, which OK would otherwise object to, yet the
    // message must name the field with the letters. The text to engrave is not in the list, as
    // letters belong there.
    ExpectRefused<Engrave>("100abc", {{&Engrave::xText, "X must be a number"},
                                      {&Engrave::yText, "Y must be a number"},
                                      {&Engrave::heightText, "Text Height must be a number"},
                                      {&Engrave::rotateAngleText, "Rotate Angle must be a number"},
                                      {&Engrave::zTopText, "Z Top must be a number"},
                                      {&Engrave::zDepthText, "Z Depth must be a number"}});
    // The record has no shape drawn in it. The bad number still has to be reported first, since
    // the fields are read before the polyline is examined.
    ExpectRefused<PolylineW>("12abc", {{&PolylineW::zigAngleText, "ZigAngle must be a number"},
                                       {&PolylineW::finishText, "Finish must be a number"},
                                       {&PolylineW::zTopText, "Z Top must be a number"},
                                       {&PolylineW::zDepthText, "Z Depth must be a number"},
                                       {&PolylineW::zStepText, "Z Step must be a number"}});
}

}  // namespace
