// Draws the pictures the editor ships with: its three start-up parts, or its
// desktop icon in the same style.
//
//   make_parts parts FOLDER   body.png, conver1.png and conver2.png
//   make_parts icon FOLDER    NxN/apps/cobble-kit.png for N = 48, 64, 128 and
//                             256, and scalable/apps/cobble-kit.svg, laid out
//                             as in an icon theme
//
// The shapes are drawn from distance functions, so every edge is anti-aliased
// and the output is the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "png_writer.h"

namespace {

struct Rgba {
    float r, g, b, a;
};

// #rrggbb with an opacity.
Rgba hex(std::uint32_t rgb, float a = 1.0f) {
    return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f, a};
}

Rgba mix(Rgba p, Rgba q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

// Signed distance in pixels from a point to a shape: negative inside.
using Shape = std::function<float(float x, float y)>;
// The colour at a point, for gradients; a flat colour ignores the point.
using Brush = std::function<Rgba(float x, float y)>;

Shape circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// A box centred at (cx, cy) with half sides hw, hh and corners rounded by r,
// turned by `turn` radians.
Shape box(float cx, float cy, float hw, float hh, float r, float turn = 0.0f) {
    const float c = std::cos(turn), s = std::sin(turn);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float u = std::abs(c * dx + s * dy) - (hw - r);
        const float v = std::abs(-s * dx + c * dy) - (hh - r);
        return std::hypot(std::max(u, 0.0f), std::max(v, 0.0f)) + std::min(std::max(u, v), 0.0f) - r;
    };
}

// A stroke of width 2r from (ax, ay) to (bx, by) with round ends.
Shape capsule(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(px - dx * t, py - dy * t) - r;
    };
}

Shape grown(Shape shape, float by) {
    return [=](float x, float y) { return shape(x, y) - by; };
}

Shape shifted(Shape shape, float dx, float dy) {
    return [=](float x, float y) { return shape(x - dx, y - dy); };
}

Shape ring(Shape shape, float half_width) {
    return [=](float x, float y) { return std::abs(shape(x, y)) - half_width; };
}

Shape clipped(Shape shape, Shape to) {
    return [=](float x, float y) { return std::max(shape(x, y), to(x, y)); };
}

Brush flat(Rgba colour) {
    return [=](float, float) { return colour; };
}

Brush vertical(Rgba top, Rgba bottom, float y0, float y1) {
    return [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

// A picture being drawn: premultiplied floating-point RGBA, painted in order
// with "over".
class Drawing {
public:
    Drawing(int width, int height) : width_(width), height_(height), rgba_(std::size_t(width) * height * 4, 0.0f) {}

    // Paints `brush` over `shape`; `soft` is the width in pixels of the edge's
    // fade (1 for a crisp anti-aliased edge, more for shadows and glows).
    void paint(const Shape& shape, const Brush& brush, float soft = 1.0f) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float coverage = std::clamp(0.5f - shape(px, py) / soft, 0.0f, 1.0f);
                if (coverage <= 0.0f) continue;
                const Rgba c = brush(px, py);
                const float a = c.a * coverage;
                float* out = &rgba_[(std::size_t(y) * width_ + x) * 4];
                out[0] = c.r * a + out[0] * (1.0f - a);
                out[1] = c.g * a + out[1] * (1.0f - a);
                out[2] = c.b * a + out[2] * (1.0f - a);
                out[3] = a + out[3] * (1.0f - a);
            }
        }
    }

    void paint(const Shape& shape, Rgba colour, float soft = 1.0f) { paint(shape, flat(colour), soft); }

    // A shape with a dark outline of `line` pixels around it.
    void outlined(const Shape& shape, const Brush& fill, Rgba line_colour, float line = 3.0f) {
        paint(grown(shape, line), line_colour);
        paint(shape, fill);
    }

    // Writes the picture as the file stores it: straight 8-bit RGBA.
    void write_png(const std::filesystem::path& path) const {
        std::vector<std::uint8_t> out(rgba_.size());
        for (std::size_t i = 0; i < rgba_.size(); i += 4) {
            const float a = rgba_[i + 3];
            for (std::size_t c = 0; c < 3; ++c) {
                const float v = a > 0.0f ? rgba_[i + c] / a : 0.0f;
                out[i + c] = std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            }
            out[i + 3] = std::uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
        }
        cobble::write_png(path, std::uint32_t(width_), std::uint32_t(height_), out);
    }

private:
    int width_;
    int height_;
    std::vector<float> rgba_;
};

