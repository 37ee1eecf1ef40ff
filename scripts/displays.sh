#!/usr/bin/env bash
# Virtual displays for the tests that open windows, so that they run side by side. Each server
# picks a free display number itself (-displayfd), where xvfb-run -a could hand one number to
# two tests started together.
#   displays.sh run COMMAND...          runs the command on the display ctest gave it from the
#                                       pool, or else on a display of its own
#   displays.sh pool N SPEC COMMAND...  starts N displays, writes ctest's resource file
#                                       of them to SPEC and runs the command; they end with it
set -euo pipefail
fifos="$(mktemp -d)"
servers=()
trap 'kill "${servers[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$fifos"' EXIT
trap 'exit 1' HUP INT TERM

# Starts a display; its number is left in $number.
start_display() {
    local fifo="$fifos/${#servers[@]}"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    servers+=($!)
    read -r number <"$fifo" || { echo "displays.sh: a virtual display did not start" >&2; exit 1; }
}

case "$1" in
run)
    shift
    # ctest's resource allocation names the display as "id:<number>,slots:1".
    given="${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}"
    if [[ -n "$given" ]]; then
        number="${given#id:}"
        number="${number%%,*}"
    else
        start_display
    fi
    DISPLAY=":$number" "$@"
    ;;
pool)
    count="$2" spec="$3"
    shift 3
    entries=()
    for ((i = 0; i < count; i++)); do
        start_display
        entries+=("{\"id\": \"$number\", \"slots\": 1}")
    done
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s]}]}\n' \
        "$(IFS=,; echo "${entries[*]}")" >"$spec"
    "$@"
    ;;
*)
    echo "usage: displays.sh run COMMAND... | displays.sh pool N SPEC COMMAND..." >&2
    exit 2
    ;;
esac
