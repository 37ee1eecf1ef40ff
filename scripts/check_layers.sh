#!/usr/bin/env bash
# Keeps a library's folders layered.
#
# BASE is a library folder (core, geometry/cam, operations) whose sub-folders are layers, given
# from the top down. Each layer may include only from itself and the layers below it; the files
# directly in BASE named by --face are the library's public face, which any layer may include and
# which include nothing of the layers. The script reads the `#include "BASE/..."` lines of the
# headers (with --sources, of the .cpp files too) and fails, naming the file and line, on an
# include that goes up a layer, on one that names a file that does not exist, on a file outside
# the layers and the face, and on a cycle between layers. A function is called only through a
# header that declares it, so layered includes keep the calls layered too; in the core a lower
# layer reaches the controller only through the interfaces it declares itself
# (interp/CanonHost.h, exec/ExecHost.h, toolpath/ToolPathHost.h), which the controller implements.
#
# --dialects "LAYER: A B C" names sub-folders of one layer that sit on that layer's base: a
# dialect may include the base, the base includes no dialect and no dialect includes another
# (the interpreter's lathe/, tang/ and rp/).
#
# Usage: scripts/check_layers.sh [--sources] [--face "FILE..."] [--dialects "LAYER: SUB..."]
#            [--root DIR] BASE LAYER...
set -euo pipefail

patterns=(-name '*.h')
face=""
dialects=""
root="$(dirname "$0")/.."
while [ $# -gt 0 ]; do
    case "$1" in
        --sources) patterns+=(-o -name '*.cpp'); shift ;;
        --face) face="$2"; shift 2 ;;
        --dialects) dialects="$2"; shift 2 ;;
        --root) root="$2"; shift 2 ;;
        *) break ;;
    esac
done
if [ $# -lt 2 ]; then
    echo "usage: $0 [--sources] [--face \"FILE...\"] [--dialects \"LAYER: SUB...\"] [--root DIR] BASE LAYER..." >&2
    exit 2
fi
base="${1%/}"
shift
layers="$*"
cd "$root"

mapfile -t files < <(find "$base" -type f \( "${patterns[@]}" \) | LC_ALL=C sort)
awk -v base="$base/" -v layers="$layers" -v face_names="$face" -v dialects="$dialects" '
BEGIN {
    count = split(layers, order, " ")
    for (i = 1; i <= count; i++) rank[order[i]] = i
    split(face_names, names, " ")
    for (i in names) face[names[i]] = 1
    dialect_layer = dialects
    sub(/:.*/, "", dialect_layer)
    dialect_list = dialects
    sub(/^[^:]*:?/, "", dialect_list)
    split(dialect_list, names, " ")
    for (i in names) dialect_names[names[i]] = 1
    problems = 0
    for (i = 1; i < ARGC; i++)
        if (folder(substr(ARGV[i], length(base) + 1)) == "?")
            complain(ARGV[i] ": not in a layer folder (" layers ")")
}

function complain(text) {
    print text > "/dev/stderr"
    problems++
}

# The layer folder of a path below the base, "" for the public face, "?" for neither.
function folder(path,    parts, depth) {
    depth = split(path, parts, "/")
    if (depth == 1) return (path in face) ? "" : "?"
    return (parts[1] in rank) ? parts[1] : "?"
}

# The dialect folder of a path below the base; "" for a layer s base or elsewhere.
function dialect(path,    parts, depth) {
    depth = split(path, parts, "/")
    return (depth > 2 && parts[1] == dialect_layer && (parts[2] in dialect_names)) ? parts[2] : ""
}

function exists(path,    line, found) {
    found = (getline line < path) >= 0
    close(path)
    return found
}

# Depth-first search for a circle in the folder graph; fills "circle" when it finds one.
function visit(node,    i, j, next_node) {
    state[node] = "open"
    path_nodes[++path_length] = node
    for (i = 1; i <= count; i++) {
        next_node = order[i]
        if (!((node SUBSEP next_node) in edge)) continue
        if ((next_node in state) && state[next_node] == "open") {
            circle = next_node
            for (j = path_length; j >= 1 && path_nodes[j] != next_node; j--) circle = path_nodes[j] " -> " circle
            circle = next_node " -> " circle
            return 1
        }
        if (!(next_node in state) && visit(next_node)) return 1
    }
    path_length--
    state[node] = "done"
    return 0
}

FNR == 1 {
    here = folder(substr(FILENAME, length(base) + 1))
    here_dialect = dialect(substr(FILENAME, length(base) + 1))
}

here == "?" { next }

/^[ \t]*#[ \t]*include[ \t]+"/ {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    if (substr(target, 1, length(base)) != base) next
    target = substr(target, length(base) + 1)
    where = FILENAME ":" FNR
    there = folder(target)
    if (!exists(base target)) complain(where ": includes " base target ", which does not exist")
    else if (there == "?") complain(where ": includes " base target ", which is in no layer folder")
    else if (here == "" && there != "") complain(where ": the public face includes " base target)
    else if (here != "" && there != "" && rank[there] < rank[here])
        complain(where ": " here "/ includes " base target " of the higher layer " there "/")
    there_dialect = dialect(target)
    if (here == dialect_layer && there_dialect != "" && here_dialect != there_dialect)
        complain(where ": " (here_dialect == "" ? "the base of " here "/" : "dialect " here_dialect "/") \
                 " includes " base target " of dialect " there_dialect "/")
    if (here != "" && there != "" && there != "?" && here != there) edge[here, there] = 1
}

END {
    for (i = 1; i <= count; i++) {
        if (!(order[i] in state) && visit(order[i])) {
            complain("folders include each other in a circle: " circle)
            break
        }
    }
    name = substr(base, 1, length(base) - 1)
    if (problems) {
        gsub(/ /, " -> ", layers)
        complain(name " layers: " problems " problem(s); order from the top: " layers)
        exit 1
    }
    print name " layers: no include goes up a layer, no folders include each other"
}
' "${files[@]}"
