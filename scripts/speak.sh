#!/usr/bin/env bash
# Speaks a text to a WAV file: installs what is missing, builds, then runs
# prl-speak with the American English voice.
#   scripts/speak.sh "Text to speak" [out.wav]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
text="${1:-Hello. This is Parlora four seventy, speaking American English.}"
out="${2:-$PWD/speech.wav}"
cd "$root"
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target prl-speak prl_lang_enus >/dev/null
exec "$root/build/default/tools/speak/prl-speak" -l "$root/build/default/languages/en-us/en-us.prl" -o "$out" "$text"
