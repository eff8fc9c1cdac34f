"""A photograph far larger than the canvas, shrunk to fit as a user places
one, then turned, nudged and dragged: the screen shows the exact Lanczos of
the photograph at that size, turned by the exact rule, after each."""

import harness
import model
import test_scaled_screen as scaled


class Photo(harness.EditorTestCase):
    def test_a_photo_shrunk_to_fit_then_turned_nudged_and_dragged_shows_the_exact_pixels(self):
        pictures = model.standard_pictures()
        pictures["body"] = model.photo_picture(2400, 1800)
        parts = model.start_parts(pictures)
        body = parts[0]
        self.start(pictures)
        self.session.click(body.x, body.y)
        # 200 presses of "-" from the start-up factor: a factor of about
        # 0.067, 160 x 120 on the canvas, sent as fast as the program takes them.
        presses = 200
        self.server.tool("xdotool", "key", "--delay", "2", *(["minus"] * presses))
        for _ in range(presses):
            body.resize(0.99)
        self.assertEqual(body.target_size(), (160, 120))
        scaled.ScaledScreen.compare(self, parts, 1, "shrunk to fit")

        self.session.keys("r", "r", "r")
        body.rotate(3)
        scaled.ScaledScreen.compare(self, parts, 1, "turned")

        self.session.keys("Right", "Right", "Up", "Right", "Down", "Down", "Down")
        body.move(3, 2)
        scaled.ScaledScreen.compare(self, parts, 1, "nudged")

        # From the part's centre, left of every other part, to a free place.
        self.session.drag((body.x, body.y), (750, 450), steps=12)
        body.move(750 - body.x, 450 - body.y)
        scaled.ScaledScreen.compare(self, parts, 1, "dragged")


if __name__ == "__main__":
    harness.main()
