// Every kind of PNG picture a user can have, read into straight 8-bit RGBA
// and checked pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "png/png_file.h"
#include "png_builder.h"

namespace cobble {

void PrintTo(const Color& c, std::ostream* out) {
    *out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// A file's chunks and the picture it must read as.
struct Fixture {
    RawPicture raw;
    std::vector<Chunk> extra;  // placed between IHDR and the image data
    Picture expected;
};

Picture read(const Fixture& fixture, const std::vector<Chunk>& after_data = {}) {
    std::vector<Chunk> chunks = png_chunks(fixture.raw, fixture.extra);
    chunks.insert(chunks.end() - 1, after_data.begin(), after_data.end());
    return read_png_bytes(png_file(chunks), "fixture.png");
}

Color color_at(const Picture& picture, int x, int y) {
    const std::uint8_t* p = picture.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void expect_same_pixels(const Picture& got, const Picture& expected) {
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            ASSERT_EQ(color_at(got, x, y), color_at(expected, x, y)) << "at " << x << ", " << y;
        }
    }
}

// A fixed pseudo-random sequence, so each fixture is the same on every run.
class Sequence {
public:
    explicit Sequence(std::uint32_t seed) : state_(seed) {}
    std::uint32_t below(std::uint32_t n) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % n;
    }

private:
    std::uint32_t state_;
};

// One channel's sample and the 8-bit value it must read as. 16-bit samples
// lie within half a step of a multiple of 257, so the nearest 8-bit value is
// known without computing it; lower depths scale exactly to 0..255.
struct Sample {
    std::uint16_t stored;
    std::uint8_t read;
};

Sample random_sample(Sequence& sequence, int bit_depth) {
    if (bit_depth == 16) {
        const auto level = std::uint16_t(sequence.below(256));
        const int offset = int(sequence.below(257)) - 128;
        const int stored = std::clamp(level * 257 + offset, 0, 65535);
        return {std::uint16_t(stored), std::uint8_t(level)};
    }
    const std::uint32_t top = (1u << bit_depth) - 1;
    const auto stored = std::uint16_t(sequence.below(top + 1));
    return {stored, std::uint8_t(stored * (255 / top))};
}

// A 13 x 11 picture (odd, so that interlace passes and packed rows end part
// way) with random samples, the darkest and lightest values included.
Fixture random_fixture(ColorType type, int bit_depth, bool interlaced) {
    Fixture f;
    f.raw = RawPicture{13, 11, bit_depth, type, interlaced, {}};
    PictureWriter expected(13, 11);
    Sequence sequence(std::uint32_t(type) * 100 + std::uint32_t(bit_depth));
    const int n = channels(type);
    std::vector<Color> colours;  // the palette, for palette pictures
    if (type == ColorType::palette) {
        Chunk plte{"PLTE", {}};
        for (int i = 0; i < 1 << bit_depth; ++i) {
            const Color c{std::uint8_t(sequence.below(256)), std::uint8_t(sequence.below(256)),
                          std::uint8_t(sequence.below(256)), 255};
            colours.push_back(c);
            plte.data.insert(plte.data.end(), {c.r, c.g, c.b});
        }
        f.extra.push_back(plte);
    }
    const std::uint16_t top = bit_depth == 16 ? 65535 : std::uint16_t((1u << bit_depth) - 1);
    for (std::uint32_t y = 0; y < f.raw.height; ++y) {
        for (std::uint32_t x = 0; x < f.raw.width; ++x) {
            std::uint8_t read[4] = {0, 0, 0, 255};
            for (int c = 0; c < n; ++c) {
                Sample s = random_sample(sequence, bit_depth);
                if (x == 0 && y == 0) s = {0, 0};
                if (x == 1 && y == 0) s = {top, 255};
                f.raw.samples.push_back(s.stored);
                read[c] = s.read;
            }
            std::uint8_t* out = expected.pixel(int(x), int(y));
            const std::uint16_t first = f.raw.samples[f.raw.samples.size() - std::size_t(n)];
            switch (type) {
                case ColorType::palette: {
                    const Color c = colours[first];
                    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
                    break;
                }
                case ColorType::grey:
                case ColorType::grey_alpha:
                    out[0] = out[1] = out[2] = read[0];
                    out[3] = type == ColorType::grey_alpha ? read[1] : 255;
                    break;
                case ColorType::rgb:
                case ColorType::rgb_alpha: std::copy(read, read + 4, out); break;
            }
        }
    }
    f.expected = std::move(expected);
    return f;
}

