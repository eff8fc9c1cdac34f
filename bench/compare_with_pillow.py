#!/usr/bin/python3
"""Times the redraw of a dragged part against Pillow on the same pictures.

Runs redraw_bench (render: resample, turn, premultiply into reused memory) and
Pillow's resize(LANCZOS) + rotate(NEAREST, expand=True) on the pictures the
benchmark writes, in one run, and prints the medians and the ratios against
the targets.

    /usr/bin/python3 bench/compare_with_pillow.py BUILD_DIR/bin/redraw_bench [repetitions]
"""

import json
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from PIL import Image

# (source w, h), (target w, h), angle, the speed-up wanted over Pillow.
CASES = [
    ((4000, 3000), (2000, 1500), 30, 15.0),
    ((1200, 800), (600, 400), 30, 12.0),
    ((400, 300), (200, 150), 0, 5.0),
    ((400, 300), (200, 150), 30, 5.0),
    ((400, 300), (800, 600), 0, 8.0),
]


def pillow_median(picture, size, angle, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        out = picture.resize(size, Image.LANCZOS)
        if angle:
            out = out.rotate(angle, Image.NEAREST, expand=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000.0


def bench_medians(bench, repetitions):
    result = subprocess.run(
        [bench, "--benchmark_filter=^render/", f"--benchmark_repetitions={repetitions}",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True)
    medians = {}
    for row in json.loads(result.stdout)["benchmarks"]:
        if row.get("aggregate_name") == "median":
            medians[row["run_name"]] = row["real_time"]  # milliseconds
    return medians


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, f"--write_pictures={folder}"], check=True)
        pictures = {}
        for (sw, sh), _, _, _ in CASES:
            raw = Path(folder, f"{sw}x{sh}.rgba").read_bytes()
            pictures[(sw, sh)] = Image.frombytes("RGBA", (sw, sh), raw)
        ours = bench_medians(bench, repetitions)
        print(f"{'case':<34}{'Pillow ms':>11}{'ours ms':>10}{'ratio':>8}{'target':>8}  ")
        failed = 0
        for (sw, sh), (w, h), angle, target in CASES:
            theirs = pillow_median(pictures[(sw, sh)], (w, h), angle, repetitions)
            mine = ours[f"render/{sw}x{sh}/{w}x{h}/{angle}/real_time"]
            ratio = theirs / mine
            verdict = "ok" if ratio >= target else "MISSED"
            failed += ratio < target
            case = f"{sw}x{sh} -> {w}x{h} at {angle}"
            print(f"{case:<34}{theirs:>11.2f}{mine:>10.3f}{ratio:>7.1f}x{target:>7.0f}x  {verdict}")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
