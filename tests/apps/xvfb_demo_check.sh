#!/usr/bin/env bash
# The demo editor under a real X server (Xvfb): started on a document it
# shows the frame named after it with the mode combo box filled and its
# status bar showing Caps Lock, Speech Options opens its dialog (screenshots
# of both saved), Play speaks the document and File Exit ends it with 0.
# With the engine, a sound device that fails as speech starts leaves it
# idle with one line on standard error; with the fakes, a start that finds
# no mode says so and ends with 1.  Usage:
#   xvfb_demo_check.sh DEMOFAKE SHOTDIR                 with the speech fakes
#   xvfb_demo_check.sh DEMOFAKE SHOTDIR PRL_REG PRL_REGSVR ENGINE VOICE_REG VOICE_DIR
#                                                       with the engine library
#                                                       registered, into a WAV file
set -euo pipefail
demo=$1
shots=$2
engine=""
[ $# -ge 7 ] && engine=yes
source "$(dirname "$0")/xvfb_common.sh" prl-xvfb-demo
fail() {
  echo "FAIL: $*"
  echo "--- demo output:"; cat "$work/demo.log" || true
  exit 1
}

start_xvfb 60
mkdir -p "$shots"
rm -f "$shots/demo-frame.png" "$shots/demo-speech-properties.png"
export PRL_DEMOFAKE_SHOTS="$shots" PRL_DEMOFAKE_CAPSLOCK=1
if [ -n "$engine" ]; then
  register_engine "$3" "$4" "$5" "$6" "$7"
  export PRL_DEMOFAKE_WAV="$work/out.wav"
fi
printf 'Hello from the demo editor.\r\nA second line.' >"$work/story.txt"

# File Exit waits until the frame was looked for on the server.
PRL_DEMOFAKE_EXIT="$work/exit" "$demo" "$work/story.txt" >"$work/demo.log" 2>&1 &
app_pid=$!
wait_for 120 grep -q "^started: " "$work/demo.log" || fail "the editor did not start"
grep -q "^started: [1-9][0-9]* modes, title Parlora 470 Speech Application - story.txt" "$work/demo.log" ||
  fail "no document or no modes"
wait_for 60 xdotool search --name '^Parlora 470 Speech Application - story.txt$' >/dev/null || fail "no frame on the server"
touch "$work/exit"
wait_for 60 grep -q "^locks: " "$work/demo.log" || fail "no status bar"
if grep -q "^caps lock set" "$work/demo.log"; then
  grep -q '^locks: \[CAP||\]' "$work/demo.log" || fail "the status bar does not show Caps Lock alone"
fi
wait_for 120 grep -q "^dialog shown: Speech Properties$" "$work/demo.log" || fail "Speech Options did not open Speech Properties"
wait_for 120 grep -q "^state idle" "$work/demo.log" || fail "Play did not end"
grep -q "^state speaking" "$work/demo.log" || fail "Play did not speak"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "File Exit ended the editor with $status"
grep -q "ended with 0, 0 objects alive" "$work/demo.log" || fail "objects left alive"
for shot in demo-frame.png demo-speech-properties.png; do
  test -s "$shots/$shot" || fail "no screenshot $shot"
done
if [ -n "$engine" ]; then
  size=$(stat -c %s "$work/out.wav" 2>/dev/null || echo 0)
  [ "$size" -gt 16044 ] || fail "the WAV file holds no speech ($size bytes)"
  grep -qi '"ModeID"=' "$work/user.reg" || fail "mode not saved"
  # A sound device that fails only as speech starts: no message box, one
  # line with the error code, still idle, a normal end.
  device_run() {
    status=0
    ALSA_CONFIG_PATH=/dev/null PRL_DEMOFAKE_WAV=device "$demo" "$work/story.txt" >"$work/device.log" 2>&1 || status=$?
  }
  device_run
  # Now and then, on a loaded machine, the leak checker's own tracer crashes
  # at the end of this run ("Tracer caught signal 11"): the checker stops
  # with this message, having checked nothing, and the run is made once
  # more. A leak it reports, or any other failure, stands.
  if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$work/device.log"; then
    echo "the leak checker crashed; the failing device run once more:"; cat "$work/device.log"
    device_run
  fi
  [ "$status" -eq 0 ] || { cat "$work/device.log"; fail "a failing device ended the editor with $status"; }
  [ "$(grep -c '^prl-demo: .*(0x[0-9a-f]*)$' "$work/device.log")" -eq 1 ] ||
    { cat "$work/device.log"; fail "a failing device did not give one line with its error code"; }
  ! grep -q "^message: " "$work/device.log" || fail "a failing device showed a message box"
  ! grep -q "^state speaking" "$work/device.log" || fail "a failing device left the editor speaking"
  grep -q "^state idle" "$work/device.log" || fail "a failing device did not leave the editor idle"
else
  grep -q "^spoken: Hello from the demo editor." "$work/demo.log" || fail "the document was not spoken"
  # A start with no mode to find: the message, status 1.
  status=0
  PRL_DEMOFAKE_FAIL=find "$demo" >"$work/failed.log" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "a failed start ended with $status"
  grep -q "message: Speech Engine initialization failed. Check that:" "$work/failed.log" || fail "no start failure message"
fi
echo "ok: screenshots in $shots"
