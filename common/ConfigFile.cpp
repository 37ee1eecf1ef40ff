#include "common/ConfigFile.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include <wx/mstream.h>
#include <wx/stream.h>

struct ConfigFile::Loaded {
    bool refused = false;
    std::string bytes;
    std::string error;
};

namespace {

constexpr long kFileStyle = wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH;

bool OnDisk(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

// A name as the toolkit reads it from a line: a backslash takes the character after it as it is.
wxString Unescaped(const wxString& name)
{
    wxString out;
    for (auto c = name.begin(); c != name.end(); ++c) {
        if (*c == '\\' && c + 1 != name.end()) ++c;
        out += *c;
    }
    return out;
}

// What in the text the toolkit's reading would stop at with one of its own checks, a failed
// assertion that the program shows and that may end it: a group's header given twice (the names
// compared as the toolkit compares them: "[a]" repeats "[A]", "[B/../A]" too), or a value
// without a name. Empty when there is none, else the reason naming the line.
std::string NotForTheToolkit(std::string_view bytes)
{
    // Groups made as the toolkit's reading makes them give each header's path as it takes it;
    // it tells their names apart regardless of case.
    wxMemoryInputStream nothing("", 0);
    wxFileConfig groups(nothing);
    std::set<wxString> headers;
    const std::vector<std::string> lines = TextFile::SplitLines(bytes);
    for (size_t n = 0; n < lines.size(); ++n) {
        const wxString line = wxString::FromUTF8(lines[n]).Trim(false);
        const std::string where = "line " + std::to_string(n + 1) + " ";
        if (line.StartsWith("=")) return where + "gives a value without a name";
        if (!line.StartsWith("[")) continue;
        size_t end = 1;
        for (; end < line.size() && line[end] != ']'; ++end)
            if (line[end] == '\\') ++end;
        if (end >= line.size()) continue;  // the toolkit names the line and passes it over
        groups.SetPath("/" + Unescaped(line.Mid(1, end - 1)));
        const wxString group = groups.GetPath();
        if (!group.empty() && !headers.insert(group.Lower()).second)
            return where + "repeats the group [" + group.Mid(1).utf8_string() + "]";
    }
    return {};
}

// The file's bytes; a file that exists and cannot be read as text whole, without losing a
// character, or that the toolkit cannot read, is refused.
bool ReadText(const std::string& path, std::string& bytes, std::string& error)
{
    bytes.clear();
    if (!OnDisk(path)) return true;
    if (!TextFile::ReadBytes(path, bytes, error)) return false;
    std::string text, why;
    if (TextFile::DecodeExactly(bytes, text, why)) why = NotForTheToolkit(bytes);
    if (why.empty()) return true;
    error = "\"" + path + "\" cannot be read: " + why;
    return false;
}

// How the toolkit, reading the file itself (and naming it in what it says about a line it
// cannot read), converts its bytes: as TextFile decodes them, a mark honoured and a line that
// is not UTF-8 read alone as ISO-8859-1. The toolkit's own conversion would read the whole
// file as ISO-8859-1 for one such line, and a file it cannot convert as empty.
class FileText : public wxMBConv {
public:
    size_t ToWChar(wchar_t* out, size_t outLength, const char* in, size_t inLength = wxNO_LEN) const override
    {
        if (inLength == wxNO_LEN) inLength = std::strlen(in) + 1;
        const std::string text = TextFile::DecodeText(std::string_view(in, inLength));
        return wxConvUTF8.ToWChar(out, outLength, text.data(), text.size());
    }
    size_t FromWChar(char* out, size_t outLength, const wchar_t* in, size_t inLength = wxNO_LEN) const override
    {
        return wxConvUTF8.FromWChar(out, outLength, in, inLength);
    }
    wxMBConv* Clone() const override { return new FileText; }
};

void Collect(wxConfigBase& config, const wxString& group, ConfigFile::Entries& out)
{
    config.SetPath(group.empty() ? wxString("/") : group);
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie))
        out[group + "/" + name] = config.Read(name, wxString());
    std::vector<wxString> groups;
    for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie))
        groups.push_back(name);
    for (const wxString& child : groups) Collect(config, group + "/" + child, out);
}

