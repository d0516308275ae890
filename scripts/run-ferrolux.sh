#!/usr/bin/env bash
# Starts the Ferrolux standalone program logged in and streaming against the local stand-ins.
#
#   scripts/run-ferrolux.sh [--for SECONDS]
#
# The stand-in website and audio server run on ephemeral loopback ports with a credential drawn
# for this run only (handed to them and to Ferrolux through the environment). The program's data
# folders are build/demo/. Without a sound card and without a running JACK server, a private JACK
# server on its dummy backend plays the audio. Once connected, the script puts the server's first
# file on the first channels (SOURCE tab, a double-click in the file tree) and presses play, with
# the mouse pointer as a user would; the server plays the file back. The program tells the script
# where its buttons are and what it plays through a report file (FERROLUX_DEMO_REPORT, kept in
# build/demo/logs/): each click goes to where the program says the target is, and only once the
# program sees the pointer over that target. With a display the program then runs until you close
# it; without one it runs under its own virtual screen for --for seconds (default 8) once it
# streams, saves a screenshot to build/demo/ferrolux.png and is closed with SIGINT. The exit code
# is the program's, or 1 when it never streamed or what came back was silence (an RMS level
# below -60 dBFS over a whole second).
# BUILD_DIR and BUILD_TYPE select the build (default build/, Debug); FERROLUX_DEMO_SERVER_OPTIONS
# adds options to the stand-in audio server (the demo's tests use it).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
build_type=${BUILD_TYPE:-Debug}
seconds=8
timed=

while [ $# -gt 0 ]; do
    case "$1" in
        --for) seconds=${2:-}; timed=yes; shift 2 ;;
        *) echo "usage: scripts/run-ferrolux.sh [--for SECONDS]" >&2; exit 2 ;;
    esac
done

case "$seconds" in
    ''|*[!0-9]*) echo "--for takes a whole number of seconds" >&2; exit 2 ;;
esac

# Without a display the whole run moves onto a private virtual screen with a window manager.
if [ -z "${DISPLAY:-}" ] && [ -z "${FERROLUX_DEMO_HEADLESS:-}" ]; then
    command -v xvfb-run > /dev/null || { echo "no display and no xvfb-run: run scripts/install-deps.sh" >&2; exit 1; }
    export FERROLUX_DEMO_HEADLESS=1
    exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" --for "$seconds"
fi

headless=${FERROLUX_DEMO_HEADLESS:-}
[ -n "$headless" ] && timed=yes
program=${FERROLUX_STANDALONE:-$build_dir/Client/Ferrolux/Ferrolux_artefacts/$build_type/Standalone/Ferrolux}
website_bin="$build_dir/tools/standins/standin-website"
server_bin="$build_dir/tools/standins/standin-server"
images="$build_dir/imageset"
demo=${FERROLUX_DEMO_DIR:-$build_dir/demo}

for f in "$program" "$website_bin" "$server_bin"; do
    [ -x "$f" ] || { echo "missing $f: build first (scripts/build.sh)" >&2; exit 1; }
done

[ -d "$images" ] || { echo "missing the generated image set $images: build first" >&2; exit 1; }

pids=()
logs="$demo/logs"

# The demo's data folders; the stand-ins' and the program's output goes to its logs folder.
rm -rf "$demo/user" "$demo/desktop" "$demo/downloads" "$demo/home" "$demo/logs" "$demo/ferrolux.png"
mkdir -p "$demo/user" "$demo/desktop" "$demo/downloads" "$demo/home" "$logs" || { echo "cannot create $demo" >&2; exit 1; }

stop_all()
{
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null
    done

    for pid in "${pids[@]}"; do
        wait "$pid" 2> /dev/null
    done

    pids=()
}

fail()
{
    echo "run-ferrolux: $1" >&2
    [ -n "${2:-}" ] && [ -f "$2" ] && tail -n 20 "$2" >&2
    stop_all
    exit 1
}

trap '[ -n "${ferrolux:-}" ] && kill -INT "$ferrolux" 2> /dev/null; stop_all; exit 130' INT TERM

