#include "canvas/display_frame.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas/display_profile.h"
#include "pixels/premultiply.h"
#include "random_stack.h"
#include "render/turn.h"
#include "test_pictures.h"

namespace cobble {
namespace {

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// A grey profile of gamma 2.2.
std::vector<std::uint8_t> grey_profile() {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    std::vector<std::uint8_t> bytes = saved(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    return bytes;
}

std::uint32_t swapped(std::uint32_t w) { return (w & 0xFF0000FFu) | (w >> 8 & 0xFF00) | (w & 0xFF00) << 8; }

// Each channel within 1: LittleCMS's swap of red and green, in 16 bits, is
// off by 1 now and then.
bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 1) return false;
    }
    return true;
}

// A frame whose every word differs from its neighbours', as a picture
// of every colour.
std::vector<std::uint32_t> varied_frame(std::size_t words, std::uint32_t seed) {
    std::vector<std::uint32_t> frame(words);
    for (std::size_t i = 0; i < words; ++i) frame[i] = 0xFF000000u | std::uint32_t((i + seed) * 2654435761u >> 8);
    return frame;
}

// The frames these tests convert are opaque pictures of their own, each one
// layer over the background: `frame`, of serial `serial`, over all of a
// canvas of `size`.
std::vector<Layer> alone(const std::vector<std::uint32_t>& frame, Size size, std::uint64_t serial) {
    return {{1, serial, {0, 0, size.width, size.height}, frame.data(), size.width, 0, 0, 0, {}, nullptr}};
}

constexpr Color kBackground{0x80, 0x80, 0x80, 0xFF};

// A canvas of `size` with nothing kept: each paint of `area` composes
// `layers`, all of them above the kept background, as a drag does.
struct Canvas {
    explicit Canvas(Size size) : compositor(kBackground) { compositor.resize(size); }
    const std::uint32_t* paint(DisplayFrame& shown, const Rect& area, const std::vector<Layer>& layers) {
        compositor.keep(layers, 0);
        return shown.convert(compositor, area, layers, 0);
    }
    Compositor compositor;
};

// Whether each pixel of `out` is the conversion of `want`'s, within the
// rectangle `r` of a 40-pixel-wide frame.
void expect_converted(const std::uint32_t* out, const std::vector<std::uint32_t>& want, const Rect& r,
                      const char* what) {
    for (int y = r.top; y < r.top + r.height; ++y) {
        for (int x = r.left; x < r.left + r.width; ++x) {
            const std::size_t i = std::size_t(y) * 40 + std::size_t(x);
            ASSERT_PRED2(near, out[i], swapped(want[i])) << what << " at " << x << ", " << y;
        }
    }
}

// At first everything is to be converted, but only where it is painted; a
// paint converts the pixels changed since they were converted, and no others,
// however large the area painted.
TEST(DisplayFrame, ConvertsWhatChangedWhereItIsPainted) {
    DisplayFrame shown(display_cube(file_bytes(COBBLE_ICC_DIR "/SwappedRedAndGreen.icc")));
    const Size size{40, 30};
    const Rect whole{0, 0, 40, 30};
    Canvas canvas(size);
    const std::vector<std::uint32_t> first = varied_frame(40 * 30, 0), second = varied_frame(40 * 30, 77);
    // The first paint: the top half only, the second beyond the canvas's edge.
    canvas.paint(shown, {0, 0, 40, 15}, alone(first, size, 1));
    const std::uint32_t* out = canvas.paint(shown, {-5, 15, 60, 30}, alone(second, size, 2));
    expect_converted(out, first, {0, 0, 40, 15}, "the first paint");
    expect_converted(out, second, {0, 15, 40, 15}, "the second paint");

    // Changes that overlap, reported before a paint of everything: only they
    // come from the new frame; the rest was converted before and stays.
    const std::vector<std::uint32_t> third = varied_frame(40 * 30, 1234);
    const struct { Rect changed; } changes[] = {{{2, 3, 10, 10}}, {{8, 8, 10, 10}}, {{30, 25, 20, 20}}};
    for (const auto& c : changes) shown.changed(c.changed);
    out = canvas.paint(shown, whole, alone(third, size, 3));
    std::vector<std::uint32_t> want = first;
    std::copy(second.begin() + 40 * 15, second.end(), want.begin() + 40 * 15);
    for (const auto& c : changes) {
        const Rect r = intersection(c.changed, whole);
        for (int y = r.top; y < r.top + r.height; ++y)
            for (int x = r.left; x < r.left + r.width; ++x)
                want[std::size_t(y) * 40 + x] = third[std::size_t(y) * 40 + x];
    }
    expect_converted(out, want, whole, "after the changes");

    // A change painted in two parts: each paint converts its part alone.
    shown.changed({0, 0, 40, 30});
    canvas.paint(shown, {0, 0, 20, 30}, alone(first, size, 1));
    out = canvas.paint(shown, whole, alone(second, size, 2));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) want[std::size_t(y) * 40 + x] = (x < 20 ? first : second)[std::size_t(y) * 40 + x];
    expect_converted(out, want, whole, "a change painted in two parts");
}