// The colours, chosen to sit well on the editor's cream background.
const Rgba ink = hex(0x264653);
const Rgba teal = hex(0x2a9d8f);
const Rgba teal_dark = hex(0x1f776d);
const Rgba sand = hex(0xe9c46a);
const Rgba orange = hex(0xf4a261);
const Rgba coral = hex(0xe76f51);
const Rgba slate = hex(0x3d4451);
const Rgba steel = hex(0xb8c0c8);
const Rgba steel_dark = hex(0x7d8792);
const Rgba glass = hex(0xbde4f0, 0.55f);
const Rgba shine = hex(0xffffff, 0.55f);
const Rgba shadow = hex(0x5b4636, 0.22f);

void shadow_of(Drawing& d, const Shape& shape) { d.paint(shifted(shape, 5.0f, 7.0f), shadow, 9.0f); }

void glow(Drawing& d, float cx, float cy, float r, Rgba colour) { d.paint(circle(cx, cy, r * 0.35f), colour, r); }

void bolt(Drawing& d, float cx, float cy) { d.outlined(circle(cx, cy, 5.0f), flat(sand), ink, 2.0f); }

// A roller seen end-on: a steel disc with a hub.
void roller(Drawing& d, float cx, float cy, float r) {
    d.outlined(circle(cx, cy, r), vertical(steel, steel_dark, cy - r, cy + r), ink, 2.5f);
    d.paint(circle(cx, cy, r * 0.35f), ink);
}

// A belt from (ax, ay) to (bx, by) over rollers, with crates riding on it.
void belt(Drawing& d, float ax, float ay, float bx, float by, float r, int rollers) {
    const Shape outline = capsule(ax, ay, bx, by, r);
    shadow_of(d, outline);
    d.outlined(outline, flat(slate), ink, 3.0f);
    d.paint(ring(capsule(ax, ay, bx, by, r - 6.0f), 1.2f), hex(0x59606e));
    for (int i = 0; i < rollers; ++i) {
        const float t = float(i) / float(rollers - 1);
        roller(d, ax + (bx - ax) * t, ay + (by - ay) * t, r - 9.0f);
    }
}

void crate(Drawing& d, float cx, float cy, float half, float turn, Rgba colour) {
    const Shape outline = box(cx, cy, half, half, 3.0f, turn);
    d.outlined(outline, vertical(colour, mix(colour, ink, 0.25f), cy - half, cy + half), ink, 2.5f);
    d.paint(ring(box(cx, cy, half - 6.0f, half - 6.0f, 2.0f, turn), 1.0f), mix(colour, ink, 0.4f));
}

// The machine: a teal body with a glowing, translucent window, a chimney, a
// dial and an outlet chute on its right.
Drawing body() {
    Drawing d(400, 300);
    const Shape hull = box(180.0f, 150.0f, 140.0f, 105.0f, 26.0f);
    const Shape chimney = box(95.0f, 50.0f, 20.0f, 30.0f, 6.0f);
    const Shape chute = box(340.0f, 228.0f, 48.0f, 16.0f, 8.0f, -0.12f);
    shadow_of(d, hull);
    d.outlined(chimney, vertical(steel, steel_dark, 20.0f, 80.0f), ink);
    d.outlined(box(95.0f, 22.0f, 26.0f, 7.0f, 4.0f), flat(coral), ink, 2.5f);
    // Steam puffs over the chimney, half transparent.
    d.paint(circle(132.0f, 20.0f, 9.0f), hex(0xb9c6cf, 0.6f), 3.0f);
    d.paint(circle(152.0f, 12.0f, 6.0f), hex(0xb9c6cf, 0.4f), 3.0f);
    d.outlined(chute, vertical(steel, steel_dark, 212.0f, 244.0f), ink);
    d.outlined(hull, vertical(teal, teal_dark, 45.0f, 255.0f), ink, 4.0f);
    d.paint(box(180.0f, 236.0f, 128.0f, 10.0f, 6.0f), hex(0x1a5f57, 0.6f));

    // Window: a warm glow behind translucent glass, then a shine.
    const Shape window = box(140.0f, 128.0f, 70.0f, 50.0f, 14.0f);
    d.paint(grown(window, 4.0f), ink);
    d.paint(window, hex(0x1d3b46));
    glow(d, 140.0f, 132.0f, 46.0f, hex(0xffd166, 0.9f));
    d.paint(window, glass);
    d.paint(clipped(capsule(96.0f, 100.0f, 124.0f, 88.0f, 6.0f), window), shine);
    d.paint(clipped(capsule(98.0f, 118.0f, 150.0f, 92.0f, 3.0f), window), hex(0xffffff, 0.35f));

    // Dial and buttons.
    d.outlined(circle(262.0f, 112.0f, 26.0f), flat(hex(0xf1faee)), ink, 3.0f);
    d.paint(capsule(262.0f, 112.0f, 276.0f, 96.0f, 2.5f), coral);
    d.paint(circle(262.0f, 112.0f, 4.0f), ink);
    d.outlined(circle(240.0f, 178.0f, 10.0f), flat(coral), ink, 2.5f);
    d.outlined(circle(272.0f, 178.0f, 10.0f), flat(sand), ink, 2.5f);
    for (float x : {60.0f, 300.0f}) {
        bolt(d, x, 68.0f);
        bolt(d, x, 232.0f);
    }
    // Feet.
    for (float x : {90.0f, 270.0f}) d.outlined(box(x, 266.0f, 26.0f, 12.0f, 6.0f), flat(slate), ink);
    return d;
}

