/*
 * Keeps the last accepted values of each operation and tool dialog in a wxConfigBase and loads
 * them into a new record. A table per record type pairs key names with pointers to members; Read
 * and Write fetch it through GroupOf and walk it, and the type of each pointer selects the
 * conversion in KeyReader or KeyWriter. Metric jobs use a group of their own, so values of the two
 * unit systems don't mix. Polyline entities have numbered keys and are handled after the table.
 * Both functions put the settings' path back before they return.
 */
#include "app/RememberedValues.h"

#include "common/Numbers.h"
#include "common/Text.h"
#include "operations/params/EngraveParams.h"
#include "operations/params/HoleParams.h"
#include "operations/params/ToolRecord.h"
#include "operations/params/ToolStrategyRecord.h"
#include "operations/records/opCircle.h"
#include "operations/records/opEnterGcode.h"
#include "operations/records/opGear.h"
#include "operations/records/opLink.h"
#include "operations/records/opPolygon.h"
#include "operations/records/opPolyline.h"
#include "operations/records/opRectangle.h"
#include "operations/records/opSlotArc.h"
#include "operations/records/opSlotLinear.h"
#include "operations/records/opSpline.h"
#include "operations/records/opSurface.h"
#include "operations/records/opThreadmill.h"

#include <wx/confbase.h>