struct Format {
    const char* name;
    ColorType type;
    int bit_depth;
};

const Format formats[] = {
    {"grey1", ColorType::grey, 1},
    {"grey2", ColorType::grey, 2},
    {"grey4", ColorType::grey, 4},
    {"grey8", ColorType::grey, 8},
    {"grey16", ColorType::grey, 16},
    {"grey_alpha8", ColorType::grey_alpha, 8},
    {"grey_alpha16", ColorType::grey_alpha, 16},
    {"rgb8", ColorType::rgb, 8},
    {"rgb16", ColorType::rgb, 16},
    {"rgb_alpha8", ColorType::rgb_alpha, 8},
    {"rgb_alpha16", ColorType::rgb_alpha, 16},
    {"palette1", ColorType::palette, 1},
    {"palette2", ColorType::palette, 2},
    {"palette4", ColorType::palette, 4},
    {"palette8", ColorType::palette, 8},
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class EveryFormat : public testing::TestWithParam<std::tuple<Format, bool>> {};

TEST_P(EveryFormat, ReadsEveryPixel) {
    const auto [format, interlaced] = GetParam();
    const Fixture fixture = random_fixture(format.type, format.bit_depth, interlaced);
    expect_same_pixels(read(fixture), fixture.expected);
}

INSTANTIATE_TEST_SUITE_P(Png, EveryFormat, testing::Combine(testing::ValuesIn(formats), testing::Bool()),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "_interlaced" : "");
                         });

// Transparency given by a tRNS chunk: small pictures with exact samples,
// including near misses of a key colour that differ only in the low byte of
// 16-bit samples.
struct Transparency {
    const char* name;
    ColorType type;
    int bit_depth;
    bool interlaced;
    std::vector<std::uint8_t> plte;  // palette pictures only
    std::vector<std::uint8_t> trns;
    std::vector<std::uint16_t> samples;  // one row
    std::vector<Color> expected;
};

Bytes be16(std::initializer_list<std::uint16_t> values) {
    Bytes out;
    for (std::uint16_t v : values) put16(out, v);
    return out;
}

const Transparency transparencies[] = {
    {"PaletteOneEntry",
     ColorType::palette,
     8,
     false,
     {10, 20, 30, 40, 50, 60, 70, 80, 90},
     {0},
     {0, 1, 2, 0},
     {{10, 20, 30, 0}, {40, 50, 60, 255}, {70, 80, 90, 255}, {10, 20, 30, 0}}},
    {"PaletteSeveralEntries",
     ColorType::palette,
     4,
     true,
     {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120},
     {255, 0, 128},
     {0, 1, 2, 3, 2, 1, 0, 3, 3},
     {{10, 20, 30, 255},
      {40, 50, 60, 0},
      {70, 80, 90, 128},
      {100, 110, 120, 255},
      {70, 80, 90, 128},
      {40, 50, 60, 0},
      {10, 20, 30, 255},
      {100, 110, 120, 255},
      {100, 110, 120, 255}}},
    {"GreyKey8",
     ColorType::grey,
     8,
     false,
     {},
     be16({100}),
     {100, 101, 99, 100},
     {{100, 100, 100, 0}, {101, 101, 101, 255}, {99, 99, 99, 255}, {100, 100, 100, 0}}},
    {"GreyKey4",
     ColorType::grey,
     4,
     true,
     {},
     be16({5}),
     {5, 4, 6, 5, 15, 0, 5},
     {{85, 85, 85, 0},
      {68, 68, 68, 255},
      {102, 102, 102, 255},
      {85, 85, 85, 0},
      {255, 255, 255, 255},
      {0, 0, 0, 255},
      {85, 85, 85, 0}}},
    {"GreyKey16",
     ColorType::grey,
     16,
     false,
     {},
     be16({0x1234}),
     {0x1234, 0x1235, 0x12ff, 0x1334},
     {{18, 18, 18, 0}, {18, 18, 18, 255}, {19, 19, 19, 255}, {19, 19, 19, 255}}},
    {"RgbKey8",
     ColorType::rgb,
     8,
     false,
     {},
     be16({10, 20, 30}),
     {10, 20, 30, 10, 20, 31, 11, 20, 30, 10, 21, 30},
     {{10, 20, 30, 0}, {10, 20, 31, 255}, {11, 20, 30, 255}, {10, 21, 30, 255}}},
    {"RgbKey16",
     ColorType::rgb,
     16,
     true,
     {},
     be16({0x1000, 0x2000, 0x3000}),
     {0x1000, 0x2000, 0x3000, 0x1000, 0x2000, 0x3001, 0x10ff, 0x2000, 0x3000, 0x1000, 0x2000, 0x3000},
     {{16, 32, 48, 0}, {16, 32, 48, 255}, {17, 32, 48, 255}, {16, 32, 48, 0}}},
};

