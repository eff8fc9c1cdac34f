#!/usr/bin/python3
"""Holds keys on a 12-megapixel part in the real program under Xvfb, at the
keyboard's auto-repeat pace, and tells whether the program keeps up.

A 4000x3000 part (shown at 2000x1500, covering the canvas) is picked, then
each key is pressed PRESSES times, 33 ms apart (xdotool key --delay 33, about
30 a second). Meanwhile the program's CPU time is read every 5 ms from /proc.
For each key it prints the CPU the program used per press, the page faults
per press (fresh memory touched), and how long after the last press it went
idle (no 2 ms of CPU within 50 ms): a program that falls behind stays busy
long after the keys stop.

    /usr/bin/python3 bench/key_repeat.py BUILD_DIR/bin/cobble-kit [presses] [key,key,...] [fit|half]

With "fit" or "half" the part is a 48-megapixel phone photo (8064x6048,
opaque RGB: smooth areas, edges, noise) instead: "half" holds the keys at the
start-up factor 0.5, where it covers the canvas; "fit" first shrinks it with
200 presses of "-" to about 540x405 and drags it to the canvas's centre, as a
user placing a photo does.
"""

import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402
import model  # noqa: E402

from PIL import Image  # noqa: E402

# Every kind of key that redraws: scales, turns, a move, looks.
KEYS = ["plus", "minus", "r", "R", "Right", "x", "y", "b", "v", "1"]
TICK = 0.005
IDLE_WINDOW = 0.05
IDLE_CPU = 0.002


def stat_fields(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()


def cpu_seconds(pid):
    fields = stat_fields(pid)
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def page_faults(pid):
    fields = stat_fields(pid)
    return int(fields[7]) + int(fields[9])


def big_picture():
    """A 4000x3000 photograph-like picture: gradients and noise."""
    noise = Image.effect_noise((4000, 3000), 60).convert("L")
    gradient = Image.linear_gradient("L").resize((4000, 3000))
    image = Image.merge("RGBA", (gradient, noise, gradient.transpose(Image.FLIP_LEFT_RIGHT),
                                 Image.new("L", (4000, 3000), 255)))
    return model.TestPicture(image, Image.new("L", (4000, 3000), 0))


def hold(session, server, key, presses):
    """Presses `key` `presses` times at the repeat pace; returns the CPU time
    per press and the seconds from the last press to idle."""
    pid = session.process.pid
    samples = []
    done = threading.Event()

    def sample():
        while not done.is_set():
            samples.append((time.monotonic(), cpu_seconds(pid)))
            time.sleep(TICK)

    sampler = threading.Thread(target=sample)
    sampler.start()
    start_cpu = cpu_seconds(pid)
    start_faults = page_faults(pid)
    started = time.monotonic()
    subprocess.run(["xdotool", "key", "--delay", "33"] + [key] * presses, env=server.env, check=True)
    last_press = time.monotonic()
    time.sleep(3.0)
    faults = page_faults(pid) - start_faults
    done.set()
    sampler.join()
    # Idle from the first sample after which 50 ms pass with under 2 ms of CPU.
    idle_at = None
    for i, (t, cpu) in enumerate(samples):
        if t < last_press - 0.033:
            continue
        later = [c for (u, c) in samples[i:] if u <= t + IDLE_WINDOW]
        if samples[-1][0] >= t + IDLE_WINDOW and later[-1] - cpu < IDLE_CPU:
            idle_at = t
            break
    end_cpu = [c for (t, c) in samples if idle_at is None or t <= idle_at][-1]
    hold_seconds = last_press - started
    # xdotool returns a delay after its last press.
    to_idle = max(0.0, idle_at - (last_press - 0.033)) if idle_at else None
    return (end_cpu - start_cpu) / presses, faults / presses, to_idle, hold_seconds


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    presses = int(sys.argv[2]) if len(sys.argv) > 2 else 90
    keys = sys.argv[3].split(",") if len(sys.argv) > 3 and sys.argv[3] else KEYS
    photo = sys.argv[4] if len(sys.argv) > 4 else None
    harness._program = program
    pictures = model.standard_pictures()
    pictures["body"] = model.photo_picture(8064, 6048) if photo else big_picture()
    server = harness.XServer()
    installation = harness.Installation(pictures)
    try:
        session = harness.Session(server, installation)
        try:
            session.settled_shot()
            session.click(150, 150)
            session.keys("bracketright")
            if photo == "fit":
                subprocess.run(["xdotool", "key", "--delay", "10"] + ["minus"] * 200, env=server.env, check=True)
                session.settled_shot()
                session.drag((150, 150), (512, 288))
                session.settled_shot()
                print(f"{presses} presses of each key, 33 ms apart, on an 8064 x 6048 photo shrunk to fit")
            elif photo == "half":
                print(f"{presses} presses of each key, 33 ms apart, on an 8064 x 6048 photo at half size")
            else:
                print(f"{presses} presses of each key, 33 ms apart, on a 4000 x 3000 part shown at 2000 x 1500")
            print(f"{'key':<8}{'CPU ms per press':>18}{'faults per press':>18}{'idle after last press':>24}"
                  f"{'hold s':>8}")
            for key in keys:
                per_press, faults, to_idle, held = hold(session, server, key, presses)
                idle = f"{to_idle * 1000:.0f} ms" if to_idle is not None else "never (3 s)"
                print(f"{key:<8}{per_press * 1000:>18.1f}{faults:>18.1f}{idle:>24}{held:>8.2f}")
        finally:
            session.close()
    finally:
        installation.remove()
        server.stop()


if __name__ == "__main__":
    main()