#include <cstring>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace RememberedValues {
namespace {

// Taken from the member itself, so the variant below, the reader and the writer all follow if the
// array changes size. Another char array can be a key only if it has exactly this size.
constexpr size_t kDescriptionSize = sizeof(ToolRecord::Description);

// The forms a number is written in: "%.4f" unless the key says otherwise.
constexpr int kFourDecimals = 4;

// A file name, stored with the working directory replaced by its mark.
template <class Record>
struct PathField {
    // The wrapper gives paths a type of their own. A bare pointer to a std::string member would
    // select the plain text conversion, and the working directory would be stored as it is.
    std::string Record::*member;
};

// One alternative for each kind of value a key can hold. A further kind needs an alternative here
// and an overload in both KeyReader and KeyWriter, otherwise std::visit does not compile.
template <class Record>
using Field = std::variant<double Record::*, int Record::*, bool Record::*, std::string Record::*,
                           char (Record::*)[kDescriptionSize], PathField<Record>>;

// One line of a group's table: the name in the settings and the member it belongs to. The two are
// independent, so a member can be renamed without losing stored values.
template <class Record>
struct Key {
    const char* name;
    Field<Record> field;
    // Used only when a double is written: with the default 0.5 becomes "0.5000", with 1 it becomes
    // "0.5". Reading ignores it, as do the other kinds of member.
    int decimals = kFourDecimals;
};

// A group's keys in the order they are written, which is their order in a new file.
template <class Record>
struct Group {
    // Starts with a slash, which makes it absolute: the group is found whatever path the settings
    // stand at. PathOf adds the metric suffix to it.
    const char* path;
    std::vector<Key<Record>> keys;
};

// Declared without a general definition, so a record type that has no table below fails to build
// instead of reading and writing nothing.
template <class Record>
const Group<Record>& GroupOf();

// Defines GroupOf for one record. The table is taken as variable arguments because the
// preprocessor splits it at its commas, which braces do not prevent; __VA_ARGS__ puts it together
// again as the initialiser. The group is a local static, built at the first call, so the returned
// reference stays valid for later ones.
#define DEVIZEV_GROUP(Record, ...)                    \
    template <>                                       \
    const Group<Record>& GroupOf<Record>()            \
    {                                                 \
        static const Group<Record> group __VA_ARGS__; \
        return group;                                 \
    }

// The strings in these tables are what the settings hold. Changing one, even a spelling such as
// "Xorign", makes Read miss the value already stored under the old name. The order of the lines
// matters only for a newly written file, since Read looks keys up by name.
DEVIZEV_GROUP(ArcSlotParams, {"/ArcSlot",
                              {{"Xcen", &ArcSlotParams::Xcen},
                               {"Ycen", &ArcSlotParams::Ycen},
                               {"Radius", &ArcSlotParams::Radius},
                               {"SlotWidth", &ArcSlotParams::SlotWidth},
                               {"StAngle", &ArcSlotParams::StAngle},
                               {"ArcAngle", &ArcSlotParams::ArcAngle},
                               {"Ztop", &ArcSlotParams::Ztop},
                               {"Zdepth", &ArcSlotParams::Zdepth},
                               {"Zstep", &ArcSlotParams::Zstep}}})

DEVIZEV_GROUP(KeywaySlotParams, {"/KeywaySlot",
                                 {{"Xorign", &KeywaySlotParams::Xorign},
                                  {"Yorign", &KeywaySlotParams::Yorign},
                                  {"Length", &KeywaySlotParams::Length},
                                  {"Angle", &KeywaySlotParams::Angle},
                                  {"SlotWidth", &KeywaySlotParams::SlotWidth},
                                  {"Finish", &KeywaySlotParams::Finish},
                                  {"Ztop", &KeywaySlotParams::Ztop},
                                  {"Zdepth", &KeywaySlotParams::Zdepth},
                                  {"Zstep", &KeywaySlotParams::Zstep}}})

DEVIZEV_GROUP(CircleParams, {"/CutCircle",
                             {{"Xorign", &CircleParams::Xorign},
                              {"Yorign", &CircleParams::Yorign},
                              {"Dia", &CircleParams::Dia},
                              {"StepOver", &CircleParams::StepOver},
                              {"Ztop", &CircleParams::Ztop},
                              {"Zdepth", &CircleParams::Zdepth},
                              {"Zstep", &CircleParams::Zstep},
                              {"InOut", &CircleParams::InOut},
                              {"Direction", &CircleParams::Direction},
                              {"SpiralStep", &CircleParams::SpiralStep}}})

DEVIZEV_GROUP(LinkParams, {"/Link",
                           {{"Xorign", &LinkParams::Xorign},
                            {"Yorign", &LinkParams::Yorign},
                            {"Length", &LinkParams::Length},
                            {"Width", &LinkParams::Width},
                            {"R1", &LinkParams::R1},
                            {"R2", &LinkParams::R2},
                            {"Ztop", &LinkParams::Ztop},
                            {"Zdepth", &LinkParams::Zdepth},
                            {"Zstep", &LinkParams::Zstep},
                            {"Direction", &LinkParams::Direction}}})

DEVIZEV_GROUP(GearParams, {"/Gear",
                           {{"Xstart", &GearParams::Xstart},
                            {"Xend", &GearParams::Xend},
                            {"Diameter", &GearParams::Diameter},
                            {"NumTeeth", &GearParams::NumTeeth},
                            {"Setup", &GearParams::Setup},
                            {"Depth", &GearParams::Depth},
                            {"Cut", &GearParams::Cut}}})

DEVIZEV_GROUP(HoleCircleParams, {"/HoleCircle",
                                 {{"Xcen", &HoleCircleParams::Xcen},
                                  {"Ycen", &HoleCircleParams::Ycen},
                                  {"Dia", &HoleCircleParams::Dia},
                                  {"StAng", &HoleCircleParams::StAng},
                                  {"HoleDia", &HoleCircleParams::HoleDia},
                                  {"Depth", &HoleCircleParams::Depth},
                                  {"Ztop", &HoleCircleParams::Ztop},
                                  {"Peck", &HoleCircleParams::Peck},
                                  {"Num", &HoleCircleParams::Num},
                                  {"Type", &HoleCircleParams::Type}}})

DEVIZEV_GROUP(HoleLineParams, {"/HoleLine",
                               {{"Xstart", &HoleLineParams::Xstart},
                                {"Ystart", &HoleLineParams::Ystart},
                                {"Num", &HoleLineParams::Num},
                                {"Inc", &HoleLineParams::Inc},
                                {"Angle", &HoleLineParams::Angle},
                                {"HoleDia", &HoleLineParams::HoleDia},
                                {"Depth", &HoleLineParams::Depth},
                                {"Peck", &HoleLineParams::Peck},
                                {"Ztop", &HoleLineParams::Ztop},
                                {"Type", &HoleLineParams::Type}}})

// The holes themselves are never remembered: a new list starts empty.
DEVIZEV_GROUP(HoleListParams, {"/HoleList",
                               {{"Depth", &HoleListParams::Depth},
                                {"Peck", &HoleListParams::Peck},
                                {"HoleDia", &HoleListParams::HoleDia},
                                {"Ztop", &HoleListParams::Ztop},
                                {"Type", &HoleListParams::Type}}})

DEVIZEV_GROUP(HoleRectangleParams, {"/HoleRectangle",
                                    {{"Xstart", &HoleRectangleParams::Xstart},
                                     {"Ystart", &HoleRectangleParams::Ystart},
                                     {"Length", &HoleRectangleParams::Length},
                                     {"Width", &HoleRectangleParams::Width},
                                     {"NumLength", &HoleRectangleParams::NumLength},
                                     {"NumWidth", &HoleRectangleParams::NumWidth},
                                     {"HoleDia", &HoleRectangleParams::HoleDia},
                                     {"Orign", &HoleRectangleParams::Orign},
                                     {"Pattern", &HoleRectangleParams::Pattern},
                                     {"Depth", &HoleRectangleParams::Depth},
                                     {"Peck", &HoleRectangleParams::Peck},
                                     {"Ztop", &HoleRectangleParams::Ztop},
                                     {"RotAngle", &HoleRectangleParams::RotAngle},
                                     {"Type", &HoleRectangleParams::Type}}})

DEVIZEV_GROUP(ThreadMillParams, {"/Thread",
                                 {{"Xcen", &ThreadMillParams::Xcen},
                                  {"Ycen", &ThreadMillParams::Ycen},
                                  {"Diameter", &ThreadMillParams::Diameter},
                                  {"Pitch", &ThreadMillParams::Pitch},
                                  {"Ztop", &ThreadMillParams::Ztop},
                                  {"Zdepth", &ThreadMillParams::Zdepth},
                                  {"InOut", &ThreadMillParams::InOut},
                                  {"Hand", &ThreadMillParams::Hand},
                                  {"Dizi", &ThreadMillParams::Dizi}}})

DEVIZEV_GROUP(PolygonParams, {"/PolygonW",
                              {{"Xorign", &PolygonParams::Xorign},
                               {"Yorign", &PolygonParams::Yorign},
                               {"Dia", &PolygonParams::Dia},
                               {"NumSides", &PolygonParams::NumSides},
                               {"StartAngle", &PolygonParams::StartAngle},
                               {"StepOver", &PolygonParams::StepOver},
                               {"Ztop", &PolygonParams::Ztop},
                               {"Zdepth", &PolygonParams::Zdepth},
                               {"Zstep", &PolygonParams::Zstep},
                               {"Form", &PolygonParams::Form},
                               {"InOut", &PolygonParams::InOut},
                               {"Direction", &PolygonParams::Direction},
                               {"SpiralStep", &PolygonParams::SpiralStep}}})

DEVIZEV_GROUP(RectangleParams, {"/Rectangle",
                                {{"Xorign", &RectangleParams::Xorign},
                                 {"Yorign", &RectangleParams::Yorign},
                                 {"Length", &RectangleParams::Length},
                                 {"Width", &RectangleParams::Width},
                                 {"Ztop", &RectangleParams::Ztop},
                                 {"Zdepth", &RectangleParams::Zdepth},
                                 {"Zstep", &RectangleParams::Zstep},
                                 {"RotAngle", &RectangleParams::RotAngle},
                                 {"Orign", &RectangleParams::Orign},
                                 {"InOut", &RectangleParams::InOut},
                                 {"Direction", &RectangleParams::Direction},
                                 {"CorR", &RectangleParams::CorR},
                                 {"StepOver", &RectangleParams::StepOver}}})

DEVIZEV_GROUP(SplineParams, {"/Spline",
                             {{"X1", &SplineParams::X1},
                              {"X2", &SplineParams::X2},
                              {"SlotWidth", &SplineParams::SlotWidth},
                              {"NumTeeth", &SplineParams::NumTeeth},
                              {"Ztop", &SplineParams::Ztop},
                              {"Zdepth", &SplineParams::Zdepth},
                              {"Zstep", &SplineParams::Zstep}}})

DEVIZEV_GROUP(SurfaceParams, {"/Surface",
                              {{"Xorign", &SurfaceParams::Xorign},
                               {"Yorign", &SurfaceParams::Yorign},
                               {"Length", &SurfaceParams::Length},
                               {"Width", &SurfaceParams::Width},
                               {"Ztop", &SurfaceParams::Ztop},
                               {"Zdepth", &SurfaceParams::Zdepth},
                               {"Zstep", &SurfaceParams::Zstep},
                               {"Orign", &SurfaceParams::Orign},
                               {"StepOver", &SurfaceParams::StepOver},
                               {"RotAngle", &SurfaceParams::RotAngle}}})

DEVIZEV_GROUP(EngraveParams, {"/Engrave",
                              {{"Xstart", &EngraveParams::Xstart},
                               {"Ystart", &EngraveParams::Ystart},
                               {"Height", &EngraveParams::Height},
                               {"Ztop", &EngraveParams::Ztop},
                               {"Zdepth", &EngraveParams::Zdepth},
                               {"Text", &EngraveParams::Text},
                               {"RotAngle", &EngraveParams::RotAngle},
                               {"FontFile", PathField<EngraveParams>{&EngraveParams::FontFile}}}})

DEVIZEV_GROUP(UserGCodeParams, {"/UserGCode", {{"Code", &UserGCodeParams::Code}}})

// The tap values keep the precision their fields are entered with.
DEVIZEV_GROUP(ToolRecord, {"/Tool",
                           {{"ToolType", &ToolRecord::ToolType},
                            {"ToolNum", &ToolRecord::ToolNum},
                            {"UserDia", &ToolRecord::UserDia},
                            {"ToolDia", &ToolRecord::ToolDia},
                            {"ToolUnits", &ToolRecord::ToolUnits},
                            {"Flutes", &ToolRecord::Flutes},
                            {"Type", &ToolRecord::Type},
                            {"SFM", &ToolRecord::SFM},
                            {"ChipLoad", &ToolRecord::ChipLoad},
                            {"Speed", &ToolRecord::Speed},
                            {"Feed", &ToolRecord::Feed},
                            {"Plunge", &ToolRecord::Plunge},
                            {"RampAngle", &ToolRecord::RampAngle},
                            {"Flood", &ToolRecord::Flood},
                            {"Mist", &ToolRecord::Mist},
                            {"Description", &ToolRecord::Description},
                            {"TapHand", &ToolRecord::TapHand},
                            {"TapHolder", &ToolRecord::TapHolder},
                            {"TapPitch", &ToolRecord::TapPitch, 1},
                            {"TapRPM", &ToolRecord::TapRPM, 0},
                            {"TapDwell", &ToolRecord::TapDwell, 0},
                            {"TapReps", &ToolRecord::TapReps, 6},
                            {"TapRetRPM", &ToolRecord::TapRetRPM, 0}}})

// The tool strategy shares "/Tool" with the tool: each starts from the other's cutting data.
DEVIZEV_GROUP(ToolStrategyRecord, {"/Tool",
                                   {{"SFM", &ToolStrategyRecord::SFM},
                                    {"ChipLoad", &ToolStrategyRecord::ChipLoad},
                                    {"Speed", &ToolStrategyRecord::Speed},
                                    {"Feed", &ToolStrategyRecord::Feed},
                                    {"Plunge", &ToolStrategyRecord::Plunge},
                                    {"RampAngle", &ToolStrategyRecord::RampAngle},
                                    {"Flood", &ToolStrategyRecord::Flood},
                                    {"Mist", &ToolStrategyRecord::Mist}}})

// The header keys of "/Polyline"; each entity's six keys follow them (see Read and Write below).
DEVIZEV_GROUP(PolylineParams, {"/Polyline",
                               {{"Ztop", &PolylineParams::Ztop},
                                {"Zdepth", &PolylineParams::Zdepth},
                                {"Zstep", &PolylineParams::Zstep},
                                {"StepOver", &PolylineParams::StepOver},
                                {"ZigAngle", &PolylineParams::ZigAngle},
                                {"Finish", &PolylineParams::Finish},
                                {"InOut", &PolylineParams::InOut},
                                {"Direction", &PolylineParams::Direction},
                                {"ZigSpiral", &PolylineParams::ZigSpiral}}})

#undef DEVIZEV_GROUP

// Sets the settings' path to the group for the duration and puts the old one back.
class InGroup {
public:
    // The old path is copied into previous before the constructor's body changes it; a reference
    // to the settings' own string would not keep the old value.
    InGroup(wxConfigBase& settings, const wxString& group) : settings(settings), previous(settings.GetPath())
    {
        // With a file-based configuration this creates the group if it is missing. Write relies on
        // that, while Read checks HasGroup first.
        settings.SetPath(group);
    }
    // Runs on every way out of the scope, an exception included, so callers that use relative
    // names find the settings where they left them.
    ~InGroup() { settings.SetPath(previous); }
    // A copy would put the path back a second time, possibly after someone else had moved it.
    InGroup(const InGroup&) = delete;
    InGroup& operator=(const InGroup&) = delete;

private:
    // Held by reference, so the settings must outlive this object; in Read and Write it is a local
    // and they do.
    wxConfigBase& settings;
    wxString previous;
};

// Turns one key's text into the member that the variant points to. std::visit picks the overload
// by the pointer's type. The members are references to Read's arguments and locals, so an object
// of this type is meant for a single visit and not to be kept.
template <class Record>
struct KeyReader {
    Record& record;
    const std::string& text;
    const std::string& workingDir;

