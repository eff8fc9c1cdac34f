#include "canvas/converted_layers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "canvas/display_profile.h"
#include "pixels/blend_rows.h"
#include "random_stack.h"

namespace cobble {
namespace {

constexpr std::uint32_t kBackground = 0xFF808080u;
constexpr Size kWholeSize{3000, 1000};

ColourCube adobe_cube() {
    std::ifstream file(COBBLE_ICC_DIR "/AdobeRGB1998.icc", std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the Adobe RGB profile");
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return display_cube(bytes);
}

// A window of a whole, as a part's display picture is one: a layer whose
// owner holds its pixels.
Layer window_of(int item, std::uint64_t serial, std::uint64_t whole, const Rect& held, int left, int top) {
    auto words = std::make_shared<std::vector<std::uint32_t>>(std::size_t(held.width) * std::size_t(held.height));
    for (int y = 0; y < held.height; ++y)
        for (int x = 0; x < held.width; ++x)
            (*words)[std::size_t(y) * std::size_t(held.width) + std::size_t(x)] =
                test::whole_pixel(whole, held.left + x, held.top + y);
    const std::uint32_t* pixels = words->data();
    return {item,
            serial,
            {left, top, held.width, held.height},
            pixels,
            held.width,
            held.left,
            held.top,
            whole,
            kWholeSize,
            std::move(words)};
}

// Whether every row of `layer` from `top` to `bottom` is its pixels over the
// background through the cube, each word with its pixel's alpha.
void expect_rows(const ConvertedLayers& converted, const Layer& layer, const ColourCube& cube, int top, int bottom,
                 const std::string& what) {
    const int width = layer.place.width;
    std::vector<std::uint32_t> want(std::size_t(width), kBackground);
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* pixels = layer.pixels + y * layer.stride;
        std::fill(want.begin(), want.end(), kBackground);
        blend_over_rows(pixels, want.data(), want.size());
        cube.convert_argb(want.data(), want.data(), want.size());
        for (int x = 0; x < width; ++x)
            want[std::size_t(x)] = (want[std::size_t(x)] & 0xFFFFFFu) | (pixels[x] & 0xFF000000u);
        const std::uint32_t* row = converted.row(layer, y);
        ASSERT_EQ(std::vector<std::uint32_t>(row, row + width), want) << what << ", row " << y;
    }
}

// A part dragged across the canvas's edge shows a new window of its picture
// at every step: here by steps larger than the margin the kept window of the
// whole has, far off and back, now and then with only some rows painted, and
// with a copy of the part beside it or far from it. Every row a layer gives
// is its own pixels converted, wherever the window of the whole has gone.
TEST(ConvertedLayers, EveryRowIsItsPixelsConvertedWhereverTheWindowsGo) {
    const ColourCube cube = adobe_cube();
    ConvertedLayers converted;
    const std::uint64_t whole = 9;
    const Rect everywhere{-10000, -10000, 20000, 20000};
    // At the end up to the whole's left edge, where its kept window ends.
    const int lefts[] = {1000, 1025, 1050, 1075, 1100, 1125, 1400, 1410, 1100, 1090, 1060, 1020, 950, 0};
    for (int step = 0; step < int(std::size(lefts)); ++step) {
        const int left = lefts[step], top = step % 3 * 30;
        const Rect held{left, top, 100 - step % 4, 60};
        std::vector<Layer> layers{window_of(1, 100 + std::uint64_t(step), whole, held, 5, 5)};
        if (step % 3 == 1)  // a copy beside it, its window a little apart
            layers.push_back(window_of(2, 200 + std::uint64_t(step), whole, {left + 8, top + 4, 90, 50}, 300, 5));
        if (step % 5 == 4)  // a copy far off in the picture
            layers.push_back(window_of(3, 300 + std::uint64_t(step), whole, {left + 900, top, 100, 60}, 600, 5));
        converted.keep(layers, kBackground, cube);
        const std::string what = "step " + std::to_string(step);
        if (step % 4 == 2) {
            // Only the first rows painted, the others at the next paint.
            const Rect first{5, 5, 100, 20};
            converted.convert(layers, {&first, 1});
            expect_rows(converted, layers[0], cube, 0, 20, what + ", first rows");
        }
        converted.convert(layers, {&everywhere, 1});
        for (const Layer& layer : layers) expect_rows(converted, layer, cube, 0, layer.place.height, what);
    }
}

}  // namespace
}  // namespace cobble
