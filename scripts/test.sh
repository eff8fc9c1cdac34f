#!/usr/bin/env bash
# Builds everything and runs every test, the end-to-end ones in Xvfb included.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOBBLE_TESTS=ON -DCOBBLE_BENCH=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2
