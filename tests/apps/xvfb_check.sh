#!/usr/bin/env bash
# The applet under a real X server (Xvfb): text copied by a second process is
# spoken, a second start is refused, a double click on the desktop icon opens
# Properties (screenshot saved), SIGTERM ends the applet and saves its
# settings; with the fakes, a start that finds no mode ends with 1 and saves
# nothing.  Usage:
#   xvfb_check.sh APPLET SCREENSHOT                 with the speech fakes
#   xvfb_check.sh APPLET SCREENSHOT PRL_REG PRL_REGSVR ENGINE VOICE_REG VOICE_DIR
#                                                   with the engine library
#                                                   registered, into a WAV file
set -euo pipefail
applet=$1
screenshot=$2
engine=""
[ $# -ge 7 ] && engine=yes
source "$(dirname "$0")/xvfb_common.sh" prl-xvfb
fail() {
  echo "FAIL: $*"
  echo "--- applet output:"; cat "$work/applet.log" || true
  echo "--- user store:"; cat "$work/user.reg" 2>/dev/null || true
  exit 1
}

start_xvfb 60
export PRL_CLIPFAKE_SPOKEN="$work/spoken" PRL_CLIPFAKE_SHOT="$screenshot"
rm -f "$screenshot"
if [ -n "$engine" ]; then
  register_engine "$3" "$4" "$5" "$6" "$7"
  export PRL_CLIPFAKE_WAV="$work/out.wav"
fi

"$applet" >"$work/applet.log" 2>&1 &
app_pid=$!
wait_for 60 grep -q "running in desktop mode" "$work/applet.log" || fail "the applet did not start in desktop mode"

"$applet" >"$work/second.log" 2>&1 || fail "a second start did not end with 0"
grep -q "This applet is already running." "$work/second.log" || fail "a second start did not say so"

# The copying program holds the clipboard until the text was spoken.
"$applet" --copy "Hello from another program" 600000 &
copy_pid=$!
helper_pids=$copy_pid
if [ -n "$engine" ]; then
  wait_for 120 grep -q "state speaking" "$work/applet.log" || fail "copied text was not spoken"
  wait_for 120 sh -c "grep -A1 'state speaking' '$work/applet.log' | grep -q 'state idle'" || fail "no AudioStop after AudioStart"
  size=$(stat -c %s "$work/out.wav" 2>/dev/null || echo 0)
  [ "$size" -gt 16044 ] || fail "the WAV file holds no speech ($size bytes)"
else
  wait_for 60 grep -q "Hello from another program flags=0" "$work/spoken" || fail "copied text was not spoken"
fi
stop "$copy_pid"
helper_pids=""

wait_for 60 sh -c "xdotool search --onlyvisible --name '^Speech Clipboard\$' | grep -q ." || fail "no desktop icon window"
window=$(xdotool search --onlyvisible --name '^Speech Clipboard$' | head -n 1)
# A double click that a loaded server spreads too far apart is given again.
for attempt in 1 2 3 4 5; do
  xdotool mousemove --window "$window" 12 12 click --repeat 2 --delay 60 1
  wait_for 20 grep -q "dialog shown: Speech Clipboard Properties" "$work/applet.log" && break
done
grep -q "dialog shown: Speech Clipboard Properties" "$work/applet.log" || fail "Properties did not open"
wait_for 60 sh -c "xdotool search --name '^Speech Clipboard Properties\$' | grep -q ." || fail "no Properties window on the server"
wait_for 60 test -s "$screenshot" || fail "no screenshot"

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "SIGTERM ended the applet with $status"
grep -q "ended with 0, 0 objects alive" "$work/applet.log" || fail "objects left alive"
if [ -n "$engine" ]; then
  saved=$("$3" get 'HKCU\Software\Kestrel-Parlora AB\Parlora 470\Clipboard' ModeID)
  [ "$saved" = "{5b3e7a20-4c2d-11d4-9e21-00a0c93f6b10}" ] || fail "the mode in use was not saved ($saved)"
fi
grep -qi '"AutoActivate"="1"' "$work/user.reg" || fail "settings not saved"
grep -qi '"ModeID"=' "$work/user.reg" || fail "mode not saved"
if [ -z "$engine" ]; then
  # A failed start: the message, status 1, nothing saved.
  cp "$work/user.reg" "$work/user.before"
  status=0
  PRL_CLIPFAKE_FAIL=find "$applet" >"$work/failed.log" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "a failed start ended with $status"
  grep -q "Speech Engine initialization failed. Check that:" "$work/failed.log" || fail "no start failure message"
  cmp -s "$work/user.reg" "$work/user.before" || fail "a failed start changed the settings"
fi
echo "ok: screenshot in $screenshot"
