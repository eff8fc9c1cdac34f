#include "render/turn.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <vector>

#include "pixels/size_limits.h"
#include "render/stripe_turn.h"
#include "render/turned_size.h"
#include "test_pictures.h"

namespace cobble {
namespace {

using test::color_at;
using test::flat_picture;
using test::labelled_picture;

struct TurnedSizeCase {
    int width, height, angle;
    Size expected;
};

void PrintTo(const TurnedSizeCase& c, std::ostream* out) { *out << size_text(c.width, c.height) << " at " << c.angle; }

class TurnedSize : public ::testing::TestWithParam<TurnedSizeCase> {};

TEST_P(TurnedSize, IsTheBoxOfTheTurnedCorners) {
    const TurnedSizeCase c = GetParam();
    EXPECT_EQ(turned_size(c.width, c.height, c.angle), c.expected);
    EXPECT_EQ(turn(flat_picture(c.width, c.height, {9, 9, 9, 255}), c.angle).width, c.expected.width);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnedSize,
    ::testing::Values(TurnedSizeCase{150, 100, 0, {150, 100}}, TurnedSizeCase{150, 100, 1, {152, 104}},
                      TurnedSizeCase{150, 100, 90, {100, 150}}, TurnedSizeCase{150, 100, 180, {150, 100}},
                      TurnedSizeCase{150, 100, 270, {100, 150}}, TurnedSizeCase{150, 100, 359, {152, 104}},
                      TurnedSizeCase{100, 50, 1, {102, 52}}, TurnedSizeCase{100, 50, 359, {102, 52}},
                      TurnedSizeCase{100, 50, 179, {102, 52}}, TurnedSizeCase{100, 100, 45, {142, 142}},
                      TurnedSizeCase{1, 1, 45, {3, 3}}, TurnedSizeCase{2, 1, 89, {2, 3}},
                      TurnedSizeCase{7, 3, 91, {5, 9}}, TurnedSizeCase{200, 150, 30, {250, 230}}));

// Pixels a, b, c / d, e, f of a 3 x 2 picture, turned counter-clockwise on a
// screen whose y grows downward.
TEST(Turn, QuarterTurnsMovePixelsExactly) {
    const Picture source = labelled_picture(3, 2);
    const auto at = [&source](int x, int y) { return color_at(source, x, y); };
    const Color a = at(0, 0), b = at(1, 0), c = at(2, 0), d = at(0, 1), e = at(1, 1), f = at(2, 1);
    const struct {
        int angle;
        int width;
        std::vector<Color> rows;
    } cases[] = {
        {90, 2, {c, f, b, e, a, d}},
        {180, 3, {f, e, d, c, b, a}},
        {270, 2, {d, a, e, b, f, c}},
    };
    for (const auto& t : cases) {
        const Picture out = turn(source, t.angle);
        ASSERT_EQ(out.width, t.width) << t.angle;
        ASSERT_EQ(out.width * out.height, 6) << t.angle;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(color_at(out, i % t.width, i / t.width), t.rows[std::size_t(i)]) << t.angle << " #" << i;
        }
    }
}

TEST(Turn, QuarterTurnsCompose) {
    const Picture source = test::detailed_picture(13, 8, 3);
    EXPECT_EQ(turn(turn(turn(turn(source, 90), 90), 90), 90), source);
    EXPECT_EQ(turn(turn(source, 90), 270), source);
    EXPECT_EQ(turn(turn(source, 90), 90), turn(source, 180));
    EXPECT_EQ(turn(source, 0), source);
    EXPECT_EQ(turn(source, normalised_angle(360 + 90)), turn(source, 90));
}

// A mark in the top-right corner of the picture goes up to the top middle
// when turned by 45 counter-clockwise, and down to the right middle when
// turned the other way.
TEST(Turn, TurnsCounterClockwiseOnScreen) {
    PictureWriter marked(21, 21);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            const bool mark = y < 3 && x >= 18;
            std::uint8_t* p = marked.pixel(x, y);
            p[0] = p[2] = p[3] = 255;
            p[1] = mark ? 0 : 255;
        }
    }
    const Picture source = std::move(marked);
    const struct {
        int angle;
        double mark_x, mark_y;  // relative to the output's size
    } cases[] = {{45, 0.5, 0.07}, {315, 0.93, 0.5}, {135, 0.07, 0.5}};
    for (const auto& c : cases) {
        const Picture out = turn(source, c.angle);
        ASSERT_EQ(out.width, 31);
        int marks = 0;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                if (color_at(out, x, y) == Color{255, 0, 255, 255}) {
                    ++marks;
                    EXPECT_NEAR(x + 0.5, c.mark_x * out.width, 3.0) << c.angle;
                    EXPECT_NEAR(y + 0.5, c.mark_y * out.height, 3.0) << c.angle;
                }
            }
        }
        EXPECT_GE(marks, 5) << c.angle;
    }
}

