#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "pixels/premultiply.h"
#include "reference_resample.h"
#include "render/resample.h"
#include "render/word_sink.h"
#include "resample_case.h"
#include "test_pictures.h"

namespace cobble {
namespace {

// The pictures users rely on: opaque detail, detail with soft and hard
// alpha edges (fully transparent bands beside opaque ones), and noise in
// every channel, alpha too.
enum class Content { opaque, alpha_edged, noisy };

Picture picture_of(Content content, int width, int height) {
    PictureWriter out(width, height);
    const Picture detailed = test::detailed_picture(width, height, 11);
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = out.pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                p[c] = content == Content::noisy ? std::uint8_t(random()) : detailed.pixel(x, y)[c];
            }
            if (content == Content::opaque) {
                p[3] = 255;
            }
        }
    }
    return out;
}

struct AccuracyCase {
    Content content;
    ResampleCase sizes;
};

void PrintTo(const AccuracyCase& c, std::ostream* out) {
    *out << (c.content == Content::opaque ? "opaque " : c.content == Content::alpha_edged ? "alpha-edged " : "noisy ");
    PrintTo(c.sizes, out);
}

// How far the channels of `got` lie from those of `want` (same size).
struct Distance {
    double within_one = 0;
    int most = 0;
};

Distance distance(const std::uint8_t* got, const std::uint8_t* want, std::size_t bytes, bool straight) {
    std::size_t close = 0;
    Distance out;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::size_t alpha = i | 3;
        // The straight colour of a pixel of alpha 1 is its premultiplied sum
        // divided by an alpha of 0.5 to 1.5: the sums' rounding, a unit or two
        // of the 255 x 255 scale, comes out of it as up to three steps of
        // colour, and a pixel whose exact alpha lies within a hair of 0.5 is
        // transparent on one side of it and shows its colour on the other.
        // Such colour has next to no weight: it is held to the exact one
        // through the premultiplied words, as every pixel's is.
        if (straight && i != alpha && std::min(got[alpha], want[alpha]) <= 1 &&
            std::max(got[alpha], want[alpha]) >= 1) {
            ++close;
            continue;
        }
        const int d = std::abs(int(got[i]) - int(want[i]));
        close += d <= 1;
        out.most = std::max(out.most, d);
    }
    out.within_one = double(close) / double(bytes);
    return out;
}

class ResampleAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

// The fixed-point sums round weights and the values between the passes, so
// a channel may differ from the exact one by a step, rarely by two; the
// premultiplied words of the display as much. The straight colour of pixels
// of alpha 1 at most is compared through those words (see distance()).
TEST_P(ResampleAccuracy, MatchesTheDoublePrecisionReference) {
    const auto [content, c] = GetParam();
    const Picture source = picture_of(content, c.source_width, c.source_height);
    const Picture got = resample(source, c.width, c.height);
    const Picture want = test::reference_resample(source, c.width, c.height);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    const Distance straight = distance(got.rgba.data(), want.rgba.data(), got.rgba.size(), true);
    EXPECT_GE(straight.within_one, 0.999);
    EXPECT_LE(straight.most, 2);

    const std::size_t pixels = std::size_t(c.width) * std::size_t(c.height);
    std::vector<std::uint32_t> words(pixels), want_words(pixels);
    ResampleScratch scratch;
    WordSink sink(words.data(), c.width, c.width);
    resample_window(source, Look(), c.width, c.height, Rect{0, 0, c.width, c.height}, scratch, sink);
    premultiply_argb32(want, want_words.data(), c.width);
    const Distance premultiplied =
        distance(reinterpret_cast<const std::uint8_t*>(words.data()),
                 reinterpret_cast<const std::uint8_t*>(want_words.data()), pixels * 4, false);
    EXPECT_GE(premultiplied.within_one, 0.999);
    EXPECT_LE(premultiplied.most, 2);
}

// Shrinking down to 1/64 and enlarging up to 16 times, each axis alone and
// both, in either order of the passes.
const ResampleCase sizes[] = {{97, 61, 48, 30},      {97, 61, 31, 23},     {60, 40, 150, 97},    {80, 50, 41, 120},
                              {33, 90, 70, 90},      {800, 600, 400, 300}, {400, 300, 800, 600}, {1201, 803, 600, 401},
                              {2000, 3000, 2000, 1}, {1, 7, 5, 3},         {640, 384, 10, 6},    {20, 12, 320, 192},
                              {1280, 16, 20, 256},   {16, 1280, 256, 20},  {700, 500, 23, 333},  {300, 200, 299, 201}};

std::vector<AccuracyCase> accuracy_cases() {
    std::vector<AccuracyCase> cases;
    for (const Content content : {Content::opaque, Content::alpha_edged, Content::noisy}) {
        for (const ResampleCase& c : sizes) {
            cases.push_back({content, c});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResampleAccuracy, ::testing::ValuesIn(accuracy_cases()));

}  // namespace
}  // namespace cobble
