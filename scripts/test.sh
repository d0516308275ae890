#!/usr/bin/env bash
# Builds the tree and runs the whole test suite under a virtual display with a window manager
# (real JUCE windows need one), printing CTest's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
cd "$build_dir"
jobs=${JOBS:-$(nproc)}
run_ctest="ctest --output-on-failure --timeout 600 -j $jobs"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh -c \
        "openbox >/dev/null 2>&1 & wm=\$!; sleep 1; $run_ctest; rc=\$?; kill \$wm 2>/dev/null; exit \$rc"
else
    $run_ctest
fi
