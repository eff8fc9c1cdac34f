"""Runs the real program in a private Xvfb and drives it with real X input.

Each test gets its own X server (Xvfb picks a free display itself through
-displayfd, so tests can run side by side), its own copy of the program in a
temporary folder with a `parts/` folder of the test's pictures, and a
different working folder. Everything is torn down even when a test fails,
and every wait is bounded so that a hang fails fast.

Usage from a test script:  harness.main()  with the arguments
    <path of the built program> <folder for failure evidence>
It exits with SKIPPED when every test was skipped.
Each script keeps its evidence in a folder of its own name there, emptied
when the script starts, so what is there belongs to the last run.
"""

import io
import math
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageChops

import model

SCREEN = (1600, 900)
# The window is moved here so that the pointer can leave the canvas on every
# side during a drag.
WINDOW_AT = (200, 150)
WINDOW_TITLE = "^Cobble-kit$"
STEP_TIMEOUT = 10      # seconds for any one X tool call
SETTLE_TIMEOUT = 8     # seconds for the screen to show what a test expects
START_TIMEOUT = 20     # seconds for the window to appear
# The exit status of a script whose every test was skipped, for ctest's
# SKIP_RETURN_CODE: a check that cannot run on this machine says so.
SKIPPED = 77

_program = None
_evidence_root = None


def main():
    """Takes the program and evidence folder from the command line and runs
    the calling script's tests."""
    global _program, _evidence_root
    if len(sys.argv) < 3:
        sys.exit(f"usage: {sys.argv[0]} <cobble-kit executable> <evidence folder> [unittest arguments]")
    _program = os.path.abspath(sys.argv[1])
    script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    _evidence_root = os.path.join(os.path.abspath(sys.argv[2]), script)
    shutil.rmtree(_evidence_root, ignore_errors=True)
    if not os.access(_program, os.X_OK):
        sys.exit(f"{sys.argv[0]}: {_program}: not an executable file")
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIPPED)


