#!/usr/bin/python3
"""CPU time of each kind of key press on a phone photo, in the real program
under Xvfb, beside Pillow doing the same work to the same photo in the same
run.

For each case WIDTHxHEIGHT:fit or WIDTHxHEIGHT:half a fresh program starts
with the photo (bench/make_photo.py, made once into /tmp/cobble-photos) as
its body part and its bundled parts beside it. The part is picked and raised;
"fit" then shrinks it with presses of "-" to about 540 x 405 (the 48 MP
photo takes 200) and drags it to the canvas's centre, wholly on the canvas;
"half" leaves it at the start-up factor 0.5, covering the canvas.

Then the keys are pressed one at a time, each sent with xdotool and followed
by a wait until the program has gone idle (under 0.2 ms of CPU in 60 ms), so
that no two presses merge into one redraw. A press's CPU time is what every
thread of the program spent from the send to the idle (the scheduler's
count, /proc/PID/task/*/schedstat), less what the same wait costs with no
press. Pairs of keys alternate so that the part keeps its size and angle:

    arrow  Right, Left        +/-   plus, minus
    r      r, R               b     b (10 % darker each time)
    fill   1, 2 (two flat colours)

Pillow's side, in this process, CPU time: the look first where the press
changes one (point() through the darkening table, composite() of a flat
colour), then resize(LANCZOS) of the whole photo to the shown size, then
rotate(1, NEAREST, expand=True) for "r". The two sides take turns key by key
and round by round. Prints a line per key, with what its presses added to
the program's peak resident memory (VmHWM) over every round, and, with
--json, writes every figure to a file.

    /usr/bin/python3 bench/fit_presses.py BUILD_DIR [--cases 4032x3024:fit,...]
        [--keys +/-,b] [--presses 8] [--rounds 3] [--pillow-reps 3] [--json OUT]
"""

import argparse
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402
import model  # noqa: E402

from PIL import Image  # noqa: E402

Image.MAX_IMAGE_PIXELS = None

HERE = os.path.dirname(os.path.abspath(__file__))
PHOTOS = "/tmp/cobble-photos"
START_SCALE = 0.5
FIT_WIDTH = 540
KEYS = [("arrow", ["Right", "Left"]), ("r", ["r", "R"]), ("+/-", ["plus", "minus"]), ("b", ["b"]),
        ("fill", ["1", "2"])]
# The program is idle once it spends under IDLE_CPU seconds in IDLE_WINDOW.
POLL = 0.002
IDLE_WINDOW = 0.06
IDLE_CPU = 0.0002
DARKEN = [v * 9 // 10 for v in range(256)] * 3 + list(range(256))


def cpu_seconds(pid):
    """Every thread's run time so far, from the scheduler's own count."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended; its time is in no count any more
    return total * 1e-9


def peak_mib(pid):
    """The process's peak resident memory so far (VmHWM)."""
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmHWM")) / 1024


def until_idle(pid, timeout=120):
    """Waits for IDLE_WINDOW at least and then until the program spent under
    IDLE_CPU in the last IDLE_WINDOW; returns the CPU time at that point."""
    start = time.monotonic()
    samples = [(start, cpu_seconds(pid))]
    while True:
        time.sleep(POLL)
        now = time.monotonic()
        samples.append((now, cpu_seconds(pid)))
        if now - start > timeout:
            raise RuntimeError("the program did not go idle")
        if now - start < IDLE_WINDOW:
            continue
        older = [cpu for (t, cpu) in samples if t <= now - IDLE_WINDOW]
        if older and samples[-1][1] - older[-1] < IDLE_CPU:
            return samples[-1][1]


def end_server(server):
    """Ends the private Xvfb and removes its folder."""
    server.process.terminate()
    try:
        server.process.wait(5)
    except subprocess.TimeoutExpired:
        server.process.kill()
        server.process.wait(5)
    server.log.close()
    shutil.rmtree(server.runtime_dir, ignore_errors=True)


def photo_file(width, height):
    path = os.path.join(PHOTOS, f"rgb_{width}x{height}.png")
    if not os.path.exists(path):
        os.makedirs(PHOTOS, exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "make_photo.py"), path, str(width), str(height), "rgb"],
                       check=True)
    return path


def program_with_photo(build, photo):
    """A copy of the program beside a parts/ folder: the photo as body, the
    bundled conver1 and conver2."""
    folder = tempfile.mkdtemp(prefix="cobble-fit-")
    os.makedirs(os.path.join(folder, "parts"))
    shutil.copy2(os.path.join(build, "bin", "cobble-kit"), folder)
    links = {"body": os.path.abspath(photo),
             "conver1": os.path.abspath(os.path.join(build, "bin", "parts", "conver1.png")),
             "conver2": os.path.abspath(os.path.join(build, "bin", "parts", "conver2.png"))}
    for name, target in links.items():
        os.symlink(target, os.path.join(folder, "parts", name + ".png"))
    return folder


def shrink_presses(width):
    """Presses of "-" from the start-up factor that bring the width nearest FIT_WIDTH."""
    return max(0, round(math.log(FIT_WIDTH / (width * START_SCALE)) / math.log(0.99)))


def pillow_press(picture, flat, what, size):
    start = time.process_time()
    shown = picture
    if what == "b":
        shown = shown.point(DARKEN)
    elif what == "fill":
        shown = Image.composite(flat, shown, shown.getchannel("A"))
    shown = shown.resize(size, Image.LANCZOS)
    if what == "r":
        shown = shown.rotate(1, Image.NEAREST, expand=True)
    return (time.process_time() - start) * 1000.0


