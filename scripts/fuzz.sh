#!/bin/sh
# Builds the libFuzzer targets with clang and the sanitizers in build-fuzz/,
# then runs each for a bounded time.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]
#
# SECONDS (default 60) is the time given to each target; TARGET is
# fuzz_read_png, fuzz_png_agreement and/or fuzz_redraw (default all three). New inputs go to
# build-fuzz/corpus/TARGET, the committed seeds in fuzz/corpus/ are only read,
# and crashing inputs are written to build-fuzz/findings/.
set -eu

seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-fuzz_read_png fuzz_png_agreement fuzz_redraw}

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

"$root/scripts/install-deps.sh" fuzz

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCOBBLE_FUZZ=ON -DCOBBLE_SANITIZE=ON -DCOBBLE_TESTS=OFF -DCOBBLE_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets

mkdir -p "$build/findings"
status=0
for target in $targets; do
  seeds=$root/fuzz/corpus/${target#fuzz_}
  # Both PNG targets start from the same seeds.
  [ "$target" = fuzz_png_agreement ] && seeds=$root/fuzz/corpus/read_png
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  # The PNG targets give pictures a budget of 256 MiB (libspng's 16-bit decode
  # takes twice that again), so the memory limit sits above that with room
  # for ASan.
  dict=
  [ "$target" != fuzz_redraw ] && dict=-dict=$root/fuzz/png.dict
  "$build/fuzz/$target" "$corpus" "$seeds" $dict \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix="$build/findings/$target-" -print_final_stats=1 \
    2>"$build/$target.log" || status=1
  grep -E "stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb|ERROR|SUMMARY" \
    "$build/$target.log" || true
  echo "   corpus: $(ls "$corpus" | wc -l) inputs; log: $build/$target.log"
done
ls "$build/findings"
exit $status
