#!/usr/bin/env bash
# Runs prl-reg against temporary stores: every command, and its failures.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PRL470_MACHINE_REG=$dir/machine.reg PRL470_USER_REG=$dir/user.reg

fail() { echo "FAIL: $*" >&2; exit 1; }
# expect WANTED COMMAND...: the command succeeds and prints WANTED.
expect() {
  local want=$1 got
  shift
  got=$("$@") || fail "$* exited with $?"
  [ "$got" = "$want" ] || fail "$*: printed '$got', expected '$want'"
}
# refuse PATTERN COMMAND...: the command fails and its message holds PATTERN.
refuse() {
  local pattern=$1 err
  shift
  if err=$("$@" 2>&1 >/dev/null); then fail "$* succeeded"; fi
  case $err in *"$pattern"*) ;; *) fail "$*: message '$err' lacks '$pattern'" ;; esac
}

"$tool" set 'HKLM\Software\Test' Name 'Grüße "quoted" \back €'
expect 'Grüße "quoted" \back €' "$tool" get 'HKEY_LOCAL_MACHINE\software\TEST' name
"$tool" set 'HKLM\Software\Test' Count dword 0x2a
expect 42 "$tool" get 'HKLM\Software\Test' Count
"$tool" set 'HKLM\Software\Test' Blob hex 01,ab,ff
"$tool" set 'HKLM\Software\Test' Typed 'hex(7)' 61,00,00
"$tool" set 'HKLM\Software\Test\Sub' @ 'the default'
expect 'the default' "$tool" get 'HKLM\Software\Test\Sub'
expect "Sub\\
Blob	REG_BINARY	01,ab,ff
Count	REG_DWORD	42
Name	REG_SZ	Grüße \"quoted\" \\back €
Typed	REG_MULTI_SZ	61,00,00" "$tool" list 'HKLM\Software\Test'

"$tool" export 'HKLM\Software' "$dir/out.reg"
grep -q '^"Count"=dword:0000002a$' "$dir/out.reg" || fail "export lacks the dword"
grep -q '^"Typed"=hex(7):61,00,00$' "$dir/out.reg" || fail "export lacks the hex(7) value"
[ "$("$tool" export 'HKLM\Software')" = "$(cat "$dir/out.reg")" ] || fail "export to stdout differs from the file"

"$tool" delete 'HKLM\Software\Test' Count
refuse 'no value' "$tool" get 'HKLM\Software\Test' Count
"$tool" delete 'HKLM\Software'
refuse 'no key' "$tool" list 'HKLM\Software\Test'
"$tool" import "$dir/out.reg"
expect 42 "$tool" get 'HKLM\Software\Test' Count

"$tool" set 'HKCR\CLSID\{1}\InprocServer32' @ /usr/lib/x.so
expect /usr/lib/x.so "$tool" get 'HKLM\Software\Classes\CLSID\{1}\InprocServer32'

refuse 'usage' "$tool" frobnicate x
refuse 'unknown root' "$tool" get 'HKEY_USERS\x' v
refuse 'Windows-1252 cannot hold' "$tool" set 'HKCU\x' v '中'
refuse 'dword must be' "$tool" set 'HKCU\x' v dword 4294967296
refuse 'hex data' "$tool" set 'HKCU\x' v hex 1,2,345
refuse 'root key cannot be deleted' "$tool" delete HKCU
refuse 'cannot read' "$tool" import "$dir/missing.reg"
printf 'REGEDIT4\n[HKLM\\S]\n"x"=oops\n' > "$dir/bad.reg"
refuse 'bad.reg:3:' "$tool" import "$dir/bad.reg"
cp "$dir/bad.reg" "$PRL470_MACHINE_REG"
refuse 'machine.reg:3:' "$tool" list HKLM
cmp -s "$dir/bad.reg" "$PRL470_MACHINE_REG" || fail "the damaged store was changed"
refuse 'machine.reg:3:' "$tool" set 'HKLM\S' y z
cmp -s "$dir/bad.reg" "$PRL470_MACHINE_REG" || fail "the damaged store was changed"
echo "prl-reg: all checks passed"
