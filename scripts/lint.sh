#!/usr/bin/env bash
# The formatter's check over every C++ file, then clang-tidy over src/ with
# the compile commands of the build in build/ (configured here if needed).
#
#   scripts/lint.sh [--fix]   --fix formats the files in place instead
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh lint
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
echo "== clang-format: ${#files[@]} files"
clang-format --dry-run --Werror "${files[@]}"
echo "== clang-tidy over src/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
run-clang-tidy -p build -quiet -j "$(nproc)" "^$root/src/" >build/clang-tidy.log 2>&1 || {
  grep -E 'error:|warning:' build/clang-tidy.log >&2 || cat build/clang-tidy.log >&2
  echo "lint.sh: clang-tidy found problems (build/clang-tidy.log)" >&2; exit 1; }
echo "clean"
