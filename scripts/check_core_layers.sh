#!/usr/bin/env bash
# Keeps the core's folders layered.
#
# Each folder under core/ may include only from itself and the folders below it; the top-level
# headers core/tvApi.h and core/ApiResult.h are the public face, which any folder may include
# and which include nothing of the folders. The script reads the `#include "core/..."` lines of
# the core's headers and fails, naming the file and line, on an include that goes up a layer, on
# one that names a file that does not exist, on a file outside the known folders, and on a
# cycle between folders. With --sources (as test.sh runs it) it reads the .cpp files too: a
# lower folder reaches the controller only through the interfaces it declares itself
# (interp/CanonHost.h, exec/ExecHost.h, toolpath/ToolPathHost.h), which the controller implements.
#
# Inside interp/, the dialect folders (lathe/, tang/, rp/) sit on the interpreter's base: a
# dialect may include the base, the base includes no dialect and no dialect includes another.
#
# Usage: scripts/check_core_layers.sh [--sources] [source root]
set -euo pipefail

# From the top down.
LAYERS="api controller toolpath exec interp program machine platform"
DIALECTS="lathe tang rp"

patterns=(-name '*.h')
if [ "${1:-}" = "--sources" ]; then
    patterns+=(-o -name '*.cpp')
    shift
fi
cd "${1:-$(dirname "$0")/..}"

mapfile -t files < <(find core -type f \( "${patterns[@]}" \) | LC_ALL=C sort)
awk -v layers="$LAYERS" -v dialects="$DIALECTS" '
BEGIN {
    count = split(layers, order, " ")
    for (i = 1; i <= count; i++) rank[order[i]] = i
    face["tvApi.h"] = 1
    face["ApiResult.h"] = 1
    split(dialects, names, " ")
    for (i in names) dialect_names[names[i]] = 1
    problems = 0
    for (i = 1; i < ARGC; i++)
        if (folder(substr(ARGV[i], length("core/") + 1)) == "?")
            complain(ARGV[i] ": not in a layer folder (" layers ")")
}

function complain(text) {
    print text > "/dev/stderr"
    problems++
}

# The layer folder of a path below core/, "" for the public face, "?" for neither.
function folder(path,    parts, depth) {
    depth = split(path, parts, "/")
    if (depth == 1) return (path in face) ? "" : "?"
    return (parts[1] in rank) ? parts[1] : "?"
}

# The dialect folder of a path below core/interp/; "" for the base of the interpreter or elsewhere.
function dialect(path,    parts, depth) {
    depth = split(path, parts, "/")
    return (depth > 2 && parts[1] == "interp" && (parts[2] in dialect_names)) ? parts[2] : ""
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
    here = folder(substr(FILENAME, length("core/") + 1))
    here_dialect = dialect(substr(FILENAME, length("core/") + 1))
}

here == "?" { next }

/^[ \t]*#[ \t]*include[ \t]+"core\// {
    target = $0
    sub(/^[^"]*"core\//, "", target)
    sub(/".*$/, "", target)
    where = FILENAME ":" FNR
    there = folder(target)
    if (!exists("core/" target)) complain(where ": includes core/" target ", which does not exist")
    else if (there == "?") complain(where ": includes core/" target ", which is in no layer folder")
    else if (here == "" && there != "") complain(where ": the public face includes core/" target)
    else if (here != "" && there != "" && rank[there] < rank[here])
        complain(where ": " here "/ includes core/" target " of the higher layer " there "/")
    there_dialect = dialect(target)
    if (here == "interp" && there_dialect != "" && here_dialect != there_dialect)
        complain(where ": " (here_dialect == "" ? "the interpreter base" : "dialect " here_dialect "/") \
                 " includes core/" target " of dialect " there_dialect "/")
    if (here != "" && there != "" && there != "?" && here != there) edge[here, there] = 1
}

END {
    for (i = 1; i <= count; i++) {
        if (!(order[i] in state) && visit(order[i])) {
            complain("folders include each other in a circle: " circle)
            break
        }
    }
    if (problems) {
        gsub(/ /, " -> ", layers)
        complain("core layers: " problems " problem(s); order from the top: " layers)
        exit 1
    }
    print "core layers: no include goes up a layer, no folders include each other"
}
' "${files[@]}"
