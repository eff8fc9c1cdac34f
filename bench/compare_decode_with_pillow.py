#!/usr/bin/python3
"""Times reading PNG photos, the editor's reader against Pillow's, in one run.

Makes photo-like files (bench/make_photo.py: smooth areas, edges, sensor
noise) once into FOLDER, then times png_decode_bench (file read, digest and
decode to RGBA) and Pillow's Image.open + load on the same files, taking
turns, and prints the medians and ratios against the targets.

Each file's first read in a process of png_decode_bench is timed apart from
the reads after it: on some virtual machines the fresh memory a first read
takes costs several times as much to touch as the memory a read before it
gave back, as when the editor opens a photo at launch. The targets are
judged on the first reads.

    /usr/bin/python3 bench/compare_decode_with_pillow.py BUILD_DIR/bin/png_decode_bench [FOLDER [REPETITIONS]]
"""

import io
import json
import statistics
import subprocess
import sys
import time
from pathlib import Path

from PIL import Image, ImageCms

Image.MAX_IMAGE_PIXELS = None

# name, width, height, kind, interlaced, the speed-up wanted over Pillow,
# and the colour chunk the file carries: the tagged photos are rgb_12mp with
# a chunk put in (bench/tag_png.py), and Pillow converts them to sRGB with
# ImageCms.profileToProfile, the cICP one with the Display P3 profile that
# its chunk names, as Pillow does not read cICP.
CASES = [
    ("rgb_12mp", 4032, 3024, "rgb", False, 3.0, None),
    ("rgb_50mp", 8160, 6120, "rgb", False, 3.0, None),
    ("rgba_12mp", 4032, 3024, "rgba", False, None, None),
    ("rgb16_12mp", 4032, 3024, "rgb16", False, None, None),
    ("interlaced_12mp", 4032, 3024, "rgb", True, None, None),
    ("p3_iccp_12mp", 4032, 3024, "rgb", False, 5.0, "p3"),
    ("adobe_iccp_12mp", 4032, 3024, "rgb", False, 5.0, "adobe"),
    ("p3_cicp_12mp", 4032, 3024, "rgb", False, 5.0, "cicp"),
]

# A tagged photo's decode against rgb_12mp's, in the same process: at most
# this many times as long.
TAGGED_AT_MOST = 1.15
ADOBE = "/usr/share/color/icc/colord/AdobeRGB1998.icc"

# The two sides take turns this many times, so that a change in the load of
# a shared machine weighs on both alike.
ROUNDS = 5


def make_photos(folder, p3_profile):
    maker = Path(__file__).with_name("make_photo.py")
    tagger = Path(__file__).with_name("tag_png.py")
    folder.mkdir(parents=True, exist_ok=True)
    tags = {"p3": ["iccp", str(p3_profile)], "adobe": ["iccp", ADOBE], "cicp": ["cicp", "12", "13", "0", "1"]}
    for name, width, height, kind, interlaced, _, tag in CASES:
        path = folder / f"{name}.png"
        if path.exists():
            continue
        if tag:
            subprocess.run([sys.executable, str(tagger), str(folder / "rgb_12mp.png"), str(path)] + tags[tag], check=True)
            continue
        extra = ["interlaced"] if interlaced else []
        subprocess.run([sys.executable, str(maker), str(path), str(width), str(height), kind] + extra, check=True)


def pillow_times(path, repetitions, profile):
    """Pillow's reads of `path`, each converted from `profile` to sRGB if given."""
    times = []
    srgb = ImageCms.createProfile("sRGB")
    for _ in range(repetitions):
        start = time.perf_counter()
        with Image.open(path) as image:
            image.load()
            if profile:
                icc = image.info.get("icc_profile")
                source = ImageCms.ImageCmsProfile(io.BytesIO(icc) if icc else str(profile))
                ImageCms.profileToProfile(image, source, srgb)
        times.append((time.perf_counter() - start) * 1000.0)
    return times


def bench_times(bench, paths, repetitions):
    """Each file's times in one process: its first repetition's, and the others'."""
    result = subprocess.run(
        [bench, f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"] + [str(p) for p in paths],
        check=True, capture_output=True, text=True)
    times = {}
    for row in json.loads(result.stdout)["benchmarks"]:
        if row.get("run_type") == "iteration":
            times.setdefault(row["run_name"].split("/")[1], []).append(row["real_time"])  # milliseconds
    return {name: (runs[:1], runs[1:]) for name, runs in times.items()}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    folder = Path(sys.argv[2] if len(sys.argv) > 2 else "/tmp/cobble-photos")
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    p3_profile = folder / "display_p3.icc"
    if not p3_profile.exists():
        subprocess.run([str(Path(bench).with_name("make_p3_profile")), str(p3_profile)], check=True)
    make_photos(folder, p3_profile)
    paths = [folder / f"{name}.png" for name, *_ in CASES]
    profiles = {name: (p3_profile if tag else None) for name, *_, tag in CASES}
    # At least one read after the first in each process.
    per_round = max(2, repetitions // ROUNDS)
    first, later, theirs = {}, {}, {}
    for _ in range(ROUNDS):
        for name, (first_times, later_times) in bench_times(bench, paths, per_round).items():
            first.setdefault(name, []).extend(first_times)
            later.setdefault(name, []).extend(later_times)
        for path in paths:
            theirs.setdefault(path.stem, []).extend(pillow_times(path, per_round, profiles[path.stem]))
    print(f"{'file':<18}{'MB':>7}{'bytes/px':>9}{'Pillow ms':>11}{'first ms':>10}{'ratio':>8}"
          f"{'later ms':>10}{'ratio':>8}{'target':>8}")
    failed = 0
    for (name, width, height, _, _, target, _), path in zip(CASES, paths):
        pillow = statistics.median(theirs[name])
        mine_first = statistics.median(first[name])
        mine_later = statistics.median(later[name])
        ratio = pillow / mine_first
        size = path.stat().st_size
        verdict = "" if target is None else ("  ok" if ratio >= target else "  MISSED")
        failed += target is not None and ratio < target
        wanted = "" if target is None else f"{target:.0f}x"
        print(f"{name:<18}{size / 1e6:>7.1f}{size / (width * height):>9.2f}{pillow:>11.1f}{mine_first:>10.1f}"
              f"{ratio:>7.1f}x{mine_later:>10.1f}{pillow / mine_later:>7.1f}x{wanted:>8}{verdict}")
    # rgb_12mp is each process's first file, so its first read meets colder
    # memory than the tagged ones': the later reads are compared too, and the
    # larger ratio is judged.
    for name, *_, tag in CASES:
        if tag:
            ratios = [statistics.median(reads[name]) / statistics.median(reads["rgb_12mp"]) for reads in (first, later)]
            failed += max(ratios) > TAGGED_AT_MOST
            print(f"{name} against rgb_12mp: first reads {ratios[0]:.2f}x, later reads {ratios[1]:.2f}x "
                  f"(at most {TAGGED_AT_MOST}x){'  ok' if max(ratios) <= TAGGED_AT_MOST else '  MISSED'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
