#include "core/controller/PluginInstaller.h"

#include "common/ConfigFile.h"
#include "common/TextFile.h"

#include <wx/archive.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/tarstrm.h>
#include <wx/translation.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// No plugin package comes near these; an archive beyond them is refused, not unpacked.
constexpr size_t kMaxEntries = 10000;
constexpr unsigned long long kMaxUnpackedBytes = 1ULL << 30;
constexpr mode_t kDefaultFileMode = 0644;
// Bits an unpacked file may keep: nobody but its owner may change it, as the plugin list
// requires of a library it loads.
constexpr mode_t kKeptModeBits = 0755;

// The installer's record in the target folder.
const char* const kRecordName = "Plugins.ini";
// Its group listing the packages; no package may take its name.
const char* const kListGroup = "Plugins";

enum class Format { Zip, TarGz, Tar, Unknown };

Format FormatOf(const wxString& path)
{
    if (path.EndsWith("t4plugw") || path.EndsWith(".zip")) return Format::Zip;
    if (path.EndsWith("t4plugl") || path.EndsWith("t4plugm") || path.EndsWith(".tar.gz") || path.EndsWith(".tgz"))
        return Format::TarGz;
    if (path.EndsWith(".tar")) return Format::Tar;
    return Format::Unknown;
}

// The bytes of a tar stream as read, the last kWindowBytes of them kept with their position:
// the toolkit's reader drops a leading "/" from an entry's name and takes a pax record's path
// in place of the header's, so the check looks at the headers themselves.
class TarHeaderWindow : public wxFilterInputStream {
public:
    static constexpr size_t kWindowBytes = 256 * 1024;
    static constexpr size_t kHeaderBytes = 512;

    explicit TarHeaderWindow(wxInputStream& in) : wxFilterInputStream(in) {}

    // The names the headers from `from` to the entry's header at `header` give it: those of
    // pax records ("path", "linkpath", also global ones) and the header's own, with its ustar
    // prefix. None when they are no longer held or cannot be read.
    std::optional<std::vector<std::string>> NamesBetween(wxFileOffset from, wxFileOffset header) const
    {
        std::vector<std::string> names;
        while (from < header) {
            const char* extended = At(from, kHeaderBytes);
            const std::optional<size_t> size = extended ? Size(extended) : std::nullopt;
            const wxFileOffset data = from + kHeaderBytes;
            if (!size || *size > static_cast<size_t>(std::max<wxFileOffset>(header - data, 0))) return std::nullopt;
            const char type = extended[kTypeFlagAt];
            if (type == 'x' || type == 'g') {
                const char* records = At(data, *size);
                if (!records || !PaxNames(std::string(records, *size), names)) return std::nullopt;
            }
            from = data + Padded(*size);
        }
        const char* own = At(header, kHeaderBytes);
        if (!own) return std::nullopt;
        const std::string name(own, strnlen(own, 100));
        const char* prefix = own + 345;
        if (std::memcmp(own + 257, "ustar", 5) != 0 || !*prefix) names.push_back(name);
        else names.push_back(std::string(prefix, strnlen(prefix, 155)) + "/" + name);
        return names;
    }

    static wxFileOffset Padded(size_t size) { return static_cast<wxFileOffset>((size + kHeaderBytes - 1) / kHeaderBytes * kHeaderBytes); }

    // The type flag of the header at `header` as the archive holds it; none when it is no longer
    // held. The toolkit makes any entry whose name ends in "/" a folder, whatever its flag.
    std::optional<char> TypeFlag(wxFileOffset header) const
    {
        const char* own = At(header, kHeaderBytes);
        if (!own) return std::nullopt;
        return own[kTypeFlagAt];
    }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        m_parent_i_stream->Read(buffer, size);
        const size_t got = m_parent_i_stream->LastRead();
        if (got == 0) m_lasterror = m_parent_i_stream->GetLastError();
        window.append(static_cast<const char*>(buffer), got);
        if (window.size() > kWindowBytes) {
            const size_t drop = window.size() - kWindowBytes;
            window.erase(0, drop);
            start += drop;
        }
        position += got;
        return got;
    }
    wxFileOffset OnSysTell() const override { return position; }