def stop_process(process, grace=3):
    """Ends a process: politely, then for sure."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(grace)


def tool_output(command, result):
    """The stdout of a tool that has run to its end; its stderr in the error
    when it failed."""
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): "
                           f"{result.stderr.decode(errors='replace').strip()}")
    return result.stdout


class XServer:
    """A private Xvfb with a 24-bit screen (exact colours in screenshots),
    SCREEN times `scale` in size, for a program that Qt scales by `scale`."""

    def __init__(self, scale=1):
        self.runtime_dir = tempfile.mkdtemp(prefix="cobble-e2e-xdg-")  # 0700, as Qt wants
        self.log = open(os.path.join(self.runtime_dir, "xvfb.log"), "w+b")
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{math.ceil(SCREEN[0] * scale)}x{math.ceil(SCREEN[1] * scale)}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=self.log,
            )
        finally:
            os.close(write_end)
        try:
            self.display = ":" + self._read_display(read_end)
        except Exception:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.runtime_dir,
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "QT_QPA_PLATFORM": "xcb",
        }
        if scale != 1:
            self.env["QT_SCALE_FACTOR"] = str(scale)
        self._wait_until_ready()

    def _read_display(self, read_end):
        deadline = time.monotonic() + STEP_TIMEOUT
        text = b""
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise RuntimeError(f"Xvfb did not report a display within {STEP_TIMEOUT} s")
            chunk = os.read(read_end, 64)
            if not chunk:
                self.log.seek(0)
                raise RuntimeError(f"Xvfb exited at start: {self.log.read().decode(errors='replace')}")
            text += chunk
        return text.decode().strip()

    def _wait_until_ready(self):
        deadline = time.monotonic() + STEP_TIMEOUT
        while subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, timeout=STEP_TIMEOUT).returncode != 0:
            if time.monotonic() > deadline:
                raise RuntimeError(f"Xvfb {self.display} did not answer xdpyinfo within {STEP_TIMEOUT} s")
            time.sleep(0.05)

    def tool(self, *command):
        """Runs an X tool (xdotool, xwininfo, import) and returns its stdout."""
        return tool_output(command, subprocess.run(command, env=self.env, capture_output=True, timeout=STEP_TIMEOUT))

    def visible_windows(self):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE],
                                env=self.env, capture_output=True, timeout=STEP_TIMEOUT)
        return result.stdout.split()

    def stop(self):
        stop_process(self.process)
        self.log.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class Launch:
    """A program started from a working folder of its own, in a fresh
    folder that also keeps its standard error."""

    def __init__(self, program=None):
        self.root = tempfile.mkdtemp(prefix="cobble-e2e-")
        self.work_dir = os.path.join(self.root, "work")
        os.makedirs(self.work_dir)
        self.program = program

    def start(self, server, cores=None):
        """Starts the program; with `cores` (a number) bound to that many of
        the cores this process may run on."""
        self.stderr = open(os.path.join(self.root, "stderr.txt"), "w+b")
        bind = None
        if cores is not None:
            chosen = sorted(os.sched_getaffinity(0))[:cores]
            bind = lambda: os.sched_setaffinity(0, chosen)
        return subprocess.Popen([self.program], cwd=self.work_dir, env=server.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=self.stderr, preexec_fn=bind)

    def stderr_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def remove(self):
        if hasattr(self, "stderr"):
            self.stderr.close()
        shutil.rmtree(self.root, ignore_errors=True)


class Installation(Launch):
    """A copy of the program in a fresh folder with its own `parts/`, and a
    separate working folder to start it from."""

    def __init__(self, pictures, working_folder_pictures=None):
        super().__init__()
        self.app_dir = os.path.join(self.root, "app")
        os.makedirs(os.path.join(self.app_dir, "parts"))
        self.program = os.path.join(self.app_dir, "cobble-kit")
        shutil.copy2(_program, self.program)
        self.write_pictures(os.path.join(self.app_dir, "parts"), pictures)
        if working_folder_pictures:
            parts_here = os.path.join(self.work_dir, "parts")
            os.makedirs(parts_here)
            self.write_pictures(parts_here, working_folder_pictures)

    @staticmethod
    def write_pictures(folder, pictures):
        """`pictures` maps a file stem to a TestPicture, to raw bytes, or to
        None for a file that is left out."""
        for name, picture in pictures.items():
            if picture is None:
                continue
            data = picture if isinstance(picture, bytes) else picture.png_bytes()
            with open(os.path.join(folder, name + ".png"), "wb") as out:
                out.write(data)


class Session:
    """The program running in its window, with real mouse and keys. On a
    screen that Qt scales by `scale`, positions stay in canvas pixels and
    screenshots are in the screen's own pixels."""

    def __init__(self, server, installation, scale=1):
        self.scale = scale
        self.server = server
        self.installation = installation
        self.process = installation.start(server)
        try:
            self.window = self._wait_for_window()
            self.server.tool("xdotool", "windowmove", "--sync", self.window, *map(str, WINDOW_AT))
            self.server.tool("xdotool", "windowfocus", "--sync", self.window)
            self.origin = self.geometry()[:2]
            self.at = None
            self.pointer(model.CANVAS_SIZE[0] - 1, model.CANVAS_SIZE[1] - 1)
        except BaseException:
            self.close()
            raise

    def _wait_for_window(self):
        search = subprocess.Popen(["xdotool", "search", "--sync", "--onlyvisible", "--name", WINDOW_TITLE],
                                  env=self.server.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + START_TIMEOUT
            while search.poll() is None:
                if self.process.poll() is not None:
                    raise AssertionError(f"the program exited with {self.process.returncode} before its window "
                                         f"appeared; stderr: {self.installation.stderr_text()!r}")
                if time.monotonic() > deadline:
                    raise AssertionError(f"no visible window titled {WINDOW_TITLE} within {START_TIMEOUT} s")
                time.sleep(0.05)
            return search.stdout.read().split()[0].decode()
        finally:
            stop_process(search)
            search.stdout.close()

    def geometry(self):
        """The window's (x, y, width, height) on the screen."""
        info = self.server.tool("xwininfo", "-id", self.window).decode()
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        return tuple(int(fields[name]) for name in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    # Input. Positions are canvas pixels, which are the window's pixels times
    # the scale; they may lie outside the window, as far as the screen reaches.

    def pointer(self, x, y):
        # A move to where the pointer is would make --sync wait for ever.
        if self.at != (x, y):
            self.server.tool("xdotool", "mousemove", "--sync", str(self.origin[0] + round(x * self.scale)),
                             str(self.origin[1] + round(y * self.scale)))
            self.at = (x, y)

    def press(self, x, y):
        self.pointer(x, y)
        self.server.tool("xdotool", "mousedown", "1")

    def release(self):
        self.server.tool("xdotool", "mouseup", "1")

    def click(self, x, y):
        self.press(x, y)
        self.release()

    def drag(self, start, end, steps=6):
        """Presses at `start`, moves to `end` in `steps` motions, releases."""
        self.press(*start)
        for step in range(1, steps + 1):
            self.pointer(start[0] + (end[0] - start[0]) * step // steps,
                         start[1] + (end[1] - start[1]) * step // steps)
        self.release()

    def keys(self, *names):
        """Presses keys by X keysym name, with "ctrl+z"-style chords."""
        self.server.tool("xdotool", "key", "--delay", "30", *names)

    # Output.

    def canvas_size(self):
        """The canvas's size in screen pixels."""
        return tuple(round(side * self.scale) for side in model.CANVAS_SIZE)

    def shot(self):
        """A screenshot of the canvas area of the window (RGB), in screen pixels."""
        data = self.server.tool("import", "-window", self.window, "-depth", "8", "ppm:-")
        return Image.open(io.BytesIO(data)).convert("RGB").crop((0, 0) + self.canvas_size())

    def settled_shot(self, until=lambda shot: True):
        """Takes screenshots until two in a row are equal and `until` holds
        for them, or SETTLE_TIMEOUT passes; returns the last one."""
        deadline = time.monotonic() + SETTLE_TIMEOUT
        previous = self.shot()
        while True:
            time.sleep(0.03)
            current = self.shot()
            if ImageChops.difference(previous, current).getbbox() is None and until(current):
                return current
            if time.monotonic() > deadline:
                return current
            previous = current

    def close(self):
        stop_process(self.process)


class EditorTestCase(unittest.TestCase):
    """A test case that runs the program and keeps evidence of failures."""

    def start(self, pictures, working_folder_pictures=None, scale=1, prepare=None, background=model.BACKGROUND):
        """Starts the program with `pictures` beside it, from a working folder
        that holds `working_folder_pictures` in its own `parts/`, on a screen
        that Qt scales by `scale` and that `prepare(server)`, when given, has
        set up, and waits for its first settled frame, whose background shows
        as `background`."""
        self.server = XServer(scale)
        self.addCleanup(self.server.stop)
        if prepare:
            prepare(self.server)
        self.installation = Installation(pictures, working_folder_pictures)
        self.addCleanup(self.installation.remove)
        self.session = Session(self.server, self.installation, scale)
        self.addCleanup(self.session.close)
        corner = (0, self.session.canvas_size()[1] - 1)
        self.session.settled_shot(until=lambda shot: shot.getpixel(corner) == background)
        return self.session

    def evidence(self, name, **images):
        """Saves images under the evidence folder and returns its path."""
        folder = os.path.join(_evidence_root, self.id().rsplit(".", 2)[-2] + "." + self.id().rsplit(".", 1)[-1])
        os.makedirs(folder, exist_ok=True)
        for label, image in images.items():
            image.save(os.path.join(folder, f"{name}-{label}.png"))
        return folder

    def assert_screen(self, parts, what, session=None):
        """The canvas of `session` (by default the test's) settles to what the
        model draws for `parts` (bottom first); on failure the screenshot, the
        model and their difference are saved and their folder named."""
        expected = model.render(parts)
        shot = (session or self.session).settled_shot(until=lambda image: model.compare(image, expected).ok)
        result = model.compare(shot, expected)
        if not result.ok:
            amplified = result.diff.point(lambda v: min(255, v * 16))
            folder = self.evidence(what.replace(" ", "_"), screen=shot, expected=expected.image, diff=amplified)
            self.fail(f"{what}: {result}; screenshots in {folder}")
        return shot

    def check(self, condition, shot, what):
        """Fails with `what` unless `condition`, keeping the screenshot."""
        if not condition:
            folder = self.evidence(what.split(":")[0].replace(" ", "_"), screen=shot)
            self.fail(f"{what}; screenshot in {folder}")

    def assert_box(self, shot, area, box, what):
        """Within `area` of the canvas, the pixels that differ from the
        background fill exactly `box` (left, top, right, bottom exclusive)."""
        found = model.ink_box(shot, area)
        self.check(found == box, shot, f"{what}: drawn pixels span {found}, expected {box}")
