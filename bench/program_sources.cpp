// Time of loading a large program into the file source (one pass over the mapped bytes) and
// the string source (the preview's path), and of reading every line back.
#include "core/program/GcodeFile.h"
#include "core/program/GcodeString.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string ProgramText(int lines)
{
    std::string text;
    // Line i reads, for i = 250, "N250 G1 X50.125 Y-3.5 F300": X comes round again every 100
    // lines, while the N number lengthens with i.
    for (int i = 0; i < lines; ++i)
        text += "N" + std::to_string(i) + " G1 X" + std::to_string(i % 100) + ".125 Y-3.5 F300\r\n";
    // The closing M30 makes the text one line longer than asked for and ends it without a line
    // break; for lines = 0 it is all there is.
    return text + "M30";
}

// The program written to a temporary file, removed afterwards.
class ProgramFile {
public:
    explicit ProgramFile(const std::string& text)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "devizev-bench-XXXXXX").string();
        // mkstemp puts the chosen name into the pattern's own characters, so the path can be taken
        // only after the call. It also creates the file, and the descriptor can go because the
        // stream below opens by name.
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) ::close(fd);
        path = pattern;
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before a benchmark opens it; binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    ~ProgramFile() { std::filesystem::remove(path); }
    std::string path;
};

void FileSourceOpen(benchmark::State& state)
{
    // Declared before the file source, so it is destroyed after it: the source is gone before its
    // file is removed.
    const ProgramFile program(ProgramText(static_cast<int>(state.range(0))));
    GcodeFile file(nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(file.Open(program.path, true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FileSourceOpen)->Arg(100000)->Unit(benchmark::kMillisecond);

void FileSourceReadEveryLine(benchmark::State& state)
{
    const ProgramFile program(ProgramText(static_cast<int>(state.range(0))));
    GcodeFile file(nullptr);
    file.Open(program.path, true);
    wxString line;
    for (auto _ : state)
        for (int i = 0; i < file.CountLines(); ++i) benchmark::DoNotOptimize(file.ReadLine(i, line));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FileSourceReadEveryLine)->Arg(100000)->Unit(benchmark::kMillisecond);

void StringSourceSetText(benchmark::State& state)
{
    const wxString text = wxString::FromUTF8(ProgramText(static_cast<int>(state.range(0))));
    GcodeString source(nullptr);
    // One source takes the same text again on each pass; the conversion to wxString above stays
    // outside the timing.
    for (auto _ : state) benchmark::DoNotOptimize(source.SetText(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StringSourceSetText)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