private:
    static constexpr size_t kTypeFlagAt = 156;
    static constexpr size_t kSizeAt = 124;
    static constexpr size_t kSizeWidth = 12;

    // `count` bytes held from `offset` on; null when they are not all held.
    const char* At(wxFileOffset offset, size_t count) const
    {
        if (offset < start || static_cast<size_t>(offset - start) + count > window.size()) return nullptr;
        return window.data() + (offset - start);
    }

    // The header's size field: octal digits, led by blanks, ended by a blank or a zero.
    static std::optional<size_t> Size(const char* header)
    {
        size_t size = 0;
        size_t i = 0;
        while (i < kSizeWidth && header[kSizeAt + i] == ' ') ++i;
        for (; i < kSizeWidth && header[kSizeAt + i] >= '0' && header[kSizeAt + i] <= '7'; ++i) {
            size = size * 8 + static_cast<size_t>(header[kSizeAt + i] - '0');
            if (size > kWindowBytes) return std::nullopt;
        }
        if (i < kSizeWidth && header[kSizeAt + i] != ' ' && header[kSizeAt + i] != '\0') return std::nullopt;
        return size;
    }

    // Adds the path and link path of pax records ("<length> <key>=<value>\n"); false when a
    // record is malformed.
    static bool PaxNames(const std::string& records, std::vector<std::string>& names)
    {
        for (size_t at = 0; at < records.size() && records[at] != '\0';) {
            size_t length = 0, digits = at;
            while (digits < records.size() && std::isdigit(static_cast<unsigned char>(records[digits])) &&
                   length <= records.size())
                length = length * 10 + static_cast<size_t>(records[digits++] - '0');
            if (digits == at || length > records.size() - at || digits >= at + length || records[digits] != ' ' ||
                records[at + length - 1] != '\n')
                return false;
            const std::string record = records.substr(digits + 1, at + length - 1 - (digits + 1));
            const size_t equals = record.find('=');
            if (equals == std::string::npos) return false;
            const std::string key = record.substr(0, equals);
            if (key == "path" || key == "linkpath") names.push_back(record.substr(equals + 1));
            at += length;
        }
        return true;
    }

    std::string window;
    wxFileOffset start = 0;
    wxFileOffset position = 0;
};

// The entry's name split at its separators, without "." parts; a Windows-made name may use
// "\".
std::vector<std::string> NameParts(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i)
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (i > start && name.compare(start, i - start, ".") != 0) parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Why the entry's name could lead outside the target folder; empty when it cannot. A folder
// named "." or "./" (as `tar -C folder -czf package .` writes first) is the target itself.
std::string UnsafeName(const std::string& name, bool folder)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return "has an absolute name";
    if (name.size() >= 2 && name[1] == ':') return "names a drive";
    const std::vector<std::string> parts = NameParts(name);
    if (parts.empty()) return folder ? "" : "has no name";
    for (const std::string& part : parts)
        if (part == "..") return "names a parent folder";
    // The installer's own record; in any case, for a folder that does not tell cases apart.
    if (parts.size() == 1 && wxString::FromUTF8(parts[0]).IsSameAs(kRecordName, false))
        return "would replace the installer's record";
    return {};
}

