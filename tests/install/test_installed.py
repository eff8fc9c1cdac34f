"""The installed program, as the Debian package lays it out.

Usage: test_installed.py PREFIX/bin/cobble-kit EVIDENCE_FOLDER, where PREFIX
is an unpacked package's usr/ (dpkg-deb -x) or a cmake --install prefix. The
program is started through that symlink, from another working folder, in a
private Xvfb.
"""

import configparser
import gzip
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import harness  # noqa: E402
import model  # noqa: E402

ICON_SIZES = (48, 64, 128, 256)
PART_FILES = ("body.png", "conver1.png", "conver2.png")
# Mean per-channel difference allowed between the scalable icon drawn at
# 256 pixels and the 256-pixel picture, both over white: the two draw the
# same figures, with a Gaussian blur for the shadows' linear fade (0.3 seen);
# leaving out the small disc at the top right alone gives 2.6.
ICON_MEAN_DIFFERENCE = 1.0


def prefix():
    return os.path.dirname(os.path.dirname(harness._program))


def private_folder():
    return os.path.join(prefix(), "libexec", "cobble-kit")


def run(*command):
    return subprocess.run(command, capture_output=True, timeout=harness.STEP_TIMEOUT, text=True)


class Files(unittest.TestCase):
    def test_bin_holds_a_relative_symlink_to_the_program_beside_its_parts(self):
        link = harness._program
        self.assertTrue(os.path.islink(link), f"{link} is not a symlink")
        target = os.readlink(link)
        self.assertFalse(os.path.isabs(target), f"{link} points to the absolute path {target}")
        self.assertEqual(os.path.realpath(link), os.path.realpath(os.path.join(private_folder(), "cobble-kit")))
        self.assertTrue(os.access(link, os.X_OK))
        for name in PART_FILES:
            path = os.path.join(private_folder(), "parts", name)
            with Image.open(path) as picture:
                self.assertEqual(picture.format, "PNG", path)

    def test_the_icon_comes_at_every_size_and_its_scalable_form_draws_the_same(self):
        icons = os.path.join(prefix(), "share", "icons", "hicolor")
        for size in ICON_SIZES:
            with Image.open(os.path.join(icons, f"{size}x{size}", "apps", "cobble-kit.png")) as picture:
                self.assertEqual((picture.size, picture.mode), ((size, size), "RGBA"))
                # Round corners: the corners are transparent, the middle opaque.
                self.assertEqual(picture.getpixel((0, 0))[3], 0)
                self.assertEqual(picture.getpixel((size // 2, size // 2))[3], 255)
        with tempfile.NamedTemporaryFile(suffix=".png") as drawn:
            result = run("rsvg-convert", "-w", "256", "-h", "256", "-o", drawn.name,
                         os.path.join(icons, "scalable", "apps", "cobble-kit.svg"))
            self.assertEqual(result.returncode, 0, result.stderr)
            # Over white, so that the colour of transparent pixels does not count.
            white = Image.new("RGBA", (256, 256), (255, 255, 255, 255))
            scalable = Image.alpha_composite(white, Image.open(drawn.name).convert("RGBA")).convert("RGB")
            picture = Image.alpha_composite(
                white, Image.open(os.path.join(icons, "256x256", "apps", "cobble-kit.png")).convert("RGBA"))
            histogram = ImageChops.difference(scalable, picture.convert("RGB")).histogram()
            mean = max(sum(level * count for level, count in enumerate(histogram[i * 256:(i + 1) * 256]))
                       for i in range(3)) / (256 * 256)
            self.assertLessEqual(mean, ICON_MEAN_DIFFERENCE, "the scalable icon and the 256-pixel picture differ")

    def test_the_desktop_entry_and_the_metainfo_validate_without_a_message(self):
        entry = os.path.join(prefix(), "share", "applications", "cobble-kit.desktop")
        result = run("desktop-file-validate", entry)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        fields = configparser.ConfigParser(interpolation=None)
        fields.optionxform = str
        fields.read(entry)
        desktop = fields["Desktop Entry"]
        self.assertEqual((desktop["Exec"], desktop["Icon"], desktop["Categories"], desktop["StartupWMClass"]),
                         ("cobble-kit", "cobble-kit", "Graphics;2DGraphics;", "cobble-kit"))
        metainfo = os.path.join(prefix(), "share", "metainfo", "org.example.cobblekit.metainfo.xml")
        result = run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_manual_page_names_the_keys_and_the_parts_folder(self):
        with gzip.open(os.path.join(prefix(), "share", "man", "man1", "cobble-kit.1.gz"), "rt") as page:
            text = page.read()
        self.assertIn("/libexec/cobble-kit/parts/body.png", text)
        for key in ("Delete", "Control+z", "arrows"):
            self.assertIn(key, text)
        doc = os.path.join(prefix(), "share", "doc", "cobble-kit")
        self.assertTrue(os.path.isfile(os.path.join(doc, "copyright")))
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as changelog:
            self.assertTrue(changelog.readline().startswith("cobble-kit ("))


class Started(harness.EditorTestCase):
    def test_through_its_symlink_it_shows_its_parts_under_its_name_and_icon(self):
        self.server = harness.XServer()
        self.addCleanup(self.server.stop)
        # Started through the symlink, from a working folder of its own.
        self.installation = harness.Launch(harness._program)
        self.addCleanup(self.installation.remove)
        self.session = harness.Session(self.server, self.installation)
        self.addCleanup(self.session.close)

        # The bundled parts, all detail: their art is anti-aliased everywhere.
        parts = []
        for name in PART_FILES:
            image = Image.open(os.path.join(private_folder(), "parts", name)).convert("RGBA")
            picture = model.TestPicture(image, Image.new("L", image.size, 255))
            parts.append(model.PlacedPart(picture, *model.START_CENTRES[name[:-4]]))
        self.assert_screen(parts, "installed start-up")

        wm_class = self.server.tool("xprop", "-id", self.session.window, "WM_CLASS").decode()
        self.assertEqual(wm_class.split("=", 1)[1].strip(), '"cobble-kit", "cobble-kit"')
        # _NET_WM_ICON: for each picture its width, its height, then its
        # pixels as ARGB words, row by row.
        icon = self.server.tool("xprop", "-id", self.session.window, "-f", "_NET_WM_ICON", "32c",
                                "_NET_WM_ICON").decode()
        self.assertIn("=", icon, "the window has no _NET_WM_ICON")
        words = [int(word, 0) for word in icon.split("=", 1)[1].split(",")]
        pictures = {}
        while words:
            width, height = words[:2]
            pictures[width, height], words = words[2:2 + width * height], words[2 + width * height:]
        self.assertEqual(sorted(pictures), [(size, size) for size in ICON_SIZES])
        # Qt keeps icons premultiplied, so colours of translucent pixels come
        # back within a rounding of that.
        def premultiplied(a, r, g, b):
            return (a,) + tuple(round(c * a / 255) for c in (r, g, b))

        for size in ICON_SIZES:
            installed = Image.open(os.path.join(prefix(), "share", "icons", "hicolor", f"{size}x{size}", "apps",
                                                "cobble-kit.png")).convert("RGBA")
            shown = [premultiplied(word >> 24, word >> 16 & 255, word >> 8 & 255, word & 255)
                     for word in pictures[size, size]]
            expected = [premultiplied(a, r, g, b) for r, g, b, a in installed.getdata()]
            off = sum(1 for p, q in zip(shown, expected) if max(abs(u - v) for u, v in zip(p, q)) > 1)
            self.assertEqual(off, 0, f"pixels of the window's {size}-pixel icon unlike the installed picture")


if __name__ == "__main__":
    harness.main()