    // The number is parsed straight into the member and the call's result is not looked at, so
    // ParseDouble decides what remains there when the text is empty or no number. The same goes
    // for ParseInt below.
    void operator()(double Record::*m) const { Numbers::ParseDouble(text, record.*m); }
    void operator()(int Record::*m) const { Numbers::ParseInt(text, record.*m); }
    // Only the exact text "0" gives false. An absent key arrives as empty text and therefore gives
    // true, whatever the record held before.
    void operator()(bool Record::*m) const { record.*m = text != "0"; }
    // An absent key empties the member, so a default text set by the record's constructor does not
    // survive Read.
    void operator()(std::string Record::*m) const { record.*m = text; }
    void operator()(char (Record::*m)[kDescriptionSize]) const
    {
        // Asks for one byte less than the array holds, which leaves room for the terminating zero.
        // Longer text is cut.
        const std::string_view kept = Text::Utf8Prefix(text, kDescriptionSize - 1);
        // The whole array is cleared before the copy: this supplies the terminator and removes
        // what is left of a longer earlier description.
        std::memset(record.*m, 0, kDescriptionSize);
        std::memcpy(record.*m, kept.data(), kept.size());
    }
    void operator()(PathField<Record> f) const
    {
        // A copy, because text is a const reference and the replacement works in place.
        std::string path = text;
        // Turns the mark back into the present working directory. A path stored as the mark
        // followed by "/Fonts/a" comes back as the directory followed by "/Fonts/a", so it still
        // fits after the directory has moved.
        if (!path.empty()) Text::ReplaceAll(path, kWorkingDirMark, workingDir);
        // The dot binds tighter than the pointer-to-member operator, so this means
        // record.*(f.member).
        record.*f.member = path;
    }
};

// The counterpart of KeyReader: turns the member a key points to into the text to store. Each
// overload returns std::string, since std::visit needs one result type for all alternatives. A
// change to one form here needs the matching change in KeyReader.
template <class Record>
struct KeyWriter {
    const Record& record;
    int decimals;
    const std::string& workingDir;