void PrintTo(const Transparency& t, std::ostream* out) { *out << t.name; }

class TransparencyChunk : public testing::TestWithParam<Transparency> {};

TEST_P(TransparencyChunk, BecomesAlpha) {
    const Transparency& t = GetParam();
    Fixture f;
    f.raw = RawPicture{std::uint32_t(t.expected.size()), 1, t.bit_depth, t.type, t.interlaced, t.samples};
    if (!t.plte.empty()) f.extra.push_back({"PLTE", t.plte});
    f.extra.push_back({"tRNS", t.trns});
    PictureWriter expected(int(t.expected.size()), 1);
    for (std::size_t i = 0; i < t.expected.size(); ++i) {
        const Color c = t.expected[i];
        std::uint8_t* out = expected.pixel(int(i), 0);
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    }
    f.expected = std::move(expected);
    expect_same_pixels(read(f), f.expected);
}

INSTANTIATE_TEST_SUITE_P(Png, TransparencyChunk, testing::ValuesIn(transparencies),
                         [](const auto& row) { return std::string(row.param.name); });

// Gamma, background and text describe how to show or label the picture; the
// editor shows the stored samples, so none of them may change a pixel, before
// or after the image data.
// A gamma of 1/2.2 (45455) is sRGB's, so no conversion either.
TEST(Png, SrgbGammaBackgroundAndTextLeavePixelsAlone) {
    Chunk text{"tEXt", {}};
    for (char c : std::string("Title\0a label", 13)) text.data.push_back(std::uint8_t(c));
    const Chunk gamma{"gAMA", be16({0, 45455})};
    struct Case {
        ColorType type;
        int bit_depth;
        Chunk background;
    };
    const Case cases[] = {
        {ColorType::rgb_alpha, 8, {"bKGD", be16({255, 0, 0})}},
        {ColorType::grey_alpha, 16, {"bKGD", be16({0xffff})}},
        {ColorType::palette, 8, {"bKGD", {3}}},
    };
    for (const Case& c : cases) {
        Fixture f = random_fixture(c.type, c.bit_depth, false);
        f.extra.insert(f.extra.end(), {gamma, c.background, text});
        expect_same_pixels(read(f), f.expected);
        expect_same_pixels(read(f, {text, gamma}), f.expected);
    }
}

// 16-bit samples round to the nearest 8-bit value; no value lies exactly
// half way, so the values on either side of each half step are checked.
TEST(Png, SixteenBitSamplesRoundToNearest) {
    const std::uint16_t stored[] = {0, 128, 129, 257, 385, 386, 32767, 32768, 65406, 65407, 65535, 1};
    const std::uint8_t read8[] = {0, 0, 1, 1, 1, 2, 127, 128, 254, 255, 255, 0};
    // Each channel sees every value, shifted by one pixel per channel.
    Fixture f;
    f.raw = RawPicture{12, 1, 16, ColorType::rgb_alpha, false, {}};
    PictureWriter expected(12, 1);
    for (int x = 0; x < 12; ++x) {
        for (int c = 0; c < 4; ++c) {
            f.raw.samples.push_back(stored[(x + c) % 12]);
            expected.pixel(x, 0)[c] = read8[(x + c) % 12];
        }
    }
    f.expected = std::move(expected);
    expect_same_pixels(read(f), f.expected);
}

}  // namespace
}  // namespace cobble
