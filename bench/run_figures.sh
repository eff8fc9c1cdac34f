#!/usr/bin/env bash
# Remakes bench/results/, the figures of docs/performance.md: runs each
# benchmark once on every CPU (NAME-all.txt) and once with all of it, the
# program, its X server and Pillow, pinned to two cores (NAME-two.txt,
# taskset -c $PIN), and keeps what it printed. Each file starts with a line
# "# ..." that says what ran, when, on which CPUs and at what load.
#
#   bench/run_figures.sh BUILD_DIR [TESTS_BUILD_DIR]
#   ONLY="pile decode" bench/run_figures.sh ...     only those benchmarks
#
# TESTS_BUILD_DIR is a build with the tests (COBBLE_TESTS=ON), for
# bin/window_bench and bin/memory_bench; by default BUILD_DIR. Then
# /usr/bin/python3 bench/plot_figures.py draws docs/perf-*.png from the files.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { sed -n '2,14p' "$0"; exit 2; }
build=$(realpath "$1")
tests_build=$(realpath "${2:-$1}")
out=${RESULTS:-$here/results}
pin=${PIN:-6,7}
photos=/tmp/cobble-photos
only=${ONLY:-}
mkdir -p "$out" "$photos"

# Three distinct 12-megapixel photos, the start-up parts of the first-frame runs.
three=()
for size in 4032x3024 4000x3000 3024x4032; do
  photo=$photos/rgb_$size.png
  [ -e "$photo" ] || /usr/bin/python3 "$here/make_photo.py" "$photo" "${size%x*}" "${size#*x}" rgb
  three+=("$photo")
done

# figure NAME COMMAND...: runs COMMAND on every CPU, then pinned to two;
# "@WHERE@" in it becomes "all" or "two".
figure() {
  local name=$1 where file status
  shift
  case " ${only:- $name } " in *" $name "*) ;; *) return ;; esac
  for where in all two; do
    file=$out/$name-$where.txt
    local command=("${@//@WHERE@/$where}")
    local cpus=all shown="${command[*]}"
    [ "$where" = two ] && cpus=$pin
    echo "$(date -u +%H:%M:%S) $name on $cpus CPUs"
    {
      echo "# ${shown//$'\n'/ } | CPUs $cpus | $(date -u '+%Y-%m-%d %H:%M UTC') | load $(cut -d' ' -f1-3 /proc/loadavg)"
      if [ "$where" = two ]; then taskset -c "$pin" "${command[@]}"; else "${command[@]}"; fi
      status=$?
      [ $status -eq 0 ] || echo "# exit status $status"
    } >"$file" 2>&1
  done
}

py=/usr/bin/python3
figure fit_presses "$py" "$here/fit_presses.py" "$build" --json "$out/fit_presses-@WHERE@.json"
figure window_bench "$tests_build/bin/window_bench" '--benchmark_filter=^(keys|render_alone)/(turn|scale)/' \
  --benchmark_repetitions=5 "--benchmark_out=$out/window_bench-@WHERE@.json" --benchmark_out_format=json
figure redraws "$py" "$here/compare_with_pillow.py" "$build/bin/redraw_bench" "$tests_build/bin/window_bench"
figure fit_window_bench "$py" "$here/compare_with_pillow.py" --fit "$tests_build/bin/window_bench" 5
figure held_keys "$py" "$here/key_repeat.py" "$build/bin/cobble-kit" 60 "" fit
figure first_frame_bundled "$here/first_frame.sh" "$build" 15
figure first_frame_photos "$here/first_frame.sh" "$build" 15 "${three[@]}"
figure first_frame_photos_cold env FIRST_FRAME_PAUSE=3 "$here/first_frame.sh" "$build" 10 "${three[@]}"
# The 200 MP photo's first frame and peak memory, and Pillow decoding the same
# file in a fresh process; a 3 s pause before each, so that both meet memory
# the guest has not used lately.
decode='import sys, time
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
start = time.perf_counter()
with Image.open(sys.argv[1]) as image:
    image.load()
print(f"Pillow decoding {(time.perf_counter() - start) * 1000:.1f} ms")'
figure large_photo bash -c 'for run in 1 2 3; do sleep 3; "$0/large_photo.sh" "$1"; sleep 3; /usr/bin/python3 -c "$2" "$3"; done' \
  "$here" "$build" "$decode" "$photos/rgb_16320x12240.png"
figure pile "$py" "$here/pile_latency.py" "$build" --piles 0,25,50,100,200 --events 15
figure pile_apart "$py" "$here/pile_latency.py" "$build" --apart --piles 0,50,200 --events 10
figure pile_d2 "$py" "$here/pile_latency.py" "$build" --scale 2 --piles 0,200 --events 15
figure decode "$py" "$here/compare_decode_with_pillow.py" "$build/bin/png_decode_bench" "$photos" 10
figure memory "$here/memory_bench.sh" "$tests_build"
# A first write to 139 MiB of fresh memory, the three 12 MP photos' RGBA, from
# two threads after a 3 s pause: the floor under a cold first frame.
figure fresh_memory bash -c 'for run in $(seq 10); do "$0" 139 2 3; done' "$build/bin/fresh_memory"
echo "$(date -u +%H:%M:%S) done"
