#!/usr/bin/python3
"""Copies a PNG file with a colour chunk put in after its IHDR: an ICC
profile (iCCP, the profile file's bytes deflated) or cICP's four code points.

    bench/tag_png.py IN.png OUT.png iccp PROFILE.icc
    bench/tag_png.py IN.png OUT.png cicp PRIMARIES TRANSFER MATRIX FULL_RANGE
"""

import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main():
    source, out, kind = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(source, "rb") as f:
        png = f.read()
    if kind == "iccp":
        with open(sys.argv[4], "rb") as f:
            tag = chunk(b"iCCP", b"profile\0\0" + zlib.compress(f.read(), 9))
    elif kind == "cicp":
        tag = chunk(b"cICP", bytes(int(v) for v in sys.argv[4:8]))
    else:
        sys.exit("tag_png.py: iccp or cicp, not " + kind)
    header_end = 8 + 8 + 13 + 4  # the signature, then IHDR
    with open(out, "wb") as f:
        f.write(png[:header_end] + tag + png[header_end:])


if __name__ == "__main__":
    main()
