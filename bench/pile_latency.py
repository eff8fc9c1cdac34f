#!/usr/bin/python3
"""One pointer motion, and one key, to the screen's change in the real program
under Xvfb, with a pile of parts under the part they move.

For each pile size K, a fresh program starts with a picture of SIZE as its
first part (at half size, centred on (150, 150)); the part is picked, raised
and copied K times: the copies lie on one another at (180, 180), each on top,
so the top one has the part and K - 1 copies under it (and the two small
start-up parts). K = 0 moves the part itself, alone but for those two. With
--apart the part moves one pixel right after each copy, so that each copy
lies one pixel right of the one below and shows pixels of its own. Then
build/bench/event_latency drags the top part 8 screen pixels back and forth
and presses Right, one event at a time, timing each to the changed pixel and
reading the program's CPU per event.

    /usr/bin/python3 bench/pile_latency.py BUILD_DIR [--scale 2] [--piles 0,1,50,200]
                                           [--events 15] [--size 4000x3000] [--apart]
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402
import model  # noqa: E402

from PIL import Image  # noqa: E402


def photo(width, height):
    """A photograph-like picture: gradients and noise, so that every pixel
    changes when it moves."""
    noise = Image.effect_noise((width, height), 60).convert("L")
    gradient = Image.linear_gradient("L").resize((width, height))
    image = Image.merge("RGBA", (gradient, noise, gradient.transpose(Image.FLIP_LEFT_RIGHT),
                                 Image.new("L", (width, height), 255)))
    return model.TestPicture(image, Image.new("L", (width, height), 0))


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_idle(pid, timeout=120):
    """Until 200 ms pass with under 5 ms of the program's CPU."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        before = cpu_seconds(pid)
        time.sleep(0.2)
        if cpu_seconds(pid) - before < 0.005:
            return
    raise RuntimeError("the program did not go idle")


def measure(build, pictures, scale, pile, events, apart):
    server = harness.XServer(scale)
    installation = harness.Installation(pictures)
    try:
        session = harness.Session(server, installation, scale)
        try:
            pid = session.process.pid
            session.settled_shot()
            session.click(150, 150)
            session.keys("bracketright")
            each = ["c", "Right"] if apart else ["c"]
            for start in range(0, pile, 20):
                server.tool("xdotool", "key", "--delay", "20", *each * min(20, pile - start))
                wait_idle(pid)
            at = (180, 180) if pile else (150, 150)
            session.click(*at)
            wait_idle(pid)
            screen = [str(session.origin[i] + round(at[i] * scale)) for i in (0, 1)]
            tool = os.path.join(build, "bench", "event_latency")
            results = {}
            for kind in ("Right", "motion"):
                result = subprocess.run([tool, str(pid), *screen, str(events), kind], env=server.env,
                                        capture_output=True, text=True, timeout=600)
                if result.returncode != 0:
                    raise RuntimeError(result.stderr.strip())
                results[kind] = result.stdout.strip()
                wait_idle(pid)
            with open(f"/proc/{pid}/status") as status:
                peak = next(line.split()[1] for line in status if line.startswith("VmHWM"))
            return results, int(peak) // 1024
        finally:
            session.close()
    finally:
        installation.remove()
        server.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--scale", type=float, default=1)
    parser.add_argument("--piles", default="0,1,50,200")
    parser.add_argument("--events", type=int, default=15)
    parser.add_argument("--size", default="4000x3000")
    parser.add_argument("--apart", action="store_true", help="each copy one pixel right of the one below")
    args = parser.parse_args()
    harness._program = os.path.abspath(os.path.join(args.build, "bin", "cobble-kit"))
    width, height = map(int, args.size.split("x"))
    pictures = model.standard_pictures()
    pictures["body"] = photo(width, height)
    apart = ", copies apart" if args.apart else ""
    print(f"a {width} x {height} part shown at {width // 2} x {height // 2}, d = {args.scale:g}{apart}")
    for pile in map(int, args.piles.split(",")):
        results, peak = measure(args.build, pictures, args.scale, pile, args.events, args.apart)
        for kind, line in results.items():
            print(f"{pile:>4} under it, {kind:<7}{line}  peak {peak} MB", flush=True)


if __name__ == "__main__":
    main()
