#!/bin/bash
# Builds and runs the history benchmark: bench/history.sh [BUILD_DIR] [IDS] [RUNS]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_history >/dev/null
# Open asks the browser to start: keep its profile out of the real home and every
# host it might look up on loopback (port 9 refuses), though no page is ever loaded.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home
export QTWEBENGINE_CHROMIUM_FLAGS='--host-resolver-rules="MAP * 127.0.0.1:9"'
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
QT_QPA_PLATFORM=offscreen "$build/bench/bench_history" "${2:-100000}" "${3:-7}"
