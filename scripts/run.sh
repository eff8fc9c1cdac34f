#!/usr/bin/env bash
# Builds the editor and starts it with its bundled parts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
# The tests and benchmarks are left out: they need packages that running does not.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOBBLE_TESTS=OFF -DCOBBLE_BENCH=OFF >/dev/null
cmake --build build --target cobble-kit
exec build/bin/cobble-kit
