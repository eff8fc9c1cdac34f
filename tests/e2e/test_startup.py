"""Start-up: the window, the background, the label and the three parts."""

import io

from PIL import Image

import harness
import model


def wide_picture_file(colour):
    """A flat 60000 x 1200 RGB picture: 72 million pixels and 60000 a side,
    both over what a picture file could once hold, in a small file."""
    out = io.BytesIO()
    Image.new("RGB", (60000, 1200), colour).save(out, "PNG", compress_level=9)
    return out.getvalue()


class StartUp(harness.EditorTestCase):
    def test_shows_the_pictures_beside_the_program_not_those_of_the_working_folder(self):
        pictures = model.standard_pictures()
        # Pictures that would show in other colours and sizes if the program
        # read `parts/` from its working folder.
        decoys = {name: model.plain_picture(120, 90, (255, 0, 255)) for name in pictures}
        session = self.start(pictures, working_folder_pictures=decoys)

        self.assertEqual(session.geometry()[2:], model.CANVAS_SIZE, "window size")
        # Body 150x100 at columns 75-224, conver1 200x150 over it, conver2 200x150
        # over conver1: a wrong place, size or stacking fails the plain areas.
        shot = self.assert_screen(model.start_parts(pictures), "start-up")
        # The same, read off the screen: body (300x200) starts at column 75,
        # row 100; conver2 (401x301, halves dropped: 200x150) ends at column
        # 549, row 324.
        self.assert_box(shot, (0, 40, 190, 120), (75, 100, 190, 120), "body's top-left corner")
        self.assert_box(shot, (500, 300, 700, 400), (500, 300, 550, 325), "conver2's bottom-right corner")

        # The label: ink above the parts only within its area, starting near
        # (10, 10), text-sized, drawn in #555555.
        above_the_parts = (0, 0, 200, 100)
        ink = model.ink_box(shot, above_the_parts)
        self.check(ink is not None, shot, "label: no ink above the parts")
        left, top, right, bottom = ink
        self.check(10 <= left <= 12 and 10 <= top <= 16, shot, f"label: ink starts at ({left}, {top})")
        self.check(right <= model.LABEL_AREA[2] and bottom <= model.LABEL_AREA[3] and right - left >= 40
                   and bottom - top >= 8, shot, f"label: ink spans ({left}, {top}) to ({right}, {bottom})")
        darkest = min(shot.crop((left, top, right, bottom)).getdata(), key=sum)
        self.check(all(abs(c - l) <= 8 for c, l in zip(darkest, model.LABEL_COLOUR)), shot,
                   f"label: darkest pixel {darkest}, label colour {model.LABEL_COLOUR}")
        # The background is exact, not merely within tolerance.
        empty = shot.crop((600, 0, 1024, 576))
        self.check(empty.getcolors() == [(empty.width * empty.height, model.BACKGROUND)], shot,
                   f"background: colours right of the parts {empty.getcolors(8)}")


class LargePart(harness.EditorTestCase):
    def test_a_part_over_the_old_size_limits_is_shown(self):
        colour = (230, 120, 20)
        pictures = dict(model.standard_pictures(), conver2=wide_picture_file(colour))
        self.start(pictures)
        # Half size: 30000 x 600 centred at (450, 250), over every column and
        # rows -50 to 549, on top of the other parts.
        shot = self.session.settled_shot()
        self.check(model.ink_box(shot, (0, 0, 1024, 550), against=colour) is None, shot,
                   "conver2 covers rows 0-549")
        self.assert_box(shot, (0, 500, 1024, 576), (0, 500, 1024, 550), "conver2's bottom edge")


if __name__ == "__main__":
    harness.main()