    std::string operator()(double Record::*m) const { return Numbers::Fixed(record.*m, decimals); }
    std::string operator()(int Record::*m) const { return Numbers::Int(record.*m); }
    // Writes "1" or "0", the form the reader's comparison with "0" depends on.
    std::string operator()(bool Record::*m) const { return Numbers::Int(record.*m ? 1 : 0); }
    std::string operator()(std::string Record::*m) const { return record.*m; }
    std::string operator()(char (Record::*m)[kDescriptionSize]) const
    {
        // strnlen stops at the end of the array, so a description that fills it without a
        // terminating zero is not read past its last byte.
        return std::string(record.*m, strnlen(record.*m, kDescriptionSize));
    }
    std::string operator()(PathField<Record> f) const
    {
        std::string path = record.*f.member;
        // The reverse of the reader's replacement, made on a copy so that the record, which
        // AddOperation still uses for the operation itself, keeps the real path.
        if (!path.empty()) Text::ReplaceAll(path, workingDir, kWorkingDirMark);
        return path;
    }
};

// The keys of entity i in the order they are written: "X<i>", "Y<i>", "CX<i>", "CY<i>", "R<i>",
// then "Type<i>".
template <class Visitor>
void VisitEntityKeys(int i, PolylineEntity& e, Visitor&& v)
{
    const std::string n = Numbers::Int(i);
    // For entity 3 the names are "X3", "Y3", "CX3", "CY3", "R3" and "Type3". The comma operator
    // evaluates from left to right, which fixes the order. The visitor receives doubles and, at
    // the end, the type, so it must accept both kinds of value.
    v("X" + n, e.x), v("Y" + n, e.y), v("CX" + n, e.cx), v("CY" + n, e.cy), v("R" + n, e.r), v("Type" + n, e.type);
}

// A number of a key as "%.4f", a whole number as "%i".
std::string KeyText(double value)
{
    // Entity values have no Key entry and hence no decimals of their own, so 2.5 is always stored
    // as "2.5000". The overload for int is chosen by the argument's type and stores 2 as "2".
    return Numbers::Fixed(value, kFourDecimals);
}
std::string KeyText(int value)
{
    return Numbers::Int(value);
}

// The group's path for a job of these units.
template <class Record>
wxString PathOf(const Group<Record>& group, int units)
{
    // Metric jobs get the group's name with the suffix, all others the bare name. A length
    // remembered in millimetres is therefore never offered as inches, and each unit system starts
    // with its own last values.
    return wxString(group.path) + (UnitSystem::IsMetric(units) ? kMetricGroupSuffix : "");
}

}  // namespace