def check_placed(shot, where, size):
    """At fit the photo lies wholly on the canvas at its centre; at half it
    covers the canvas."""
    if where == "fit":
        inside, outside = (512 + size[0] // 2 - 10, 288), (512 + size[0] // 2 + 10, 288)
        if shot.getpixel(inside) == model.BACKGROUND or shot.getpixel(outside) != model.BACKGROUND:
            raise RuntimeError(f"the photo is not where it was dragged: {shot.getpixel(inside)} at {inside}, "
                               f"{shot.getpixel(outside)} at {outside}")
    elif shot.getpixel((1020, 570)) == model.BACKGROUND:
        raise RuntimeError("the photo at half size does not cover the canvas")


def run_case(build, width, height, where, args):
    photo = photo_file(width, height)
    presses_down = shrink_presses(width) if where == "fit" else 0
    factor = START_SCALE * 0.99 ** presses_down
    size = (int(width * factor), int(height * factor))
    print(f"{width} x {height} ({width * height / 1e6:.0f} MP) at {where}: shown at {size[0]} x {size[1]}"
          f" (factor {factor:.4f}, {presses_down} presses of -)", flush=True)
    start = time.process_time()
    picture = Image.open(photo)
    picture.load()
    picture = picture.convert("RGBA")
    flat = Image.new("RGBA", picture.size, (177, 53, 70, 255))
    print(f"  Pillow decoded it in {(time.process_time() - start) * 1000:.0f} ms of CPU", flush=True)
    folder = program_with_photo(build, photo)
    server = harness.XServer()
    launch = harness.Launch(os.path.join(folder, "cobble-kit"))
    keys_run = [(name, keys) for name, keys in KEYS if name in args.keys.split(",")]
    ours = {name: [] for name, _ in keys_run}
    theirs = {name: [] for name, _ in keys_run}
    # What each key's presses add to the peak, over every round.
    added = {name: 0.0 for name, _ in keys_run}
    idle = []
    try:
        session = harness.Session(server, launch)
        try:
            pid = session.process.pid
            until_idle(pid)
            session.click(150, 150)
            session.keys("bracketright")
            until_idle(pid)
            for first in range(0, presses_down, 20):
                server.tool("xdotool", "key", "--delay", "10", *["minus"] * min(20, presses_down - first))
                until_idle(pid)
            if where == "fit":
                session.drag((150, 150), (512, 288))
                until_idle(pid)
            check_placed(session.shot(), where, size)
            for _ in range(10):
                before = cpu_seconds(pid)
                idle.append(until_idle(pid) - before)
            baseline = statistics.median(idle)
            step = 0
            for _ in range(args.rounds):
                for name, keys in keys_run:
                    peak_before = peak_mib(pid)
                    for _ in range(args.presses):
                        key = keys[step % len(keys)]
                        step += 1
                        before = cpu_seconds(pid)
                        server.tool("xdotool", "key", key)
                        ours[name].append((until_idle(pid) - before - baseline) * 1000.0)
                    added[name] += peak_mib(pid) - peak_before
                    for _ in range(args.pillow_reps):
                        theirs[name].append(pillow_press(picture, flat, name, size))
            peak = peak_mib(pid)
            if session.process.poll() is not None:
                raise RuntimeError(f"the program ended: {launch.stderr_text()}")
            errors = launch.stderr_text().strip()
            if errors:
                raise RuntimeError(f"the program wrote: {errors}")
        finally:
            session.close()
    finally:
        launch.remove()
        end_server(server)
        shutil.rmtree(folder, ignore_errors=True)
    rows = []
    print(f"  {'press':<7}{'Pillow CPU ms':>15}{'ours CPU ms':>13}{'ratio':>9}{'peak added MiB':>16}"
          f"   (idle wait {baseline * 1000:.2f} ms taken off; peak {peak:.0f} MiB)")
    for name, _ in keys_run:
        pillow = statistics.median(theirs[name])
        mine = statistics.median(ours[name])
        rows.append({"press": name, "pillow_ms": pillow, "ours_ms": mine, "ours_all_ms": ours[name],
                     "pillow_all_ms": theirs[name], "peak_added_MiB": added[name]})
        print(f"  {name:<7}{pillow:>15.1f}{mine:>13.2f}{pillow / mine:>8.0f}x{added[name]:>16.1f}", flush=True)
    return {"width": width, "height": height, "where": where, "shown": list(size), "factor": factor,
            "idle_wait_ms": baseline * 1000.0, "peak_MiB": peak, "presses": rows}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--cases", default="4032x3024:fit,8064x6048:fit,16320x12240:fit,4032x3024:half")
    parser.add_argument("--keys", default=",".join(name for name, _ in KEYS),
                        help="the kinds of press to time, by their names above")
    parser.add_argument("--presses", type=int, default=8, help="presses of each key a round")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--pillow-reps", type=int, default=2, help="Pillow's repetitions of each press a round")
    parser.add_argument("--json", help="write the figures to this file")
    args = parser.parse_args()
    harness._program = os.path.abspath(os.path.join(args.build, "bin", "cobble-kit"))
    cpus = sorted(os.sched_getaffinity(0))
    print(f"CPUs {','.join(map(str, cpus))}; load average {os.getloadavg()[0]:.1f}", flush=True)
    results = []
    for case in args.cases.split(","):
        size, where = case.split(":")
        width, height = map(int, size.split("x"))
        results.append(run_case(args.build, width, height, where, args))
    if args.json:
        with open(args.json, "w") as out:
            json.dump({"cpus": cpus, "load_average_end": os.getloadavg()[0], "cases": results}, out, indent=1)


if __name__ == "__main__":
    main()
