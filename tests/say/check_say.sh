#!/usr/bin/env bash
# prl-say against a scratch store: modes, speaking to WAV and ALSA, events,
# text sources and failures.
set -euo pipefail
say=$1 reg=$2 regsvr=$3 library=$4 voice=$5 language=$6
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod go-w "$dir"
export PRL470_MACHINE_REG=$dir/machine.reg PRL470_USER_REG=$dir/user.reg

fail() { echo "FAIL: $*" >&2; exit 1; }

"$reg" import "$voice"
"$reg" set 'HKLM\Software\Kestrel-Parlora AB\Parlora 470' LanguageDir "$(dirname "$language")/"
"$regsvr" register "$library" >/dev/null

[ "$("$say" --list)" = "Nathan American English" ] || fail "--list"

# Tagged text with bookmarks to a WAV file, events printed.
"$say" -e -t -o "$dir/a.wav" 'Hello \mrk=5\ big world. \mrk=9\' >"$dir/events" || fail "speaking to WAV"
bytes=$(( $(stat -c %s "$dir/a.wav") - 44 ))
[ "$bytes" -gt 8000 ] || fail "the WAV file holds $bytes bytes"
awk -v end="$bytes" '
  $1 == "audio-start" || $1 == "audio-stop" { next }
  { if ($2 < last) bad = bad " " $1 "@" $2 " before " last; last = $2
    if ($2 > end) bad = bad " " $1 "@" $2 " past the end" }
  END { if (bad != "") { print "positions:" bad; exit 1 } }' "$dir/events" || fail "$(cat "$dir/events")"
[ "$(head -1 "$dir/events" | cut -d' ' -f1)" = started ] || fail "not started first: $(cat "$dir/events")"
[ "$(tail -2 "$dir/events" | cut -d' ' -f1 | tr '\n' ' ')" = "done audio-stop " ] || fail "end: $(cat "$dir/events")"
grep -q '^bookmark [0-9]* 5$' "$dir/events" || fail "bookmark 5 missing"
grep -q '^bookmark [0-9]* 9$' "$dir/events" || fail "the bookmark at the end is missing"
grep -q '^audio-start' "$dir/events" || fail "no audio-start"
[ "$(grep -c '^word' "$dir/events")" -ge 3 ] || fail "word positions missing"

# Text from standard input and from a file; ALSA's null PCM.
echo "From standard input." | "$say" -o "$dir/b.wav" || fail "standard input"
[ "$(stat -c %s "$dir/b.wav")" -gt 8044 ] || fail "standard input spoke nothing"
echo "From a file." >"$dir/text"
"$say" -m american -f "$dir/text" -o "$dir/c.wav" || fail "file"
"$say" -d null "To the null device." || fail "ALSA null"

# Failures: a message and a non-zero status.
expect_status() {
  local want=$1 got=0
  shift
  "$@" >/dev/null 2>"$dir/err" || got=$?
  [ "$got" = "$want" ] || fail "$*: status $got, expected $want"
  [ "$want" = 0 ] || [ -s "$dir/err" ] || fail "$*: no message"
}
expect_status 1 "$say" -m nosuch hello
expect_status 1 "$say" -f "$dir/missing" -o "$dir/d.wav"
expect_status 1 "$say" -o "$dir/no/such/dir/e.wav" hello
expect_status 2 "$say" --bogus
expect_status 2 "$say" -o "$dir/f.wav" -d null hello
echo OK
