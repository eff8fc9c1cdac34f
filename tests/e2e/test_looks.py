"""Looks: palette fills and brightness steps, as they show on screen."""

import harness
import model

# A point in the plain, opaque right half of conver2, clear of other parts.
IN_CONVER2 = (500, 300)


class Looks(harness.EditorTestCase):
    def setUp(self):
        self.pictures = model.standard_pictures()
        self.parts = model.start_parts(self.pictures)
        self.conver2 = self.parts[2]
        self.start(self.pictures)
        self.session.click(*IN_CONVER2)

    def assert_look(self, keys, look, colour, what):
        """After `keys`, the screen shows conver2 in `look`, and its opaque
        pixels are exactly `colour`."""
        self.session.keys(*keys)
        self.conver2.look = look
        shot = self.assert_screen(self.parts, what)
        self.check(shot.getpixel(IN_CONVER2) == colour, shot,
                   f"{what}: conver2 shows {shot.getpixel(IN_CONVER2)}, expected {colour}")

    def test_a_fill_colours_the_opaque_pixels_and_mixes_the_rest_by_alpha(self):
        self.assert_look(["1"], model.fill(self.pictures["conver2"], (177, 53, 70)), (177, 53, 70), "fill 1")

    def test_brightness_steps_compound_on_the_look_and_a_fill_discards_them(self):
        white = model.fill(self.pictures["conver2"], (255, 255, 255))
        darker = model.brightness(white, 9)
        self.assert_look(["w", "b"], darker, (229, 229, 229), "w then b")
        # 229 x 1.1 = 251.9: the fraction is dropped, so "v" does not undo "b".
        self.assert_look(["v"], model.brightness(darker, 11), (251, 251, 251), "then v")
        self.assert_look(["e"], model.fill(self.pictures["conver2"], (128, 128, 128)), (128, 128, 128), "then e")


if __name__ == "__main__":
    harness.main()
