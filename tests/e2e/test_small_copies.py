"""Many small copies under an address-space limit: a copy costs what it
shows, so 200 copies of a part shown at 100 x 100 fit in 250 MB of address
space beyond what the program takes once its window is up."""

import subprocess

import harness
import model
from test_memory import address_space_bytes

ROOM_BYTES = 250 << 20
COPIES = 200


# In the copies only (columns and rows 130-229), and in the part only
# (columns and rows 100-199).
IN_COPIES = (140, 215)
IN_PART_ONLY = (110, 110)


class SmallCopies(harness.EditorTestCase):
    def test_two_hundred_copies_of_a_small_part_fit_in_250_mb_of_address_space(self):
        pictures = dict(model.standard_pictures(), body=model.plain_picture(200, 200, (200, 60, 50)))
        self.start(pictures)
        pid = self.session.process.pid
        start = address_space_bytes(pid)
        subprocess.run(["prlimit", f"--pid={pid}", f"--as={start + ROOM_BYTES}"], check=True, timeout=10)
        self.session.click(150, 150)
        for _ in range(0, COPIES, 25):
            self.server.tool("xdotool", "key", "--delay", "10", *["c"] * 25)
        # The copies lie on one another, 30 right of and below the part.
        parts = model.start_parts(pictures)
        self.assert_screen(parts + [parts[0].copy(30, 30) for _ in range(COPIES)], "after the copies")
        used = address_space_bytes(pid) - start
        self.assertEqual(self.installation.stderr_text(), "", "a copy was refused")
        self.assertIsNone(self.session.process.poll(), "the program ended")

        # Counted by taking them off the pile: each press there picks the
        # top copy, and Delete deletes it. After as many as were asked for,
        # the part itself is left, and no copy.
        self.session.pointer(180, 180)
        for _ in range(0, COPIES, 25):
            self.server.tool("xdotool", *["click", "1", "key", "Delete"] * 25)
        shot = self.session.settled_shot(until=lambda image: image.getpixel(IN_COPIES) == model.BACKGROUND)
        self.check(shot.getpixel(IN_COPIES) == model.BACKGROUND, shot, "a copy is left")
        self.check(shot.getpixel(IN_PART_ONLY) != model.BACKGROUND, shot, "fewer copies than asked for")
        self.assertLess(used, ROOM_BYTES, f"the copies took {used >> 20} MB of address space")


if __name__ == "__main__":
    harness.main()
