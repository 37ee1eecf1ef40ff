#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
source "$(dirname "$0")/scripts/common.sh"
install_packages
build "$ROOT/build" RelWithDebInfo -DDEVIZEV_BENCH=OFF
if [ -x "$ROOT/build/app/devizev" ]; then
    exec "$ROOT/build/app/devizev" "$@"
fi
echo "Everything is built; the application itself (app/) is not built yet."
