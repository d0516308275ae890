#!/usr/bin/env bash
# Builds the frame reader and dispatch fuzz target with clang's libFuzzer (address and
# undefined-behaviour sanitisers) and runs it for a bounded time (FUZZ_SECONDS, default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERROLUX_FUZZ=ON
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" --target session_fuzz
fuzz_bin=$(find "$build_dir" -type f -name session_fuzz -perm -u+x | head -n 1)
mkdir -p "$build_dir/fuzz-artefacts"
"$fuzz_bin" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build_dir/fuzz-artefacts/"
echo "fuzz: ${seconds} s without a finding"
