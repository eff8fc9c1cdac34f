"""Running short of memory: under an address-space limit, copies and fills of
a large part are refused with a line that names its file, the program stays
up, and Delete and the undo chord still work. Looks take no memory of the
picture's size: under a limit below it, fills and brightness steps all
show."""

import subprocess
import time

from PIL import Image, ImageDraw

import harness
import model

# The large part: 3000 x 2000, transparent but for an opaque block in its
# middle, so that it costs the memory of its size but shows small. At half
# size its block covers columns 350-549 and rows 175-324 of the canvas; each
# copy's block lies 30 pixels right and down of it.
BLOCK_COLOUR = (40, 120, 200)
SOURCE_ONLY = (360, 185)     # in the source's block, in no copy's
AFTER_UNDO = (372, 197)      # in the restored block, 10 right and down

# Room left under the limit once the window is up, of which the memory budget
# keeps 64 MiB back: some copies and fills fit, and then memory runs short. A
# copy shares the part's pixels and a look is data, so what they take is the
# display pictures of the copies, a few megabytes each.
ROOM_BYTES = (64 + 36) << 20
# Less than the large part's own pixels (3000 x 2000 x 4 bytes, 23 MiB) beyond
# what the budget keeps back.
LOOK_ROOM_BYTES = (64 + 12) << 20
ROUNDS = 20
FILLS = ("1", "2", "3", "4", "5", "6", "7", "8", "9", "0")


def large_part():
    image = Image.new("RGBA", (3000, 2000), (0, 0, 0, 0))
    ImageDraw.Draw(image).rectangle([1300, 850, 1699, 1149], fill=BLOCK_COLOUR + (255,))
    return model.TestPicture(image, Image.new("L", image.size, 0))


def address_space_bytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmSize for process {pid}")


class UnderALimit(harness.EditorTestCase):
    room = ROOM_BYTES

    def setUp(self):
        self.start({
            "body": model.plain_picture(20, 20, (200, 60, 50)),
            "conver1": model.plain_picture(20, 20, (60, 160, 70)),
            "conver2": large_part(),
        })
        process = self.session.process
        limit = address_space_bytes(process.pid) + self.room
        subprocess.run(["prlimit", f"--pid={process.pid}", f"--as={limit}"], check=True, timeout=10)
        self.session.click(450, 250)

    def stderr_lines(self):
        return [line for line in self.installation.stderr_text().splitlines() if line]

    def idle_shot(self, quiet=1.0, timeout=60):
        """A screenshot once neither the screen nor standard error has
        changed for `quiet` seconds: refused actions change nothing on screen,
        so a still screen alone does not say that every key was taken."""
        deadline = time.monotonic() + timeout
        before = (self.session.shot().tobytes(), self.stderr_lines())
        while time.monotonic() < deadline:
            time.sleep(quiet)
            shot = self.session.shot()
            now = (shot.tobytes(), self.stderr_lines())
            if now == before:
                return shot
            before = now
        self.fail(f"the program was still busy after {timeout} s")


class RunningShort(UnderALimit):
    def test_copies_and_fills_until_memory_runs_short_lose_nothing(self):
        file = f"{self.installation.app_dir}/parts/conver2.png"
        for round_number in range(ROUNDS):
            self.session.keys("c", FILLS[round_number % len(FILLS)])
        shot = self.idle_shot()
        self.assertIsNone(self.session.process.poll(), "the program ended")

        lines = self.stderr_lines()
        refused = [line for line in lines if "cannot copy" in line or "cannot fill" in line]
        self.assertTrue(refused, f"memory never ran short; stderr: {lines!r}")
        for line in lines:
            self.assertTrue(line.startswith(f"cobble-kit: {file}: cannot "), f"a line that names no file: {line!r}")
        self.check(shot.getpixel(SOURCE_ONLY) != model.BACKGROUND, shot, "the source is not shown")

        self.session.keys("Delete")
        shot = self.session.settled_shot(until=lambda image: image.getpixel(SOURCE_ONLY) == model.BACKGROUND)
        self.check(shot.getpixel(SOURCE_ONLY) == model.BACKGROUND, shot,
                   f"after Delete the source still shows {shot.getpixel(SOURCE_ONLY)}")

        self.session.keys("ctrl+z")
        shot = self.session.settled_shot(until=lambda image: image.getpixel(AFTER_UNDO) == BLOCK_COLOUR)
        self.check(shot.getpixel(AFTER_UNDO) == BLOCK_COLOUR, shot,
                   f"after the undo chord the source shows {shot.getpixel(AFTER_UNDO)}, not its original look")
        time.sleep(0.2)
        self.assertIsNone(self.session.process.poll(), "the program ended")
        self.assertEqual(self.stderr_lines(), lines, "Delete or the undo chord wrote an error")


class LooksInLittleRoom(UnderALimit):
    room = LOOK_ROOM_BYTES

    def test_fills_and_steps_of_a_part_larger_than_the_room_all_show(self):
        keys = ("1", "b", "v", "b", "w", "b", "b")
        self.session.keys(*keys)
        colour = BLOCK_COLOUR
        for key in keys:
            if key in ("b", "v"):
                colour = tuple(min(255, c * (9 if key == "b" else 11) // 10) for c in colour)
            else:
                colour = {"1": (177, 53, 70), "w": (255, 255, 255)}[key]
        shot = self.session.settled_shot(until=lambda image: image.getpixel(SOURCE_ONLY) == colour)
        self.check(shot.getpixel(SOURCE_ONLY) == colour, shot,
                   f"the block shows {shot.getpixel(SOURCE_ONLY)}, expected {colour}")
        self.assertIsNone(self.session.process.poll(), "the program ended")
        self.assertEqual(self.stderr_lines(), [], "a look was refused")


if __name__ == "__main__":
    harness.main()
