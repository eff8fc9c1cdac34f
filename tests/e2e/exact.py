"""Exact double-precision models of the editor's resampling and turning,
written from their rules with numpy and none of the program's code, for the
tests that compare the screen with the true filter rather than with Pillow's
8-bit one, and with the turn's own pixel rule.

Resampling: a three-lobe Lanczos filter.
Target pixel i along an axis is centred at (i + 0.5) * scale in source
coordinates (scale = source size / target size); source pixel j, centred at
j + 0.5, is weighted by lanczos3((j + 0.5 - centre) / stretch), where stretch
is max(1, scale), and the weights of each target pixel are normalised to sum
to 1. Colour is filtered premultiplied by alpha and divided back at the end;
values are rounded half up and clamped, and a pixel whose alpha rounds to 0
is (0, 0, 0, 0).
"""

import math

import numpy as np
from PIL import Image


def _lanczos3(x):
    x = np.asarray(x, dtype=np.float64)
    px = np.pi * x
    with np.errstate(divide="ignore", invalid="ignore"):
        value = 3.0 * np.sin(px) * np.sin(px / 3.0) / (px * px)
    value = np.where(x == 0.0, 1.0, value)
    return np.where(np.abs(x) < 3.0, value, 0.0)


def weights(source_size, target_size, first=0, count=None):
    """The (count x source_size) matrix that takes a line of `source_size`
    values to target pixels first .. first + count - 1 of `target_size`."""
    count = target_size - first if count is None else count
    scale = source_size / target_size
    stretch = max(1.0, scale)
    centres = (np.arange(first, first + count, dtype=np.float64) + 0.5) * scale
    sources = np.arange(source_size, dtype=np.float64) + 0.5
    matrix = _lanczos3((sources[None, :] - centres[:, None]) / stretch)
    return matrix / matrix.sum(axis=1, keepdims=True)


def resample(image, size, region=None):
    """`image` (RGBA) resampled to `size` (width, height); with `region`
    (left, top, right, bottom exclusive), only that part of the result. A
    picture already of that size is itself, as the editor shows it."""
    width, height = size
    left, top, right, bottom = region or (0, 0, width, height)
    if size == image.size:
        return image.convert("RGBA").crop((left, top, right, bottom))
    pixels = np.asarray(image.convert("RGBA"), dtype=np.float64)
    alpha = pixels[:, :, 3:4]
    premultiplied = np.concatenate([pixels[:, :, :3] * alpha, alpha], axis=2)
    rows = weights(image.height, height, top, bottom - top)
    columns = weights(image.width, width, left, right - left)
    filtered = np.einsum("yj,jxc->yxc", rows, premultiplied)
    filtered = np.einsum("xi,yic->yxc", columns, filtered)

    def byte(values):
        return np.floor(np.clip(values, 0.0, 255.0) + 0.5)

    out_alpha = byte(filtered[:, :, 3])
    with np.errstate(divide="ignore", invalid="ignore"):
        colour = byte(filtered[:, :, :3] / filtered[:, :, 3:4])
    out = np.zeros(filtered.shape, dtype=np.uint8)
    visible = out_alpha > 0
    out[visible, :3] = colour[visible]
    out[visible, 3] = out_alpha[visible]
    return Image.fromarray(out, "RGBA")


def _span(centre, half_extent):
    def snapped(v):
        nearest = round(v)
        return nearest if abs(v - nearest) < 1e-9 else v
    return math.ceil(snapped(centre + half_extent)) - math.floor(snapped(centre - half_extent))


def turned_size(size, angle):
    """The box of a `size` picture turned by `angle` degrees: the span of its
    turned corners, outward to whole pixels."""
    width, height = size
    angle %= 360
    if angle % 180 == 0:
        return size
    if angle % 90 == 0:
        return height, width
    c, s = abs(math.cos(math.radians(angle))), abs(math.sin(math.radians(angle)))
    return (_span(width / 2, (width * c + height * s) / 2), _span(height / 2, (width * s + height * c) / 2))


def turn(image, angle):
    """`image` turned by `angle` degrees counter-clockwise on screen: each
    output pixel takes the source pixel whose square holds its centre turned
    back, or (0, 0, 0, 0) outside the source."""
    angle %= 360
    pixels = np.asarray(image.convert("RGBA"))
    if angle % 90 == 0:
        return Image.fromarray(np.ascontiguousarray(np.rot90(pixels, angle // 90)), "RGBA")
    width, height = image.size
    out_width, out_height = turned_size(image.size, angle)
    radians = angle * math.pi / 180.0
    c, s = math.cos(radians), math.sin(radians)
    u = (0.5 - out_width / 2.0) + np.arange(out_width, dtype=np.float64)[None, :]
    v = (np.arange(out_height, dtype=np.float64) + 0.5 - out_height / 2.0)[:, None]
    x = np.floor(width / 2.0 + (u * c - v * s))
    y = np.floor(height / 2.0 + (u * s + v * c))
    inside = (x >= 0) & (x < width) & (y >= 0) & (y < height)
    out = np.zeros((out_height, out_width, 4), dtype=np.uint8)
    out[inside] = pixels[y[inside].astype(np.int64), x[inside].astype(np.int64)]
    return Image.fromarray(out, "RGBA")