// A level belt carrying two crates, with a warning lamp on a post.
Drawing conver1() {
    Drawing d(360, 240);
    for (float x : {70.0f, 290.0f}) {
        d.outlined(box(x, 196.0f, 9.0f, 34.0f, 3.0f), vertical(steel, steel_dark, 160.0f, 230.0f), ink, 2.5f);
    }
    d.outlined(box(180.0f, 226.0f, 140.0f, 6.0f, 3.0f), flat(slate), ink, 2.5f);
    // The lamp: its post, then a soft glow that spills past the bulb.
    d.outlined(box(300.0f, 88.0f, 4.0f, 40.0f, 2.0f), flat(steel_dark), ink, 2.0f);
    glow(d, 300.0f, 42.0f, 40.0f, hex(0xffb703, 0.75f));
    d.outlined(circle(300.0f, 42.0f, 13.0f), flat(hex(0xffd166)), ink, 2.5f);
    d.paint(circle(296.0f, 38.0f, 4.0f), shine);
    belt(d, 28.0f, 150.0f, 332.0f, 150.0f, 26.0f, 7);
    crate(d, 110.0f, 100.0f, 26.0f, 0.0f, orange);
    crate(d, 210.0f, 104.0f, 22.0f, 0.08f, coral);
    return d;
}

// A belt running down into a glass bin of coloured balls.
Drawing conver2() {
    Drawing d(320, 300);
    d.outlined(box(70.0f, 190.0f, 8.0f, 70.0f, 3.0f), vertical(steel, steel_dark, 120.0f, 260.0f), ink, 2.5f);
    d.outlined(box(180.0f, 220.0f, 8.0f, 44.0f, 3.0f), vertical(steel, steel_dark, 176.0f, 264.0f), ink, 2.5f);
    d.outlined(box(125.0f, 266.0f, 80.0f, 6.0f, 3.0f), flat(slate), ink, 2.5f);
    belt(d, 24.0f, 78.0f, 214.0f, 160.0f, 22.0f, 5);
    crate(d, 96.0f, 78.0f, 18.0f, 0.41f, hex(0x8ab17d));

    // The bin: balls behind translucent glass, a rim and a shine.
    const Shape bin = box(262.0f, 228.0f, 46.0f, 58.0f, 12.0f);
    shadow_of(d, bin);
    d.paint(grown(bin, 3.0f), ink);
    d.paint(bin, hex(0xf1faee, 0.35f));
    const Rgba balls[] = {coral, sand, teal, orange, hex(0x8ab17d), coral, teal};
    const float places[][2] = {{238, 266}, {266, 268}, {292, 262}, {250, 240}, {280, 238}, {264, 214}, {238, 216}};
    for (std::size_t i = 0; i < std::size(balls); ++i) {
        d.paint(clipped(circle(places[i][0], places[i][1], 14.0f), bin), balls[i]);
        d.paint(clipped(circle(places[i][0] - 4.0f, places[i][1] - 5.0f, 4.0f), bin), shine);
    }
    d.paint(bin, hex(0xbde4f0, 0.3f));
    d.paint(clipped(capsule(228.0f, 188.0f, 228.0f, 262.0f, 4.0f), bin), shine);
    d.outlined(box(262.0f, 172.0f, 52.0f, 7.0f, 4.0f), flat(steel), ink, 2.5f);
    return d;
}

// The icon is kept as data, a list of figures painted in order, so that one
// description gives both its pictures at every size and its scalable form.
// Coordinates are on a 256 x 256 grid.
constexpr float icon_grid = 256.0f;

struct Figure {
    enum class Kind { circle, box, stroke };
    Kind kind;
    // circle: centre (x0, y0); box: centre (x0, y0) and half sides (x1, y1);
    // stroke: from (x0, y0) to (x1, y1).
    float x0, y0, x1, y1;
    // circle: radius; box: corner radius; stroke: half its width.
    float r;
    float turn = 0.0f;  // box only, in radians

