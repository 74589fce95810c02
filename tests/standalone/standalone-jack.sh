#!/usr/bin/env bash
# Starts a JACK server of its own with the dummy driver (no sound card needed), starts the
# stand-alone application on it with its audio settings set to JACK, and has a probe client play a
# click through it: the click must come back with the default echo, 4811 samples (100.2 ms at
# 48 kHz) after it. Then quits both.
#   standalone-jack.sh PATH/TO/Vexil\ Delay PATH/TO/vexil_jack_probe
set -euo pipefail

app="$1"
probe="$2"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$0" "$@"
fi

home=$(mktemp -d)
app_pid=""
jack_pid=""
cleanup() {
    for pid in "$app_pid" "$jack_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$home"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in jackd app; do
        echo "--- $log output ---"
        cat "$home/$log.log" 2>/dev/null || true
    done
    exit 1
}

# A server name of its own, so that tests running at the same time, or a user's server, are
# never touched; every JACK client started below finds it through JACK_DEFAULT_SERVER.
export JACK_DEFAULT_SERVER="vexil-test-$$"
export JACK_NO_START_SERVER=1
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 -C 2 -P 2 >"$home/jackd.log" 2>&1 &
jack_pid=$!
jack_wait --server "$JACK_DEFAULT_SERVER" --wait --timeout 20 >/dev/null || fail "the JACK server did not start"

# The application's audio settings, as its settings dialog saves them: JACK, the dummy system
# ports both ways, and the input not muted (it is muted by default against feedback).
mkdir -p "$home/.config"
cat >"$home/.config/Vexil Delay.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256" audioDeviceInChans="11"
                 audioDeviceOutChans="11"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
SETTINGS

source "$(dirname "$0")/offline-app.sh"
start_offline_app "$home" "$home/app.log" "$app"

"$probe" "Vexil Delay" 4811 || fail "the application did not play the click through JACK"
kill -0 "$app_pid" 2>/dev/null || fail "the application exited"
echo "JACK ports of \"Vexil Delay\": $(jack_lsp --server "$JACK_DEFAULT_SERVER" "Vexil Delay" | tr '\n' ' ')"

kill -INT "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the application exited with status $status when asked to quit"
echo "the stand-alone application played through JACK and quit cleanly"