// Fills the record from the group that belongs to its type and units. The working directory
// matters only for records with a PathField key, which is why the tool command can pass an empty
// one.
template <class Record>
void Read(wxConfigBase& settings, Record& record, const std::string& workingDir, int units)
{
    const Group<Record>& group = GroupOf<Record>();
    const wxString path = PathOf(group, units);
    // Entering a group that is not stored would add it, empty, to the file.
    const bool stored = settings.HasGroup(path);
    // Optional because the group is entered only when it exists. Declared outside the if so that
    // the path stays set for both loops below, and it is put back when the function returns.
    std::optional<InGroup> in;
    if (stored) in.emplace(settings, path);
    // The keys are visited even when the group is missing, with empty text for each. A first use
    // thus gives the same result as a group whose keys are all absent: texts become empty and
    // switches true.
    for (const Key<Record>& key : group.keys) {
        const std::string text = stored ? settings.Read(key.name, wxEmptyString).utf8_string() : std::string();
        std::visit(KeyReader<Record>{record, text, workingDir}, key.field);
    }
    // if constexpr is needed because only PolylineParams has Entities; for the other records this
    // block is not compiled.
    if constexpr (std::is_same_v<Record, PolylineParams>) {
        // Unlike the keys above, the entities are not touched at all when the group is missing:
        // the condition fails before the first round and the record's own values stay.
        for (int i = 0; stored && i < PolylineParams::kEntities; ++i)
            VisitEntityKeys(i, record.Entities[i], [&](const std::string& name, auto& value) {
                const std::string text = settings.Read(wxString(name), wxEmptyString).utf8_string();
                // The lambda is instantiated once for double and once for int, and value is a
                // reference, hence remove_cvref_t before the comparison. The choice has to be made
                // at compile time, as each parser takes a reference to its own type.
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, int>) Numbers::ParseInt(text, value);
                else Numbers::ParseDouble(text, value);
            });
    }
}