    Figure grown(float by) const {
        Figure f = *this;
        f.r += by;
        if (kind == Kind::box) {
            f.x1 += by;
            f.y1 += by;
        }
        return f;
    }

    Shape shape() const {
        switch (kind) {
            case Kind::circle: return circle(x0, y0, r);
            case Kind::box: return box(x0, y0, x1, y1, r, turn);
            case Kind::stroke: return capsule(x0, y0, x1, y1, r);
        }
        throw std::logic_error("make_parts: a figure of no known kind");
    }

    // The rows a vertical gradient over the figure runs between.
    float top() const { return kind == Kind::stroke ? std::min(y0, y1) - r : kind == Kind::box ? y0 - y1 : y0 - r; }
    float bottom() const { return kind == Kind::stroke ? std::max(y0, y1) + r : kind == Kind::box ? y0 + y1 : y0 + r; }
};

struct Layer {
    Figure figure;
    Rgba top, bottom;      // a vertical gradient over the figure
    float outline = 0.0f;  // width of an ink outline around it, 0 for none
    float soft = 1.0f;     // width of the edge's fade on the grid; more than 1 for shadows
};

Figure disc(float cx, float cy, float r) { return {Figure::Kind::circle, cx, cy, 0.0f, 0.0f, r}; }
Figure rounded(float cx, float cy, float hw, float hh, float r, float turn = 0.0f) {
    return {Figure::Kind::box, cx, cy, hw, hh, r, turn};
}
Figure stroke(float ax, float ay, float bx, float by, float half_width) {
    return {Figure::Kind::stroke, ax, ay, bx, by, half_width};
}
Figure moved(Figure f, float dx, float dy) {
    f.x0 += dx;
    f.y0 += dy;
    if (f.kind == Figure::Kind::stroke) {
        f.x1 += dx;
        f.y1 += dy;
    }
    return f;
}

// A cream tile, the editor's canvas, with a belt and two crates on it.
std::vector<Layer> icon() {
    const Rgba cream = hex(0xfdf5e6);
    const Figure tile = rounded(128.0f, 124.0f, 108.0f, 104.0f, 34.0f);
    const Figure belt_line = stroke(58.0f, 182.0f, 198.0f, 182.0f, 24.0f);
    const Figure big_crate = rounded(96.0f, 126.0f, 30.0f, 30.0f, 5.0f);
    const Figure small_crate = rounded(164.0f, 132.0f, 25.0f, 25.0f, 5.0f, 0.14f);
    std::vector<Layer> layers{
        {moved(tile, 5.0f, 7.0f), shadow, shadow, 0.0f, 9.0f},
        {tile, cream, hex(0xf2e2c4), 6.0f},
        {moved(belt_line, 4.0f, 6.0f), shadow, shadow, 0.0f, 7.0f},
        {belt_line, slate, slate, 5.0f},
    };
    for (int i = 0; i < 4; ++i) {
        const float x = 58.0f + 140.0f * float(i) / 3.0f;
        layers.push_back({disc(x, 182.0f, 14.0f), steel, steel_dark, 3.0f});
        layers.push_back({disc(x, 182.0f, 5.0f), ink, ink});
    }
    for (const auto& [crate_box, colour] : {std::pair{big_crate, orange}, std::pair{small_crate, coral}}) {
        layers.push_back({crate_box, colour, mix(colour, ink, 0.25f), 5.0f});
        Figure inner = crate_box.grown(-9.0f);
        layers.push_back({inner, mix(colour, ink, 0.4f), mix(colour, ink, 0.4f)});
        layers.push_back({inner.grown(-2.5f), colour, mix(colour, ink, 0.2f)});
    }
    layers.push_back({disc(192.0f, 64.0f, 16.0f), sand, orange, 4.0f});
    layers.push_back({disc(187.0f, 59.0f, 5.0f), shine, shine});
    return layers;
}

// The figure's distance function on a picture `scale` pixels per grid unit.
Shape on_pixels(const Shape& shape, float scale) {
    return [=](float x, float y) { return shape(x / scale, y / scale) * scale; };
}

Drawing icon_picture(const std::vector<Layer>& layers, int size) {
    Drawing d(size, size);
    const float scale = float(size) / icon_grid;
    for (const Layer& layer : layers) {
        const float soft = std::max(1.0f, layer.soft * scale);
        const Figure& f = layer.figure;
        if (layer.outline > 0.0f) d.paint(on_pixels(f.grown(layer.outline).shape(), scale), ink, soft);
        d.paint(on_pixels(f.shape(), scale), vertical(layer.top, layer.bottom, f.top() * scale, f.bottom() * scale),
                soft);
    }
    return d;
}

