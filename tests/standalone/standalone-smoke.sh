#!/usr/bin/env bash
# Starts the stand-alone application on the (virtual) screen, checks that its window opens around
# the editor at 1180 x 760 and carries the application icon, then closes it.
#   standalone-smoke.sh PATH/TO/Vexil\ Delay
set -euo pipefail

app="$1"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$0" "$@"
fi

# A private home: the application keeps its settings file there.
home=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT

# Nothing the test starts ever leaves the machine.
source "$(dirname "$0")/offline-app.sh"
start_offline_app "$home" "$home/app.log" "$app"
pid=$app_pid

fail() {
    echo "FAIL: $*"
    echo "--- application output ---"
    cat "$home/app.log"
    exit 1
}

# The window's title is set as UTF-8, which `xwininfo -name` does not match; the tree lists it.
find_window() {
    xwininfo -root -tree 2>/dev/null | awk '/"Vexil Delay": \(/ { print $1; exit }'
}

window=""
for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || fail "the application exited before its window opened"
    window=$(find_window)
    if [ -n "$window" ] && xwininfo -id "$window" | grep -q "Map State: IsViewable"; then
        break
    fi
    window=""
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled \"Vexil Delay\" appeared within 20 s"

# Let the window settle, then measure it.
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the application exited after opening its window"
info=$(xwininfo -id "$window")
width=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
height=$(awk '/^ *Height:/ { print $2 }' <<<"$info")

# The window is the editor inside JUCE's own frame: a 4 px resize border all round and the 26 px
# title bar, and, when the wrapper mutes the audio input against feedback, its 30 px notice.
frame_w=8
frame_h=$((8 + 26))
notice=30
if [ "$width" -ne $((1180 + frame_w)) ]; then
    fail "window is $width px wide, expected $((1180 + frame_w)) for a 1180 px editor"
fi
if [ "$height" -ne $((760 + frame_h)) ] && [ "$height" -ne $((760 + frame_h + notice)) ]; then
    fail "window is $height px high, expected $((760 + frame_h)) or $((760 + frame_h + notice)) for a 760 px editor"
fi

# The icon's first two numbers are its width and height.
icon=$(xprop -id "$window" -len 16 -f _NET_WM_ICON 32c _NET_WM_ICON)
grep -q "= 256, 256" <<<"$icon" || fail "the window has no 256 x 256 icon: $icon"

# Quit as the desktop would ask (JUCE's application quits on SIGINT), so that the shutdown runs
# too: editor and processor torn down and, in a sanitizer build, the leak check at exit. A crash
# or a sanitizer finding on the way out shows as a non-zero status.
kill -INT "$pid"
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the application was still running 30 s after SIGINT"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the application exited with status $status when asked to quit"

echo "stand-alone window ${width} x ${height} (editor 1180 x 760), icon 256 x 256, quit cleanly"
