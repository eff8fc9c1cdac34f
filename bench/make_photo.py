#!/usr/bin/python3
"""Writes a PNG file made like a phone photo: smooth areas (sky, walls, out
of focus), hard edges (objects), and sensor noise, which together compress
to about 1.5 bytes a pixel for 8-bit RGB.

    /usr/bin/python3 bench/make_photo.py OUT.png WIDTH HEIGHT [rgb|rgba|rgb16] [interlaced]
"""

import sys

import numpy as np
from PIL import Image


def photo(width, height, channels, seed=7):
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:height, 0:width].astype(np.float32)
    x /= width
    y /= height
    planes = []
    for c in range(channels):
        # Smooth light across the scene.
        base = 110 + 70 * np.sin(2.1 * x + 1.3 * c) * np.cos(1.7 * y - 0.4 * c) + 40 * y
        planes.append(base)
    picture = np.stack(planes, axis=-1)
    # Objects with hard edges: discs and bars of their own colour.
    for _ in range(40):
        cx, cy, r = rng.random(), rng.random(), 0.02 + 0.12 * rng.random()
        inside = (x - cx) ** 2 + ((y - cy) * height / width) ** 2 < r * r
        picture[inside] = picture[inside] * 0.4 + rng.random(channels) * 150
    # Sensor noise: stronger in the dark, as in a real sensor.
    noise = rng.normal(0.0, 1.0, picture.shape).astype(np.float32)
    picture += noise * (1.2 + 2.0 * (1.0 - picture / 255.0).clip(0, 1))
    return picture.clip(0, 255)


def main():
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    kind = sys.argv[4] if len(sys.argv) > 4 else "rgb"
    interlaced = len(sys.argv) > 5 and sys.argv[5] == "interlaced"
    if kind == "rgb16":
        # Pillow writes 16-bit RGB only through raw bytes: big-endian samples.
        # Pillow has no 16-bit RGB mode to save from; the file is written here.
        write_png16(out, width, height, (photo(width, height, 3) * 257).astype(">u2"))
        return
    channels = 4 if kind == "rgba" else 3
    pixels = photo(width, height, channels)
    if channels == 4:
        # Alpha that fades out towards the edges, as a cut-out would.
        yy, xx = np.mgrid[0:height, 0:width]
        edge = np.minimum(np.minimum(xx, width - 1 - xx), np.minimum(yy, height - 1 - yy))
        pixels[..., 3] = np.minimum(255, edge * 2)
    mode = "RGBA" if channels == 4 else "RGB"
    image = Image.fromarray(pixels.astype(np.uint8), mode)
    Image.MAX_IMAGE_PIXELS = None
    image.save(out, optimize=False, compress_level=6, **({"interlace": 1} if interlaced else {}))


def write_png16(out, width, height, samples):
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = samples.reshape(height, width * 6).tobytes()
    stride = width * 6
    # Filter "Up" for every row: what an encoder would mostly pick for a photo.
    raw = bytearray()
    previous = np.zeros(stride, dtype=np.uint8)
    for r in range(height):
        row = np.frombuffer(rows, dtype=np.uint8, count=stride, offset=r * stride)
        raw += b"\x02" + (row - previous).astype(np.uint8).tobytes()
        previous = row
    header = struct.pack(">IIBBBBB", width, height, 16, 2, 0, 0, 0)
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 6))
                + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