# Waits up to $2 seconds for a line matching $3 in file $1; prints the line.
wait_for_line()
{
    local file=$1 limit=$2 pattern=$3 i
    for ((i = 0; i < limit * 10; i++)); do
        if grep -m1 -E "$pattern" "$file" 2> /dev/null; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

credential="demo:$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
password_b64=$(head -c 12 /dev/urandom | base64)

# The stand-ins
FERROLUX_WEBSITE_CREDENTIAL="$credential" "$website_bin" > "$logs/website.log" 2>&1 &
pids+=($!)
site_line=$(wait_for_line "$logs/website.log" 10 "^stand-in website at ") || fail "the stand-in website did not start" "$logs/website.log"
site_url=${site_line#stand-in website at }
echo "stand-in website: $site_url (local stand-in, not the real website)"

# shellcheck disable=SC2086
"$server_bin" --file-store ${FERROLUX_DEMO_SERVER_OPTIONS:-} > "$logs/server.log" 2>&1 &
pids+=($!)
server_line=$(wait_for_line "$logs/server.log" 10 "^stand-in audio server on ") || fail "the stand-in audio server did not start" "$logs/server.log"
server_port=$(sed -E 's/.*127\.0\.0\.1:([0-9]+),.*/\1/' <<< "$server_line")
server_rest=${server_line#*, }
echo "stand-in audio server: 127.0.0.1:$server_port, $server_rest"

# The demo account
cat > "$demo/user/user.xml" << EOF
<?xml version="1.0" encoding="UTF-8"?>
<UserSettings email="demo@example.org" password="$password_b64" setServerAddr="yes" serverAddr="127.0.0.1"
              serverPort="$server_port" showWizard="no" showReferralSurvey="no" referralSource="skipped"
              referralSourceSent="yes" logToFile="yes" logFileName="$demo/desktop/ferrolux.log"/>
EOF

# Audio: a sound card, a running JACK server, or a private JACK server on its dummy backend
has_card=no
[ -s /proc/asound/cards ] && ! grep -q "no soundcards" /proc/asound/cards && has_card=yes

if [ "$has_card" = yes ]; then
    echo "audio: sound card"
elif command -v jack_lsp > /dev/null && jack_lsp > /dev/null 2>&1; then
    echo "audio: running JACK server"
else
    command -v jackd > /dev/null || fail "no sound card and no jackd: run scripts/install-deps.sh"
    export JACK_DEFAULT_SERVER="ferrolux-demo-$$"
    # Long periods: a non-realtime server on a busy machine is late now and then, and the
    # program pauses the stream (and stops the server's playback) when no block has come for
    # three block lengths; 8192 frames (the most JACK takes) make that 512 ms.
    jackd --no-realtime -d dummy -r 48000 -p 8192 > "$logs/jack.log" 2>&1 &
    pids+=($!)

    for ((i = 0; i < 100; i++)); do
        jack_lsp > /dev/null 2>&1 && break
        sleep 0.1
    done

    jack_lsp > /dev/null 2>&1 || fail "the JACK dummy backend did not start" "$logs/jack.log"
    echo "audio: no sound card, JACK dummy backend at 48000 Hz"
fi

# Ferrolux itself
if [ -n "$headless" ] && command -v openbox > /dev/null; then
    openbox > /dev/null 2>&1 &
    pids+=($!)
    sleep 0.5
fi

report="$logs/demo-report.txt"
FERROLUX_WEBSITE_BASE="$site_url" FERROLUX_WEBSITE_CREDENTIAL="$credential" FERROLUX_CONNECT_AT_START=1 \
FERROLUX_USER_DATA_DIR="$demo/user" FERROLUX_COMMON_DATA_DIR="$images" FERROLUX_DESKTOP_DIR="$demo/desktop" \
FERROLUX_DOWNLOAD_DIR="$demo/downloads" FERROLUX_HOME_DIR="$demo/home" FERROLUX_DEMO_REPORT="$report" \
    "$program" > "$logs/ferrolux.log" 2>&1 &
ferrolux=$!

wait_for_line "$logs/website.log" 60 "^POST /?wp-json/xqj/v1/user \(demo@example.org\) -> 200" > /dev/null \
    || { kill "$ferrolux" 2> /dev/null; fail "Ferrolux did not log in at the stand-in website" "$logs/website.log"; }
echo "Ferrolux: logged in as demo@example.org"

wait_for_line "$logs/server.log" 60 "^CONN_REQ from demo@example.org .*: granted" > /dev/null \
    || { kill "$ferrolux" 2> /dev/null; fail "the stand-in audio server did not grant Ferrolux's connection" "$logs/server.log"; }

# The standalone program has no audio of its own: it streams what the server plays. So the
# script does what a user would: on the SOURCE tab it double-clicks the file tree's first audio
# file, which puts it on the first channels, and presses play. Where each of those is comes from
# the program's report: "target <name> <x> <y> <width> <height>" in pixels of its window.
window=

find_window()
{
    local i
    for ((i = 0; i < 100; i++)); do
        kill -0 "$ferrolux" 2> /dev/null || return 1
        window=$(timeout 5 xdotool search --all --onlyvisible --pid "$ferrolux" --name "^Ferrolux$" 2> /dev/null | head -n 1)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    return 1
}

# The report's line for target $1 as "x y width height"; empty while the program shows none.
target_of()
{
    sed -n "s/^target $1 \([0-9-]* [0-9-]* [0-9]* [0-9]*\)$/\1/p" "$report" 2> /dev/null | head -n 1
}

# What the program last said was under the pointer.
pointer_over()
{
    sed -n 's/^pointer //p' "$report" 2> /dev/null | head -n 1
}

is_pointer_over() { [ "$(pointer_over)" = "$1" ]; }

# Runs "$2..." every 0.1 s until it succeeds, at most $1 times; fails if it never did.
poll_until()
{
    local tries=$1 i
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# True while the report shows the play button down.
is_playing()
{
    [ "$(sed -n 's/^playing //p' "$report" 2> /dev/null | head -n 1)" = 1 ]
}

# The report's level line as "dBFS n" (n counts the seconds measured); empty before the first.
level_line()
{
    sed -n 's/^level //p' "$report" 2> /dev/null | head -n 1
}

# Clicks $2 times on target $1: waits up to 10 s for the program to show it, moves the pointer to
# its middle and clicks once the program sees the pointer over it. On failure, failed_step says why.
click_target()
{
    local name=$1 count=$2 rect= i x y w h cx cy WIDTH= HEIGHT=
    for ((i = 0; i < 100; i++)); do
        rect=$(target_of "$name")
        [ -n "$rect" ] && break
        sleep 0.1
    done
    [ -n "$rect" ] || { failed_step="the program shows no \"$name\" (its report: $(tr '\n' ';' < "$report" 2> /dev/null))"; return 1; }
    read -r x y w h <<< "$rect"
    cx=$((x + w / 2))
    cy=$((y + h / 2))

    eval "$(timeout 5 xdotool getwindowgeometry --shell "$window" 2> /dev/null | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
    [ -n "$WIDTH" ] && [ -n "$HEIGHT" ] || { failed_step="the program's window has no size"; return 1; }
    if [ "$cx" -lt 0 ] || [ "$cy" -lt 0 ] || [ "$cx" -ge "$WIDTH" ] || [ "$cy" -ge "$HEIGHT" ]; then
        failed_step="the program places \"$name\" at $x,$y (${w}x$h), outside its ${WIDTH}x$HEIGHT window"
        return 1
    fi

    timeout 5 xdotool mousemove --window "$window" "$cx" "$cy" 2> /dev/null
    if ! poll_until 30 is_pointer_over "$name"; then
        failed_step="\"$name\" is not where the program says: the pointer at $cx,$cy of its window is over \"$(pointer_over)\""
        return 1
    fi

    timeout 5 xdotool click --repeat "$count" --delay 120 1 2> /dev/null
}

# The step that failed, for the "not streaming" line.
failed_step=

stream_a_file()
{
    local attempt line

    command -v xdotool > /dev/null || { failed_step="no xdotool to press the buttons: run scripts/install-deps.sh"; return 1; }
    find_window || { failed_step="the program's window did not appear within 10 s"; return 1; }

    # The SOURCE tab, then a double-click on the first audio file of the tree; the server hears
    # of it in the channel setup. Under load on the virtual display, now and then none of a
    # click's events reaches the program (a log of every mouse event it handles shows no button
    # going down): a click that changed nothing is made again, as a user would, three times at most.
    for ((attempt = 0; attempt < 3; attempt++)); do
        click_target sourceTab 1 || return 1
        sleep 0.5
        click_target firstFile 2 || continue
        line=$(wait_for_line "$logs/server.log" 5 "^CHANNEL_CONFIG: ch1 ") && break
    done

    [ -n "$line" ] || { failed_step="no server file reached a channel after three double-clicks on the SOURCE tab${failed_step:+ (last: $failed_step)}"; return 1; }

    # Play toggles: pressed again only while the program shows it up.
    for ((attempt = 0; attempt < 3; attempt++)); do
        click_target play 1 || return 1
        poll_until 30 is_playing && break
    done

    is_playing || { failed_step="play was pressed three times and the program never showed it down"; return 1; }
    wait_for_line "$logs/server.log" 10 "^START_PLAYBACK " > /dev/null \
        || { failed_step="play is down but the server heard no START_PLAYBACK within 10 s"; return 1; }

    return 0
}

# Waits for the level of a whole second measured after this call (at most 5 s); prints "dBFS".
fresh_level()
{
    local start now i
    start=$(level_line)
    start=${start##* }
    for ((i = 0; i < 50; i++)); do
        now=$(level_line)
        # Two seconds on: the first may have begun before this call.
        if [ -n "$now" ] && [ "${now##* }" -ge $((${start:-0} + 2)) ]; then
            echo "${now%% *}"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Why the audio may have stopped, from the program's log: its stream pauses (and the server's
# playback stops) when the audio device delivers no block for a while.
audio_pauses()
{
    local n
    n=$(grep -c " audio pause" "$demo/desktop/ferrolux.log" 2> /dev/null)
    [ "${n:-0}" -gt 0 ] && echo "; the program paused the stream $n time(s): its audio device stalled"
}

# True for a level (dBFS, or -inf) below -60 dBFS.
is_silence()
{
    [ "$1" = "-inf" ] || awk -v l="$1" 'BEGIN { exit !(l + 0 < -60) }'
}

streaming=

if stream_a_file; then
    # Packets back once playing: the server's once-a-second summaries after START_PLAYBACK.
    for ((i = 0; i < 300; i++)); do
        kill -0 "$ferrolux" 2> /dev/null || break
        streaming=$(sed -n '/^START_PLAYBACK /,$p' "$logs/server.log" | grep -E "^AUDIO: [0-9]+ packets in, [1-9][0-9]* back" | tail -n 1)
        [ -n "$streaming" ] && break
        sleep 0.1
    done

    [ -n "$streaming" ] || failed_step="no audio came back within 30 s of play"
fi

kill -0 "$ferrolux" 2> /dev/null || { wait "$ferrolux"; fail "Ferrolux ended early (exit $?)" "$logs/ferrolux.log"; }

silent=
if [ -n "$streaming" ]; then
    packets=$(sed -E 's/^AUDIO: ([0-9]+) packets in, ([0-9]+) back.*/\1 packets out, \2 back/' <<< "$streaming")
    level=$(fresh_level) || level=
    if [ -z "$level" ]; then
        echo "Ferrolux: connected to \"Halvorin\", packets came back ($packets) but the program reported no level (logs in ${logs#"$root"/})"
        silent=yes
    elif is_silence "$level"; then
        echo "Ferrolux: connected to \"Halvorin\", silence came back ($packets, level $level dBFS RMS$(audio_pauses))"
        silent=yes
    else
        echo "Ferrolux: connected to \"Halvorin\", streaming ($packets, level $level dBFS RMS)"
    fi
else
    echo "Ferrolux: connected to \"Halvorin\", not streaming ($failed_step; logs in ${logs#"$root"/})"
fi

if [ -n "$timed" ]; then
    sleep "$seconds"
    # Still playing at the end: the level of the last whole second.
    if [ -n "$streaming" ] && [ -z "$silent" ]; then
        level=$(fresh_level) || level=
        if [ -n "$level" ] && ! is_silence "$level"; then
            echo "Ferrolux: still streaming after $seconds s (level $level dBFS RMS)"
        else
            echo "Ferrolux: silence after $seconds s (level ${level:-unknown} dBFS RMS$(audio_pauses))"
            silent=yes
        fi
    fi
    if import -window root "$demo/ferrolux.png" 2> "$logs/import.log"; then
        echo "screenshot: ${demo#"$root"/}/ferrolux.png"
    else
        echo "screenshot failed: $(head -n 1 "$logs/import.log")" >&2
    fi
    kill -INT "$ferrolux" 2> /dev/null
fi

wait "$ferrolux"
code=$?
stop_all
echo "Ferrolux closed (exit $code); stand-ins stopped"

# A demo that never streamed, or got silence back, has failed even when the program ended well.
{ [ -z "$streaming" ] || [ -n "$silent" ]; } && [ "$code" -eq 0 ] && code=1
exit "$code"