// Many changes apart, more than are kept apart, still convert all of them.
TEST(DisplayFrame, ManyChangesAllConverted) {
    DisplayFrame shown(display_cube(file_bytes(COBBLE_ICC_DIR "/SwappedRedAndGreen.icc")));
    const Size size{40, 30};
    Canvas canvas(size);
    const std::vector<std::uint32_t> first = varied_frame(40 * 30, 0), second = varied_frame(40 * 30, 99);
    canvas.paint(shown, {0, 0, 40, 30}, alone(first, size, 1));
    for (int k = 0; k < 40; ++k) shown.changed({k, (k * 7) % 30, 1, 1});
    const std::uint32_t* out = canvas.paint(shown, {0, 0, 40, 30}, alone(second, size, 2));
    for (int k = 0; k < 40; ++k) expect_converted(out, second, {k, (k * 7) % 30, 1, 1}, "a one-pixel change");
}

// A cube is the one ColourCube made from the same transform would be: the
// frame's words go through it as they are.
TEST(DisplayFrame, WordsGoThroughTheDisplayCube) {
    const std::vector<std::uint8_t> icc = file_bytes(COBBLE_ICC_DIR "/AdobeRGB1998.icc");
    DisplayFrame shown(display_cube(icc));
    const ColourCube cube = display_cube(icc);
    std::vector<std::uint32_t> frame(64 * 8);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | std::uint32_t(i * 40503u * 977u);
    std::vector<std::uint32_t> want(frame.size());
    cube.convert_argb(frame.data(), want.data(), frame.size());
    Canvas canvas({64, 8});
    const std::uint32_t* out = canvas.paint(shown, {0, 0, 64, 8}, alone(frame, {64, 8}, 4));
    EXPECT_EQ(std::vector<std::uint32_t>(out, out + frame.size()), want);
    EXPECT_NE(want, frame) << "AdobeRGB changes sRGB colours";
}