uint32_t Little(const std::string& bytes, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads `count` bytes at `offset`; false when the file holds fewer.
bool ReadAt(wxFFile& file, wxFileOffset offset, std::string& bytes, size_t count)
{
    bytes.assign(count, '\0');
    return file.Seek(offset) && file.Read(bytes.data(), count) == count;
}

// A zip's central directory as its end record finds it: the Unix file type and the name of each
// entry by the offset of its local header (the toolkit reports every entry as a file or a folder,
// links too), and whether the end record is whole and the directory holds as many entries as it
// counts. The toolkit reads a cut end record as an archive without entries.
struct ZipDirectory {
    struct Listed {
        mode_t type;
        std::string name;
    };
    std::map<wxFileOffset, Listed> entries;
    bool whole = false;
};

ZipDirectory ReadZipDirectory(const wxString& path)
{
    constexpr size_t kEndRecordBytes = 22;
    constexpr size_t kMaxCommentBytes = 65535;
    constexpr size_t kCentralHeaderBytes = 46;
    constexpr unsigned kMadeByUnix = 3;
    ZipDirectory directory;
    auto& entries = directory.entries;
    wxFFile zip(path, "rb");
    const wxFileOffset length = zip.IsOpened() ? zip.Length() : 0;
    const size_t tail = static_cast<size_t>(std::min<wxFileOffset>(length, kEndRecordBytes + kMaxCommentBytes));
    std::string end, central;
    if (!ReadAt(zip, length - tail, end, tail)) return directory;
    const size_t record = end.rfind(std::string("PK\5\6", 4));
    if (record == std::string::npos || record + kEndRecordBytes > end.size()) return directory;
    const uint32_t size = Little(end, record + 12, 4);
    if (size > length || !ReadAt(zip, Little(end, record + 16, 4), central, size)) return directory;
    for (size_t at = 0; at + kCentralHeaderBytes <= central.size() && entries.size() < kMaxEntries;) {
        if (central.compare(at, 4, std::string("PK\1\2", 4)) != 0) break;
        const bool unix = static_cast<unsigned char>(central[at + 5]) == kMadeByUnix;
        const size_t nameBytes = Little(central, at + 28, 2);
        entries[Little(central, at + 42, 4)] = {unix ? (Little(central, at + 38, 4) >> 16) & S_IFMT : 0,
                                                central.substr(at + kCentralHeaderBytes, nameBytes)};
        at += kCentralHeaderBytes + nameBytes + Little(central, at + 30, 2) + Little(central, at + 32, 2);
    }
    directory.whole = entries.size() == Little(end, record + 10, 2);
    return directory;
}

bool IsFileOrFolder(mode_t type)
{
    return type == 0 || type == S_IFREG || type == S_IFDIR;
}

// The archive file with the decompressor and reader its format needs.
class ArchiveReader {
public:
    ArchiveReader(const wxString& archivePath, Format format) : path(archivePath), file(archivePath, "rb")
    {
        if (!file.IsOk()) return;
        if (format == Format::Zip) {
            zip = ReadZipDirectory(path);
            archive = std::make_unique<wxZipInputStream>(file);
            return;
        }
        wxInputStream* stream = &file;
        if (format == Format::TarGz) {
            gunzip = std::make_unique<wxZlibInputStream>(file, wxZLIB_GZIP);
            stream = gunzip.get();
        }
        headers = std::make_unique<TarHeaderWindow>(*stream);
        archive = std::make_unique<wxTarInputStream>(*headers);
    }

    bool IsOk() const { return archive && archive->IsOk(); }
    wxArchiveInputStream& Archive() { return *archive; }

    // After the archive's `count` entries: whether a zip's end record is whole and its central
    // directory lists just those entries.
    bool ListsAll(size_t count) const { return headers || (zip.whole && zip.entries.size() == count); }

    // After the archive's last entry: whether a compressed archive is whole, its check sum and
    // length at its end matching what was unpacked (the decompressor checks them when it
    // reaches them, which the archive reader, stopping at its end marker, need not do).
    bool IsWhole()
    {
        if (!gunzip) return true;
        std::array<char, 64 * 1024> buffer;
        unsigned long long rest = 0;
        for (size_t got = 1; got > 0 && gunzip->IsOk() && rest <= kMaxUnpackedBytes; rest += got)
            got = gunzip->Read(buffer.data(), buffer.size()).LastRead();
        return gunzip->GetLastError() == wxSTREAM_EOF;
    }

    // Why the entry may not be unpacked, looking at its headers as the archive holds them;
    // empty when it may. Asked of every entry in archive order.
    std::string Refusal(const wxArchiveEntry& entry)
    {
        const std::string name = entry.GetInternalName().utf8_string();
        std::optional<std::vector<std::string>> names = RawNames(entry);
        if (!names) return "the entry \"" + name + "\" cannot be checked";
        names->push_back(name);
        const std::string& shown = names->front();
        for (const std::string& n : *names)
            if (const std::string unsafe = UnsafeName(n, entry.IsDir()); !unsafe.empty())
                return "the entry \"" + shown + "\" " + unsafe;
        if (IsGnuLongName(entry)) return "the entry \"" + shown + "\" is a GNU long name, which the installer cannot read";
        if (IsLinkOrDevice(entry)) return "the entry \"" + shown + "\" is a link or a device";
        return {};
    }

private:
    // The names the entry's headers give it, as the archive holds them; none when they cannot
    // be read back.
    std::optional<std::vector<std::string>> RawNames(const wxArchiveEntry& entry)
    {
        if (headers) {
            // The toolkit gives a tar entry's offset as that of its data, which follows its
            // header; the extended headers of the entry lie between the previous entry's data
            // and that header.
            const wxFileOffset header = entry.GetOffset() - TarHeaderWindow::kHeaderBytes;
            const wxFileOffset from = next_tar_header;
            const wxFileOffset size = entry.IsDir() ? 0 : entry.GetSize();
            if (size < 0) return std::nullopt;
            next_tar_header = entry.GetOffset() + TarHeaderWindow::Padded(static_cast<size_t>(size));
            return headers->NamesBetween(from, header);
        }
        // A zip's local header: 30 bytes, the name's length at byte 26, then the name, which
        // must be the directory's: other tools would take the other name.
        constexpr size_t kLocalHeaderBytes = 30;
        wxFFile local(path, "rb");
        std::string header, name;
        if (!local.IsOpened() || !ReadAt(local, entry.GetOffset(), header, kLocalHeaderBytes) ||
            header.compare(0, 4, std::string("PK\3\4", 4)) != 0 ||
            !ReadAt(local, entry.GetOffset() + kLocalHeaderBytes, name, Little(header, 26, 2)))
            return std::nullopt;
        const auto listed = zip.entries.find(entry.GetOffset());
        if (listed == zip.entries.end() || listed->second.name != name) return std::nullopt;
        return std::vector<std::string>{name};
    }

    // GNU tar's record of a long name or link name: the toolkit reads it as an entry of its own
    // and the entry after it under its name cut to 100 characters.
    bool IsGnuLongName(const wxArchiveEntry& entry) const
    {
        if (!headers) return false;
        const std::optional<char> flag = headers->TypeFlag(entry.GetOffset() - TarHeaderWindow::kHeaderBytes);
        return flag == 'L' || flag == 'K';
    }

    bool IsLinkOrDevice(const wxArchiveEntry& entry) const
    {
        if (headers) {
            // Old archives mark a regular file with a zero byte.
            const std::optional<char> flag = headers->TypeFlag(entry.GetOffset() - TarHeaderWindow::kHeaderBytes);
            return !flag || (*flag != wxTAR_REGTYPE && *flag != 0 && *flag != wxTAR_CONTTYPE && *flag != wxTAR_DIRTYPE);
        }
        const auto listed = zip.entries.find(entry.GetOffset());
        return listed == zip.entries.end() || !IsFileOrFolder(listed->second.type);
    }

    wxString path;
    ZipDirectory zip;
    wxFFileInputStream file;
    std::unique_ptr<wxZlibInputStream> gunzip;
    std::unique_ptr<TarHeaderWindow> headers;
    std::unique_ptr<wxArchiveInputStream> archive;
    wxFileOffset next_tar_header = 0;  // where the headers of the next tar entry begin
};

mode_t FileMode(const wxArchiveEntry& entry, Format format)
{
    int mode = kDefaultFileMode;
    if (format != Format::Zip)
        mode = static_cast<const wxTarEntry&>(entry).GetMode();
    else if (static_cast<const wxZipEntry&>(entry).IsMadeByUnix())
        mode = static_cast<const wxZipEntry&>(entry).GetMode();
    return (static_cast<mode_t>(mode) & kKeptModeBits) | S_IRUSR | S_IWUSR;
}

// Why the last system call failed, as the system words it ("No space left on device").
std::string SystemReason()
{
    return std::strerror(errno);
}

// Writes all the bytes; false with errno set when any cannot be written.
bool WriteAll(int out, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = write(out, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// Reads the entry's data to its end, into `out` when given; why it could not be read whole
// (the package growing beyond its bound among the reasons) or written, else empty.
std::string CopyEntryData(wxArchiveInputStream& archive, int out, unsigned long long& total)
{
    std::array<char, 64 * 1024> buffer;
    while (!archive.Eof()) {
        archive.Read(buffer.data(), buffer.size());
        const size_t got = archive.LastRead();
        total += got;
        if (total > kMaxUnpackedBytes) return "the package is too large";
        if (out >= 0 && !WriteAll(out, buffer.data(), got)) return SystemReason();
        if (archive.GetLastError() != wxSTREAM_NO_ERROR && archive.GetLastError() != wxSTREAM_EOF)
            return "it cannot be read whole";
    }
    return {};
}

// Reads the whole archive without writing: empty when it may be unpacked, else the reason.
std::string CheckArchive(const wxString& path, Format format)
{
    ArchiveReader reader(path, format);
    if (!reader.IsOk()) return "it is not a readable archive";
    wxArchiveInputStream& archive = reader.Archive();
    unsigned long long total = 0;
    size_t count = 0;
    for (std::unique_ptr<wxArchiveEntry> entry; entry.reset(archive.GetNextEntry()), entry;) {
        const std::string name = entry->GetInternalName().utf8_string();
        if (++count > kMaxEntries) return "it holds too many entries";
        if (const std::string refusal = reader.Refusal(*entry); !refusal.empty()) return refusal;
        if (!entry->IsDir() && !CopyEntryData(archive, -1, total).empty())
            return "the entry \"" + name + "\" cannot be read whole";
    }
    if (archive.GetLastError() != wxSTREAM_EOF) return "it ends before its last entry";
    if (!reader.ListsAll(count)) return "its central directory is cut short or does not list its entries";
    if (!reader.IsWhole()) return "its compressed data are cut short or fail their check";
    return {};
}

// Makes the folder and any missing folder above it inside the target; false with errno set
// when it cannot. A name inside the target that is anything but a real folder (a link among
// them) stops it.
bool MakeFolders(const std::string& target, const std::vector<std::string>& parts, size_t count)
{
    std::string dir = target;
    for (size_t i = 0; i < count; ++i) {
        dir += "/" + parts[i];
        struct stat info {};
        if (lstat(dir.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                errno = ENOTDIR;
                return false;
            }
        } else if (mkdir(dir.c_str(), 0777) != 0) {
            return false;
        }
    }
    return true;
}

// Writes the entry's data under a temporary name beside the destination, then renames it;
// why it could not, else empty.
std::string WriteEntryFile(wxArchiveInputStream& archive, const std::string& dest, mode_t mode,
                           unsigned long long& total)
{
    std::string temp = dest.substr(0, dest.rfind('/') + 1) + ".unpacking-XXXXXX";
    const int out = mkstemp(temp.data());
    if (out < 0) return SystemReason();
    std::string reason = CopyEntryData(archive, out, total);
    if (reason.empty() && (fchmod(out, mode) != 0 || fsync(out) != 0)) reason = SystemReason();
    if (close(out) != 0 && reason.empty()) reason = SystemReason();
    if (reason.empty() && rename(temp.c_str(), dest.c_str()) != 0) reason = SystemReason();
    if (!reason.empty()) unlink(temp.c_str());
    return reason;
}

std::string Join(const std::string& folder, const std::vector<std::string>& parts)
{
    std::string path = folder;
    for (const std::string& part : parts) path += "/" + part;
    return path;
}

// Whether a file of these parts may go into the target: each folder above it is a real
// folder or none yet, and no folder stands where it goes; false with errno set when not.
bool CanPlace(const std::string& target, const std::vector<std::string>& parts)
{
    std::string path = target;
    for (size_t i = 0; i < parts.size(); ++i) {
        path += "/" + parts[i];
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
        const bool folder = S_ISDIR(info.st_mode);
        if (i + 1 < parts.size() ? !folder : folder) {
            errno = folder ? EISDIR : ENOTDIR;
            return false;
        }
    }
    return true;
}

// The files a record names: "File1" … "FileCount" of the group.
using Names = std::vector<wxString>;

Names ReadNames(wxConfigBase& config, const wxString& group)
{
    Names names;
    const long count = std::clamp(config.ReadLong(group + "/FileCount", 0), 0L, static_cast<long>(kMaxEntries));
    for (long i = 1; i <= count; ++i) names.push_back(config.Read(wxString::Format("%s/File%ld", group, i), ""));
    return names;
}

void WriteNames(wxConfigBase& config, const wxString& group, const Names& names)
{
    long count = 0;
    for (const wxString& name : names) config.Write(wxString::Format("%s/File%ld", group, ++count), name);
    config.Write(group + "/FileCount", count);
}

// Every file the record names for a package other than `package`.
std::set<wxString> NamedByOthers(ConfigFile& record, const wxString& package)
{
    std::vector<wxString> groups;
    record.SetPath("/");
    wxString group;
    long cookie = 0;
    for (bool more = record.GetFirstGroup(group, cookie); more && groups.size() < kMaxEntries;
         more = record.GetNextGroup(group, cookie))
        if (!group.IsSameAs(kListGroup, false) && group != package) groups.push_back(group);
    std::set<wxString> named;
    for (const wxString& other : groups)
        for (const wxString& name : ReadNames(record, "/" + other)) named.insert(name);
    return named;
}

// What an install will have done once its record is replaced, kept beside its unpacked
// files: the package, the files the new record names, and the files of the package's former
// record that the new one does not name (nor any other package's) and so are to go. An
// install that stops after its record is replaced is finished from it.
struct Plan {
    static constexpr const char* kFileName = "Install.ini";

    wxString package;
    Names files;
    Names dropped;

    // Written whole, or false with the reason.
    bool Write(const std::string& path, std::string& error) const
    {
        wxMemoryInputStream none(nullptr, 0);
        wxFileConfig config(none);
        config.Write("/Package", package);
        WriteNames(config, "/Files", files);
        WriteNames(config, "/Dropped", dropped);
        wxStringOutputStream text;
        if (!config.Save(text)) {
            error = "its plan cannot be put in words";
            return false;
        }
        return TextFile::WriteAtomically(path, text.GetString().utf8_string(), error);
    }

    // None when the file cannot be read.
    static std::optional<Plan> Read(const std::string& path)
    {
        std::string bytes, error;
        if (!TextFile::ReadBytes(path, bytes, error)) return std::nullopt;
        wxStringInputStream text(wxString::FromUTF8(bytes));
        wxFileConfig config(text);
        config.SetExpandEnvVars(false);
        Plan plan{config.Read("/Package", ""), ReadNames(config, "/Files"), ReadNames(config, "/Dropped")};
        if (plan.package.empty()) return std::nullopt;
        return plan;
    }
};

// Removes a file that the package's former record named and its new one does not, with the
// folders it leaves empty. A name that could lead outside the target, or a folder where it
// was, is left.
void RemoveDropped(const std::string& target, const wxString& name)
{
    const std::string text = name.utf8_string();
    std::vector<std::string> parts = NameParts(text);
    if (!UnsafeName(text, false).empty() || !CanPlace(target, parts)) return;
    if (unlink(Join(target, parts).c_str()) != 0) return;
    for (parts.pop_back(); !parts.empty() && rmdir(Join(target, parts).c_str()) == 0; parts.pop_back()) {
    }
}

// Every folder and file under the root, as parts of their names, a folder before what it
// holds.
std::vector<std::pair<std::vector<std::string>, bool>> Contents(const std::string& root)
{
    std::vector<std::pair<std::vector<std::string>, bool>> contents;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator() && contents.size() <= kMaxEntries;
         it.increment(ec)) {
        std::vector<std::string> parts;
        for (const auto& part : it->path().lexically_relative(root)) parts.push_back(part.string());
        std::error_code type;
        contents.emplace_back(std::move(parts), it->is_directory(type));
    }
    return contents;
}

// The second half of an install, once its record is replaced: removes the files the plan
// drops and moves the unpacked files into the target. False, with the reason in the log, at
// the first file that cannot be moved.
bool Complete(const std::string& target, const std::string& staged, const Plan& plan, ConfigFile& record)
{
    const std::set<wxString> named = NamedByOthers(record, plan.package);
    for (const wxString& name : plan.dropped)
        if (!named.contains(name)) RemoveDropped(target, name);
    for (const auto& [parts, folder] : Contents(staged)) {
        if (!MakeFolders(target, parts, folder ? parts.size() : parts.size() - 1) ||
            (!folder && rename(Join(staged, parts).c_str(), Join(target, parts).c_str()) != 0)) {
            const std::string reason = SystemReason();
            wxLogError(_("Cannot create file '%s': %s."), wxString::FromUTF8(Join(target, parts)),
                       wxString::FromUTF8(reason));
            return false;
        }
    }
    return true;
}

// Where the folders of installs into the target are made: beside it, named after it.
struct StagingPlace {
    explicit StagingPlace(const std::string& target)
    {
        std::filesystem::path folder = std::filesystem::path(target).lexically_normal();
        if (folder.filename().empty()) folder = folder.parent_path();
        parent = folder.has_parent_path() ? folder.parent_path() : ".";
        prefix = "." + folder.filename().string() + ".installing-";
    }
    std::filesystem::path parent;
    std::string prefix;
};

// A new folder beside the target, where a package is unpacked whole (into "files") before
// any of it moves into the target, and its plan is kept; removed with what it still holds
// unless the install stops after its record was replaced. It is locked while in use, so that
// one a killed install left behind is known by its lock being free and settled by the next.
class Staging {
public:
    explicit Staging(const std::string& target)
    {
        const StagingPlace place(target);
        std::error_code ec;
        std::filesystem::create_directories(place.parent, ec);
        SettleAbandoned(target);
        std::string name = (place.parent / (place.prefix + "XXXXXX")).string();
        if (!mkdtemp(name.data())) {
            error = "cannot make a folder in \"" + place.parent.string() + "\": " + SystemReason();
            return;
        }
        lock = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0 && mkdir((name + "/files").c_str(), 0700) == 0) {
            path = name;
        } else {
            error = "cannot use the folder \"" + name + "\": " + SystemReason();
            std::filesystem::remove_all(name, ec);
        }
    }
    ~Staging()
    {
        if (!path.empty() && !keep) Remove(path);
        if (lock >= 0) close(lock);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    bool Ok() const { return !path.empty(); }
    // Why the folder could not be made.
    const std::string& Error() const { return error; }
    std::string Files() const { return path + "/files"; }
    std::string PlanFile() const { return path + "/" + Plan::kFileName; }
    // Leaves the folder for the next install or start to finish from.
    void Keep() { keep = true; }

    // Settles each folder beside the target that an install left behind and no install still
    // uses: one whose plan the record follows is completed, any other removed. One that
    // cannot be completed stays for the next try, its reason in the log.
    static void SettleAbandoned(const std::string& target)
    {
        const StagingPlace place(target);
        std::error_code ec;
        std::vector<std::filesystem::path> left;
        for (const auto& entry : std::filesystem::directory_iterator(place.parent, ec))
            if (entry.path().filename().string().starts_with(place.prefix)) left.push_back(entry.path());
        for (const std::filesystem::path& folder : left) {
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0 && Settle(target, folder)) Remove(folder.string());
            close(fd);
        }
    }

private:
    // Completes the install whose folder this is when the record follows its plan; false when
    // that fails.
    static bool Settle(const std::string& target, const std::filesystem::path& folder)
    {
        const std::optional<Plan> plan = Plan::Read((folder / Plan::kFileName).string());
        if (!plan) return true;
        ConfigFile record(target + "/" + kRecordName);
        const wxString group = "/" + plan->package;
        return !record.HasGroup(group) || ReadNames(record, group) != plan->files ||
               Complete(target, (folder / "files").string(), *plan, record);
    }

    // The plan goes first: a folder without one is removed, never completed.
    static void Remove(const std::string& folder)
    {
        std::error_code ec;
        std::filesystem::remove(folder + "/" + Plan::kFileName, ec);
        std::filesystem::remove_all(folder, ec);
    }

    std::string path;
    std::string error;
    int lock = -1;
    bool keep = false;
};

// An entry unpacked into the staging folder.
struct StagedEntry {
    wxString name;  // as the archive names it
    std::vector<std::string> parts;
    bool dir = false;
};

// Unpacks every entry into `folder`; false, with the reason in the log, when any cannot be,
// among them a file and a folder of one name.
bool Unpack(const wxString& archivePath, Format format, const std::string& folder, std::vector<StagedEntry>& entries)
{
    ArchiveReader reader(archivePath, format);
    if (!reader.IsOk()) return false;  // the file may have gone since it was checked
    wxArchiveInputStream& archive = reader.Archive();
    unsigned long long total = 0;
    for (std::unique_ptr<wxArchiveEntry> entry; entry.reset(archive.GetNextEntry()), entry;) {
        StagedEntry staged{entry->GetName(), NameParts(entry->GetInternalName().utf8_string()), entry->IsDir()};
        const size_t folders = staged.dir ? staged.parts.size() : staged.parts.size() - 1;
        std::string reason;
        if (!MakeFolders(folder, staged.parts, folders))
            reason = SystemReason();
        else if (!staged.dir)
            reason = WriteEntryFile(archive, Join(folder, staged.parts), FileMode(*entry, format), total);
        if (!reason.empty()) {
            wxLogError(_("The package \"%s\" was not installed: the entry \"%s\" cannot be unpacked: %s."), archivePath,
                       staged.name, wxString::FromUTF8(reason));
            return false;
        }
        entries.push_back(std::move(staged));
    }
    return true;
}

}  // namespace

