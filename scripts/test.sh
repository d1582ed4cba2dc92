#!/usr/bin/env bash
# Builds one preset (default: "default") and runs its tests; prints CTest's summary.
# Installs the Debian packages that are missing first (needs root or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}

./scripts/install-deps.sh

cmake --preset "$preset" -G Ninja
if [ "$preset" = tsan ]; then
  # Only the watcher's threads are checked under ThreadSanitizer.
  cmake --build --preset "$preset" --target test_link test_link_shutdown test_comm_layer
  ctest --preset "$preset" -L watcher
else
  cmake --build --preset "$preset"
  ctest --preset "$preset"
fi