// Seeded stacks of soft, opaque and turned pictures changed step by step as
// the canvas's items are, each repaint converted as the canvas paints it:
// after every step the converted frame is, bit for bit, the whole frame
// through the cube, though opaque pixels come from layers converted once
// for their serial, or taken from the item's window of the same picture
// before, and the background's from its one conversion.
TEST(DisplayFrame, ConvertedFrameIsTheFrameConvertedAfterEveryStep) {
    const ColourCube cube = display_cube(file_bytes(COBBLE_ICC_DIR "/AdobeRGB1998.icc"));
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        test::Stack stack(seed);
        DisplayFrame shown(cube);
        const int start = stack.pick(1, 12);
        for (int i = 0; i < start; ++i) stack.add_new();
        for (int step = 0; step < 120; ++step) {
            const char* what = step == 0 ? "the stack as made" : step % 40 == 39 ? "resize" : stack.step();
            if (step % 40 == 39) stack.resize(step % 80 == 39 ? Size{200, 113} : Size{160, 90});
            const std::vector<Layer> layers = stack.layers();
            std::vector<Rect> repainted = stack.take_repainted();
            // The first paint is of the whole canvas, as the window's first.
            if (step == 0) repainted.push_back({0, 0, stack.size().width, stack.size().height});
            for (const Rect& r : repainted) shown.changed(r);
            const std::uint32_t* out = nullptr;
            for (const Rect& r : repainted) out = shown.convert(stack.compositor(), r, layers, stack.below());
            if (!out) continue;
            const std::vector<std::uint32_t> frame = stack.all_blended();
            std::vector<std::uint32_t> want(frame.size());
            cube.convert_argb(frame.data(), want.data(), frame.size());
            ASSERT_EQ(std::vector<std::uint32_t>(out, out + frame.size()), want)
                << "seed " << seed << ", step " << step << " (" << what << ") of a stack of " << stack.count();
        }
    }
}

// A part dragged across the canvas's edge over another, as a turned part
// taller than the canvas is: at each step its item shows another window of
// one picture, a row or a column on and now and then back, now and then with
// a pixel of its own. The others are windows of one whole, whose pixels are
// taken without comparing them. Every paint is, bit for bit, the frame
// converted, whether a window takes its rows from the one before or keeps its
// own, and whether the one before is of the same whole or not.
TEST(DisplayFrame, WindowsOfOnePictureDraggedAcrossTheEdge) {
    const ColourCube cube = display_cube(file_bytes(COBBLE_ICC_DIR "/AdobeRGB1998.icc"));
    const Size size{120, 150};
    Compositor compositor(kBackground);
    compositor.resize(size);
    const Picture turned = turn(test::detailed_picture(150, 140, 7), 30);
    std::vector<std::uint32_t> picture(std::size_t(turned.width) * turned.height);
    premultiply_argb32(turned, picture.data(), turned.width);
    const Picture soft = turn(test::detailed_picture(60, 50, 8), 45);
    std::vector<std::uint32_t> under(std::size_t(soft.width) * soft.height);
    premultiply_argb32(soft, under.data(), soft.width);
    const Layer below{1, 1, {20, 40, soft.width, soft.height}, under.data(), soft.width, 0, 0, 0, {}, nullptr};
    ASSERT_GE(turned.height, size.height + 10);

    DisplayFrame shown(cube);
    Rect before{0, 0, size.width, size.height};
    for (int step = 0; step < 60; ++step) {
        // The window: rows `top` on of the picture, over the canvas's height.
        const int top = step % 9, left = step / 4 % 5, width = 90 - step % 3;
        auto window = std::make_shared<std::vector<std::uint32_t>>(std::size_t(width) * size.height);
        for (int y = 0; y < size.height; ++y)
            std::copy_n(picture.data() + std::ptrdiff_t(top + y) * turned.width + left, width,
                        window->data() + std::ptrdiff_t(y) * width);
        const bool own = step % 7 == 3 || step % 11 == 5;
        if (step % 7 == 3) (*window)[std::size_t(step) * 37 % window->size()] = 0x80402010u;
        if (step % 11 == 5) (*window)[std::size_t(width) * 60 + 10] = 0xFF000000u;
        const Rect place{15 + step % 4, 0, width, size.height};
        const std::vector<Layer> layers{below,
                                        {2,
                                         100 + std::uint64_t(step),
                                         place,
                                         window->data(),
                                         width,
                                         left,
                                         top,
                                         own ? 0u : 7u,
                                         {turned.width, turned.height},
                                         window}};
        const Rect repainted = bounding(before, place);
        before = place;
        shown.changed(repainted);
        compositor.keep(layers, 1);
        const std::uint32_t* out = shown.convert(compositor, repainted, layers, 1);

        std::vector<std::uint32_t> frame(std::size_t(size.width) * size.height), want(frame.size());
        compositor.blend_all(layers, {0, 0, size.width, size.height}, frame.data());
        cube.convert_argb(frame.data(), want.data(), frame.size());
        ASSERT_EQ(std::vector<std::uint32_t>(out, out + frame.size()), want) << "step " << step;
    }
}

