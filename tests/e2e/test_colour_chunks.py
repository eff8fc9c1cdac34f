"""Pictures whose files say what their samples mean: a part whose file
carries a cICP chunk for Display P3 is shown converted to sRGB in the real
window, the other parts as they were; a file whose colour data cannot be
used is shown as stored, with one line on standard error."""

import struct
import zlib

import harness
import model

COLOUR = (200, 60, 50)
# Where only the body part shows, in a flat area of it.
BODY_SPOT = (110, 150)


def with_chunk(png, kind, data):
    """`png` with the chunk put in after its IHDR."""
    chunk = struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header_end = 8 + 8 + 13 + 4
    return png[:header_end] + chunk + png[header_end:]


def srgb_decode(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def srgb_encode(v):
    v = min(max(v, 0.0), 1.0)
    return 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


# Display P3 to sRGB in linear light (both D65).
P3_TO_SRGB = ((1.2249, -0.2247, 0.0), (-0.0420, 1.0419, 0.0), (-0.0197, -0.0786, 1.0979))


def p3_shown_in_srgb(colour):
    linear = [srgb_decode(c / 255) for c in colour]
    return tuple(round(255 * srgb_encode(sum(m * v for m, v in zip(row, linear)))) for row in P3_TO_SRGB)


class ColourChunks(harness.EditorTestCase):
    def pictures(self, body_bytes):
        pictures = model.standard_pictures()
        pictures["body"] = body_bytes
        return pictures

    def shot_of(self, body_bytes):
        shot = self.start(self.pictures(body_bytes)).settled_shot()
        return shot

    def test_a_display_p3_part_is_shown_in_srgb(self):
        plain = model.plain_picture(300, 200, COLOUR).png_bytes()
        before = self.shot_of(plain)
        self.session.close()
        self.server.stop()
        shot = self.shot_of(with_chunk(plain, b"cICP", bytes([12, 13, 0, 1])))
        want = p3_shown_in_srgb(COLOUR)
        got = shot.getpixel(BODY_SPOT)
        self.assertEqual(before.getpixel(BODY_SPOT), COLOUR)
        self.check(all(abs(a - b) <= 1 for a, b in zip(got, want)), shot,
                   f"the P3 part's {COLOUR} is shown as {got}, not sRGB's {want}")
        # The other parts and the background are as they were.
        for spot in [(450, 250), (1000, 560)]:
            self.assertEqual(shot.getpixel(spot), before.getpixel(spot), f"at {spot}")
        self.assertEqual(self.installation.stderr_text(), "", "standard error")

    def test_unusable_colour_data_shows_the_part_as_stored_with_one_line(self):
        plain = model.plain_picture(300, 200, COLOUR).png_bytes()
        shot = self.shot_of(with_chunk(plain, b"iCCP", b"broken\0\0" + b"not a zlib stream"))
        self.assertEqual(shot.getpixel(BODY_SPOT), COLOUR)
        self.assertRegex(self.installation.stderr_text(),
                         r"^cobble-kit: [^\n]*body\.png: its ICC profile does not inflate[^\n]*; shown as stored\n$")


if __name__ == "__main__":
    harness.main()
