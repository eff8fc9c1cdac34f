"""An independent model of what the editor's canvas shows, built with Pillow.

The tests draw their own pictures, describe the parts that should be on the
canvas, and render the expected canvas here without any of the program's code:
Pillow's Lanczos resize (alpha-weighted for RGBA), its nearest-neighbour
rotate with expand, and straight-alpha compositing over the background.

Pillow rounds to 8 bits between its two resampling passes and blends straight
colour, while the canvas blends premultiplied colour with its own rounding,
so the comparison is exact in shape and tolerant in value.
"""

from dataclasses import dataclass, replace
from io import BytesIO
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

CANVAS_SIZE = (1024, 576)
BACKGROUND = (0xFD, 0xF5, 0xE6)
LABEL_COLOUR = (0x55, 0x55, 0x55)
# Where the version label may draw ("Ver.0.0" at (10, 10) in 16-pixel
# Liberation Sans inks columns 10-59, rows 12-23); pixels here that no part
# above the label covers opaquely are left to the label checks.
LABEL_AREA = (8, 8, 92, 36)
# Marks the label's place in a list of parts; without it the label is
# below them all, as at start.
LABEL = "label"
START_CENTRES = {"body": (150, 150), "conver1": (300, 200), "conver2": (450, 250)}
START_ORDER = ("body", "conver1", "conver2")

# Per-channel difference allowed between the screen and the model at every
# pixel of plain areas.
TOLERANCE = 3
# Allowed in detail areas: at alpha edges Pillow's 8-bit premultiplied passes
# ring differently (up to 24 levels seen), while colour filtered without
# alpha weighting is off there by 43 to 53 on these pictures.
DETAIL_TOLERANCE = 32
# Share of detail pixels that must still be within TOLERANCE: 95 % are seen;
# Pillow's bilinear, Hamming, box and nearest filters reach only 85 %, 74 %,
# 66 % and 65 % against its Lanczos. (Its bicubic reaches 95 %: the screen
# cannot tell those two apart.)
DETAIL_SHARE = 0.90


@dataclass(frozen=True)
class TestPicture:
    """A picture file's content and where its detail lies.

    `detail` is white where resampling mixes neighbouring pixels strongly
    (fine stripes, the edges of holes and bands); elsewhere the picture is
    smooth, so the screen must match the model there at every pixel.
    """

    image: Image.Image
    detail: Image.Image

    @property
    def size(self):
        return self.image.size

    def png_bytes(self):
        out = BytesIO()
        self.image.save(out, format="PNG")
        return out.getvalue()


def _shade(colour, amount):
    return tuple(max(0, min(255, c + amount)) for c in colour)