// sRGB to display profiles through the cube against LittleCMS's own result
// in double, over sRGB's colours in steps of 3: at least 99.9 % of 8-bit
// channels within 1 of it, and none beyond 1. Those wider than sRGB and
// those narrower alike: a narrower one's linear light crosses 0 inside the
// cube's cells, where its curve is steep (its slope has no bound at 0), so
// the cube interpolates linear light and encodes it once clipped. Prints the
// share and the worst difference.
TEST(DisplayProfile, CubeFollowsLittleCms) {
    const char* const cases[] = {"AdobeRGB1998", "ProPhotoRGB", "Rec709",  "Bluish",   "WideGamutRGB",
                                 "SMPTE-C-RGB",  "AppleRGB",    "PAL-RGB", "NTSC-RGB", "ColorMatchRGB"};
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    for (const char* name : cases) {
        const std::string path = std::string(COBBLE_ICC_DIR) + "/" + name + ".icc";
        const std::vector<std::uint8_t> icc = file_bytes(path);
        const ColourCube cube = display_cube(icc);
        cmsHPROFILE display = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
        cmsHTRANSFORM exact = cmsCreateTransform(srgb, TYPE_RGB_DBL, display, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
        ASSERT_NE(exact, nullptr) << name;
        std::vector<std::uint32_t> words;
        std::vector<double> colours;
        for (int r = 0; r < 256; r += 3)
            for (int g = 0; g < 256; g += 3)
                for (int b = 0; b < 256; b += 3) {
                    words.push_back(0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b));
                    colours.insert(colours.end(), {r / 255.0, g / 255.0, b / 255.0});
                }
        std::vector<double> want(colours.size());
        cmsDoTransform(exact, colours.data(), want.data(), cmsUInt32Number(words.size()));
        std::vector<std::uint32_t> out(words.size());
        cube.convert_argb(words.data(), out.data(), words.size());
        std::size_t within = 0;
        int worst = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                const int expected = int(std::lround(std::clamp(want[3 * i + std::size_t(c)], 0.0, 1.0) * 255));
                const int got = int(out[i] >> (16 - 8 * c) & 0xFF);
                within += std::abs(got - expected) <= 1;
                worst = std::max(worst, std::abs(got - expected));
            }
        }
        const double share = double(within) / double(3 * words.size());
        std::cout << name << ": " << share * 100 << " % within 1, worst " << worst << "\n";
        EXPECT_GE(share, 0.999) << name << ", worst " << worst;
        EXPECT_LE(worst, 1) << name;
        cmsDeleteTransform(exact);
        cmsCloseProfile(display);
    }
    cmsCloseProfile(srgb);
}

// Profiles the display cannot be given, each refused with what is wrong.
TEST(DisplayProfile, UnusableProfilesRefusedSayingWhy) {
    const std::vector<std::uint8_t> swapped_icc = file_bytes(COBBLE_ICC_DIR "/SwappedRedAndGreen.icc");
    const struct {
        const char* what;
        std::vector<std::uint8_t> icc;
        const char* complaint;
    } cases[] = {
        {"empty", {}, "0 bytes: not an ICC profile"},
        {"text", std::vector<std::uint8_t>(300, 'x'), "300 bytes: not an ICC profile"},
        {"cut short", std::vector<std::uint8_t>(swapped_icc.begin(), swapped_icc.begin() + 200),
         "200 bytes: not an ICC profile"},
        {"grey", grey_profile(), "not an RGB profile"},
        {"Lab", saved(cmsCreateLab4Profile(nullptr)), "not an RGB profile"},
    };
    for (const auto& c : cases) {
        try {
            display_cube(c.icc);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.complaint), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace cobble
