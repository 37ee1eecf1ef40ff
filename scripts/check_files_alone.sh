#!/usr/bin/env bash
# Checks that every file compiles on its own.
#
# The builds are unity builds: a batch of sources compiles as one file, so a source that uses a
# name without including its header still compiles whenever a file before it in the batch includes
# that header, and breaks when the batches change or with -DCMAKE_UNITY_BUILD=OFF. The script
# configures a build without batches (configure only, in build-alone/), reads its compile commands
# and compiles every header of the tree as the first include of an otherwise empty file, with the
# flags of a source in its folder (its own .cpp where there is one); with --sources it also
# compiles every source by itself, and a header whose own source includes it first is checked by
# that source alone. Only the syntax is checked (-fsyntax-only, warnings as errors), nproc files
# at a time (or $JOBS); each file that fails is named with the compiler's message.
#
# Given folders, only the files below them are checked. test.sh checks the sources and headers
# of the libraries below the core; the rest, which parse GoogleTest or wxWidgets each, cost more
# than the test run can spend: run the whole tree with --sources after adding, moving or
# re-including files.
#
# Usage: scripts/check_files_alone.sh [--sources] [--build DIR] [FOLDER...]
set -euo pipefail

sources=0
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
dir="$ROOT/build-alone"
while [ $# -gt 0 ]; do
    case "$1" in
        --sources) sources=1; shift ;;
        --build) dir="$2"; shift 2 ;;
        *) break ;;
    esac
done
folders=("${@:-.}")

cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Check -DCMAKE_UNITY_BUILD=OFF -DDEVIZEV_BENCH=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

# One line a source: its build folder, the source and its compile command (as the shell reads it),
# separated by tabs.
commands="$dir/files-alone.commands"
awk '
/^  "directory": / { directory = value($0) }
/^  "command": /   { command = value($0) }
/^  "file": /      { print directory "\t" value($0) "\t" command }
function value(line) {
    sub(/^  "[a-z]+": "/, "", line)
    sub(/",?$/, "", line)
    gsub(/\\"/, "\"", line)
    gsub(/\\\\/, "\\", line)
    return line
}' "$dir/compile_commands.json" >"$commands"

# check KIND FILE DIRECTORY COMMAND: compiles FILE alone (a header through an empty file).
check() {
    local kind="$1" file="$2" directory="$3" command="$4" output
    eval "set -- $command"
    local args=() skip=0 a
    for a in "$@"; do
        if ((skip)); then skip=0; continue; fi
        case "$a" in
            -o | -c) skip=1 ;;
            -O* | -g*) ;;
            *) args+=("$a") ;;
        esac
    done
    if [ "$kind" = header ]; then
        output=$(cd "$directory" && printf '#include "%s"\n' "$file" |
                 "${args[@]}" -fsyntax-only -Werror -x c++ - 2>&1) && return 0
    else
        output=$(cd "$directory" && "${args[@]}" -fsyntax-only -Werror "$file" 2>&1) && return 0
    fi
    printf '%s does not compile on its own:\n%s\n' "${file#"$ROOT"/}" "$output" >&2
    return 1
}
# check_line LINE: one line of the jobs (kind, file, build folder, command; tab-separated).
check_line() {
    local kind file directory command
    IFS=$'\t' read -r kind file directory command <<<"$1"
    check "$kind" "$file" "$directory" "$command"
}
export -f check check_line
export ROOT

# The jobs: for each header, the command of its own source, else of a source in its folder, else
# of one below the nearest folder above that has sources.
cd "$ROOT"
jobs="$dir/files-alone.jobs"
{
    find "${folders[@]}" -path './build*' -prune -o -name '*.h' -print | sed 's|^\./||' | LC_ALL=C sort |
        awk -F'\t' -v root="$ROOT/" -v sources="$sources" -v folders="${folders[*]}" '
        BEGIN { count = split(folders, wanted, " ") }
        # Whether a path from the root lies below one of the folders given.
        function chosen(file,    i) {
            for (i = 1; i <= count; i++)
                if (wanted[i] == "." || index(file, wanted[i] "/") == 1) return 1
            return 0
        }
        # Whether the first line of a source, past blank lines and line comments, includes the
        # header: compiling the source alone then compiles the header alone too, with the same flags.
        function opens_with(source, header,    text, found) {
            while ((getline text < source) > 0)
                if (text !~ /^[ \t]*(\/\/.*)?$/) { found = (text == "#include \"" header "\""); break }
            close(source)
            return found
        }
        FNR == NR {
            file = substr($2, length(root) + 1)
            folder = file; sub(/\/[^\/]*$/, "", folder)
            stem = file; sub(/\.cpp$/, "", stem)
            own[stem] = $0
            if (!(folder in beside)) beside[folder] = $0
            for (up = folder; up ~ /\//; ) { sub(/\/[^\/]*$/, "", up); if (!(up in below)) below[up] = $0 }
            if (sources && chosen(file)) {
                print "source\t" $2 "\t" $1 "\t" $3
                if (opens_with($2, stem ".h")) covered[stem] = 1
            }
            next
        }
        {
            stem = $0; sub(/\.h$/, "", stem)
            if (stem in covered) next
            folder = $0; sub(/\/[^\/]*$/, "", folder)
            line = (stem in own) ? own[stem] : (folder in beside) ? beside[folder] : below[folder]
            if (line == "") { print "no source beside " $0 " gives it flags" > "/dev/stderr"; exit 1 }
            split(line, part, "\t")
            print "header\t" $0 "\t" part[1] "\t" part[3]
        }' "$commands" -
} >"$jobs"

count=$(wc -l <"$jobs")
tr '\n' '\0' <"$jobs" |
    xargs -0 -P "${JOBS:-$(nproc)}" -n 1 bash -c 'check_line "$1"' _ ||
    { echo "files alone: some of the $count files do not compile on their own (above)" >&2; exit 1; }
echo "files alone: all $count files compile on their own"
