#!/bin/sh
# Peak memory against the number of copies of a large part, the time of one
# copy against the decoding of its file alone, and peak memory while the part
# is dragged, turned and scaled; each in a process of its own. Pillow's
# decoding of the same file is timed alongside, in the same run.
#
#   bench/memory_bench.sh BUILD_FOLDER [WIDTH HEIGHT]
set -eu

bench=$1/bin/memory_bench
width=${2:-4000}
height=${3:-3000}
for copies in 1 10 100; do
  "$bench" copies "$copies" "$width" "$height" 2>/dev/null
done
"$bench" handle "$width" "$height" 2>/dev/null
/usr/bin/python3 - "$(dirname "$(mktemp -u)")/cobble-memory-${width}x${height}.png" <<'PYTHON'
import statistics, sys, time
from PIL import Image
times = []
for _ in range(5):
    start = time.perf_counter()
    with Image.open(sys.argv[1]) as image:
        image.load()
    times.append((time.perf_counter() - start) * 1000)
print(f"Pillow decode_ms={statistics.median(times):.1f}")
PYTHON
