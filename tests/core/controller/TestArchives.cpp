/*
 * Builds zip, tar and gzip bytes in memory from a list of entries, without checking names or link
 * targets, so a test gets exactly the archive it describes. Zip writes each entry's local header
 * and data while collecting the central directory, which it appends with the offsets noted on the
 * way. Tar writes a 512-byte header per entry, followed by padded data where the kind has any.
 * Both store data uncompressed; Gzip can wrap either result, and PaxRecord makes the text for a
 * pax header entry.
 */
#include "tests/core/controller/TestArchives.h"

#include <wx/mstream.h>
#include <wx/zstream.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace TestArchives {

namespace {

// Little-endian, lowest byte first: 0x04034b50 in 4 bytes gives 50 4B 03 04, the "PK" a zip header
// starts with.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
        crc ^= b;
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A zip has no hard links, so that kind is written as a symbolic link too.
unsigned UnixMode(const Entry& e)
{
    switch (e.kind) {
    case Entry::Folder: return S_IFDIR | e.mode;
    case Entry::Link:
    case Entry::HardLink: return S_IFLNK | 0777;
    default: return S_IFREG | e.mode;
    }
}

// The fields a zip's local and central headers share, from "version needed" on.
std::string ZipCommon(const Entry& e)
{
    std::string h;
    Put(h, 20, 2);  // version needed
    Put(h, 0, 2);   // flags
    Put(h, 0, 2);   // stored
    Put(h, 0, 2);   // time
    Put(h, 0x21, 2);  // date
    Put(h, Crc32(e.data), 4);
    // The compressed and the plain size are the same, as the data is stored.
    Put(h, e.data.size(), 4);
    Put(h, e.data.size(), 4);
    Put(h, e.name.size(), 2);
    Put(h, 0, 2);  // extra field
    return h;
}

// An octal field: width - 1 digits and a terminating zero.
void TarField(char* block, int offset, int width, unsigned long long value)
{
    for (int i = width - 2; i >= 0; --i, value >>= 3) block[offset + i] = static_cast<char>('0' + (value & 7));
    block[offset + width - 1] = '\0';
}

}  // namespace

std::string Zip(const std::vector<Entry>& entries)
{
    std::string out, central;
    for (const Entry& e : entries) {
        const uint32_t offset = out.size();
        Put(out, 0x04034b50, 4);
        out += ZipCommon(e) + e.name + e.data;
        Put(central, 0x02014b50, 4);
        // The high byte 3 names Unix as the maker, which tells a reader to take the file mode from
        // the upper 16 bits of the external attributes.
        Put(central, (3 << 8) | 20, 2);  // made by Unix
        central += ZipCommon(e);
        Put(central, 0, 2);  // comment
        Put(central, 0, 2);  // disk
        Put(central, 0, 2);  // internal attributes
        Put(central, UnixMode(e) << 16, 4);
        Put(central, offset, 4);
        central += e.name;
    }
    const uint32_t centralOffset = out.size();
    out += central;
    Put(out, 0x06054b50, 4);
    Put(out, 0, 4);
    Put(out, entries.size(), 2);
    Put(out, entries.size(), 2);
    Put(out, central.size(), 4);
    Put(out, centralOffset, 4);
    Put(out, 0, 2);
    return out;
}

std::string Tar(const std::vector<Entry>& entries)
{
    std::string out;
    for (const Entry& e : entries) {
        char block[512] = {};
        std::strncpy(block, e.name.c_str(), 100);
        const bool hasData = e.kind == Entry::File || e.kind == Entry::PaxHeader || e.kind == Entry::GlobalPaxHeader ||
                             e.kind == Entry::GnuLongName;
        TarField(block, 100, 8, e.mode);
        TarField(block, 108, 8, 0);
        TarField(block, 116, 8, 0);
        TarField(block, 124, 12, hasData ? e.data.size() : 0);
        TarField(block, 136, 12, 0);
        // Indexed by Kind, so the letters must keep the order of the enum: File is '0', Folder
        // '5', Link '2', HardLink '1'.
        block[156] = "0521xgL"[e.kind];
        if (!hasData) std::strncpy(block + 157, e.data.c_str(), 100);
        std::memcpy(block + 257, "ustar", 6);
        std::memcpy(block + 263, "00", 2);
        // The checksum is summed with its own field full of spaces, so it is filled in last, after
        // every other field.
        std::memset(block + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : block) sum += c;
        std::snprintf(block + 148, 8, "%06o", sum);
        out.append(block, 512);
        if (hasData) {
            out += e.data;
            // Pads to a whole block: 513 bytes get 511 zeros; 512 get none, thanks to the outer
            // remainder.
            out.append((512 - e.data.size() % 512) % 512, '\0');
        }
    }
    out.append(1024, '\0');
    return out;
}

std::string Gzip(const std::string& bytes)
{
    wxMemoryOutputStream memory;
    {
        // The inner scope destroys the stream, which writes out the rest of the compressed data
        // before the memory is read.
        wxZlibOutputStream gzip(memory, -1, wxZLIB_GZIP);
        gzip.Write(bytes.data(), bytes.size());
    }
    std::string out(memory.GetSize(), '\0');
    memory.CopyTo(out.data(), out.size());
    return out;
}

std::string PaxRecord(const std::string& key, const std::string& value)
{
    const std::string body = " " + key + "=" + value + "\n";
    // The length counts its own digits, so it is raised until it fits: a body of 8 gives 9, but a
    // body of 9 gives 11, because 10 already takes two digits.
    size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length) ++length;
    return std::to_string(length) + body;
}

}  // namespace TestArchives
