#!/usr/bin/env bash
# Speaks a text to a WAV file: installs what is missing, builds, registers
# the engine and the American English voice in a store of the build folder
# (no root needed), then runs prl-say, a client of the speech API.
#   scripts/speak.sh "Text to speak" [out.wav]
# With --danish, the Danish voice and its word analyser speak the text
# straight through the core (prl-speak --library):
#   scripts/speak.sh --danish "Tekst der skal siges" [out.wav]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--danish" ]; then
  shift
  text="${1:-Kongehuset ligger i København. Det er en god dag, og vi har 21 gæster.}"
  out="${2:-$PWD/speech.wav}"
  cd "$root"
  scripts/deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default --target prl-speak prl_lang_da >/dev/null
  build="$root/build/default"
  exec "$build/tools/speak/prl-speak" -l "$build/languages/da/da.prl" \
    --library "$build/languages/da/libnordlex.so" -o "$out" "$text"
fi
text="${1:-Hello. This is Parlora four seventy, speaking American English.}"
out="${2:-$PWD/speech.wav}"
cd "$root"
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target prl-say prl470 prl-regsvr prl-reg prl_lang_enus >/dev/null
build="$root/build/default"
store="$build/store"
mkdir -p "$store"
chmod go-w "$store"
export PRL470_MACHINE_REG="$store/machine.reg"
export PRL470_USER_REG="$store/user.reg"
"$build/tools/regtool/prl-reg" import "$root/languages/en-us/en-us.reg"
"$build/tools/regtool/prl-reg" set "HKLM\\Software\\Kestrel-Parlora AB\\Parlora 470" LanguageDir "$build/languages/en-us/"
"$build/tools/regsvr/prl-regsvr" register "$build/engine/libprl470.so" >/dev/null
exec "$build/tools/say/prl-say" -o "$out" "$text"
