"""The display's own profile: with the root window's _ICC_PROFILE set, the
canvas is shown converted from sRGB to it; a profile that cannot be used
leaves it in sRGB, with one line on standard error."""

import os
import subprocess
import tempfile

from PIL import Image, ImageChops

import harness
import model

SWAPPED = os.path.join(os.environ.get("COBBLE_ICC_DIR", "/usr/share/color/icc/colord"), "SwappedRedAndGreen.icc")


def root_profile(data):
    """A set-up that puts `data` in the root window's _ICC_PROFILE."""
    def prepare(server):
        with tempfile.NamedTemporaryFile(suffix=".icc") as file:
            file.write(data)
            file.flush()
            subprocess.run([os.environ["COBBLE_SET_ROOT_PROFILE"], file.name], env=server.env, check=True,
                           timeout=harness.STEP_TIMEOUT)
    return prepare


def swap_red_and_green(image):
    r, g, b = image.split()
    return Image.merge("RGB", (g, r, b))


# A drag of the top part, in canvas pixels: the converted frame must follow
# what the canvas changes.
DRAG = ((450, 250), (640, 380))


class DisplayProfile(harness.EditorTestCase):
    def run_session(self, scale=1, prepare=None, background=model.BACKGROUND, want=None):
        """The canvas at start and after DRAG, on a screen that Qt scales by
        `scale` and `prepare` set up; with `want` (a function of the shot
        without a profile), each shot is awaited until it is within 1 of it."""
        self.start(model.standard_pictures(), scale=scale, prepare=prepare, background=background)
        shots = []
        for step in range(2):
            if step:
                self.session.drag(*DRAG)
            until = (lambda image: True) if want is None else (
                lambda image: ImageChops.difference(image, want[step]).getextrema() <= ((0, 1),) * 3)
            shots.append(self.session.settled_shot(until=until))
        self.session.close()
        self.server.stop()
        return shots

    def assert_within_one(self, shot, want, what):
        worst = ImageChops.difference(shot, want).getextrema()
        if any(high > 1 for _, high in worst):
            folder = self.evidence(what.replace(" ", "_"), screen=shot, expected=want)
            self.fail(f"{what}: the screen differs from the sRGB frame with red and green swapped by {worst}; "
                      f"in {folder}")

    def test_the_canvas_is_shown_in_the_display_profile(self):
        with open(SWAPPED, "rb") as file:
            profile = file.read()
        background = swap_red_and_green(Image.new("RGB", (1, 1), model.BACKGROUND)).getpixel((0, 0))
        for scale in (1, 2):
            with self.subTest(scale=scale):
                plain = self.run_session(scale)
                want = [swap_red_and_green(shot) for shot in plain]
                shots = self.run_session(scale, root_profile(profile), background, want)
                self.assert_within_one(shots[0], want[0], f"at start, scale {scale}")
                self.assert_within_one(shots[1], want[1], f"after a drag, scale {scale}")
                self.assertEqual(self.installation.stderr_text(), "", "standard error")
                if scale == 1:
                    self.check_each_kind(plain[0], shots[0])

    def check_each_kind(self, plain, shot):
        # Each kind of pixel, read off the screen: the background, a part's
        # plain area, and the label's ink, whose edges blend its grey with the
        # background, so that the swap shows there too.
        ink = model.ink_box(plain, (0, 0, 200, 100))
        self.assertIsNotNone(ink, "no label ink")
        edges = [at for at in ((x, y) for x in range(ink[0], ink[2]) for y in range(ink[1], ink[3]))
                 if plain.getpixel(at) != model.BACKGROUND and abs(plain.getpixel(at)[0] - plain.getpixel(at)[1]) >= 4]
        self.assertGreater(len(edges), 10, "label pixels whose red and green differ")
        for what, places in [("background", [(1000, 560), (700, 20)]), ("a part", [(450, 250), (150, 150)]),
                             ("the label", edges)]:
            with self.subTest(what):
                for at in places:
                    before, after = plain.getpixel(at), shot.getpixel(at)
                    self.assertNotEqual(before[0], before[1], f"{what} at {at}: red equals green, the swap would not show")
                    self.assertTrue(all(abs(a - b) <= 1 for a, b in zip(after, (before[1], before[0], before[2]))),
                                    f"{what} at {at}: {before} shown as {after}")

    def test_a_profile_that_cannot_be_used_leaves_the_canvas_in_srgb(self):
        plain = self.run_session()
        cases = [
            ("not a profile", b"this is not an ICC profile" * 8, "not an ICC profile"),
            ("a truncated profile", open(SWAPPED, "rb").read()[:200], "not an ICC profile"),
        ]
        for what, data, complaint in cases:
            with self.subTest(what):
                shots = self.run_session(prepare=root_profile(data), want=plain)
                for step, (shot, before) in enumerate(zip(shots, plain)):
                    self.check(ImageChops.difference(shot, before).getbbox() is None, shot,
                               f"{what}: the canvas differs from the one without a profile "
                               f"{'after a drag' if step else 'at start'}")
                self.assertRegex(self.installation.stderr_text(),
                                 rf"^cobble-kit: display profile of {len(data)} bytes: {complaint}[^\n]*\n$")


if __name__ == "__main__":
    harness.main()
