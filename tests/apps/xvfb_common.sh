# Sourced by the checks under a real X server: `source xvfb_common.sh PREFIX`
# makes the scratch folder $work (/tmp/PREFIX-XXXXXX), removed at exit (also
# when the check is interrupted or terminated) once the program ($app_pid),
# the processes in $helper_pids and the server still running have ended;
# then
#   wait_for SECONDS COMMAND...   until COMMAND succeeds, or fails with 1
#                                 once SECONDS have passed
#   start_xvfb SECONDS            Xvfb on a display of its own, accepting
#                                 connections; the Qt and store variables
#                                 pointing there and into $work
#   register_engine PRL_REG PRL_REGSVR ENGINE VOICE_REG VOICE_DIR
#                                 the voice and engine in the scratch stores
# The sourcing script defines fail MESSAGE. Limits are generous: a loaded
# machine runs a sanitizer build many times slower, and each wait ends as
# soon as what it waits for has happened.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)"; exit 1; }
done
work=$(mktemp -d "/tmp/$1-XXXXXX")
xvfb_pid=""
app_pid=""
helper_pids=""
alive() {  # pid: running, not yet a zombie
  [ -r "/proc/$1/stat" ] || return 1
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
  [ -n "$state" ] && [ "$state" != Z ]
}
stop() {  # pid...: SIGTERM, SIGKILL what is left after 20 seconds, reaped
  local pid end
  for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
  for pid in "$@"; do
    end=$((SECONDS + 20))
    while alive "$pid" && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
cleanup() {
  trap - EXIT HUP INT TERM
  # shellcheck disable=SC2086
  stop $app_pid $helper_pids
  [ -z "$xvfb_pid" ] || stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
wait_for() {  # seconds, command...
  local end=$((SECONDS + $1)); shift
  while ! "$@" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
start_xvfb() {
  # -displayfd: the server takes the first free display and writes its
  # number once it listens there.
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for "$1" test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
  wait_for "$1" xdotool getdisplaygeometry >/dev/null || fail "Xvfb on $DISPLAY accepts no connection"
  export QT_QPA_PLATFORM=xcb
  mkdir -m 700 "$work/run"
  export XDG_RUNTIME_DIR="$work/run"
  export PRL470_USER_REG="$work/user.reg" PRL470_MACHINE_REG="$work/machine.reg"
}
register_engine() {
  "$1" import "$4" >/dev/null
  "$1" set 'HKLM\Software\Kestrel-Parlora AB\Parlora 470' LanguageDir "$5/" >/dev/null
  "$2" register "$3" >/dev/null
}
