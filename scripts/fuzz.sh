#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (address and undefined-behaviour sanitisers) and
# runs each for a bounded time: the frame reader and dispatch (session_fuzz) for FUZZ_SECONDS
# (default 60), every other target for FUZZ_TARGET_SECONDS (default 40; five targets in all, so
# 220 s with the defaults, within CI's four minutes), starting from its seed
# corpus in the repository. New inputs go to a corpus folder in the build tree, findings to
# fuzz-artefacts there. FUZZ_TARGETS limits the run to the named targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
target_seconds=${FUZZ_TARGET_SECONDS:-40}
src="$root/fuzz"
# name:seed corpus (relative to fuzz/, empty when the target generates its own inputs)
all_targets=(session_fuzz: file_tree_fuzz:corpus/file_tree
             peaks_fuzz:corpus/peaks state_fuzz:corpus/state
             source_fuzz:corpus/source_link)
selected=${FUZZ_TARGETS:-}

# Undefined behaviour is a finding like any crash.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERROLUX_FUZZ=ON
names=()
for t in "${all_targets[@]}"; do
    name=${t%%:*}
    if [ -z "$selected" ] || [[ " $selected " == *" $name "* ]]; then names+=("$name"); fi
done
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" --target "${names[@]}"
mkdir -p "$build_dir/fuzz-artefacts"

for t in "${all_targets[@]}"; do
    name=${t%%:*}
    seeds=${t#*:}
    [[ " ${names[*]} " == *" $name "* ]] || continue
    fuzz_bin=$(find "$build_dir" -type f -name "$name" -perm -u+x | head -n 1)
    corpus="$build_dir/fuzz-corpus/$name"
    mkdir -p "$corpus"
    time_limit=$target_seconds
    [ "$name" = session_fuzz ] && time_limit=$seconds
    dirs=("$corpus")
    [ -n "$seeds" ] && dirs+=("$src/$seeds")
    # The state target keeps the last state it accepted until the next one (see its harness):
    # libFuzzer's leak check after each input would run most accepted inputs twice and stop the
    # process to scan it. LeakSanitizer still checks the whole run when it ends, and fails it.
    extra=()
    [ "$name" = state_fuzz ] && extra=(-detect_leaks=0)
    "$fuzz_bin" "${dirs[@]}" -max_total_time="$time_limit" -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$build_dir/fuzz-artefacts/$name-" "${extra[@]}"
    echo "fuzz: $name ran ${time_limit} s without a finding"
done
