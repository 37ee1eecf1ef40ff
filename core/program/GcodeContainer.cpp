#include "core/program/GcodeContainer.h"

#include "common/Text.h"
#include "core/program/GcodeFile.h"
#include "core/machine/MachineState.h"
#include "core/platform/MemoryMappedFile.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr std::uint64_t kEveryByteOne = 0x0101010101010101ull;
constexpr std::uint64_t kEveryByteHigh = 0x8080808080808080ull;

// Whether one of the eight bytes of `word` is a line feed or a carriage return: a byte of
// `word ^ pattern` is zero exactly where `word` holds the pattern's byte, and the borrow test
// below finds whether any byte is zero (not always which).
bool HoldsLineEnd(std::uint64_t word)
{
    const std::uint64_t feeds = word ^ (kEveryByteOne * '\n');
    const std::uint64_t returns = word ^ (kEveryByteOne * '\r');
    return (((feeds - kEveryByteOne) & ~feeds) | ((returns - kEveryByteOne) & ~returns)) & kEveryByteHigh;
}

// The line without blanks and tabs, in lower case (ASCII letters only).
std::string Squeezed(const wxString& line)
{
    std::string out;
    for (const char c : line.utf8_string()) {
        if (c == ' ' || c == '\t') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// The decimal number made by the leading digits of `text`; 0 when there are none. A number too
// large for an int stays at INT_MAX.
int LeadingNumber(std::string_view text)
{
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

// The N number of a squeezed line, or -1 when the line does not begin with "n".
int LineNumberOf(std::string_view squeezed)
{
    return !squeezed.empty() && squeezed[0] == 'n' ? LeadingNumber(squeezed.substr(1)) : -1;
}

// Whether a squeezed line is "END<n>", optionally after its N number: "n20end2", "end1".
bool IsLoopEnd(std::string_view squeezed, int n)
{
    const size_t head = squeezed.find_first_not_of("n[0123456789");
    if (head == std::string_view::npos) return false;
    const size_t body = squeezed.find_first_not_of(']', head);
    if (body == std::string_view::npos) return false;
    const std::string_view rest = squeezed.substr(body);
    return rest.size() >= 4 && rest.substr(0, 3) == "end" && rest[3] >= '1' && rest[3] <= '3'
           && rest[3] - '0' == n;
}

}  // namespace

GcodeContainer::GcodeContainer(GcodeSourceOwner* owner) : containers{this}, active(this), owner(owner) {}

GcodeContainer::~GcodeContainer()
{
    ClearSubs();
}

int GcodeContainer::CallSub(const wxString& name, int number, int repeat, int label,
                            MachineState& state, int& line, const double* arguments)
{
    GcodeSubEntry* entry = FindSub(name, "O", number, label, line);
    if (!entry) return -1;
    // The caller is the container that was active, so a call made inside a sub-program file
    // returns to that file.
    GcodeContainer* caller = active ? active : this;
    active = entry->container;

    auto frame = std::make_shared<GcodeCallFrame>();
    frame->entry = entry;
    frame->start_line = entry->start_line >= 0 ? entry->start_line - 1 : -1;
    frame->caller = caller;
    frame->caller_line = line;
    frame->label = label;
    frame->repeat = repeat;
    const ParameterBlock& parameters = state.parameters;
    for (std::size_t i = 0; i < frame->saved_locals.size(); ++i) frame->saved_locals[i] = parameters[i];
    frame->saved_loops = std::exchange(line_maps, {});
    call_stack.push_back(frame);

    if (arguments)
        for (int i = 0; i < kSubLocalCount; ++i) state.parameters[std::size_t(i)] = arguments[i];
    line = frame->start_line;
    return active != caller ? 1 : 0;
}

// Frames are shared, so a popped frame is freed once no saved stack holds it whatever the
// runner passes as free_frame.
int GcodeContainer::ReturnSub(MachineState& state, int& line, int target, bool /*free_frame*/)
{
    if (call_stack.empty()) return -1;
    // A scan's return must leave the pass count of the stack it puts back as it was.
    if (call_stack.back().use_count() > 1) call_stack.back() = std::make_shared<GcodeCallFrame>(*call_stack.back());
    const std::shared_ptr<GcodeCallFrame> frame = call_stack.back();
    line_maps = {};
    if (--frame->repeat > 0) {
        line = frame->start_line;
        return 0;
    }
    call_stack.pop_back();
    GcodeContainer* const before = active;
    active = frame->caller;
    line_maps = std::move(frame->saved_loops);
    for (std::size_t i = 0; i < frame->saved_locals.size(); ++i) state.parameters[i] = frame->saved_locals[i];
    line = frame->caller_line;
    if (target >= 0) {
        const int target_line = frame->caller->FindOwnLineNumber(0, target);
        if (target_line != -1) line = target_line - 1;
    }
    return active != before ? 1 : 0;
}

int GcodeContainer::ClearCallStack()
{
    active = this;
    call_stack.clear();
    line_maps = {};
    return 0;
}

wxString GcodeContainer::OpenAtEndText() const
{
    if (!call_stack.empty()) return "The program ended inside a sub-program: its M99 was never reached.";
    if (!line_maps.loop_map.empty()) return "The program ended inside a WHILE loop: its END was never reached.";
    return {};
}

void GcodeContainer::RestoreCallPosition(GcodeCallPosition position)
{
    call_stack = std::move(position.calls);
    line_maps = std::move(position.loops);
    active = position.active;
}

int GcodeContainer::ClearSubs()
{
    ClearCallStack();
    for (const auto& entry : subprograms) {
        const auto it = std::find(containers.begin() + 1, containers.end(), entry->container);
        if (it == containers.end()) continue;
        GcodeContainer* const file = *it;
        containers.erase(it);
        for (size_t i = 0; i < containers.size(); ++i) containers[i]->number = static_cast<int>(i);
        delete file;  // opened by AddFileSub, owned by this container
    }
    subprograms.clear();
    return 0;
}

int GcodeContainer::HasSub(const wxString& prefix, int number, int label, int start)
{
    return FindSub(wxString(), prefix, number, label, start) ? 1 : -1;
}

GcodeSubEntry* GcodeContainer::FindSub(const wxString& name, const wxString& prefix, int number,
                                       int label, int /*start*/)
{
    for (const auto& entry : subprograms)
        if (entry->name == name && entry->number == number && entry->label == label)
            return entry.get();

    if (!name.empty()) {
        if (!wxFileName::FileExists(name)) {
            active = this;
            return nullptr;
        }
        return AddFileSub(name, name, prefix, number, label);
    }

    auto entry = std::make_unique<GcodeSubEntry>();
    entry->number = number;
    entry->label = label;
    entry->container = this;
    if (LocateSub(*entry, prefix)) {
        subprograms.push_back(std::move(entry));
        return subprograms.back().get();
    }

    if (!owner) {
        active = this;
        return nullptr;
    }
    wxFileName path(owner->GetTorvoDir(), wxString::Format("O%d", number));
    path.AppendDir("Subroutines");
    if (!path.FileExists()) {
        active = this;
        return nullptr;
    }
    return AddFileSub(path.GetFullPath(), wxString(), prefix, number, label);
}

GcodeSubEntry* GcodeContainer::AddFileSub(const wxString& path, const wxString& name,
                                          const wxString& prefix, int number, int label)
{
    auto file = std::make_unique<GcodeFile>(owner);
    if (file->Open(path, true) != 0) return nullptr;
    auto entry = std::make_unique<GcodeSubEntry>();
    entry->name = name;
    entry->number = number;
    entry->label = label;
    entry->container = file.get();
    if (!static_cast<const GcodeContainer&>(*file).LocateSub(*entry, prefix)) return nullptr;

    file->number = static_cast<int>(containers.size());
    containers.push_back(file.release());
    subprograms.push_back(std::move(entry));
    return subprograms.back().get();
}

bool GcodeContainer::LocateSub(GcodeSubEntry& entry, const wxString& prefix) const
{
    if (entry.number == -1) {
        // A file called by name without a label runs from its first line.
        entry.start_line = entry.label < 0 ? 0 : FindOwnLineNumber(0, entry.label);
        entry.found = entry.start_line != -1;
        return entry.found;
    }
    const wxString wanted = prefix.Upper();
    const int count = CountLines();
    wxString text;
    for (int i = 0; i < count; ++i) {
        if (ReadLine(i, text) != 0) continue;
        wxString code = text.Upper().BeforeFirst('(').BeforeFirst(';');
        if (!code.Contains(wanted)) continue;
        const int o = code.Find('O');
        if (o == wxNOT_FOUND || LeadingNumber(code.Mid(o + 1).utf8_string()) != entry.number) continue;
        entry.start_line = entry.label < 0 ? i : FindOwnLineNumber(i, entry.label);
        entry.found = entry.start_line != -1;
        return entry.found;
    }
    return false;
}

int GcodeContainer::FindLineNumber(int start, int n) const
{
    return (active ? active : this)->FindOwnLineNumber(start, n);
}

int GcodeContainer::FindOwnLineNumber(int start, int n) const
{
    if (start < 0) return -1;
    const int count = CountLines();
    wxString text;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;  // start to the end, then the first lines
        if (ReadLine(i, text) == 0 && LineNumberOf(Squeezed(text)) == n) return i;
    }
    return -1;
}

wxString GcodeContainer::GetFileName() const
{
    return active && active != this ? active->GetFileName() : wxString();
}

int GcodeContainer::GetLine(int index, wxString& out) const
{
    return active ? active->ReadLine(index, out) : -18;
}

int GcodeContainer::GetLineUtf8(int index, std::string& out) const
{
    return active ? active->ReadLineUtf8(index, out) : -18;
}

int GcodeContainer::ReadLineUtf8(int index, std::string& out) const
{
    wxString line;
    const int read = ReadLine(index, line);
    if (read == 0) out = line.utf8_string();
    return read;
}

int GcodeContainer::GetLineCount() const
{
    return active ? active->CountLines() : 0;
}

int GcodeContainer::GetContainerLineCount(int i) const
{
    return i >= 0 && i < GetContainerCount() ? containers[i]->CountLines() : 0;
}

int GcodeContainer::GetActiveNumber() const
{
    return active ? active->number : number;
}

void GcodeContainer::SetLoopStart(int while_line, int n)
{
    line_maps.loop_map[n] = while_line;
}

void GcodeContainer::EndLoop(int n)
{
    line_maps.loop_map.erase(n);
}

int GcodeContainer::GetLoopStart(int n) const
{
    const auto it = line_maps.loop_map.find(n);
    return it == line_maps.loop_map.end() ? -1 : it->second;
}

int GcodeContainer::FindLoopEnd(int while_line, int n) const
{
    if (while_line < 0) return -1;
    const int count = GetLineCount();
    wxString text;
    for (int i = while_line + 1; i < count; ++i)
        if (GetLine(i, text) == 0 && IsLoopEnd(Squeezed(text), n)) return i;
    return -1;
}

GcodeContainer::LineEnd GcodeContainer::FindLineEnd(std::string_view bytes, std::size_t start)
{
    // Eight bytes at a time, then byte by byte: find_first_of searches its set of two for every
    // byte, and a search for the line feed first would cross a whole text of carriage returns
    // alone at every line. Every line of a program is read so, once to index it and once to
    // read it.
    std::size_t end = std::min(start, bytes.size());
    for (std::uint64_t word; end + sizeof word <= bytes.size(); end += sizeof word) {
        std::memcpy(&word, bytes.data() + end, sizeof word);
        if (HoldsLineEnd(word)) break;
    }
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    if (end == bytes.size()) return {end, end};
    const bool pair = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
    return {end, end + (pair ? 2 : 1)};
}

wxString GcodeContainer::DecodeLine(std::string_view bytes)
{
    return wxString::FromUTF8(Text::ToUtf8(bytes));
}

std::vector<wxString> GcodeContainer::NonEmptyPieces(const wxString& text, const wxString& separators)
{
    std::vector<wxString> pieces;
    wxStringTokenizer tokens(text, separators, wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) pieces.push_back(tokens.GetNextToken());
    return pieces;
}

int GcodeContainer::ReadListed(const std::vector<wxString>& lines, int index, wxString& out)
{
    if (index < 0 || index >= static_cast<int>(lines.size())) return -2;
    out = lines[index];
    return 0;
}

int GcodeContainer::MapProgramFile(wxMemoryMappedFile& mapping, const wxString& path, bool read_only)
{
    const auto report = [this](const std::string& message) {
        if (owner) owner->SetLastError(wxString::FromUTF8(message));
        return -5;
    };
    try {
        if (mapping.Open(std::string(path.fn_str()), read_only) && mapping.IsOpen()) return 0;
        mapping.Close();
        return -5;
    } catch (const wxMemoryMappedFileNotFound&) {
        return -33;
    } catch (const wxMemoryMappedFileShareViolationException&) {
        return -7;
    } catch (const wxMemoryMappedInvalidFileType&) {
        return -8;
    } catch (const wxMemoryMappedInvalidFileSize&) {
        return -9;
    } catch (const wxMemoryMappedFileEmptyException& empty) {
        // An empty file cannot be mapped: the same failure as any other refused mapping.
        return report(empty.what());
    } catch (const wxMemoryMappedFileException& failure) {
        return report(failure.Message());
    }
}
