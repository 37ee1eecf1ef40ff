#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
source "$(dirname "$0")/scripts/common.sh"
install_packages "${TEST_PACKAGES[@]}"
# The core's folders stay layered: no header includes a folder above its own.
"$ROOT/scripts/check_core_layers.sh"
# One test checks that numbers ignore a comma-decimal locale: make sure one exists.
locale -a 2>/dev/null | grep -qi '^de_DE.utf8$' || localedef -i de_DE -f UTF-8 de_DE.UTF-8
# Benchmarks are built on demand (cmake -DDEVIZEV_BENCH=ON), not for the tests.
build "$ROOT/build" -DDEVIZEV_BENCH=OFF
cd "$ROOT/build"
export LIBGL_ALWAYS_SOFTWARE=1
# Unit tests first, then the tests that open windows or GL contexts under a virtual display.
ctest --output-on-failure -j"$(nproc)" -LE gui
if ctest -N -L gui | grep -q "Total Tests: [1-9]"; then
    xvfb-run -a ctest --output-on-failure -L gui
fi

# The core's and the geometry libraries' tests again under AddressSanitizer with
# UndefinedBehaviorSanitizer, and under ThreadSanitizer; only those tests are built there, to
# keep the time down.
cd "$ROOT"
for sanitizer in address,undefined thread; do
    dir="$ROOT/build-${sanitizer%%,*}"
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEVIZEV_SANITIZE=$sanitizer -DDEVIZEV_BENCH=OFF
    cmake --build "$dir" -j"$(nproc)" --target core_tests geometry_kernel_tests geometry_cam_tests
    "$dir/tests/core_tests"
    "$dir/tests/geometry_kernel_tests"
    "$dir/tests/geometry_cam_tests"
done