def part_picture(width, height, colour):
    """An opaque picture with crisp outer edges and a vertical gradient; in
    its left half, 1-pixel stripes every 3 pixels (a filter that is not
    stretched when shrinking aliases them), a transparent hole and a
    half-transparent band (colour not weighted by alpha darkens their edges).
    The right half stays plain, so that where parts overlap the stacking
    order is plain to see."""
    image = Image.new("RGBA", (width, height))
    draw = ImageDraw.Draw(image)
    for row in range(height):
        amount = round(40 * row / max(1, height - 1)) - 20
        draw.line([(0, row), (width - 1, row)], fill=_shade(colour, amount) + (255,))
    detail = Image.new("L", (width, height), 0)
    if width >= 40 and height >= 40:
        detail_draw = ImageDraw.Draw(detail)
        stripes = (width // 10, height // 8, width * 3 // 10, height * 3 // 8)
        for column in range(stripes[0], stripes[2], 3):
            draw.line([(column, stripes[1]), (column, stripes[3] - 1)], fill=_shade(colour, -60) + (255,))
        hole = (width // 10, height // 2, width * 3 // 10, height * 3 // 4)
        draw.rectangle([hole[0], hole[1], hole[2] - 1, hole[3] - 1], fill=(0, 0, 0, 0))
        band = (width * 3 // 10 + 4, height // 8, width * 2 // 5 + 4, height * 7 // 8)
        draw.rectangle([band[0], band[1], band[2] - 1, band[3] - 1], fill=colour + (128,))
        for box in (stripes, hole, band):
            detail_draw.rectangle([box[0], box[1], box[2] - 1, box[3] - 1], fill=255)
    return TestPicture(image, detail)


def plain_picture(width, height, colour):
    """A flat opaque picture: every shown pixel is exactly `colour`."""
    return TestPicture(Image.new("RGBA", (width, height), colour + (255,)), Image.new("L", (width, height), 0))


def photo_picture(width, height):
    """An opaque photograph-like picture: a sky's gradient, buildings with
    hard edges, a disc, and the sensor's noise over all of it."""
    size = (width, height)
    noise = Image.effect_noise(size, 12).convert("L")
    sky = Image.linear_gradient("L").resize(size)
    image = Image.merge("RGB", (sky, noise, sky.transpose(Image.FLIP_LEFT_RIGHT)))
    draw = ImageDraw.Draw(image)
    step = max(2, width // 9)
    for k in range(0, width, step):
        draw.rectangle((k, height * 5 // 12 + (k * 7) % (height // 4), k + step // 2, height), fill=(120, 100, 80))
    draw.ellipse((width * 5 // 8, height // 8, width * 25 // 32, height // 3), fill=(250, 220, 120))
    image = Image.blend(image, Image.merge("RGB", (noise, noise, noise)), 0.1).convert("RGBA")
    return TestPicture(image, Image.new("L", size, 255))


def standard_pictures():
    """Three pictures of distinct colours whose half-size boxes overlap:
    body 150x100 at columns 75-224, conver1 200x150 at 200-399 (over body's
    right end), conver2 200x150 at 350-549 (over conver1, its hole and band
    over conver1's right end)."""
    return {
        "body": part_picture(300, 200, (200, 60, 50)),
        "conver1": part_picture(400, 300, (60, 160, 70)),
        "conver2": part_picture(401, 301, (50, 90, 200)),
    }


def fill(picture, colour):
    """The look after a fill: every channel, alpha too, mixed from the
    original towards `colour` by the original pixel's alpha."""
    flat = Image.new("RGBA", picture.size, colour + (255,))
    return Image.composite(flat, picture.image, picture.image.getchannel("A"))


def brightness(look, factor_tenths):
    """The look after a brightness step of factor_tenths / 10, the fraction
    dropped and capped at 255; alpha unchanged."""
    *colour, alpha = look.split()
    stepped = [Image.eval(band, lambda v: min(255, v * factor_tenths // 10)) for band in colour]
    return Image.merge("RGBA", stepped + [alpha])


@dataclass
class PlacedPart:
    """One part as the model expects it: its picture, centre, factors, turn
    and look (None while the look is the picture itself)."""

    picture: TestPicture
    x: int
    y: int
    scale_x: float = 0.5
    scale_y: float = 0.5
    angle: int = 0
    look: Image.Image = None

    def target_size(self):
        width, height = self.picture.size
        return int(width * self.scale_x), int(height * self.scale_y)

    def shown(self):
        """The picture as the canvas should show it."""
        image = self.look or self.picture.image
        size = self.target_size()
        if size != image.size:
            image = image.resize(size, Image.LANCZOS)
        if self.angle:
            image = image.rotate(self.angle, Image.NEAREST, expand=True)
        return image

    def shown_detail(self):
        """Where the shown picture carries detail that resampling mixes, grown
        by the filter's reach so that its ringing is included."""
        reach = math.ceil(3 * max(1.0, self.scale_x / 0.5, self.scale_y / 0.5)) + 1
        mask = self.picture.detail
        size = self.target_size()
        if size != mask.size:
            mask = mask.resize(size, Image.NEAREST)
        mask = mask.filter(ImageFilter.MaxFilter(2 * reach + 1))
        if self.angle:
            mask = mask.rotate(self.angle, Image.NEAREST, expand=True)
        return mask

    def box(self):
        """The shown picture's rectangle on the canvas, (left, top, right,
        bottom) with right and bottom exclusive."""
        width, height = self.shown_size()
        left, top = self.x - width // 2, self.y - height // 2
        return left, top, left + width, top + height

    def shown_size(self):
        width, height = self.target_size()
        if self.angle % 90 == 0:
            return (width, height) if self.angle % 180 == 0 else (height, width)
        # The span of the four corners turned about the picture's centre, in
        # the picture's own coordinates, outward to whole pixels.
        turn = math.radians(self.angle)
        xs, ys = [], []
        for cx, cy in ((0, 0), (width, 0), (0, height), (width, height)):
            dx, dy = cx - width / 2, cy - height / 2
            xs.append(width / 2 + dx * math.cos(turn) + dy * math.sin(turn))
            ys.append(height / 2 - dx * math.sin(turn) + dy * math.cos(turn))
        return math.ceil(max(xs)) - math.floor(min(xs)), math.ceil(max(ys)) - math.floor(min(ys))

    # The operations, compounding as the editor's do.

    def move(self, dx, dy):
        self.x += dx
        self.y += dy

    def resize(self, factor):
        self.scale_x *= factor
        self.scale_y *= factor

    def resize_x(self, factor):
        self.scale_x *= factor

    def resize_y(self, factor):
        self.scale_y *= factor

    def rotate(self, degrees):
        self.angle = (self.angle + degrees) % 360

    def copy(self, dx=0, dy=0):
        return replace(self, x=self.x + dx, y=self.y + dy)


def start_parts(pictures):
    """The parts right after start: each file at half size at its place, in
    load order (bottom first)."""
    return [PlacedPart(pictures[name], *START_CENTRES[name]) for name in START_ORDER]


def _paste(canvas, image, left, top, composite):
    """Draws `image` with its top-left at (left, top), clipped to `canvas`."""
    crop = (max(0, -left), max(0, -top), min(image.width, canvas.width - left), min(image.height, canvas.height - top))
    if crop[0] >= crop[2] or crop[1] >= crop[3]:
        return
    piece = image.crop(crop)
    composite(canvas, piece, (left + crop[0], top + crop[1]))


@dataclass
class Expected:
    """The expected canvas and the masks that say how to compare it."""

    image: Image.Image     # RGB
    detail: Image.Image    # L: 255 where detail allows DETAIL_TOLERANCE
    outline: Image.Image   # L: 255 on the outlines of obliquely turned parts
    ignored: Image.Image   # L: 255 where the label, not the parts, decides


def _outline(shown):
    """The pixels either side of the edge of a turned picture's opaque
    shape: there a nearest-neighbour sample lands within rounding of an edge
    and may pick either side."""
    drawn = shown.getchannel("A").point(lambda v: 255 if v else 0)
    return ImageChops.subtract(drawn.filter(ImageFilter.MaxFilter(3)), drawn.filter(ImageFilter.MinFilter(3)))


def render(parts):
    """The canvas that `parts` (bottom first, LABEL among them where it lies)
    should produce, label aside."""
    canvas = Image.new("RGBA", CANVAS_SIZE, BACKGROUND + (255,))
    detail, outline, hiding_label = (Image.new("L", CANVAS_SIZE, 0) for _ in range(3))
    above_label = LABEL not in parts
    for part in parts:
        if part is LABEL:
            above_label = True
            continue
        left, top, right, bottom = part.box()
        shown = part.shown()
        assert shown.size == (right - left, bottom - top), (shown.size, part)
        _paste(canvas, shown, left, top, lambda dst, src, at: dst.alpha_composite(src, at))
        _paste(detail, part.shown_detail(), left, top, lambda dst, src, at: dst.paste(255, at, src))
        if part.angle % 90:
            _paste(outline, _outline(shown), left, top, lambda dst, src, at: dst.paste(255, at, src))
        if above_label:
            opaque = shown.getchannel("A").point(lambda v: 255 if v == 255 else 0)
            _paste(hiding_label, opaque, left, top, lambda dst, src, at: dst.paste(255, at, src))
    label = Image.new("L", CANVAS_SIZE, 0)
    label.paste(255, LABEL_AREA)
    return Expected(canvas.convert("RGB"), detail, outline, ImageChops.subtract(label, hiding_label))


def _max_channel(image):
    r, g, b = image.split()
    return ImageChops.lighter(ImageChops.lighter(r, g), b)


def _count(mask):
    return mask.histogram()[255]


def _beyond(diff, tolerance):
    return diff.point(lambda v: 255 if v > tolerance else 0)


@dataclass
class Comparison:
    plain_bad: int       # pixels of plain areas beyond TOLERANCE
    detail: int          # pixels of detail areas
    detail_far: int      # of those, pixels beyond DETAIL_TOLERANCE
    detail_bad: int      # of those, pixels beyond TOLERANCE
    diff: Image.Image    # L: the largest channel difference per pixel

    @property
    def ok(self):
        return (self.plain_bad == 0 and self.detail_far == 0
                and self.detail_bad <= (1 - DETAIL_SHARE) * self.detail)

    def __str__(self):
        share = 1 - self.detail_bad / self.detail if self.detail else 1.0
        return (
            f"{self.plain_bad} pixels of plain areas off by more than {TOLERANCE} (0 allowed); "
            f"of {self.detail} pixels of detail areas {self.detail_far} off by more than {DETAIL_TOLERANCE} "
            f"(0 allowed) and {share:.1%} within {TOLERANCE} ({DETAIL_SHARE:.0%} needed)"
        )


def compare(shot, expected):
    """Compares a screenshot of the canvas (RGB) with the model. The
    outlines of obliquely turned parts count for neither area."""
    diff = _max_channel(ImageChops.difference(shot, expected.image))
    bad = ImageChops.subtract(_beyond(diff, TOLERANCE), expected.ignored)
    far = _beyond(diff, DETAIL_TOLERANCE)
    plain = ImageChops.subtract(ImageChops.subtract(bad, expected.detail), expected.outline)
    detail = ImageChops.subtract(ImageChops.subtract(expected.detail, expected.outline), expected.ignored)
    return Comparison(_count(plain), _count(detail), _count(ImageChops.multiply(far, detail)),
                      _count(ImageChops.multiply(bad, detail)), diff)


def ink_box(shot, area, tolerance=8, against=BACKGROUND):
    """The bounding box (left, top, right, bottom exclusive) of pixels within
    `area` that differ from `against` by more than `tolerance`, in canvas
    coordinates, or None."""
    piece = shot.crop(area)
    ink = _max_channel(ImageChops.difference(piece, Image.new("RGB", piece.size, against)))
    box = ink.point(lambda v: 255 if v > tolerance else 0).getbbox()
    if box is None:
        return None
    return box[0] + area[0], box[1] + area[1], box[2] + area[0], box[3] + area[1]


def _lanczos_weights(source_size, target_size, index):
    """The first source pixel and the weights that target pixel `index` takes
    along one axis: a three-lobe Lanczos in double precision, stretched by the
    ratio of sizes when shrinking, over the source pixels whose centres lie
    strictly within its reach, normalised to sum 1."""
    scale = source_size / target_size
    stretch = max(scale, 1.0)
    support = 3.0 * stretch
    centre = (index + 0.5) * scale

    def sinc(x):
        return 1.0 if x == 0 else math.sin(math.pi * x) / (math.pi * x)

    low = max(math.floor(centre - support - 0.5) + 1, 0)
    high = min(math.ceil(centre + support - 0.5) - 1, source_size - 1)
    weights = []
    for j in range(low, high + 1):
        x = (j + 0.5 - centre) / stretch
        weights.append(sinc(x) * sinc(x / 3.0) if abs(x) < 3.0 else 0.0)
    total = sum(weights)
    return low, [w / total for w in weights]


def exact_lanczos(image, target_size, columns, rows):
    """The straight RGBA pixels at target `columns` x `rows` of `image`
    resampled to `target_size`, filtered premultiplied by alpha in double
    precision and rounded once at the end: {(x, y): (r, g, b, a)}. Only the
    source rows and columns those pixels reach are read, so a region of a
    huge target costs what the region does."""
    width, height = image.size
    pixels = image.load()
    premultiplied = {}

    def source(i, j):
        if (i, j) not in premultiplied:
            r, g, b, a = pixels[i, j]
            premultiplied[i, j] = (r * a, g * a, b * a, a)
        return premultiplied[i, j]

    across = {x: _lanczos_weights(width, target_size[0], x) for x in columns}
    result = {}
    for y in rows:
        first_row, down = _lanczos_weights(height, target_size[1], y)
        # The column sums of this row's window, for the source columns used.
        sums = {}
        for x in columns:
            first, weights = across[x]
            total = [0.0, 0.0, 0.0, 0.0]
            for k, w in enumerate(weights):
                i = first + k
                if i not in sums:
                    column = [0.0, 0.0, 0.0, 0.0]
                    for m, v in enumerate(down):
                        p = source(i, first_row + m)
                        for c in range(4):
                            column[c] += v * p[c]
                    sums[i] = column
                for c in range(4):
                    total[c] += w * sums[i][c]
            alpha = min(255, max(0, round(total[3])))
            if alpha == 0:
                result[x, y] = (0, 0, 0, 0)
                continue
            result[x, y] = tuple(min(255, max(0, round(total[c] / total[3]))) for c in range(3)) + (alpha,)
    return result
