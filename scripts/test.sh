#!/usr/bin/env bash
# Builds the tree and runs the whole test suite under a virtual display with a window manager
# (real JUCE windows need one), printing CTest's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
cd "$build_dir"
# Nothing a test runs may touch the user's own folders: every application folder lies in the build tree.
scratch="$build_dir/test-home"
export FERROLUX_USER_DATA_DIR="$scratch/user" FERROLUX_COMMON_DATA_DIR="$scratch/common" \
       FERROLUX_DESKTOP_DIR="$scratch/desktop" FERROLUX_DOWNLOAD_DIR="$scratch/downloads" \
       FERROLUX_HOME_DIR="$scratch/home"
mkdir -p "$FERROLUX_USER_DATA_DIR" "$FERROLUX_COMMON_DATA_DIR" "$FERROLUX_DESKTOP_DIR" \
         "$FERROLUX_DOWNLOAD_DIR" "$FERROLUX_HOME_DIR"
jobs=${JOBS:-$(nproc)}
# A test passes the first time or it fails: no second try. The few tests that pace real audio
# against real sockets run alone (RUN_SERIAL) with the margins their real-time nature needs.
run_ctest="ctest --output-on-failure --timeout 600 -j $jobs"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" sh -c \
        "openbox >/dev/null 2>&1 & wm=\$!; sleep 1; $run_ctest; rc=\$?; kill \$wm 2>/dev/null; exit \$rc"
else
    $run_ctest
fi
