#!/usr/bin/env bash
# Builds the multi-threaded core's tests with clang under a sanitiser and runs them:
#   scripts/sanitize.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer, leak checking on
#   scripts/sanitize.sh tsan   ThreadSanitizer
#   scripts/sanitize.sh asan soak [N]   builds only the soak and runs `soak --cycles N` and
#                                       `soak --quellis --cycles N` (default 100) under the sanitiser
# Each kind builds into its own folder (SANITIZE_BUILD_DIR, default build-asan / build-tsan); asan
# pointed at the fuzz build's folder (build-fuzz) reuses that build instead.
# The tests run:
#   asan  the session, stream, file-store (with the track-source manager), Quellis and end-to-end
#         tests, and the tests that create and destroy components, timers and processors: the
#         panel framework and its widgets, the unit panels, the reverb panels, the editor and its
#         tabs, the SOURCE tab
#   tsan  the session, stream, file-store, Quellis and end-to-end tests, and the editor's tests
#         (the editor's timers and dialogs meet the session's and the file store's threads)
# The component tests read the stand-in image set the build draws (the imageset target).
# Suppressions for code that is not ours are in scripts/sanitizers/. Exit status: 0 only if every
# test binary passed without a report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
mode=${2:-tests}
soak_cycles=${3:-100}
case "$mode" in
    tests|soak) ;;
    *) echo "usage: $0 asan|tsan [soak [cycles]]" >&2; exit 2 ;;
esac
case "$kind" in
    asan) flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" ;;
    tsan) flags="-fsanitize=thread -fno-omit-frame-pointer" ;;
    *) echo "usage: $0 asan|tsan [soak [cycles]]" >&2; exit 2 ;;
esac
build_dir=${SANITIZE_BUILD_DIR:-$root/build-$kind}
jobs=${JOBS:-$(nproc)}
core_tests=(session_tests stream_tests files_tests quellis_tests quellis_e2e_tests)
case "$kind" in
    asan) component_tests=(framework_tests panel_tests reverb_panel_tests editor_tests files_tab_tests) ;;
    tsan) component_tests=(editor_tests) ;;
esac
tests=("${core_tests[@]}" "${component_tests[@]}")
targets=("${tests[@]}" imageset)
if [ "$mode" = soak ]; then tests=(soak); targets=(soak); fi

# -O1 with line tables only: the sanitisers' own advice, and a cheaper compile than -O2 -g.
# Assertions stay on.
opt="-O1 -gline-tables-only"
if [ "$kind" = asan ] && grep -q '^FERROLUX_FUZZ:BOOL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null; then
    # A fuzz build (scripts/fuzz.sh) compiles our code under the same two sanitisers and builds
    # the core's tests under them too: reuse it as it is (CI does, to compile everything once).
    echo "$kind: reusing the fuzz build in $build_dir"
else
    CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags"
fi
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"

supp="$root/scripts/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:history_size=4:suppressions=$supp/tsan.supp:exitcode=66"

# Nothing a test runs may touch the user's own folders: every application folder lies in the build tree.
scratch="$build_dir/test-home"
export FERROLUX_USER_DATA_DIR="$scratch/user" FERROLUX_COMMON_DATA_DIR="$scratch/common" \
       FERROLUX_DESKTOP_DIR="$scratch/desktop" FERROLUX_DOWNLOAD_DIR="$scratch/downloads" \
       FERROLUX_HOME_DIR="$scratch/home"
mkdir -p "$FERROLUX_USER_DATA_DIR" "$FERROLUX_COMMON_DATA_DIR" "$FERROLUX_DESKTOP_DIR" \
         "$FERROLUX_DOWNLOAD_DIR" "$FERROLUX_HOME_DIR"

image_tests="${component_tests[*]}"
logs="$build_dir/sanitize-logs"
rm -rf "$logs"
mkdir -p "$logs"

run_all() {
    local failed=0
    for t in "${tests[@]}"; do
        local bin
        bin=$(find "$build_dir" -type f -name "$t" -perm -u+x | head -n 1)
        local runs=("--gtest_brief=1")
        # The soak runs once per mode; its summary line goes to the terminal as well.
        [ "$t" = soak ] && runs=("--cycles $soak_cycles" "--quellis --cycles $soak_cycles")

        for args in "${runs[@]}"; do
            local name=$t
            case "$args" in --quellis*) name=soak-quellis ;; esac
            # One test binary at a time: the sanitised binaries are slow, and timing-tolerant tests
            # should not also compete with each other for the cores.
            # The component tests find their images where ctest points them: the drawn image set.
            local common=$FERROLUX_COMMON_DATA_DIR started=$SECONDS
            [[ " $image_tests " == *" $t "* ]] && common="$build_dir/imageset"
            # shellcheck disable=SC2086
            if FERROLUX_COMMON_DATA_DIR="$common" "$bin" $args >"$logs/$name.log" 2>&1 \
               && ! grep -qE "^(==[0-9]+==ERROR|WARNING: ThreadSanitizer|SUMMARY: (Address|Leak|Thread|UndefinedBehavior)Sanitizer)|runtime error:" "$logs/$name.log"; then
                echo "$kind: $name passed ($((SECONDS - started)) s)"
            else
                echo "$kind: $name FAILED after $((SECONDS - started)) s (log: $logs/$name.log)"
                grep -E "SUMMARY:|runtime error:|\[  FAILED  \]" "$logs/$name.log" | sort | uniq -c | head -n 20 || true
                failed=1
            fi

            grep -E "^soak summary:" "$logs/$name.log" || true
        done
    done
    return $failed
}

if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    # The function goes in as text: xvfb-run is a POSIX sh script, and dash drops the environment
    # entries through which bash exports functions.
    export kind build_dir logs soak_cycles image_tests
    export tests_list="${tests[*]}"
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c \
        "$(declare -f run_all)"'
         tests=($tests_list); openbox >/dev/null 2>&1 & wm=$!; sleep 1; run_all; rc=$?; kill $wm 2>/dev/null; exit $rc'
else
    run_all
fi
