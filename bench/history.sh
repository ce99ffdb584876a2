#!/bin/bash
# Builds and runs the history benchmark: bench/history.sh [BUILD_DIR] [IDS] [RUNS]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_history >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/bench_history" "${2:-100000}" "${3:-7}"