void FinishInterruptedInstalls(const wxString& targetDir)
{
    Staging::SettleAbandoned(targetDir.utf8_string());
}

bool ExtractArchive(const wxString& archivePath, const wxString& targetDir)
{
    const Format format = FormatOf(archivePath);
    if (format == Format::Unknown) {
        wxLogError(_("can't handle '%s'"), archivePath);
        return false;
    }
    if (!wxFileName::FileExists(archivePath)) return false;
    const auto refuse = [&](const std::string& reason) {
        wxLogError(_("The package \"%s\" was not installed: %s."), archivePath, wxString::FromUTF8(reason));
        return false;
    };
    if (const std::string reason = CheckArchive(archivePath, format); !reason.empty()) return refuse(reason);
    const wxString package = wxFileName(archivePath).GetName();
    if (package.empty() || package.IsSameAs(kListGroup, false))
        return refuse("its name would replace the list of packages");
    const std::string target = targetDir.utf8_string();
    std::vector<StagedEntry> entries;
    Staging staging(target);
    if (!staging.Ok()) return refuse(staging.Error());
    if (!Unpack(archivePath, format, staging.Files(), entries)) return false;
    Plan plan{package, {}, {}};
    for (const StagedEntry& entry : entries) {
        if (entry.dir) continue;
        if (!CanPlace(target, entry.parts)) {
            const std::string reason = SystemReason();
            wxLogError(_("Cannot create file '%s': %s."), targetDir + "/" + entry.name, wxString::FromUTF8(reason));
            return false;
        }
        plan.files.push_back(entry.name);
    }
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) return refuse("cannot make the folder \"" + target + "\": " + ec.message());

    ConfigFile record(target + "/" + kRecordName);
    const wxString group = "/" + package;
    const bool installed = record.HasGroup(group) || record.HasEntry(group);
    const std::set<wxString> kept(plan.files.begin(), plan.files.end());
    for (const wxString& name : ReadNames(record, group))
        if (!kept.contains(name)) plan.dropped.push_back(name);
    std::string error;
    if (!plan.Write(staging.PlanFile(), error)) return refuse(error);
    record.DeleteGroup(group);
    record.DeleteEntry(group, false);
    WriteNames(record, group, plan.files);
    if (!installed) {
        const wxString list = "/" + wxString(kListGroup);
        const long count = record.ReadLong(list + "/Count", 0) + 1;
        record.Write(list + "/Count", count);
        record.Write(wxString::Format("%s/Package%ld", list, count), package);
    }
    if (!record.Flush()) return refuse(record.Error());
    // From here the record names the new files: what cannot be done now the next install
    // or start finishes from the plan.
    if (Complete(target, staging.Files(), plan, record)) return true;
    staging.Keep();
    return false;
}
