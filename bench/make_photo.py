#!/usr/bin/python3
"""Writes a PNG file made like a phone photo: smooth areas (sky, walls, out
of focus), hard edges (objects), and sensor noise, which together compress
to about 1.5 bytes a pixel for 8-bit RGB.

    /usr/bin/python3 bench/make_photo.py OUT.png WIDTH HEIGHT [rgb|rgba|rgb16] [interlaced]

8-bit files without interlacing are written by Pillow, as a user's tool
would; the others by the writer below, which picks each row's filter as
encoders do.
"""

import struct
import sys
import zlib

import numpy as np
from PIL import Image


def photo(width, height, channels, seed=7, top=0, bottom=None):
    """Rows top .. bottom - 1 of the photo, as floats in 0 .. 255."""
    bottom = height if bottom is None else bottom
    rng = np.random.default_rng(seed)
    discs = [(rng.random(), rng.random(), 0.02 + 0.12 * rng.random(), rng.random(channels)) for _ in range(40)]
    y, x = np.mgrid[top:bottom, 0:width].astype(np.float32)
    x /= width
    y /= height
    planes = []
    for c in range(channels):
        # Smooth light across the scene.
        base = 110 + 70 * np.sin(2.1 * x + 1.3 * c) * np.cos(1.7 * y - 0.4 * c) + 40 * y
        planes.append(base)
    picture = np.stack(planes, axis=-1)
    # Objects with hard edges: discs of their own colour.
    for cx, cy, r, colour in discs:
        inside = (x - cx) ** 2 + ((y - cy) * height / width) ** 2 < r * r
        picture[inside] = picture[inside] * 0.4 + colour * 150
    # Sensor noise: stronger in the dark, as in a real sensor.
    noise = np.random.default_rng([seed, top]).normal(0.0, 1.0, picture.shape).astype(np.float32)
    picture += noise * (1.2 + 2.0 * (1.0 - picture / 255.0).clip(0, 1))
    return picture.clip(0, 255)


def main():
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    kind = sys.argv[4] if len(sys.argv) > 4 else "rgb"
    interlaced = len(sys.argv) > 5 and sys.argv[5] == "interlaced"
    if kind == "rgb" and not interlaced and width * height > 60_000_000:
        # Too large to hold as floats: made and written a strip at a time.
        write_png_strips(out, width, height)
        return
    if kind == "rgb16":
        samples = (photo(width, height, 3) * 257).astype(">u2").view(np.uint8).reshape(height, width * 6)
        write_png(out, samples, 6, 16, 2, interlaced)
        return
    channels = 4 if kind == "rgba" else 3
    pixels = photo(width, height, channels)
    if channels == 4:
        # Alpha that fades out towards the edges, as a cut-out would.
        yy, xx = np.mgrid[0:height, 0:width]
        edge = np.minimum(np.minimum(xx, width - 1 - xx), np.minimum(yy, height - 1 - yy))
        pixels[..., 3] = np.minimum(255, edge * 2)
    pixels = pixels.astype(np.uint8)
    if interlaced:
        # Pillow writes no interlaced files; this writer does.
        write_png(out, pixels.reshape(height, width * channels), channels, 8, 6 if channels == 4 else 2, True)
        return
    Image.MAX_IMAGE_PIXELS = None
    Image.fromarray(pixels, "RGBA" if channels == 4 else "RGB").save(out, compress_level=6)


def filtered(rows, pixel_bytes, above=None):
    """Each row with the filter an encoder would pick: the one whose bytes,
    read as signed, sum to the least (the usual heuristic). `above` is the
    row before the first, if any."""
    x = rows.astype(np.int16)
    first = np.zeros((1, x.shape[1]), np.int16) if above is None else above.astype(np.int16)[None, :]
    up = np.vstack([first, x[:-1]])
    left = np.hstack([np.zeros((x.shape[0], pixel_bytes), np.int16), x[:, :-pixel_bytes]])
    up_left = np.hstack([np.zeros((x.shape[0], pixel_bytes), np.int16), up[:, :-pixel_bytes]])
    p = left + up - up_left
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - up_left)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, up_left))
    candidates = [x, x - left, x - up, x - (left + up) // 2, x - paeth]
    candidates = [(c & 0xff).astype(np.uint8) for c in candidates]
    cost = np.stack([np.abs(c.astype(np.int8).astype(np.int32)).sum(axis=1) for c in candidates])
    best = cost.argmin(axis=0)
    out = np.empty((x.shape[0], x.shape[1] + 1), np.uint8)
    out[:, 0] = best
    for f, c in enumerate(candidates):
        out[best == f, 1:] = c[best == f]
    return out.tobytes()


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png_strips(out, width, height, strip=256):
    """An 8-bit RGB photo made, filtered and compressed 256 rows at a time."""
    compressor = zlib.compressobj(6)
    above = None
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        for top in range(0, height, strip):
            rows = photo(width, height, 3, top=top, bottom=min(height, top + strip)).astype(np.uint8)
            rows = rows.reshape(rows.shape[0], width * 3)
            f.write(chunk(b"IDAT", compressor.compress(filtered(rows, 3, above))))
            above = rows[-1]
        f.write(chunk(b"IDAT", compressor.flush()) + chunk(b"IEND", b""))


def write_png(out, rows, pixel_bytes, depth, color_type, interlaced):
    height, row_bytes = rows.shape
    width = row_bytes // pixel_bytes
    if interlaced:
        pixels = rows.reshape(height, width, pixel_bytes)
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        raw = b"".join(filtered(np.ascontiguousarray(pixels[y::dy, x::dx]).reshape(-1, len(range(x, width, dx)) *
                                                                                   pixel_bytes), pixel_bytes)
                       for x, y, dx, dy in passes if x < width and y < height)
    else:
        raw = filtered(rows, pixel_bytes)
    header = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlaced else 0)
    data = zlib.compress(raw, 6)
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header))
        for at in range(0, len(data), 1 << 16):
            f.write(chunk(b"IDAT", data[at:at + (1 << 16)]))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
