#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (address and undefined-behaviour sanitisers) and
# runs them:
#   scripts/fuzz.sh replay    every input of the checked-in corpora (fuzz/corpus/), once each, in
#                             order; any crash, leak or undefined behaviour fails the run
#   scripts/fuzz.sh explore   each target for a bounded time from its corpus, with inputs of at
#                             most the target's -max_len (max_len_of below): the frame reader and
#                             dispatch (session_fuzz) for FUZZ_SECONDS (default 60), every other
#                             target for FUZZ_TARGET_SECONDS (default 40; 220 s in all). A finding
#                             is printed and its input kept in FUZZ_FINDINGS_DIR (default
#                             fuzz-artefacts in the build folder); the run goes on with the next
#                             target and does not fail for it, only for a target that cannot run
#   scripts/fuzz.sh           both, replay first (exit status: the replay's)
# New inputs go to a corpus folder in the build tree. FUZZ_TARGETS limits the run to the named
# targets. A finding's input goes into the target's corpus together with its fix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-all}
case "$mode" in
    replay|explore|all) ;;
    *) echo "usage: $0 [replay|explore|all]" >&2; exit 2 ;;
esac
build_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
target_seconds=${FUZZ_TARGET_SECONDS:-40}
findings_dir=${FUZZ_FINDINGS_DIR:-$build_dir/fuzz-artefacts}
src="$root/fuzz"
# name:seed corpus (relative to fuzz/, empty when the target generates its own inputs)
all_targets=(session_fuzz: file_tree_fuzz:corpus/file_tree
             peaks_fuzz:corpus/peaks state_fuzz:corpus/state
             source_fuzz:corpus/source_link)
# The longest input the exploration makes, per target (libFuzzer's -max_len). Without it libFuzzer
# takes the largest seed, and a target spends its time on long inputs whose every part is parsed
# and scanned while a short one reaches the same code. The replay runs every checked-in input whole.
max_len_of()
{
    case "$1" in
        session_fuzz)   echo 4096 ;;   # a few frames of every kind, split anywhere
        file_tree_fuzz) echo 1024 ;;   # a status document of a few nested folders and some property lines
        peaks_fuzz)     echo 1024 ;;   # a header and a few dozen points of several channels
        state_fuzz)     echo 4096 ;;   # a state of a few parameters, a rack and a routing
        source_fuzz)    echo 1024 ;;   # registrations, a few hundred samples and losses on four links
        *)              echo 4096 ;;
    esac
}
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
mkdir -p "$build_dir/fuzz-artefacts" "$build_dir/fuzz-logs" "$findings_dir"

binary_of() { find "$build_dir" -type f -name "$1" -perm -u+x | head -n 1; }

# The state target keeps the last state it accepted until the next one (see its harness):
# libFuzzer's leak check after each input would run most accepted inputs twice and stop the
# process to scan it. LeakSanitizer still checks the whole run when it ends, and fails it.
extra_options() { [ "$1" = state_fuzz ] && echo "-detect_leaks=0"; return 0; }

replay()
{
    local t name seeds bin failed=0 inputs
    for t in "${all_targets[@]}"; do
        name=${t%%:*}
        seeds=${t#*:}
        [[ " ${names[*]} " == *" $name "* ]] || continue
        if [ -z "$seeds" ]; then
            echo "fuzz replay: $name has no checked-in corpus (its inputs are generated)"
            continue
        fi
        bin=$(binary_of "$name")
        mapfile -t inputs < <(find "$src/$seeds" -type f | LC_ALL=C sort)
        [ ${#inputs[@]} -gt 0 ] || { echo "fuzz replay: $name: the corpus $seeds is empty"; continue; }
        # Files (not folders) make libFuzzer run each input once and fuzz nothing.
        # shellcheck disable=SC2046
        if "$bin" -rss_limit_mb=4096 $(extra_options "$name") "${inputs[@]}" > "$build_dir/fuzz-logs/$name-replay.log" 2>&1; then
            echo "fuzz replay: $name: all ${#inputs[@]} inputs of $seeds passed"
        else
            echo "fuzz replay: $name FAILED on the checked-in corpus (log: $build_dir/fuzz-logs/$name-replay.log)"
            grep -E "^Running: " "$build_dir/fuzz-logs/$name-replay.log" | tail -n 1 || true
            grep -E "SUMMARY:|runtime error:|ERROR:" "$build_dir/fuzz-logs/$name-replay.log" | head -n 10 || true
            failed=1
        fi
    done
    return $failed
}

explore()
{
    local t name seeds bin corpus time_limit dirs code log found=0 stamp f
    stamp="$build_dir/fuzz-logs/.explore-start"
    for t in "${all_targets[@]}"; do
        name=${t%%:*}
        seeds=${t#*:}
        [[ " ${names[*]} " == *" $name "* ]] || continue
        bin=$(binary_of "$name")
        corpus="$build_dir/fuzz-corpus/$name"
        mkdir -p "$corpus"
        time_limit=$target_seconds
        [ "$name" = session_fuzz ] && time_limit=$seconds
        dirs=("$corpus")
        [ -n "$seeds" ] && dirs+=("$src/$seeds")
        log="$build_dir/fuzz-logs/$name-explore.log"
        touch "$stamp"
        code=0
        # shellcheck disable=SC2046
        "$bin" "${dirs[@]}" -max_total_time="$time_limit" -max_len="$(max_len_of "$name")" -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$build_dir/fuzz-artefacts/$name-" $(extra_options "$name") > "$log" 2>&1 || code=$?
        tail -n 12 "$log" | grep -E "^stat::(number_of_executed_units|new_units_added|peak_rss_mb)" || true
        grep -E "^#[0-9]+[[:space:]]+DONE " "$log" | tail -n 1 || true   # its exec/s, as run here

        local artefacts=()
        while IFS= read -r -d '' f; do artefacts+=("$f"); done \
            < <(find "$build_dir/fuzz-artefacts" -maxdepth 1 -type f -name "$name-*" -newer "$stamp" -print0)

        if [ ${#artefacts[@]} -gt 0 ] || { [ $code -ne 0 ] && grep -q "INITED" "$log"; }; then
            # A finding: an input libFuzzer kept, or a failure once fuzzing ran (a leak found
            # when the process ends has no single input). Reported with its log, not failed.
            found=$((found + 1))
            [ ${#artefacts[@]} -gt 0 ] && cp "${artefacts[@]}" "$findings_dir/"
            cp "$log" "$findings_dir/"
            echo "fuzz explore: $name FOUND something within ${time_limit} s (exit $code); kept in $findings_dir:"
            for f in "${artefacts[@]}" "$log"; do echo "    $(basename "$f") ($(stat -c %s "$f") bytes)"; done
            grep -E "SUMMARY:|runtime error:|ERROR:|^    #[0-9]+ |^Base64:" "$log" | head -n 30 || true
        elif [ $code -ne 0 ]; then
            echo "fuzz explore: $name could not run (exit $code; log: $log)"
            tail -n 20 "$log"
            return 1
        else
            echo "fuzz explore: $name ran ${time_limit} s without a finding"
        fi
    done
    rm -f "$stamp"
    [ $found -eq 0 ] || echo "fuzz explore: $found finding(s) kept in $findings_dir (reported, not failing the run)"
    return 0
}

case "$mode" in
    replay)  replay ;;
    explore) explore ;;
    all)     rc=0; replay || rc=$?; explore; exit $rc ;;
esac
