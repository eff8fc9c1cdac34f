#!/usr/bin/python3
"""Times the redraw of a part against Pillow on the same pictures.

Runs redraw_bench (render: resample, turn, premultiply into reused memory) and
Pillow's resize(LANCZOS) + rotate(NEAREST, expand=True) on the pictures the
benchmark writes, in one run, taking turns, and prints the medians and the
ratios against the targets. Given window_bench too, it adds the window path:
a key press that turns a 4000x3000 part shown at 2000x1500 over the canvas,
which redraws only what the canvas shows, against Pillow's whole resize and
rotate of that picture (a user with a bigger picture gets a slower Pillow).
The kernel cases compare CPU time, the benchmark's process time with both
cores counted against Pillow's, whose resize runs on one: on a machine shared
with other work, real time measures the load more than the redraw. Among them
a 48-megapixel phone photo shrunk to fit the canvas. The window path's real
time is held to the same CPU time of Pillow.

    /usr/bin/python3 bench/compare_with_pillow.py BUILD_DIR/bin/redraw_bench [BUILD_DIR/bin/window_bench] [repetitions]

With window_bench it also times each press on a 48-megapixel phone photo
shrunk to fit (about 540x405 on the canvas), by the CPU time of the whole
process (both cores), against Pillow doing the same: the look first where the
press changes it, then resize(LANCZOS), then rotate(NEAREST, expand=True)
where the part is turned.

    /usr/bin/python3 bench/compare_with_pillow.py --fit BUILD_DIR/bin/window_bench [repetitions]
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


# A 48-megapixel phone photo (opaque RGB, as Pillow holds it) shrunk to fit
# the canvas, as "+" and "-" redraw it there, upright and turned, and at half
# size. These compare CPU time, both of our cores counted, with Pillow's.
PHOTO_CASES = [
    ((8064, 6048), (540, 405), 0, 15.0),
    ((8064, 6048), (540, 405), 30, 15.0),
    ((8064, 6048), (4032, 3024), 0, 15.0),
]

# The window path: a press of "r" on the part, against Pillow's redraw of it
# (at 30 degrees, as the press turns it by one degree from there).
WINDOW_CASE = ((4000, 3000), (2000, 1500), 30, 30.0)
WINDOW_BENCH = "keys/turn/4000/3000/30/50/real_time"

# Presses on the phone photo shrunk to fit: the window bench's case, what
# Pillow does before resizing, the angle it turns by, the speed-up wanted.
FIT_SCALE = 0.5 * 0.99 ** 200
FIT_CASES = [
    ("keys_fit/move/8064/6048/0/process_time", None, 0, 150.0),
    ("drag/8064/6048/0/0/process_time", None, 0, 150.0),
    ("keys_fit/turn/8064/6048/0/process_time", None, 1, 150.0),
    ("keys_fit/scale/8064/6048/0/process_time", None, 0, 15.0),
    ("keys_fit/darken/8064/6048/0/process_time", "darken", 0, 10.0),
    ("keys_fit/fill/8064/6048/0/process_time", "fill", 0, 10.0),
]

# The two sides take turns this many times, so that a change in the load of a
# shared machine during the run weighs on both alike.
ROUNDS = 5


def pillow_times(picture, size, angle, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.process_time()
        out = picture.resize(size, Image.LANCZOS)
        if angle:
            out = out.rotate(angle, Image.NEAREST, expand=True)
        times.append((time.process_time() - start) * 1000.0)
    return times


def pillow_fit_times(picture, look, angle, repetitions):
    size = (int(picture.width * FIT_SCALE), int(picture.height * FIT_SCALE))
    darken = [v * 9 // 10 for v in range(256)] * 3 + list(range(256))
    flat = Image.new("RGBA", picture.size, (177, 53, 70, 255))
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        shown = picture
        if look == "darken":
            shown = shown.point(darken)
        elif look == "fill":
            shown = Image.composite(flat, shown, shown.getchannel("A"))
        shown = shown.resize(size, Image.LANCZOS)
        if angle:
            shown = shown.rotate(angle, Image.NEAREST, expand=True)
        times.append((time.perf_counter() - start) * 1000.0)
    return times


def compare_fit(window_bench, repetitions):
    with tempfile.TemporaryDirectory() as folder:
        photo_file = Path(folder, "photo.png")
        subprocess.run([window_bench, f"--write_photo={photo_file}"], check=True)
        photo = Image.open(photo_file)
        photo.load()
    ours = {}
    theirs = {}
    rounds = max(1, min(ROUNDS, repetitions))
    for _ in range(rounds):
        for name, times in bench_times(window_bench, max(1, repetitions // rounds), "fit|drag/8064",
                                       "cpu_time").items():
            ours.setdefault(name, []).extend(times)
        for name, look, angle, _ in FIT_CASES:
            theirs.setdefault(name, []).extend(pillow_fit_times(photo, look, angle, max(1, repetitions // rounds)))
    print(f"{'press on 8064x6048 at fit':<44}{'Pillow ms':>11}{'ours CPU ms':>13}{'ratio':>8}{'target':>8}")
    failed = 0
    for name, _, _, target in FIT_CASES:
        pillow = statistics.median(theirs[name])
        mine = statistics.median(ours[name])
        ratio = pillow / mine
        failed += ratio < target
        verdict = "ok" if ratio >= target else "MISSED"
        print(f"{name:<44}{pillow:>11.1f}{mine:>13.2f}{ratio:>7.1f}x{target:>7.0f}x  {verdict}")
    return 1 if failed else 0


def bench_times(bench, repetitions, pattern="^render/", column="real_time"):
    result = subprocess.run(
        [bench, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={repetitions}",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True)
    times = {}
    for row in json.loads(result.stdout)["benchmarks"]:
        if row.get("run_type") == "iteration":
            times.setdefault(row["run_name"], []).append(row[column])  # milliseconds
    return times


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--fit":
        return compare_fit(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 5)
    bench = sys.argv[1]
    rest = sys.argv[2:]
    window_bench = rest.pop(0) if rest and not rest[0].isdigit() else None
    repetitions = int(rest[0]) if rest else 15
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, f"--write_pictures={folder}"], check=True)
        pictures = {}
        for (sw, sh), _, _, _ in CASES:
            raw = Path(folder, f"{sw}x{sh}.rgba").read_bytes()
            pictures[(sw, sh)] = Image.frombytes("RGBA", (sw, sh), raw)
        for (sw, sh), _, _, _ in PHOTO_CASES:
            raw = Path(folder, f"{sw}x{sh}.rgba").read_bytes()
            pictures[(sw, sh)] = Image.frombytes("RGBA", (sw, sh), raw).convert("RGB")
        per_round = max(1, repetitions // ROUNDS)
        ours = {}
        theirs = {}
        for _ in range(ROUNDS):
            for name, times in bench_times(bench, per_round, "^(render|photo)/", "cpu_time").items():
                ours.setdefault(name, []).extend(times)
            if window_bench:
                for name, times in bench_times(window_bench, per_round, "^keys/turn/").items():
                    ours.setdefault(name, []).extend(times)
            for (sw, sh), (w, h), angle, _ in CASES + PHOTO_CASES:
                theirs.setdefault((sw, sh, angle, w), []).extend(
                    pillow_times(pictures[(sw, sh)], (w, h), angle, per_round))
        print(f"{'case':<34}{'Pillow ms':>11}{'ours ms':>10}{'ratio':>8}{'target':>8}  ")
        rows = [(f"{sw}x{sh} -> {w}x{h} at {angle}, CPU", (sw, sh, angle, w), f"render/{sw}x{sh}/{w}x{h}/{angle}/process_time/real_time",
                 target) for (sw, sh), (w, h), angle, target in CASES]
        rows += [(f"photo {sw}x{sh} -> {w}x{h} at {angle}, CPU", (sw, sh, angle, w),
                  f"photo/{sw}x{sh}/{w}x{h}/{angle}/process_time/real_time", target)
                 for (sw, sh), (w, h), angle, target in PHOTO_CASES]
        if window_bench:
            (sw, sh), (w, h), angle, target = WINDOW_CASE
            rows.append((f"window: turn {sw}x{sh} shown {w}x{h}", (sw, sh, angle, w), WINDOW_BENCH, target))
        failed = 0
        for case, pillow_case, ours_case, target in rows:
            pillow = statistics.median(theirs[pillow_case])
            mine = statistics.median(ours[ours_case])
            ratio = pillow / mine
            verdict = "ok" if ratio >= target else "MISSED"
            failed += ratio < target
            print(f"{case:<34}{pillow:>11.2f}{mine:>10.3f}{ratio:>7.1f}x{target:>7.0f}x  {verdict}")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
