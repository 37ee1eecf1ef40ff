#pragma once
// Plugin packages made by the tests byte by byte, so that they may hold what no packing tool
// writes: absolute names, parent folders, links.
#include <string>
#include <vector>

namespace TestArchives {

struct Entry {
    enum Kind { File, Folder, Link, HardLink };
    std::string name;  // as the archive holds it
    std::string data;  // a file's bytes, or a link's target
    Kind kind = File;
    unsigned mode = 0644;
};

std::string Zip(const std::vector<Entry>& entries);
std::string Tar(const std::vector<Entry>& entries);
std::string Gzip(const std::string& bytes);

}  // namespace TestArchives
