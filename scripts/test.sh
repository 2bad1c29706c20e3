#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests every preset:
# optimised, AddressSanitizer with UndefinedBehaviorSanitizer, ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
for preset in default asan tsan; do
  echo "=== preset $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
