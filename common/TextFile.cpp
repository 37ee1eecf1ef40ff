#include "common/TextFile.h"

#include "common/Text.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <wx/string.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {
namespace {

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 text (without its mark) as UTF-8; unpaired surrogates and an odd last byte become
// U+FFFD, and exact turns false.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, bool& exact)
{
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    std::string out;
    out.reserve(bytes.size());
    exact = bytes.size() % 2 == 0;
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
            exact = false;
        }
        AppendUtf8(out, c);
    }
    if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
    return out;
}

// UTF-8 text line by line: a line that is not valid UTF-8 is read as ISO-8859-1, so that one
// such line leaves the others as they are.
std::string LinesAsUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t start = 0;
    for (;;) {
        const size_t end = bytes.find_first_of("\r\n", start);
        out += Text::ToUtf8(bytes.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return out;
        out += bytes[end];
        start = end + 1;
    }
}

// The text of the bytes as DecodeText reads it; exact as Utf16ToUtf8 tells it.
std::string Decode(std::string_view bytes, bool& exact)
{
    exact = true;
    switch (EncodingOf(bytes)) {
    case Encoding::Utf8: return LinesAsUtf8(bytes);
    case Encoding::Utf8WithMark: return LinesAsUtf8(Text::WithoutUtf8ByteOrderMark(bytes));
    case Encoding::Utf16Le: return Utf16ToUtf8(bytes.substr(2), false, exact);
    case Encoding::Utf16Be: return Utf16ToUtf8(bytes.substr(2), true, exact);
    }
    return LinesAsUtf8(bytes);
}

}  // namespace

Encoding EncodingOf(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) return Encoding::Utf8WithMark;
    if (bytes.starts_with("\xFF\xFE")) return Encoding::Utf16Le;
    if (bytes.starts_with("\xFE\xFF")) return Encoding::Utf16Be;
    return Encoding::Utf8;
}

std::string DecodeText(std::string_view bytes)
{
    bool exact = true;
    return Decode(bytes, exact);
}

bool DecodeExactly(std::string_view bytes, std::string& text, std::string& why)
{
    bool exact = true;
    text = Decode(bytes, exact);
    if (!exact) {
        why = "its UTF-16 text holds a broken character (an unpaired surrogate or an odd last byte)";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        why = "it is not a text file";
        return false;
    }
    return true;
}

