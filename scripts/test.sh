#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests the optimised,
# the address/undefined-behaviour sanitizer and the thread sanitizer presets
# (or those named: scripts/test.sh default), then runs every fuzz target over
# its regression corpus and a minute of new inputs (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default asan tsan)
for preset in "${presets[@]}"; do
  echo "=== preset $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
echo "=== fuzz targets ==="
scripts/fuzz.sh 60
