#!/usr/bin/env bash
# The standalone program end to end on the test display: a private JACK server on the dummy
# backend, a temporary home, the window found and driven with xdotool and closed by the window
# manager (wmctrl) while the output-device dialog is open. Exit code 77 means "skipped".
set -u
program=$1
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ -n "${DISPLAY:-}" ] || skip "needs a display"
for tool in jackd jack_lsp xdotool wmctrl; do
    command -v "$tool" >/dev/null || skip "needs $tool"
done
wmctrl -m >/dev/null 2>&1 || skip "needs a window manager (the test command starts openbox)"

scratch=$(mktemp -d)
jack_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

export HOME="$scratch/home" FERROLUX_USER_DATA_DIR="$scratch/home/user" FERROLUX_COMMON_DATA_DIR="$scratch/home/common"
mkdir -p "$FERROLUX_USER_DATA_DIR" "$FERROLUX_COMMON_DATA_DIR"
# A returning user: the first-start survey's dialog would hold the window's buttons.
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<UserSettings showWizard="no" showReferralSurvey="no"/>' \
    > "$FERROLUX_USER_DATA_DIR/user.xml"
# A server of our own, so that tests running side by side never share one.
export JACK_DEFAULT_SERVER="ferrolux-e2e-$$"
settings="$FERROLUX_USER_DATA_DIR/Ferrolux.settings"

jackd --no-realtime -d dummy -r 48000 -p 512 >"$scratch/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 1 100); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp >/dev/null 2>&1 || { cat "$scratch/jackd.log"; skip "the JACK dummy server did not start"; }

# Waits for a top-level window with exactly this title; prints its id.
wait_for_window() {
    for _ in $(seq 1 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# The window manager may draw a border around the window, moving the client a few pixels in.
near() { local d=$(( $1 - $2 )); [ "${d#-}" -le 4 ]; }

geometry() { xdotool getwindowgeometry --shell "$1"; }

# Starts the program and waits for its window; sets app_pid, window, X, Y, WIDTH, HEIGHT.
start_program() {
    "$program" >"$scratch/program-$1.log" 2>&1 &
    app_pid=$!
    window=$(wait_for_window Ferrolux) || { cat "$scratch/program-$1.log"; fail "no window \"Ferrolux\" (run $1)"; }
    sleep 0.5
    eval "$(geometry "$window")"
}

# Closes the main window through the window manager and waits for a clean exit.
close_program() {
    wmctrl -i -c "$window" || fail "wmctrl could not close the window"
    for _ in $(seq 1 200); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after the close request"
    wait "$app_pid"
    rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || { cat "$scratch/program-$1.log"; fail "exit code $rc (run $1)"; }
}

setting() { sed -n "s/.*<VALUE name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$settings"; }

#---- first start: centred, playing on JACK, the dialog opens on mouse-down
start_program 1
read -r screen_w screen_h < <(xdotool getdisplaygeometry)   # no panels under a bare openbox
want_x=$(( screen_w / 2 - WIDTH / 2 )); want_y=$(( screen_h / 2 - HEIGHT / 2 ))
near "$X" "$want_x" && near "$Y" "$want_y" || fail "first start at $X,$Y; centred would be $want_x,$want_y"

ports=$(jack_lsp | grep -c '^Ferrolux:out_')
[ "$ports" -eq 2 ] || { jack_lsp; fail "JACK lists $ports output ports of the program"; }

xdotool mousemove --window "$window" $(( WIDTH - 200 + 55 )) 14 mousedown 1
dialog=$(wait_for_window "Audio Output Devices") || fail "the output-device dialog did not open on mouse-down"
xdotool mouseup 1

#---- the window manager's close request with the dialog open ends the program cleanly
close_program 1
[ -f "$settings" ] || fail "no settings file at $settings"
[ -e "$HOME/.app" ] && fail "the program wrote $HOME/.app, outside its data folder"
for key in windowX windowY filterState shouldMuteInput; do
    [ -n "$(setting "$key")" ] || fail "\"$key\" missing from the settings"
done
grep -q 'name="audioSetup"' "$settings" || fail "\"audioSetup\" missing from the settings"
near "$(setting windowX)" "$X" && near "$(setting windowY)" "$Y" || fail "stored $(setting windowX),$(setting windowY), window was at $X,$Y"

#---- second start: at the stored position
sed -i -e "s/name=\"windowX\" val=\"[^\"]*\"/name=\"windowX\" val=\"40\"/" \
       -e "s/name=\"windowY\" val=\"[^\"]*\"/name=\"windowY\" val=\"30\"/" "$settings"
start_program 2
near "$X" 40 && near "$Y" 30 || fail "second start at $X,$Y instead of the stored 40,30"
close_program 2
echo "standalone end to end: passed"