// Stores the record in the group for its type and units. Keys of the group that the table does not
// name are left alone: a tool strategy rewrites its eight values in "/Tool", while "ToolNum" and
// the tool's other keys stay. Nothing is flushed here; the callers do that.
template <class Record>
void Write(wxConfigBase& settings, const Record& record, const std::string& workingDir, int units)
{
    const Group<Record>& group = GroupOf<Record>();
    // Entered without asking whether it exists, since a group written for the first time has to be
    // created.
    InGroup in(settings, PathOf(group, units));
    // Each key is written on every call, including values that have not changed, so the group
    // always reflects one whole record.
    for (const Key<Record>& key : group.keys)
        settings.Write(key.name, wxString::FromUTF8(std::visit(KeyWriter<Record>{record, key.decimals, workingDir}, key.field)));
    if constexpr (std::is_same_v<Record, PolylineParams>) {
        // All twenty entities, used or not.
        PolylineParams written = record;
        // Works on the copy because VisitEntityKeys takes a non-const entity, so that Read can use
        // it too, and record is const here.
        for (int i = 0; i < PolylineParams::kEntities; ++i)
            VisitEntityKeys(i, written.Entities[i], [&](const std::string& name, const auto& value) {
                // The static type of value, double or int, selects the KeyText overload, so the
                // text has the form Read's parser for that member expects.
                settings.Write(wxString(name), wxString::FromUTF8(KeyText(value)));
            });
    }
}

