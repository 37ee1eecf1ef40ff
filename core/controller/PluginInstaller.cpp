#include "core/controller/PluginInstaller.h"

#include <wx/archive.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tarstrm.h>
#include <wx/translation.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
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
// the toolkit's reader drops a leading "/" from an entry's name, so the check looks at the
// header itself.
class TarHeaderWindow : public wxFilterInputStream {
public:
    static constexpr size_t kWindowBytes = 256 * 1024;
    static constexpr size_t kHeaderBytes = 512;

    explicit TarHeaderWindow(wxInputStream& in) : wxFilterInputStream(in) {}

    // The name of the header at that offset, with its ustar prefix; none when it is no
    // longer held.
    std::optional<std::string> NameAt(wxFileOffset offset) const
    {
        if (offset < start || static_cast<size_t>(offset - start) + kHeaderBytes > window.size()) return std::nullopt;
        const char* header = window.data() + (offset - start);
        const std::string name(header, strnlen(header, 100));
        const char* prefix = header + 345;
        if (std::memcmp(header + 257, "ustar", 5) != 0 || !*prefix) return name;
        return std::string(prefix, strnlen(prefix, 155)) + "/" + name;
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
    std::string window;
    wxFileOffset start = 0;
    wxFileOffset position = 0;
};

// The entry's name split at its separators; a Windows-made name may use "\".
std::vector<std::string> NameParts(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i)
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (i > start) parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Why the entry's name could lead outside the target folder; empty when it cannot.
std::string UnsafeName(const std::string& name)
{
    if (name.empty()) return "has no name";
    if (name[0] == '/' || name[0] == '\\') return "has an absolute name";
    if (name.size() >= 2 && name[1] == ':') return "names a drive";
    for (const std::string& part : NameParts(name))
        if (part == "..") return "names a parent folder";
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

// The Unix file type of each zip entry as the central directory holds it, by the offset of the
// entry's local header: the toolkit reports every entry as a file or a folder, links too.
std::map<wxFileOffset, mode_t> ZipFileTypes(const wxString& path)
{
    constexpr size_t kEndRecordBytes = 22;
    constexpr size_t kMaxCommentBytes = 65535;
    constexpr size_t kCentralHeaderBytes = 46;
    constexpr unsigned kMadeByUnix = 3;
    std::map<wxFileOffset, mode_t> types;
    wxFFile zip(path, "rb");
    const wxFileOffset length = zip.IsOpened() ? zip.Length() : 0;
    const size_t tail = static_cast<size_t>(std::min<wxFileOffset>(length, kEndRecordBytes + kMaxCommentBytes));
    std::string end, central;
    if (!ReadAt(zip, length - tail, end, tail)) return types;
    const size_t record = end.rfind(std::string("PK\5\6", 4));
    if (record == std::string::npos || record + kEndRecordBytes > end.size()) return types;
    const uint32_t size = Little(end, record + 12, 4);
    if (size > length || !ReadAt(zip, Little(end, record + 16, 4), central, size)) return types;
    for (size_t at = 0; at + kCentralHeaderBytes <= central.size() && types.size() < kMaxEntries;) {
        if (central.compare(at, 4, std::string("PK\1\2", 4)) != 0) break;
        const bool unix = static_cast<unsigned char>(central[at + 5]) == kMadeByUnix;
        types[Little(central, at + 42, 4)] = unix ? (Little(central, at + 38, 4) >> 16) & S_IFMT : 0;
        at += kCentralHeaderBytes + Little(central, at + 28, 2) + Little(central, at + 30, 2) + Little(central, at + 32, 2);
    }
    return types;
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
            zipTypes = ZipFileTypes(path);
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

    // Why the entry may not be unpacked, looking at its headers as the archive holds them;
    // empty when it may.
    std::string Refusal(const wxArchiveEntry& entry) const
    {
        const std::string name = entry.GetInternalName().utf8_string();
        const std::optional<std::string> raw = RawName(entry);
        if (!raw) return "the entry \"" + name + "\" cannot be checked";
        for (const std::string& n : {*raw, name})
            if (const std::string unsafe = UnsafeName(n); !unsafe.empty()) return "the entry \"" + *raw + "\" " + unsafe;
        if (IsLinkOrDevice(entry)) return "the entry \"" + *raw + "\" is a link or a device";
        return {};
    }

private:
    // The entry's name as its header holds it; none when it cannot be read back.
    std::optional<std::string> RawName(const wxArchiveEntry& entry) const
    {
        // The toolkit gives a tar entry's offset as that of its data, which follows its header.
        if (headers) return headers->NameAt(entry.GetOffset() - TarHeaderWindow::kHeaderBytes);
        // A zip's local header: 30 bytes, the name's length at byte 26, then the name.
        constexpr size_t kLocalHeaderBytes = 30;
        wxFFile zip(path, "rb");
        std::string header, name;
        if (!zip.IsOpened() || !ReadAt(zip, entry.GetOffset(), header, kLocalHeaderBytes) ||
            header.compare(0, 4, std::string("PK\3\4", 4)) != 0 ||
            !ReadAt(zip, entry.GetOffset() + kLocalHeaderBytes, name, Little(header, 26, 2)))
            return std::nullopt;
        return name;
    }

    bool IsLinkOrDevice(const wxArchiveEntry& entry) const
    {
        if (headers) {
            // Old archives mark a regular file with a zero byte.
            const int flag = static_cast<const wxTarEntry&>(entry).GetTypeFlag();
            return flag != wxTAR_REGTYPE && flag != 0 && flag != wxTAR_CONTTYPE && flag != wxTAR_DIRTYPE;
        }
        const auto type = zipTypes.find(entry.GetOffset());
        return type == zipTypes.end() || !IsFileOrFolder(type->second);
    }

    wxString path;
    std::map<wxFileOffset, mode_t> zipTypes;
    wxFFileInputStream file;
    std::unique_ptr<wxZlibInputStream> gunzip;
    std::unique_ptr<TarHeaderWindow> headers;
    std::unique_ptr<wxArchiveInputStream> archive;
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

// Reads the entry's data to its end, into `out` when given; false when it cannot be read
// whole or the package grows beyond its bound.
bool CopyEntryData(wxArchiveInputStream& archive, int out, unsigned long long& total)
{
    std::array<char, 64 * 1024> buffer;
    while (!archive.Eof()) {
        archive.Read(buffer.data(), buffer.size());
        const size_t got = archive.LastRead();
        total += got;
        if (total > kMaxUnpackedBytes) return false;
        if (out >= 0 && write(out, buffer.data(), got) != static_cast<ssize_t>(got)) return false;
        if (archive.GetLastError() != wxSTREAM_NO_ERROR && archive.GetLastError() != wxSTREAM_EOF) return false;
    }
    return true;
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
        if (!entry->IsDir() && !CopyEntryData(archive, -1, total))
            return "the entry \"" + name + "\" cannot be read whole";
    }
    if (archive.GetLastError() != wxSTREAM_EOF) return "it ends before its last entry";
    return {};
}

// Makes the folder and any missing folder above it inside the target. A name inside the
// target that is anything but a real folder (a link among them) stops it.
bool MakeFolders(const std::string& target, const std::vector<std::string>& parts, size_t count)
{
    std::string dir = target;
    for (size_t i = 0; i < count; ++i) {
        dir += "/" + parts[i];
        struct stat info {};
        if (lstat(dir.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return false;
        } else if (mkdir(dir.c_str(), 0777) != 0) {
            return false;
        }
    }
    return true;
}

// Writes the entry's data under a temporary name beside the destination, then renames it.
bool WriteEntryFile(wxArchiveInputStream& archive, const std::string& dest, mode_t mode,
                    unsigned long long& total)
{
    std::string temp = dest.substr(0, dest.rfind('/') + 1) + ".unpacking-XXXXXX";
    const int out = mkstemp(temp.data());
    if (out < 0) return false;
    const bool written = CopyEntryData(archive, out, total) && fchmod(out, mode) == 0 && fsync(out) == 0;
    if (close(out) == 0 && written && rename(temp.c_str(), dest.c_str()) == 0) return true;
    unlink(temp.c_str());
    return false;
}

}  // namespace

bool ExtractArchive(const wxString& archivePath, const wxString& targetDir)
{
    const Format format = FormatOf(archivePath);
    if (format == Format::Unknown) {
        wxLogError(_("can't handle '%s'"), archivePath);
        return false;
    }
    if (!wxFileName::FileExists(archivePath)) return false;
    if (const std::string reason = CheckArchive(archivePath, format); !reason.empty()) {
        wxLogError(_("The package \"%s\" was not installed: %s."), archivePath, wxString::FromUTF8(reason));
        return false;
    }
    const std::string target = targetDir.utf8_string();
    if (!wxFileName::Mkdir(targetDir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) return false;

    const wxString package = wxFileName(archivePath).GetName();
    wxFileConfig record(wxEmptyString, wxEmptyString, targetDir + "/Plugins.ini", wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH);
    const bool installed = record.HasGroup("/" + package) || record.HasEntry("/" + package);
    record.DeleteGroup("/" + package);
    record.DeleteEntry("/" + package, false);
    record.SetPath("/" + package);

    ArchiveReader reader(archivePath, format);
    bool result = reader.IsOk();  // the file may have gone since it was checked
    wxArchiveInputStream* archive = result ? &reader.Archive() : nullptr;
    unsigned long long total = 0;
    long files = 0;
    for (std::unique_ptr<wxArchiveEntry> entry; result && (entry.reset(archive->GetNextEntry()), entry);) {
        const wxString name = entry->GetName();
        const std::vector<std::string> parts = NameParts(entry->GetInternalName().utf8_string());
        const bool dir = entry->IsDir();
        if (!MakeFolders(target, parts, dir ? parts.size() : parts.size() - 1)) {
            wxLogError(_("Cannot create file '%s'."), targetDir + "/" + name);
            result = false;
        } else if (!dir) {
            std::string dest = target;
            for (const std::string& part : parts) dest += "/" + part;
            if (!WriteEntryFile(*archive, dest, FileMode(*entry, format), total)) {
                wxLogError(_("Cannot create file '%s'."), wxString::FromUTF8(dest));
                result = false;
            } else {
                ++files;
                record.Write(wxString::Format("File%ld", files), name);
                record.Write("FileCount", files);
            }
        }
    }
    if (!installed) {
        record.SetPath("/Plugins");
        const long count = record.ReadLong("Count", 0) + 1;
        record.Write("Count", count);
        record.Write(wxString::Format("Package%ld", count), package);
    }
    return record.Flush() && result;
}
