"""Start-up failures: a picture that cannot be shown ends the program."""

import io
import subprocess
import time
import unittest

from PIL import Image

import harness
import model

EXIT_TIMEOUT = 5  # seconds


class StartUpFailures(unittest.TestCase):
    def setUp(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)

    def run_to_exit(self, pictures, cores=None):
        """Runs the program until it exits (bounded), on `cores` cores when
        given, watching that no window shows meanwhile; returns (exit status,
        stderr, windows seen)."""
        installation = harness.Installation(pictures)
        self.addCleanup(installation.remove)
        process = installation.start(self.server, cores)
        self.addCleanup(harness.stop_process, process)
        windows = set()
        deadline = time.monotonic() + EXIT_TIMEOUT
        while process.poll() is None and time.monotonic() < deadline:
            windows.update(self.server.visible_windows())
            time.sleep(0.02)
        try:
            status = process.wait(max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.fail(f"still running after {EXIT_TIMEOUT} s")
        return status, installation.stderr_text(), windows

    def test_a_picture_that_cannot_be_shown_ends_the_program_with_its_name(self):
        cases = [
            ("conver2.png missing", "conver2", None),
            ("conver1.png 1 pixel wide", "conver1", model.plain_picture(1, 100, (60, 160, 70))),
            ("body.png 1 pixel high", "body", model.plain_picture(100, 1, (200, 60, 50))),
            ("conver2.png not a picture", "conver2", b"\x89PNG\r\n\x1a\nnot really"),
        ]
        for what, name, replacement in cases:
            with self.subTest(what):
                pictures = dict(model.standard_pictures(), **{name: replacement})
                status, stderr, windows = self.run_to_exit(pictures)
                self.assertNotEqual(status, 0, "exit status")
                self.assertRegex(stderr, rf"^cobble-kit: [^\n]*{name}\.png: [^\n]+\n?$", "one line naming the file")
                self.assertEqual(windows, set(), "windows seen while it ran")


    def test_the_first_failing_part_in_order_ends_the_program(self):
        # conver2's missing file fails at once, while conver1's large file
        # fails only at its end. conver1 comes first in start-up order, so
        # its error is the one shown, on any number of cores, though the
        # three files are read side by side.
        big = io.BytesIO()
        Image.new("RGB", (6000, 4000), (10, 20, 30)).save(big, "PNG", compress_level=1)
        damaged = big.getvalue()[:-1] + bytes([big.getvalue()[-1] ^ 1])
        pictures = dict(model.standard_pictures(), conver1=damaged, conver2=None)
        for cores in (None, 2, 1):
            with self.subTest(cores=cores or "all"):
                status, stderr, windows = self.run_to_exit(pictures, cores)
                self.assertNotEqual(status, 0, "exit status")
                self.assertRegex(stderr, r"^cobble-kit: [^\n]*conver1\.png: damaged \(checksum mismatch\)\n?$",
                                 "one line naming the first failing file")
                self.assertEqual(windows, set(), "windows seen while it ran")

    def test_a_failing_first_part_is_shown_on_one_core_too(self):
        # On one core too the three files are read side by side, and both
        # body and conver2 fail at once: body's error is the one shown.
        pictures = dict(model.standard_pictures(), body=b"\x89PNG\r\n\x1a\nnot really", conver2=None)
        status, stderr, windows = self.run_to_exit(pictures, cores=1)
        self.assertNotEqual(status, 0, "exit status")
        self.assertRegex(stderr, r"^cobble-kit: [^\n]*body\.png: [^\n]+\n?$", "one line naming body")
        self.assertEqual(windows, set(), "windows seen while it ran")


class TwoPixelsWide(harness.EditorTestCase):
    def test_a_2_pixel_wide_picture_is_shown_1_pixel_wide(self):
        pictures = dict(model.standard_pictures(), conver2=model.plain_picture(2, 100, (50, 90, 200)))
        self.start(pictures)
        shot = self.assert_screen(model.start_parts(pictures), "2 pixels wide")
        # Centred at (450, 250): the one column 450, rows 225-274.
        self.assert_box(shot, (400, 150, 600, 400), (450, 225, 451, 275), "conver2")


if __name__ == "__main__":
    harness.main()
