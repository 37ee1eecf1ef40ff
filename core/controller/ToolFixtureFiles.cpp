// The tool file and the fixture file: ini documents with one group per tool ("Tool%i") or
// fixture ("Fixture_%i"), loaded into and saved from the machine state that both executors'
// interpreters work on. Numbers are written so that they read back exactly, whatever the
// locale; a file is replaced through a temporary file, so a failed save leaves the old one.
#include "common/Numbers.h"
#include "common/TextFile.h"
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/machine/CoreToolTable.h"
#include "core/machine/FixtureTable.h"
#include "core/platform/inidoc.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <array>
#include <memory>

namespace {

using Document = std::unique_ptr<inidoc_handle, decltype(&inidoc_close)>;

struct ToolKey {
    const char* name;
    int index;
};

// The keys of a tool group in their order in the file. Value 8 is the radius wear on a mill
// or knife and the tip direction on the other machine types.
std::array<ToolKey, CoreToolTable::kValueCount> ToolKeys(int machineType)
{
    using namespace CoreToolTable;
    const char* wear = machineType == 0 || machineType == 3 ? "RadWear" : "TipDir";
    return {{{"Type", TOOL_TYPE},
             {"XOffset", TOOL_X_OFFSET},
             {"XOffsetWear", TOOL_X_WEAR},
             {"YOffset", TOOL_Y_OFFSET},
             {"YOffsetWear", TOOL_Y_WEAR},
             {"ZOffset", TOOL_Z_OFFSET},
             {"ZOffsetWear", TOOL_Z_WEAR},
             {"Rad", TOOL_RADIUS},
             {wear, TOOL_RADIUS_WEAR},
             {"Pocket", TOOL_POCKET}}};
}

constexpr std::array<const char*, FixtureTable::kAxisCount> kFixtureKeys = {
    "X_Offset", "Y_Offset", "Z_Offset", "A_Offset", "B_Offset", "C_Offset"};

std::string ToolGroup(int tool)
{
    return "Tool" + std::to_string(tool);
}

std::string FixtureGroup(int number)
{
    return "Fixture_" + std::to_string(number);
}

Document NewDocument()
{
    inidoc_handle* doc = nullptr;
    inidoc_open(&doc, nullptr, ";#", '[', ']', '=', 0);
    return Document(doc, inidoc_close);
}

// Reads a tool or fixture file. A missing file is created empty (with its folder) and gives
// FileEmpty; a file that is not an ini document, or whose text would lose a character, and a
// folder, pipe or device in its place give FileUnreadable and an error-list entry.
int ReadTableFile(Controller& controller, const wxString& path, const char* kind, Document& doc)
{
    wxLogNull quiet;  // a folder or file that cannot be created is answered by the result
    const wxFileName name(path);
    if (!name.GetPath().empty() && !wxFileName::DirExists(name.GetPath()))
        wxFileName::Mkdir(name.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (!wxFileName::Exists(path)) {
        wxFile().Create(path, false, wxS_DEFAULT);
        return ApiResult::FileEmpty;
    }
    std::string bytes, text, error;
    const bool read = TextFile::ReadBytes(std::string(path.fn_str()), bytes, error) &&
                      TextFile::DecodeExactly(bytes, text, error);
    doc = NewDocument();
    if (!read || inidoc_parse(doc.get(), text) != INIDOC_OK) {
        controller.SetLastError(wxString::Format("%s file \"%s\" could not be read", kind, path));
        return ApiResult::FileUnreadable;
    }
    return ApiResult::Ok;
}

// A failed save names its reason (a full disk, a folder that is gone or may not be written).
int WriteTableFile(Controller& controller, const wxString& path, const char* kind, inidoc_handle& doc)
{
    doc.path = std::string(path.fn_str());
    std::string error;
    if (inidoc_save(&doc, &error) == INIDOC_OK) return ApiResult::Ok;
    controller.SetLastError(
        wxString::Format("%s file \"%s\" could not be written: %s", kind, path, wxString::FromUTF8(error)));
    return ApiResult::WriteFailed;
}

// The answer to a save to a file that was refused when loaded.
int KeepRefusedFile(Controller& controller, const wxString& path, const char* kind)
{
    controller.SetLastError(wxString::Format(
        "%s file \"%s\" could not be read, so it is not replaced: load it again or load another file", kind, path));
    return ApiResult::FileUnreadable;
}

bool HasGroup(inidoc_handle* doc, const std::string& group)
{
    return inidoc_find_section(doc, group) == INIDOC_OK;
}

std::string KeyText(inidoc_handle* doc, const std::string& group, const char* key, const std::string& fallback)
{
    std::string value;
    if (inidoc_locate(doc, group, key, {}) != INIDOC_OK || inidoc_key_value(doc, value) != INIDOC_OK) return fallback;
    return value;
}

// A missing key or a text that is not a number reads as 0.
double KeyNumber(inidoc_handle* doc, const std::string& group, const char* key)
{
    double value = 0.0;
    Numbers::ParseDouble(KeyText(doc, group, key, ""), value);
    return value;
}

// A description is one line of the file: a line break in it would start a new key or group.
std::string OneLine(const wxString& text)
{
    wxString line = text;
    line.Replace("\r", " ");
    line.Replace("\n", " ");
    return line.utf8_string();
}

}  // namespace

int Controller::LoadToolTable(const wxString& path)
{
    const qlMutexLocker lock(&state_mutex);  // the table and its path
    tool_file_path = path;
    Document doc(nullptr, inidoc_close);
    const int status = ReadTableFile(*this, path, "Tool", doc);
    tool_file_refused = status == ApiResult::FileUnreadable;
    if (status != ApiResult::Ok) return status;
    MachineState& state = *current_state;
    // A group that is missing leaves its tool as it was; a missing key sets its value to 0.
    for (int tool = 1; tool <= MachineState::kMaxToolNumber; ++tool) {
        const std::string group = ToolGroup(tool);
        if (!HasGroup(doc.get(), group)) continue;
        for (const ToolKey& key : ToolKeys(state.machine_mode))
            CoreToolTable::SetValue(state, key.index, tool, KeyNumber(doc.get(), group, key.name));
        CoreToolTable::SetDescription(state, tool, wxString::FromUTF8(KeyText(doc.get(), group, "Desc", "none")));
    }
    return ApiResult::Ok;
}

int Controller::SaveToolTable()
{
    const qlMutexLocker lock(&state_mutex);
    if (tool_file_path.empty()) return ApiResult::FileBadType;
    if (tool_file_refused) return KeepRefusedFile(*this, tool_file_path, "Tool");
    Document doc = NewDocument();
    const MachineState& state = *current_state;
    for (int tool = 1; tool <= MachineState::kMaxToolNumber; ++tool) {
        inidoc_add_section(doc.get(), ToolGroup(tool));
        for (const ToolKey& key : ToolKeys(state.machine_mode)) {
            double value = 0.0;
            CoreToolTable::GetValue(state, key.index, tool, value);
            inidoc_add_key(doc.get(), key.name, Numbers::Exact(value));
        }
        wxString description;
        CoreToolTable::GetDescription(state, tool, description);
        inidoc_add_key(doc.get(), "Desc", OneLine(description));
    }
    return WriteTableFile(*this, tool_file_path, "Tool", *doc);
}

int Controller::LoadFixtures(const wxString& path)
{
    const qlMutexLocker lock(&state_mutex);
    fixture_file_path = path;
    Document doc(nullptr, inidoc_close);
    const int status = ReadTableFile(*this, path, "Fixture", doc);
    fixture_file_refused = status == ApiResult::FileUnreadable;
    if (status != ApiResult::Ok) return status;
    // Groups beyond the fixture table are not read: their parameters hold tool values.
    for (int fixture = 0; fixture < FixtureTable::kFixtureCount; ++fixture) {
        const std::string group = FixtureGroup(fixture + 1);
        if (!HasGroup(doc.get(), group)) continue;
        for (int axis = 0; axis < FixtureTable::kAxisCount; ++axis)
            FixtureTable::WriteOffset(current_state, fixture, axis, KeyNumber(doc.get(), group, kFixtureKeys[axis]));
    }
    const LockedState inForce = LockStateInForce();
    for (int axis = 0; axis < FixtureTable::kAxisCount; ++axis)
        inForce->parameters[4140 + axis] = GetActiveFixtureOffset(axis, &*inForce);
    return ApiResult::Ok;
}

int Controller::SaveFixtures()
{
    const qlMutexLocker lock(&state_mutex);
    if (fixture_file_path.empty()) return ApiResult::FileBadType;
    if (fixture_file_refused) return KeepRefusedFile(*this, fixture_file_path, "Fixture");
    Document doc = NewDocument();
    for (int fixture = 0; fixture < FixtureTable::kFixtureCount; ++fixture) {
        inidoc_add_section(doc.get(), FixtureGroup(fixture + 1));
        for (int axis = 0; axis < FixtureTable::kAxisCount; ++axis) {
            double value = 0.0;
            FixtureTable::ReadOffset(current_state, fixture, axis, &value);
            inidoc_add_key(doc.get(), kFixtureKeys[axis], Numbers::Exact(value));
        }
    }
    return WriteTableFile(*this, fixture_file_path, "Fixture", *doc);
}
