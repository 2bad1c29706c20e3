# Sourced by the checks under a real X server: `source xvfb_common.sh PREFIX`
# makes the scratch folder $work (/tmp/PREFIX-XXXXXX), removed at exit with
# the program ($app_pid) and the server still running killed; then
#   wait_for SECONDS COMMAND...   until COMMAND succeeds, or fails with 1
#   start_xvfb SECONDS            Xvfb on a display of its own, the Qt and
#                                 store variables pointing there and into $work
#   register_engine PRL_REG PRL_REGSVR ENGINE VOICE_REG VOICE_DIR
#                                 the voice and engine in the scratch stores
# The sourcing script defines fail MESSAGE.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)"; exit 1; }
done
work=$(mktemp -d "/tmp/$1-XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
wait_for() {  # seconds (generous: a loaded machine is slow), command...
  local tries=$(($1 * 10)); shift
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1)); [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for "$1" test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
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