std::string svg_colour(Rgba c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", int(std::lround(c.r * 255.0f)), int(std::lround(c.g * 255.0f)),
                  int(std::lround(c.b * 255.0f)));
    return text;
}

// One figure as an SVG element painted with `paint` (a colour or a url()).
void svg_figure(std::ostream& out, const Figure& f, const std::string& paint, const std::string& extra) {
    switch (f.kind) {
        case Figure::Kind::circle:
            out << "<circle cx=\"" << f.x0 << "\" cy=\"" << f.y0 << "\" r=\"" << f.r << "\" fill=\"" << paint << '"';
            break;
        case Figure::Kind::box:
            out << "<rect x=\"" << f.x0 - f.x1 << "\" y=\"" << f.y0 - f.y1 << "\" width=\"" << 2.0f * f.x1
                << "\" height=\"" << 2.0f * f.y1 << "\" rx=\"" << f.r << "\" fill=\"" << paint << '"';
            if (f.turn != 0.0f) {
                out << " transform=\"rotate(" << f.turn * 180.0f / std::numbers::pi_v<float> << ' ' << f.x0 << ' '
                    << f.y0 << ")\"";
            }
            break;
        case Figure::Kind::stroke:
            out << "<line x1=\"" << f.x0 << "\" y1=\"" << f.y0 << "\" x2=\"" << f.x1 << "\" y2=\"" << f.y1
                << "\" stroke=\"" << paint << "\" stroke-width=\"" << 2.0f * f.r << "\" stroke-linecap=\"round\"";
            break;
    }
    out << extra << "/>\n";
}

std::string icon_svg(const std::vector<Layer>& layers) {
    std::ostringstream defs, body;
    const float grid = icon_grid;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        const Figure& f = layer.figure;
        std::ostringstream extra;
        if (layer.top.a < 1.0f) {
            extra << ' ' << (f.kind == Figure::Kind::stroke ? "stroke" : "fill") << "-opacity=\"" << layer.top.a << '"';
        }
        if (layer.soft > 1.0f) {
            // A linear fade `soft` wide is close to a Gaussian blur of a third of that.
            // Its region is the whole grid: a level stroke's box has no height.
            defs << "<filter id=\"soft" << i << "\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" << grid
                 << "\" height=\"" << grid << "\">"
                 << "<feGaussianBlur stdDeviation=\"" << layer.soft / 3.0f << "\"/></filter>\n";
            extra << " filter=\"url(#soft" << i << ")\"";
        }
        std::string paint = svg_colour(layer.top);
        if (svg_colour(layer.bottom) != paint) {
            defs << "<linearGradient id=\"fill" << i << "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" << f.top()
                 << "\" x2=\"0\" y2=\"" << f.bottom() << "\"><stop offset=\"0\" stop-color=\"" << paint
                 << "\"/><stop offset=\"1\" stop-color=\"" << svg_colour(layer.bottom) << "\"/></linearGradient>\n";
            paint = "url(#fill" + std::to_string(i) + ")";
        }
        if (layer.outline > 0.0f) svg_figure(body, f.grown(layer.outline), svg_colour(ink), "");
        svg_figure(body, f, paint, extra.str());
    }
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << grid << "\" height=\"" << grid << "\" viewBox=\"0 0 "
        << grid << ' ' << grid << "\">\n<defs>\n"
        << defs.str() << "</defs>\n"
        << body.str() << "</svg>\n";
    return out.str();
}

void write_text(const std::string& text, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

void write_parts(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    body().write_png(folder / "body.png");
    conver1().write_png(folder / "conver1.png");
    conver2().write_png(folder / "conver2.png");
}

void write_icon(const std::filesystem::path& folder) {
    const std::vector<Layer> layers = icon();
    for (int size : {48, 64, 128, 256}) {
        const std::filesystem::path apps = folder / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(apps);
        icon_picture(layers, size).write_png(apps / "cobble-kit.png");
    }
    std::filesystem::create_directories(folder / "scalable" / "apps");
    write_text(icon_svg(layers), folder / "scalable" / "apps" / "cobble-kit.svg");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view what = argc == 3 ? argv[1] : "";
    if (what != "parts" && what != "icon") {
        std::fprintf(stderr, "usage: %s parts|icon OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        if (what == "parts")
            write_parts(argv[2]);
        else
            write_icon(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_parts: %s\n", e.what());
        return 1;
    }
    return 0;
}
