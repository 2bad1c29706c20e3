#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests both presets,
# then runs every fuzz target over its regression corpus and a minute of new
# inputs (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
for preset in default asan; do
  echo "=== preset $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
echo "=== fuzz targets ==="
scripts/fuzz.sh 60
