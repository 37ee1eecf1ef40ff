#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
source "$(dirname "$0")/scripts/common.sh"
install_packages "${TEST_PACKAGES[@]}"
# The libraries' folders stay layered: no header or source includes a folder above its own.
"$ROOT/scripts/check_layers.sh" --sources --face "tvApi.h ApiResult.h" --dialects "interp: lathe tang rp" \
    core api controller toolpath exec interp program machine platform
"$ROOT/scripts/check_layers.sh" --sources operations records emitters paths writer params base
"$ROOT/scripts/check_layers.sh" --sources geometry/cam strategy pocket offset boolean combine classify model
# The libraries' files compile on their own: the batched (unity) builds would hide a missing
# include. The core's and the tests' sources, which parse wxWidgets or GoogleTest each, would cost
# more than the run can spend; check them with the script alone after moving files.
"$ROOT/scripts/check_files_alone.sh" --sources common geometry operations
# One test checks that numbers ignore a comma-decimal locale: make sure one exists.
locale -a 2>/dev/null | grep -qi '^de_DE.utf8$' || localedef -i de_DE -f UTF-8 de_DE.UTF-8
# Benchmarks are built on demand (cmake -DDEVIZEV_BENCH=ON), not for the tests. The tests build
# as "Check" (libraries optimised as the program, line tables only) in a folder of their own, so that this
# script and run.sh do not rebuild each other's build.
build "$ROOT/build-check" Check -DDEVIZEV_BENCH=OFF -DDEVIZEV_WHOLE_SUITES=ON -DDEVIZEV_LINKER=lld
cd "$ROOT/build-check"
export LIBGL_ALWAYS_SOFTWARE=1
# Every test side by side, one a processor: each suite without windows as one process, and each
# test that opens windows or GL contexts in its own, taking turns on as many virtual displays.
displays="$ROOT/build-check/displays.json"
"$ROOT/scripts/displays.sh" pool "$(nproc)" "$displays" \
    ctest --output-on-failure -j"$(nproc)" --resource-spec-file "$displays"

# The core's and the geometry libraries' tests again under AddressSanitizer with
# UndefinedBehaviorSanitizer, and the core's and the geometry kernel's (whose pools and tolerances
# are per thread) under ThreadSanitizer. Only those tests are built there.
cd "$ROOT"
sanitized() {
    local sanitizer="$1" dir="$ROOT/build-${1%%,*}"
    shift
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEVIZEV_SANITIZE="$sanitizer" -DDEVIZEV_BENCH=OFF \
        -DDEVIZEV_LINKER=lld
    cmake --build "$dir" -j"$(nproc)" --target "$@"
    for suite in "$@"; do "$dir/tests/$suite"; done
}
sanitized address,undefined core_tests geometry_kernel_tests geometry_cam_tests
sanitized thread core_tests geometry_kernel_tests