std::optional<wxString> At(const ConfigFile::Entries& entries, const wxString& key)
{
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    return found->second;
}

}  // namespace

ConfigFile::Loaded ConfigFile::Load(const std::string& path)
{
    Loaded loaded;
    loaded.refused = !ReadText(path, loaded.bytes, loaded.error);
    return loaded;
}

ConfigFile::ConfigFile(const std::string& path) : ConfigFile(path, Load(path)) {}

// A refused file is not even named to the toolkit, whose own flush could then replace it.
ConfigFile::ConfigFile(const std::string& filePath, Loaded loaded)
    : wxFileConfig(wxEmptyString, wxEmptyString, loaded.refused ? wxString() : wxString(filePath.c_str(), *wxConvFileName),
                   wxEmptyString, loaded.refused ? 0 : kFileStyle, FileText()),
      path(filePath),
      refused(loaded.refused),
      error(loaded.refused ? loaded.error + "; it is kept as it is and not replaced" : std::string()),
      encoding(TextFile::EncodingOf(loaded.bytes)),
      diskBytes(std::move(loaded.bytes))
{
    SetExpandEnvVars(false);
    diskEntries = EntriesOf(*this);
}

ConfigFile::~ConfigFile()
{
    Flush();
    // The toolkit's destructor would write what is still unsaved by its own flush: what this
    // one could not save is dropped instead.
    wxCountingOutputStream sink;
    wxFileConfig::Save(sink);
}

ConfigFile::Entries ConfigFile::EntriesOf(wxConfigBase& config)
{
    const wxString current = config.GetPath();
    Entries entries;
    Collect(config, wxString(), entries);
    config.SetPath(current.empty() ? wxString("/") : current);
    return entries;
}

void ConfigFile::AllowReplacing()
{
    refused = false;
    replaceWhole = true;
}

bool ConfigFile::Flush(bool)
{
    if (refused) return false;
    const TextFile::FolderLock lock(path);
    if (!lock.Held()) {
        error = lock.Error() + "; the changes are kept for the next save";
        return false;
    }
    if (!replaceWhole) {
        std::string bytes;
        if (!ReadText(path, bytes, error)) return false;
        if (OnDisk(path) && bytes != diskBytes) TakeInChangesOnDisk(bytes);
        if (EntriesOf(*this) == diskEntries) return true;
    }
    const std::string text = Serialized();
    if (!TextFile::WriteAtomically(path, text, error)) return false;
    replaceWhole = false;
    diskBytes = text;
    diskEntries = EntriesOf(*this);
    return true;
}

void ConfigFile::TakeInChangesOnDisk(const std::string& bytes)
{
    wxFileConfig theirs(wxEmptyString, wxEmptyString, wxString(path.c_str(), *wxConvFileName), wxEmptyString,
                        kFileStyle, FileText());
    theirs.SetExpandEnvVars(false);
    const Entries saved = EntriesOf(theirs);
    const Entries mine = EntriesOf(*this);
    Entries keys = diskEntries;
    keys.insert(saved.begin(), saved.end());
    for (const auto& [key, unused] : keys) {
        const std::optional<wxString> before = At(diskEntries, key);
        const std::optional<wxString> after = At(saved, key);
        if (after == before || At(mine, key) != before) continue;
        if (after)
            Write(key, *after);
        else
            DeleteEntry(key, true);
    }
    diskBytes = bytes;
    diskEntries = saved;
}

std::string ConfigFile::Serialized()
{
    wxMemoryOutputStream out;
    Save(out, wxConvUTF8);
    std::string utf8(out.GetSize(), '\0');
    out.CopyTo(utf8.data(), utf8.size());
    return TextFile::EncodeText(utf8, encoding);
}