// Nearest neighbour moves pixels without making new ones: every output pixel
// is a source pixel or fully transparent, the corners that the turn adds are
// empty, the centre stays the centre, and the area is kept up to the edges.
TEST(Turn, OtherAnglesPickSourcePixels) {
    const Picture source = labelled_picture(60, 40);
    for (const int angle : {1, 30, 89, 91, 200, 359}) {
        const Picture out = turn(source, angle);
        const Size size = turned_size(60, 40, angle);
        ASSERT_EQ(out.width, size.width);
        ASSERT_EQ(out.height, size.height);
        int shown = 0;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                const Color c = color_at(out, x, y);
                if (c.a == 0) {
                    EXPECT_EQ(c, (Color{0, 0, 0, 0}));
                    continue;
                }
                ++shown;
                ASSERT_TRUE(c.r < 60 && c.g < 40 && std::uint8_t(c.r + c.g) == c.b) << angle;
            }
        }
        EXPECT_EQ(color_at(out, 0, 0).a, 0) << angle;
        EXPECT_EQ(color_at(out, out.width - 1, out.height - 1).a, 0) << angle;
        EXPECT_NEAR(shown, 60 * 40, 2 * (60 + 40)) << angle;
        const Color middle = color_at(out, out.width / 2, out.height / 2);
        EXPECT_NEAR(middle.r, 30, 1.5) << angle;
        EXPECT_NEAR(middle.g, 20, 1.5) << angle;
    }
}

// The rule itself, pixel by pixel: the centre of each output pixel turned back
// about the centres, and the source pixel whose square holds it.
std::vector<std::uint32_t> turned_by_the_rule(const Picture& source, int angle) {
    const Size size = turned_size(source.width, source.height, angle);
    const double radians = angle * std::numbers::pi / 180.0;
    const double cos = std::cos(radians);
    const double sin = std::sin(radians);
    std::vector<std::uint32_t> out(std::size_t(size.width) * std::size_t(size.height));
    for (int oy = 0; oy < size.height; ++oy) {
        for (int ox = 0; ox < size.width; ++ox) {
            const double u = ox + 0.5 - size.width / 2.0;
            const double v = oy + 0.5 - size.height / 2.0;
            const double sx = std::floor(source.width / 2.0 + (u * cos - v * sin));
            const double sy = std::floor(source.height / 2.0 + (u * sin + v * cos));
            std::uint32_t pixel = 0;
            if (sx >= 0 && sy >= 0 && sx < source.width && sy < source.height) {
                std::memcpy(&pixel, source.pixel(int(sx), int(sy)), 4);
            }
            out[std::size_t(oy) * std::size_t(size.width) + std::size_t(ox)] = pixel;
        }
    }
    return out;
}