// Read and Write are defined in a source file, so other sources can link only to the
// instantiations made here.
#define DEVIZEV_REMEMBERED(Record)                                                        \
    template void Read<Record>(wxConfigBase&, Record&, const std::string&, int);          \
    template void Write<Record>(wxConfigBase&, const Record&, const std::string&, int);
// A new record type needs a line here as well as its DEVIZEV_GROUP table above. Without this line
// its callers fail to link; without the table this line itself does not build. The order of the
// list has no effect.
DEVIZEV_REMEMBERED(ArcSlotParams)
DEVIZEV_REMEMBERED(KeywaySlotParams)
DEVIZEV_REMEMBERED(CircleParams)
DEVIZEV_REMEMBERED(LinkParams)
DEVIZEV_REMEMBERED(GearParams)
DEVIZEV_REMEMBERED(HoleCircleParams)
DEVIZEV_REMEMBERED(HoleLineParams)
DEVIZEV_REMEMBERED(HoleListParams)
DEVIZEV_REMEMBERED(HoleRectangleParams)
DEVIZEV_REMEMBERED(ThreadMillParams)
DEVIZEV_REMEMBERED(PolygonParams)
DEVIZEV_REMEMBERED(PolylineParams)
DEVIZEV_REMEMBERED(RectangleParams)
DEVIZEV_REMEMBERED(SplineParams)
DEVIZEV_REMEMBERED(SurfaceParams)
DEVIZEV_REMEMBERED(EngraveParams)
DEVIZEV_REMEMBERED(UserGCodeParams)
DEVIZEV_REMEMBERED(ToolRecord)
DEVIZEV_REMEMBERED(ToolStrategyRecord)
#undef DEVIZEV_REMEMBERED

}  // namespace RememberedValues
