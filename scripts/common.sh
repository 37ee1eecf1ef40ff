# Shared by run.sh and test.sh: installs what is missing and builds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(cmake make g++ pkg-config libwxgtk3.2-dev libgtk-3-dev libboost-dev libglew-dev libgl1-mesa-dri
          fonts-dejavu-core hershey-fonts-data)
# Only test.sh needs these: the test and benchmark frameworks, virtual displays, Clipper (the
# contour library's reference), a comma-decimal locale, and linuxcnc-uspace for its stand-alone
# RS274NGC interpreter `rs274`, the reference of the interpreter's differential tests; lld, the
# linker of the test builds, which links the large test programs in a fraction of the default's time.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libpolyclipping-dev locales linuxcnc-uspace
               lld)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        [ "$(id -u)" = 0 ] || { echo "Run as root to install: ${missing[*]}" >&2; exit 1; }
        export DEBIAN_FRONTEND=noninteractive
        apt-get update
        apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# build DIR BUILD_TYPE [cmake options...] [-- targets...]: every target when none is named.
build() {
    local dir="$1" type="$2" options=() targets=()
    shift 2
    while (($#)) && [ "$1" != -- ]; do options+=("$1"); shift; done
    (($#)) && shift && targets=(--target "$@")
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "${options[@]}"
    cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}
