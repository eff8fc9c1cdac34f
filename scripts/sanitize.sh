#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs the tests, apart from the end-to-end ones (label e2e),
# which drive the real window and are run from the normal build.
#
#   scripts/sanitize.sh [CTEST_ARGS...]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-asan

"$root/scripts/install-deps.sh" test

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOBBLE_SANITIZE=ON -DCOBBLE_BENCH=OFF
cmake --build "$build" -j2
# Leaks are reported as failures; a report stops the test that made it. The
# sanitizers slow long tests several times over, so each test gets a bound
# (a later --timeout among CTEST_ARGS replaces it).
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --test-dir "$build" -LE e2e --output-on-failure --timeout 900 "$@"