// Rows that fill whole pages, between two pages that cannot be read, so that
// reading any row but these faults.
class FencedRows {
public:
    FencedRows(const std::uint8_t* rows, std::size_t bytes) : page_(std::size_t(sysconf(_SC_PAGESIZE))) {
        size_ = bytes + 2 * page_;
        void* block = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            throw std::runtime_error("mmap failed");
        }
        block_ = static_cast<std::uint8_t*>(block);
        std::memcpy(block_ + page_, rows, bytes);
        mprotect(block_, page_, PROT_NONE);
        mprotect(block_ + page_ + bytes, page_, PROT_NONE);
    }
    ~FencedRows() { munmap(block_, size_); }
    FencedRows(const FencedRows&) = delete;
    FencedRows& operator=(const FencedRows&) = delete;

    const std::uint8_t* rows() const { return block_ + page_; }

private:
    std::size_t page_;
    std::size_t size_;
    std::uint8_t* block_;
};

// A redraw turns each stripe of rows as it is made, on whichever thread made
// it. Each stripe must read only its own rows and write only its own pixels,
// and together with the cleared outside they must write every pixel of the
// region once, whether the region is all of the turned box or a part of it.
TEST(Turn, StripesReadOnlyTheirRowsAndWriteEachPixelOnce) {
    const int width = int(sysconf(_SC_PAGESIZE)) / 4;  // one row a page
    const int height = 45;
    const int stripe = 7;
    const Picture source = labelled_picture(width, height);
    constexpr std::uint32_t unwritten = 0x5a5a5a5a;
    for (const int angle : {1, 30, 135, 200, 330, 359}) {
        const Size size = turned_size(width, height, angle);
        const Rect whole{0, 0, size.width, size.height};
        const Rect corner{size.width / 2, size.height / 3, size.width / 2, size.height / 2};
        const std::vector<std::uint32_t> all = turned_by_the_rule(source, angle);
        for (const Rect& region : {whole, corner}) {
            const std::size_t pixels = std::size_t(region.width) * std::size_t(region.height);
            std::vector<std::uint32_t> out(pixels, unwritten);
            std::vector<int> writes(pixels, 0);
            std::vector<std::uint32_t> part(pixels);
            const auto tally = [&] {
                for (std::size_t i = 0; i < pixels; ++i) {
                    if (part[i] != unwritten) {
                        ++writes[i];
                        out[i] = part[i];
                    }
                }
            };
            std::uint8_t* const written = reinterpret_cast<std::uint8_t*>(part.data());
            const StripeTurn turn({width, height}, angle, region);
            const Rect reach = turn.reach();
            for (int first = reach.top + (reach.height - reach.height % stripe); first >= reach.top; first -= stripe) {
                const int count = std::min(stripe, reach.top + reach.height - first);
                if (count == 0) continue;
                const FencedRows rows(source.pixel(0, first), std::size_t(count) * std::size_t(width) * 4);
                std::fill(part.begin(), part.end(), unwritten);
                turn.draw_stripe(rows.rows(), Rect{0, first, width, count}, written, region.width);
                tally();
            }
            std::fill(part.begin(), part.end(), unwritten);
            turn.clear_outside(written, region.width);
            tally();
            EXPECT_EQ(std::count(writes.begin(), writes.end(), 1), std::ptrdiff_t(pixels)) << angle;
            std::vector<std::uint32_t> expected;
            for (int y = region.top; y < region.top + region.height; ++y) {
                const auto row = all.begin() + std::ptrdiff_t(y) * size.width + region.left;
                expected.insert(expected.end(), row, row + region.width);
            }
            EXPECT_EQ(out, expected) << angle << " in " << region.width << " x " << region.height;
        }
    }
}

TEST(Turn, FollowsTheRuleAtEveryAngle) {
    const Picture source = test::detailed_picture(53, 31, 4);
    for (int angle = 0; angle < 360; angle += 7) {
        const Picture out = turn(source, angle);
        std::vector<std::uint32_t> words(out.rgba.size() / 4);
        std::memcpy(words.data(), out.rgba.data(), out.rgba.size());
        EXPECT_EQ(words, turned_by_the_rule(source, angle)) << angle;
    }
}

}  // namespace
}  // namespace cobble
