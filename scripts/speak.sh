#!/usr/bin/env bash
# Speaks a text to a WAV file: installs what is missing, builds, then runs
# prl-speak with the shipped voice.
#   scripts/speak.sh "Text to speak" [out.wav]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
text="${1:-Hello. This is Parlora 470 speaking.}"
out="${2:-$PWD/speech.wav}"
cd "$root"
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target prl-speak >/dev/null
voice="$root/build/default/tests/fixtures/lang/fixture-runs.prl"
cmake --build --preset default --target prl_fixture_lang_runs >/dev/null
exec "$root/build/default/tools/speak/prl-speak" -l "$voice" -o "$out" "$text"
