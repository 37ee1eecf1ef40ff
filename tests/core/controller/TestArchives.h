#pragma once
// Plugin packages made by the tests byte by byte, so that they may hold what no packing tool
// writes: absolute names, parent folders, links.
#include <string>
#include <vector>

namespace TestArchives {

struct Entry {
    // A pax header (tar only) holds records for the entry after it, a global one for all; a GNU
    // long name (tar only) holds the name of the entry after it.
    enum Kind { File, Folder, Link, HardLink, PaxHeader, GlobalPaxHeader, GnuLongName };
    std::string name;  // as the archive holds it
    std::string data;  // a file's bytes, a link's target, or a pax header's records
    Kind kind = File;
    unsigned mode = 0644;
};

std::string Zip(const std::vector<Entry>& entries);
std::string Tar(const std::vector<Entry>& entries);
std::string Gzip(const std::string& bytes);
// One pax record: "<length> <key>=<value>\n", its length counting itself.
std::string PaxRecord(const std::string& key, const std::string& value);

}  // namespace TestArchives
