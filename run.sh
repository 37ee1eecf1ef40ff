#!/usr/bin/env bash
# Installs what is missing, builds the program (nothing of the tests) and starts it.
source "$(dirname "$0")/scripts/common.sh"
install_packages
build "$ROOT/build" RelWithDebInfo -DDEVIZEV_TESTS=OFF -DDEVIZEV_BENCH=OFF -- devizev
exec "$ROOT/build/app/devizev" "$@"
