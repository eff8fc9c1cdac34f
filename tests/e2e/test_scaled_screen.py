"""Scaled screens: with Qt scaling the window, parts are drawn from their
files at the screen's own resolution, and the pointer lands where it would
on an unscaled screen."""

import math

from PIL import Image, ImageChops

import harness
import exact
import model

# How far the screen may be from the exact models, per channel: the editor's
# resampler is within 1 of the exact filter on nearly every value, and Qt's
# blending rounds once more. (Seen: every pixel within 1 at scales 2, 1.5
# and 1.25 but one in 100,000 off by 2.) A picture drawn at the canvas's
# resolution and enlarged by the window system is off by up to 223 here, on
# a tenth of the parts' pixels.
CLOSE = 1
CLOSE_SHARE = 0.999
FAR = 3


def device_geometry(part, scale):
    """The size a part is drawn at on a screen scaled by `scale` and the
    screen pixel of its top-left corner: the device picture is centred on
    the part's centre on the canvas, to the nearest screen pixel."""
    width, height = part.picture.size
    size = (int(width * part.scale_x * scale), int(height * part.scale_y * scale))
    left, top, right, bottom = part.box()
    turned = exact.turned_size(size, part.angle)
    centre_x = scale * (left + (right - left) / 2)
    centre_y = scale * (top + (bottom - top) / 2)
    return size, turned, (math.floor(centre_x - turned[0] / 2 + 0.5), math.floor(centre_y - turned[1] / 2 + 0.5))


def device_picture(part, scale):
    """The part as the screen should show it: its look resampled with the
    exact filter at the device size, then turned by the editor's rule."""
    size, turned, _ = device_geometry(part, scale)
    image = exact.turn(exact.resample(part.look or part.picture.image, size), part.angle)
    assert image.size == turned, (image.size, turned)
    return image


def device_canvas(parts, scale):
    """The canvas in screen pixels, and a mask of the pixels to compare:
    those of the parts' boxes, but for the label's area."""
    size = tuple(round(side * scale) for side in model.CANVAS_SIZE)
    canvas = Image.new("RGBA", size, model.BACKGROUND + (255,))
    compared = Image.new("L", size, 0)
    for part in parts:
        image = device_picture(part, scale)
        _, _, at = device_geometry(part, scale)
        layer = Image.new("RGBA", size)
        layer.paste(image, at)
        canvas.alpha_composite(layer)
        compared.paste(255, at + (at[0] + image.width, at[1] + image.height))
    label = tuple(round(v * scale) for v in model.LABEL_AREA)
    compared.paste(0, label)
    return canvas.convert("RGB"), compared


class ScaledScreen(harness.EditorTestCase):
    def compare(self, parts, scale, what):
        """The screen settles to the exact device-resolution canvas."""
        expected, compared = device_canvas(parts, scale)
        count = compared.histogram()[255]

        def off(shot):
            diff = model._max_channel(ImageChops.difference(shot, expected))
            diff = ImageChops.darker(diff, compared)
            histogram = diff.histogram()
            close = sum(histogram[: CLOSE + 1]) - (diff.width * diff.height - count)
            return close, max(v for v in range(256) if histogram[v]), diff

        def good(shot):
            close, largest, _ = off(shot)
            return close >= CLOSE_SHARE * count and largest <= FAR

        shot = self.session.settled_shot(until=good)
        close, largest, diff = off(shot)
        if not good(shot):
            folder = self.evidence(what.replace(" ", "_"), screen=shot, expected=expected,
                                   diff=diff.point(lambda v: min(255, v * 16)))
            self.fail(f"{what} at scale {scale}: {close / count:.2%} of pixels within {CLOSE} "
                      f"({CLOSE_SHARE:.1%} needed), largest difference {largest} ({FAR} allowed); "
                      f"screenshots in {folder}")
        return shot

    def start_scaled(self, scale):
        self.pictures = model.standard_pictures()
        self.parts = model.start_parts(self.pictures)
        self.start(self.pictures, scale=scale)

    def test_start_up_parts_are_drawn_from_their_files_at_the_screens_resolution(self):
        for scale in (2, 1.5, 1.25):
            with self.subTest(scale=scale):
                self.start_scaled(scale)
                self.assertEqual(self.session.geometry()[2:], self.session.canvas_size(), "window size")
                self.compare(self.parts, scale, "start-up")
                self.doCleanups()

    def test_at_twice_the_resolution_the_body_at_half_size_is_its_files_own_pixels(self):
        self.start_scaled(2)
        body = self.parts[0]
        shot = self.session.settled_shot()
        # Left of conver1, the body lies on the background alone: columns
        # 75-199 of the canvas, which are columns 0-124 of its box.
        left, top, _, bottom = body.box()
        uncovered = (0, 0, 2 * (200 - left), 2 * (bottom - top))
        own = body.picture.image.crop(uncovered)
        on_background = Image.alpha_composite(Image.new("RGBA", own.size, model.BACKGROUND + (255,)), own)
        screen = shot.crop((2 * left, 2 * top, 2 * left + own.width, 2 * top + own.height))
        diff = model._max_channel(ImageChops.difference(screen, on_background.convert("RGB")))
        opaque = own.getchannel("A").point(lambda v: 255 if v == 255 else 0)
        self.check(ImageChops.darker(diff, opaque).getbbox() is None, shot,
                   "body: opaque pixels differ from the file's")
        self.check(max(diff.getdata()) <= 1, shot, f"body: translucent pixels off by {max(diff.getdata())}")

    def test_picking_dragging_and_turning_land_where_they_do_on_an_unscaled_screen(self):
        for scale in (2, 1.5):
            with self.subTest(scale=scale):
                self.start_scaled(scale)
                _, conver1, _ = self.parts
                # (320, 140) lies in conver1 only; the drag keeps the pointer
                # 20 right of and 60 above its centre.
                self.session.drag((320, 140), (368, 180), steps=4)
                conver1.move(48, 40)
                self.compare(self.parts, scale, "after the drag")
                self.session.keys("r", "r", "r")
                conver1.rotate(3)
                self.compare(self.parts, scale, "after three turns")
                self.doCleanups()


if __name__ == "__main__":
    harness.main()