std::string EncodeText(std::string_view utf8, Encoding encoding)
{
    if (encoding == Encoding::Utf8) return std::string(utf8);
    if (encoding == Encoding::Utf8WithMark) return "\xEF\xBB\xBF" + std::string(utf8);
    const bool bigEndian = encoding == Encoding::Utf16Be;
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&](char32_t u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    const std::string valid = Text::ToUtf8(utf8);
    for (const wxUniChar wide : wxString::FromUTF8(valid.data(), valid.size())) {
        const auto c = static_cast<char32_t>(wide.GetValue());
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string ReadBackAsWritten(std::string text)
{
    if (EncodingOf(text) != Encoding::Utf8) text.insert(0, "\xEF\xBB\xBF");
    return text;
}

std::vector<std::string> SplitLines(std::string_view whole)
{
    const std::string text = DecodeText(whole);
    std::string_view bytes = text;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        lines.emplace_back(bytes.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string& error)
{
    std::string bytes;
    if (!ReadBytes(path, bytes, error)) return false;
    lines = SplitLines(bytes);
    return true;
}

bool ReadBytes(const std::string& path, std::string& bytes, std::string& error)
{
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::directory) {
        error = "\"" + path + "\" is a folder, not a file";
        return false;
    }
    // Opening a pipe waits for a program to write into it, and a device may never end.
    if (!ec && type != std::filesystem::file_type::regular) {
        error = "\"" + path + "\" is a pipe or a device, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes.size() > MaxBytes) {
            error = "\"" + path + "\" is too large for a text file of this program";
            return false;
        }
    }
    if (in.bad()) {
        error = "Cannot read \"" + path + "\"";
        return false;
    }
    return true;
}

namespace {

std::function<bool(const std::string&)>& ReplaceHook()
{
    static std::function<bool(const std::string&)> hook;
    return hook;
}

// A new file beside the target, named after it and not existing yet; the process's umask
// applies as it does to any new file. -1 with errno set when none could be made.
int CreateTemporaryBeside(const std::filesystem::path& target, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    constexpr int kAttempts = 100;
    for (int i = 0; i < kAttempts; ++i) {
        name = (target.parent_path() / ("." + target.filename().string() + "." + std::to_string(getpid()) + "." +
                                        std::to_string(counter++) + ".tmp"))
                   .string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The temporaries a killed save left beside the target: named as CreateTemporaryBeside names
// them, by a process that is gone, and untouched for a while (a process of another PID
// namespace sharing the folder may still be writing a recent one).
void RemoveLeftTemporaries(const std::filesystem::path& target)
{
    constexpr auto kLeftFor = std::chrono::minutes(10);
    const std::string prefix = "." + target.filename().string() + ".";
    const std::string suffix = ".tmp";
    std::error_code ec;
    std::vector<std::filesystem::path> left;
    for (std::filesystem::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
            continue;
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const size_t dot = middle.find('.');
        if (dot == 0 || dot == std::string::npos || dot > 9 ||
            middle.find_first_not_of("0123456789.") != std::string::npos || middle.find('.', dot + 1) != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(middle.substr(0, dot)));
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const auto written = std::filesystem::last_write_time(it->path(), ec);
        if (ec || std::filesystem::file_time_type::clock::now() - written < kLeftFor) continue;
        left.push_back(it->path());
    }
    for (const auto& path : left) std::filesystem::remove(path, ec);
}

// The file a path names: a link is followed to the file it names, so that saves through the
// link and through the file's own name replace and lock one file.
std::filesystem::path WhereItLives(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    const auto resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path) : resolved;
}

constexpr std::chrono::milliseconds kLockWait = std::chrono::seconds(10);

// In milliseconds; saves on several threads read it.
std::atomic<std::chrono::milliseconds::rep>& LockWaitSetting()
{
    static std::atomic<std::chrono::milliseconds::rep> wait{kLockWait.count()};
    return wait;
}

std::string Duration(std::chrono::milliseconds wait)
{
    const auto ms = wait.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// The rename is on disk only once the folder is.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteAtomically(const std::string& path, std::string_view bytes, std::string& error)
{
    // A link is followed, so that the file it names is replaced and the link stays.
    const std::filesystem::path target = WhereItLives(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;

    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) {
        error = "Cannot create a file beside \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    // The replacement keeps the permissions of the file it replaces.
    bool written = (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int failure = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (!written) {
        error = "Cannot write \"" + path + "\": " + std::strerror(failure);
        ::unlink(temporary.c_str());
        return false;
    }
    if (ReplaceHook() && !ReplaceHook()(temporary)) {
        error = "Cannot replace \"" + path + "\": stopped before the rename";
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "Cannot replace \"" + path + "\": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    RemoveLeftTemporaries(target);
    return true;
}

bool CopyAtomically(const std::string& source, const std::string& target, std::string& error)
{
    std::string bytes;
    return ReadBytes(source, bytes, error) && WriteAtomically(target, bytes, error);
}

namespace {

// Takes the lock on the open file or folder (none for -1) before the deadline; false with a
// message naming the path when it cannot.
bool TakeLock(int fd, std::chrono::steady_clock::time_point deadline, const std::string& path, std::string& error)
{
    constexpr auto kRetry = std::chrono::milliseconds(10);
    while (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno;
        const bool waiting = failure == EWOULDBLOCK || failure == EINTR;
        if (!waiting || std::chrono::steady_clock::now() >= deadline) {
            error = waiting ? "\"" + path + "\" is held by another program's save, which has not ended in " +
                                  Duration(LockWait())
                            : "Cannot lock the folder of \"" + path + "\" for saving: " + std::strerror(failure);
            return false;
        }
        std::this_thread::sleep_for(kRetry);
    }
    return true;
}

}  // namespace

// A program that cannot read the folder locks the file beside the saved one instead; one that
// can takes that lock too once the file is there, so that the two exclude each other.
FolderLock::FolderLock(const std::string& path)
{
    const std::filesystem::path target = WhereItLives(path);
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const std::filesystem::path standInName = folder / ("." + target.filename().string() + ".lock");
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        standIn = ::open(standInName.c_str(), O_RDONLY | O_CLOEXEC);
    else if (errno == EACCES)
        standIn = ::open(standInName.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && standIn < 0) {
        error = "Cannot lock the folder of \"" + path + "\" for saving: " + std::strerror(errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + LockWait();
    held = TakeLock(fd, deadline, path, error) && TakeLock(standIn, deadline, path, error);
}

FolderLock::~FolderLock()
{
    if (standIn >= 0) ::close(standIn);
    if (fd >= 0) ::close(fd);
}

std::chrono::milliseconds LockWait()
{
    return std::chrono::milliseconds(LockWaitSetting().load());
}

void SetLockWait(std::chrono::milliseconds wait)
{
    LockWaitSetting() = (wait.count() > 0 ? wait : kLockWait).count();
}

void SetReplaceHook(std::function<bool(const std::string&)> hook)
{
    ReplaceHook() = std::move(hook);
}

}  // namespace TextFile
