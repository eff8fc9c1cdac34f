"""Native Wayland: the same pointer and keys, side by side with Xvfb, give the
same canvas, and the model's.

Each test runs the program twice from one installation: under Xvfb, driven by
xdotool, and natively on Wayland (QT_QPA_PLATFORM=wayland) in a headless
sway, driven by a virtual pointer and wtype. After each step both canvases
must show what the model draws, and must match each other.
"""

import os
import sys
import unittest

from PIL import ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import compositor  # noqa: E402
import harness  # noqa: E402
import model  # noqa: E402

FILL_1 = (177, 53, 70)
IN_CONVER2 = (500, 300)
# Per-channel difference allowed between the two canvases: both are drawn
# by the same raster painter, with the same fonts, so none.
BETWEEN_PLATFORMS = 0


class WaylandMatchesX11(harness.EditorTestCase):
    def setUp(self):
        lacking = compositor.prerequisites()
        if lacking:
            raise unittest.SkipTest(f"no native Wayland checks on this machine: {lacking}")
        self.pictures = model.standard_pictures()
        self.parts = model.start_parts(self.pictures)
        self.x11 = self.start(self.pictures)
        self.sway = compositor.Compositor()
        self.addCleanup(self.sway.stop)
        self.wayland = compositor.WaylandSession(self.sway, self.installation)
        self.addCleanup(self.wayland.close)
        self.sessions = (self.x11, self.wayland)
        self.assert_canvases("start-up")

    def assert_canvases(self, what):
        """Both canvases show the model's `self.parts`, and each other."""
        x11 = self.assert_screen(self.parts, f"{what} on X11", self.x11)
        wayland = self.assert_screen(self.parts, f"{what} on Wayland", self.wayland)
        difference = ImageChops.difference(x11, wayland)
        largest = max(high for _, high in difference.getextrema())
        if largest > BETWEEN_PLATFORMS:
            folder = self.evidence(what.replace(" ", "_"), x11=x11, wayland=wayland,
                                   diff=difference.point(lambda v: min(255, v * 16)))
            self.fail(f"{what}: the canvases differ by up to {largest} in {difference.getbbox()}; "
                      f"screenshots in {folder}")

    def both(self, action, *arguments):
        for session in self.sessions:
            getattr(session, action)(*arguments)

    def test_the_window_is_native_and_named_after_the_desktop_entry(self):
        windows = [node for node in self.sway.windows() if node.get("name") == "Cobble-kit"]
        self.assertEqual(len(windows), 1, f"windows titled Cobble-kit: {windows}")
        # An X11 window through Xwayland would have no app id and shell "xwayland".
        self.assertEqual((windows[0].get("shell"), windows[0].get("app_id")), ("xdg_shell", "cobble-kit"))

    def test_a_drag_then_a_turn_a_copy_and_a_fill(self):
        _, conver1, _ = self.parts
        self.both("drag", (320, 140), (367, 178))
        conver1.move(47, 38)
        self.assert_canvases("drag")
        self.both("keys", "r")
        conver1.rotate(1)
        self.assert_canvases("turn")
        self.both("keys", "c")
        self.parts.append(conver1.copy(30, 30))
        self.assert_canvases("copy")
        # The copy is made on top; the original stays picked.
        self.both("keys", "1")
        conver1.look = model.fill(self.pictures["conver1"], FILL_1)
        self.assert_canvases("fill")

    def test_control_z_brings_back_a_deleted_part_on_top_10_pixels_on(self):
        body, conver1, conver2 = self.parts
        self.both("click", *IN_CONVER2)
        self.both("keys", "Delete")
        self.parts.remove(conver2)
        self.assert_canvases("delete")
        self.both("keys", "ctrl+z")
        conver2.move(10, 10)
        self.parts.append(conver2)
        self.assert_canvases("undo")


if __name__ == "__main__":
    harness.main()
