#!/usr/bin/env bash
# Builds the editor and starts it with its bundled parts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target cobble-kit
exec build/bin/cobble-kit
