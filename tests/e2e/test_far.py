"""What the canvas shows of parts far larger than it, or wholly off it."""

import harness
import model

from PIL import Image

OLD_LIMIT = 1 << 26  # pixels in all that a drawn picture could once have


def textured_picture(width, height):
    """An opaque picture of pseudo-random colours over gradients: every
    pixel differs from its neighbours, so that each Lanczos tap shows."""
    image = Image.new("RGBA", (width, height))
    seed = 12345
    for y in range(height):
        for x in range(width):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            noise = seed >> 16
            image.putpixel((x, y), ((x * 9 + noise) % 256, (y * 13 + (noise >> 3)) % 256, (noise * 7) % 256, 255))
    return model.TestPicture(image, Image.new("L", (width, height), 255))


class Far(harness.EditorTestCase):
    def test_a_part_enlarged_past_the_old_limit_shows_the_exact_lanczos_of_what_the_canvas_shows(self):
        pictures = model.standard_pictures()
        pictures["body"] = textured_picture(1000, 750)
        parts = model.start_parts(pictures)
        body = parts[0]
        self.start(pictures)
        self.session.click(body.x, body.y)
        # On top, so that it covers the whole canvas and the label.
        self.session.keys("bracketright")
        presses = 300
        self.server.tool("xdotool", "key", "--delay", "2", *(["plus"] * presses))
        for _ in range(presses):
            body.resize(1.01)
        width, height = body.target_size()
        self.assertGreater(width * height, OLD_LIMIT)
        left, top, _, _ = body.box()
        self.assertTrue(left < 0 and top < 0 and left + width > 1024 and top + height > 576, body.box())

        # Every fourth canvas pixel each way, and the last row and column.
        xs = sorted(set(range(0, 1024, 4)) | {1023})
        ys = sorted(set(range(0, 576, 4)) | {575})
        exact = model.exact_lanczos(pictures["body"].image, (width, height), [x - left for x in xs],
                                    [y - top for y in ys])

        def off_by(shot):
            worst = 0
            for y in ys:
                for x in xs:
                    want = exact[x - left, y - top]
                    got = shot.getpixel((x, y))
                    worst = max(worst, *(abs(g - w) for g, w in zip(got, want[:3])))
            return worst

        shot = self.session.settled_shot(until=lambda image: off_by(image) <= 1)
        worst = off_by(shot)
        self.check(worst <= 1, shot,
                   f"{width} x {height} at {body.box()[:2]}: a channel off by {worst} from the exact Lanczos")

    def test_a_part_dragged_wholly_off_the_canvas_and_back_shows_again(self):
        pictures = model.standard_pictures()
        parts = model.start_parts(pictures)
        _, _, conver2 = parts
        self.start(pictures)
        # 50 right of and 50 below conver2's centre (450, 250), to far beyond
        # the lower-right corner: its box starts at (1240, 615).
        self.session.drag((500, 300), (1390, 740))
        conver2.move(890, 440)
        self.assert_screen(parts, "wholly off")
        # Still the nearest part to the canvas's lower-right corner, so a press
        # there picks it, and a drag brings it back with the same offset.
        self.session.drag((1023, 575), (600, 400))
        conver2.move(600 - 1023, 400 - 575)
        self.assert_screen(parts, "back on the canvas")


if __name__ == "__main__":
    harness.main()
