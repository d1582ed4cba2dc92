#!/usr/bin/env bash
# Builds the monitor (default preset) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default -G Ninja
cmake --build --preset default --target rangemon
exec ./build/rangemon "$@"
