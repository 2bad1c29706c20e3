#!/usr/bin/env bash
# Checks that a language folder needs nothing outside itself: copies the
# tree into a scratch folder, puts the language folder into its languages/,
# configures and builds that language and its voice tests, installs it into
# a scratch language directory and registry store, and runs its tests (the
# shared voice tests and the check of its generators).
#   scripts/new_language.sh [language-folder]   (default: the test language
#                                                tests/fixtures/languages/tt-test)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$(cd "${1:-$root/tests/fixtures/languages/tt-test}" && pwd)"
code="$(basename "$folder")"
id="$(echo "$code" | tr -cd 'A-Za-z0-9' | tr 'A-Z' 'a-z')"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/src"
(cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -C "$scratch/src" -xf -
[ ! -e "$scratch/src/languages/$code" ] || { echo "languages/$code exists already"; exit 1; }
cp -r "$folder" "$scratch/src/languages/$code"

export PRL470_MACHINE_REG="$scratch/stores/machine.reg" PRL470_USER_REG="$scratch/stores/user.reg"
mkdir -p "$scratch/stores"
cmake -S "$scratch/src" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPRL_LANGUAGE_DIR="$scratch/installed" >/dev/null
cmake --build "$scratch/build" -j6 --target "prl_lang_$id" "voice_tests_$id" "install-voice-prl_lang_$id" >/dev/null
[ -f "$scratch/installed/$code.prl" ] || { echo "$code.prl was not installed"; exit 1; }
grep -q "\"$code.prl\"" "$PRL470_MACHINE_REG" || { echo "$code.reg was not imported"; exit 1; }
ctest --test-dir "$scratch/build" -R "^(generated\\.)?$code\\." --output-on-failure --no-tests=error
echo "$code: builds, installs and passes its tests with nothing outside its folder"
