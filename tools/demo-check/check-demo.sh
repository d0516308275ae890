#!/usr/bin/env bash
# Runs the main job for 5 seconds with a scratch HOME and checks what it printed and saved.
#   check-demo.sh <run-ferrolux.sh> <demo folder>
set -uo pipefail
script=$1
demo=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$demo"

out=$(HOME="$scratch" FERROLUX_DEMO_DIR="$demo" "$script" --for 5 2>&1)
code=$?
echo "$out"

expected=(
    '^stand-in website: http://127\.0\.0\.1:[0-9]+/ \(local stand-in, not the real website\)$'
    '^stand-in audio server: 127\.0\.0\.1:[0-9]+, 10 units, file store$'
    '^audio: '
    '^Ferrolux: logged in as demo@example\.org$'
    '^Ferrolux: connected to "Halvorin", streaming \([0-9]+ packets out, [1-9][0-9]* back\)$'
    '^screenshot: .*ferrolux\.png$'
    '^Ferrolux closed \(exit 0\); stand-ins stopped$'
)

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
[ $code -eq 0 ] || { echo "check-demo: run-ferrolux.sh exited with $code" >&2; exit 1; }
echo "check-demo: all lines present, screenshot $(stat -c %s "$demo/ferrolux.png") bytes"
