#!/usr/bin/env bash
# Runs the main job for 5 seconds with a scratch HOME and checks what it printed and saved.
#   check-demo.sh <run-ferrolux.sh> <demo folder> [tone|silence]
# tone (the default): the demo streams the stand-in's tone and reports its level, about -6 dBFS
# RMS, at the start and after the 5 seconds. silence: the stand-in server returns everything at
# gain 0; the demo must say so and fail.
set -uo pipefail
script=$1
demo=$2
mode=${3:-tone}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$demo"

server_options=
[ "$mode" = silence ] && server_options="--empty-rack-gain 0"
out=$(HOME="$scratch" FERROLUX_DEMO_DIR="$demo" FERROLUX_DEMO_SERVER_OPTIONS="$server_options" "$script" --for 5 2>&1)
code=$?
echo "$out"

level='(-?[0-9]+\.[0-9]) dBFS RMS'
expected=(
    '^stand-in website: http://127\.0\.0\.1:[0-9]+/ \(local stand-in, not the real website\)$'
    '^stand-in audio server: 127\.0\.0\.1:[0-9]+, 10 units, file store$'
    '^audio: '
    '^Ferrolux: logged in as demo@example\.org$'
)
if [ "$mode" = silence ]; then
    expected+=('^Ferrolux: connected to "Halvorin", silence came back \([0-9]+ packets out, [1-9][0-9]* back, level -inf dBFS RMS(; [^)]*)?\)$')
else
    expected+=("^Ferrolux: connected to \"Halvorin\", streaming \\([0-9]+ packets out, [1-9][0-9]* back, level $level\\)\$"
               "^Ferrolux: still streaming after 5 s \\(level $level\\)\$")
fi
expected+=('^screenshot: .*ferrolux\.png$'
           '^Ferrolux closed \(exit 0\); stand-ins stopped$')

line=0
mapfile -t lines <<< "$out"

for pattern in "${expected[@]}"; do
    while [ $line -lt ${#lines[@]} ] && ! grep -qE "$pattern" <<< "${lines[line]}"; do
        line=$((line + 1))
    done

    if [ $line -ge ${#lines[@]} ]; then
        echo "check-demo: missing, in order: $pattern" >&2
        exit 1
    fi

    line=$((line + 1))
done

[ -s "$demo/ferrolux.png" ] || { echo "check-demo: no screenshot at $demo/ferrolux.png" >&2; exit 1; }

if [ "$mode" = silence ]; then
    [ $code -ne 0 ] || { echo "check-demo: run-ferrolux.sh passed a run in which silence came back" >&2; exit 1; }
    echo "check-demo: silence reported and the run failed (exit $code), screenshot $(stat -c %s "$demo/ferrolux.png") bytes"
    exit 0
fi

[ $code -eq 0 ] || { echo "check-demo: run-ferrolux.sh exited with $code" >&2; exit 1; }

# The tone is a 0.7 sine on each channel (with a little noise): -6.1 dBFS RMS over a second that
# it fills (the first second measured may still hold some of the stream's start).
l=$(grep -E "^Ferrolux: still streaming after" <<< "$out" | grep -oE -- '-?[0-9]+\.[0-9]')
awk -v l="$l" 'BEGIN { exit !(l >= -7 && l <= -5) }' \
    || { echo "check-demo: the tone came back at $l dBFS RMS, not about -6.1" >&2; exit 1; }
echo "check-demo: all lines present, screenshot $(stat -c %s "$demo/ferrolux.png") bytes"
