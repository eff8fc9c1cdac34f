"""Looks: palette fills and brightness steps, as they show on screen."""

import harness
import model

# A point in the plain, opaque right half of conver2, clear of other parts.
IN_CONVER2 = (500, 300)
# Palette colours (picture/palette.h).
FILL_2 = (248, 180, 0)
FILL_3 = (145, 141, 64)
FILL_5 = (22, 94, 131)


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

    def test_a_look_turned_a_quarter_is_the_looked_picture_turned(self):
        self.session.keys("2", "b")
        self.session.keys(*["r"] * 90)
        self.conver2.look = model.brightness(model.fill(self.pictures["conver2"], FILL_2), 9)
        self.conver2.rotate(90)
        self.assert_screen(self.parts, "fill 2, b, a quarter turn")

    def test_a_copy_takes_the_steps_and_its_source_steps_on_apart(self):
        # The selection stays on the source after "c".
        self.session.keys("b", "b", "c", "v")
        darker = model.brightness(model.brightness(self.pictures["conver2"].image, 9), 9)
        copy = self.conver2.copy(30, 30)
        copy.look = darker
        self.conver2.look = model.brightness(darker, 11)
        self.assert_screen(self.parts + [copy], "b, b, a copy, v on the source")

    def test_the_undo_of_a_deletion_drops_the_look(self):
        self.session.keys("7", "v", "b", "Delete", "ctrl+z")
        self.conver2.move(10, 10)
        self.assert_screen(self.parts, "a look, then deleted and back")

    def test_a_look_on_a_part_partly_off_the_canvas(self):
        # conver2's centre to (1000, 540): its lower right lies off the canvas.
        self.session.drag(IN_CONVER2, (1050, 590))
        self.conver2.move(550, 290)
        self.session.keys("5", "v", "v")
        self.conver2.look = model.brightness(model.brightness(model.fill(self.pictures["conver2"], FILL_5), 11), 11)
        self.assert_screen(self.parts, "a look partly off the canvas")


class LookAtItsOwnSize(harness.EditorTestCase):
    def test_a_look_on_a_part_shown_at_its_files_own_size(self):
        # 0.5 x 1.01^70 is 1.0034: 200 x 150 is drawn 200 x 150, pixel for pixel.
        pictures = dict(model.standard_pictures(), conver2=model.part_picture(200, 150, (50, 90, 200)))
        parts = model.start_parts(pictures)
        self.start(pictures)
        self.session.click(*IN_CONVER2)
        self.session.keys(*["plus"] * 70)
        self.session.keys("3", "b", "v", "b")
        for _ in range(70):
            parts[2].resize(1.01)
        self.assertEqual(parts[2].target_size(), (200, 150))
        look = model.fill(pictures["conver2"], FILL_3)
        for tenths in (9, 11, 9):
            look = model.brightness(look, tenths)
        parts[2].look = look
        self.assert_screen(parts, "a look at the file's own size")


if __name__ == "__main__":
    harness.main()
