#include "render/kept_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "pixels/looked_picture.h"
#include "pixels/memory_budget.h"
#include "pixels/size_limits.h"
#include "render/render.h"
#include "render/turned_size.h"
#include "test_pictures.h"

namespace cobble {
namespace {

constexpr std::uint32_t untouched = 0x12345678;
constexpr Size canvas{320, 180};

// A part as the editor holds it, reduced to what its redraw reads.
struct Placed {
    Picture original;
    LookedPicture current;
    double scale = 0.5;
    int angle = 0;
    int x = 160;
    int y = 90;

    Size target() const { return {int(original.width * scale), int(original.height * scale)}; }
    Rect region() const {
        const Size t = target();
        return visible_region(turned_size(t.width, t.height, angle), x, y, canvas);
    }
};

// The redraw of `part` through `kept` and from scratch, bit for bit the same.
void expect_same_redraw(const Placed& part, RenderScratch& scratch, KeptPicture& kept, RenderScratch& fresh,
                        const std::string& step) {
    const Size t = part.target();
    const Rect region = part.region();
    const std::ptrdiff_t stride = region.width + 3;
    const std::size_t words = std::size_t(stride) * std::size_t(std::max(region.height, 1));
    std::vector<std::uint32_t> through_kept(words, untouched);
    std::vector<std::uint32_t> from_scratch(words, untouched);
    const Picture& source = part.current.pixels;
    const RenderPlan plan({source.width, source.height}, t, part.angle, region);
    render(source, part.current.look, plan, scratch, &kept, through_kept.data(), stride);
    render(source, part.current.look, plan, fresh, nullptr, from_scratch.data(), stride);
    ASSERT_EQ(through_kept, from_scratch)
        << step << ": " << size_text(part.original.width, part.original.height) << " to "
        << size_text(t.width, t.height) << " at " << part.angle << " degrees, centred at " << part.x << ", " << part.y;
}

// Random sequences of moves (small steps and jumps past the kept margin),
// turns, scales and looks, each redrawn through one kept picture and from
// scratch; pictures from small ones kept whole to enlarged ones of which
// only a window around the canvas is kept. Looks change no source pixel, so
// what is kept must be told apart by its look as well as by its pixels.
TEST(KeptPicture, EverySequenceRedrawsAsFromScratchBitForBit) {
    std::mt19937 random(20261217);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    RenderScratch scratch;
    RenderScratch fresh;
    KeptPicture kept;
    int reused = 0;
    int left_window = 0;
    for (int n = 0; n < 24; ++n) {
        Placed part;
        part.original = test::detailed_picture(between(3, 160), between(3, 120), std::uint32_t(n));
        part.current = {part.original, Look()};
        // Every fourth part enlarged beyond what is kept whole.
        part.scale = n % 4 == 0 ? std::sqrt(double(3 * KeptPicture::whole_target_pixels) /
                                            (double(part.original.width) * part.original.height))
                                : std::uniform_real_distribution<double>(0.2, 2.0)(random);
        part.angle = n % 2 == 0 ? 0 : between(0, 359);
        for (int step = 0; step < 40; ++step) {
            const Size before_target = part.target();
            const LookedPicture before_source = part.current;
            const Rect before_window = kept.window();
            std::string what;
            switch (between(0, 9)) {
                case 0:
                case 1:
                case 2: {
                    const int reach = between(0, 3) == 0 ? KeptPicture::margin + 60 : 3;
                    part.x += between(-reach, reach);
                    part.y += between(-reach, reach);
                    what = "move";
                    break;
                }
                case 3:
                case 4: {
                    const int turns[] = {1, -1, 90, between(1, 359)};
                    part.angle = normalised_angle(part.angle + turns[between(0, 3)]);
                    what = "turn";
                    break;
                }
                case 5:
                case 6:
                    part.scale *= between(0, 1) == 0 ? 1.01 : 0.99;
                    what = "scale";
                    break;
                case 7:
                    part.current.look.map.then_brighten(between(0, 1) == 0 ? 9 : 11);
                    what = "brightness";
                    break;
                case 8:
                    part.current.look = Look{Color{uint8_t(between(0, 255)), 40, 90, 255}, ChannelMap()};
                    what = "fill";
                    break;
                default: what = "redraw"; break;
            }
            if (part.target().width < 1 || part.target().height < 1) {
                part.scale /= 0.99 * 0.99;
                continue;
            }
            expect_same_redraw(part, scratch, kept, fresh,
                               "part " + std::to_string(n) + ", step " + std::to_string(step) + " (" + what + ")");
            if (::testing::Test::HasFatalFailure()) return;
            if (part.target() == before_target && part.current == before_source) {
                (kept.window() == before_window ? reused : left_window) += 1;
            }
        }
    }
    // The seed gives both kinds of redraw from the same pixels at the same size.
    EXPECT_GT(reused, 200);
    EXPECT_GT(left_window, 5);
}

TEST(KeptPicture, WindowIsTheWholeTargetOrTheNeedWithAMargin) {
    const int m = KeptPicture::margin;
    const struct {
        Size target;
        Rect needed;
        Rect window;
    } cases[] = {
        {{540, 405}, {10, 20, 30, 40}, {0, 0, 540, 405}},
        {{2048, 1024}, {0, 0, 5, 5}, {0, 0, 2048, 1024}},
        {{2048, 1025}, {0, 0, 5, 5}, {0, 0, 5 + m, 5 + m}},
        {{12000, 9000}, {5000, 4000, 1024, 576}, {5000 - m, 4000 - m, 1024 + 2 * m, 576 + 2 * m}},
        {{12000, 9000}, {11900, 8900, 100, 100}, {11900 - m, 8900 - m, 100 + m, 100 + m}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeptPicture::window_for(c.target, c.needed), c.window)
            << size_text(c.target.width, c.target.height) << " needing " << c.needed.left << ", " << c.needed.top;
    }
}

// The rule for making a window: at once when it is at most made_at_once times
// what its redraw reads, else only when the ask before it, not held either,
// was for the same pixels, look and target.
TEST(KeptPicture, AWindowFarBeyondTheReadIsMadeOnlyWhenAskedAgain) {
    const Picture source = test::detailed_picture(40, 30, 1);
    const Picture other = test::detailed_picture(40, 30, 2);
    Look look;
    look.map.then_brighten(9);
    const Size target{4000, 3000};
    const Rect window{100, 100, 1000, 800};  // 800000 pixels
    const std::int64_t read_at_once = 640000;
    const struct Ask {
        const Picture* source;
        Look look;
        Size target;
        std::int64_t read;
        bool made;
        const char* what;
    } asks[] = {
        {&source, look, target, 200000, false, "first ask, a quarter of the window read"},
        {&source, look, target, 200000, true, "the same ask again"},
        {&source, look, target, 200000, true, "and again"},
        {&source, look, {4040, 3030}, 200000, false, "another target"},
        {&source, look, target, 200000, false, "back to the first target, after another"},
        {&source, Look(), target, 200000, false, "another look"},
        {&other, Look(), target, 200000, false, "other pixels"},
        {&other, Look(), target, read_at_once, true, "a window of 1.25 times the read"},
        {&source, look, {4040, 3030}, read_at_once - 1, false, "a little more than 1.25 times"},
        {&source, look, {4040, 3030}, 1, true, "asked again, however little it reads"},
    };
    KeptPicture kept;
    for (const Ask& a : asks) {
        EXPECT_EQ(kept.worth_making(*a.source, a.look, a.target, window, a.read), a.made) << a.what;
    }
}

// Through render(): an enlarged part turned across the canvas reads a band
// far smaller than its window, so a new size is drawn without keeping, and
// the redraw after it at that size keeps it; a part shown whole is kept at
// once. Every redraw is the one from scratch.
TEST(KeptPicture, AnEnlargedTurnedPartIsKeptFromItsSecondRedrawAtASize) {
    const auto plan_of = [](const Placed& p) {
        const Picture& s = p.current.pixels;
        return RenderPlan({s.width, s.height}, p.target(), p.angle, p.region());
    };
    const auto held = [&](const KeptPicture& k, const Placed& p) {
        return k.holds(p.current.pixels, p.current.look, p.target(), plan_of(p).reach());
    };
    RenderScratch scratch;
    RenderScratch fresh;
    KeptPicture kept;
    Placed part;
    part.original = test::detailed_picture(160, 120, 7);
    part.current = {part.original, Look()};
    part.scale = std::sqrt(double(3 * KeptPicture::whole_target_pixels) / (160.0 * 120.0));
    part.angle = 30;
    expect_same_redraw(part, scratch, kept, fresh, "first redraw");
    EXPECT_FALSE(held(kept, part)) << "first redraw";
    part.scale *= 1.01;
    expect_same_redraw(part, scratch, kept, fresh, "scaled");
    EXPECT_FALSE(held(kept, part)) << "scaled";
    part.x += 2;
    expect_same_redraw(part, scratch, kept, fresh, "moved at the new size");
    ASSERT_TRUE(held(kept, part)) << "moved at the new size";
    const Rect window = kept.window();
    part.angle = 31;
    expect_same_redraw(part, scratch, kept, fresh, "turned");
    EXPECT_EQ(kept.window(), window) << "turned from what is kept";
    part.x += KeptPicture::margin + 60;
    expect_same_redraw(part, scratch, kept, fresh, "moved past the window");
    EXPECT_TRUE(held(kept, part)) << "a move past the window makes it anew at once";
    EXPECT_NE(kept.window(), window);

    Placed whole;
    whole.original = test::detailed_picture(150, 100, 8);
    whole.current = {whole.original, Look()};
    whole.angle = 30;
    expect_same_redraw(whole, scratch, kept, fresh, "shown whole");
    EXPECT_TRUE(held(kept, whole)) << "a part shown whole is kept at its first redraw";
}

// A picture is kept only for the pixels, look, size and window it was made
// of.
TEST(KeptPicture, HoldsOnlyWhatItWasMadeOf) {
    const Picture source = test::detailed_picture(40, 30, 1);
    const Picture same_size_other = test::detailed_picture(40, 30, 2);
    const Picture shared = source;
    Look look;
    look.map.then_brighten(9);
    Look other_look = look;
    other_look.map.then_brighten(11);
    const Look filled{Color{1, 2, 3, 255}, look.map};
    KeptPicture kept;
    const Size target{20, 15};
    const Rect all{0, 0, 20, 15};
    EXPECT_FALSE(kept.holds(source, look, target, all));
    ASSERT_NE(kept.start(source, look, target, all), nullptr);
    EXPECT_FALSE(kept.holds(source, look, target, all)) << "before its pixels are done";
    kept.done();
    EXPECT_TRUE(kept.holds(source, look, target, all));
    EXPECT_TRUE(kept.holds(shared, look, target, {3, 4, 5, 6}));
    EXPECT_FALSE(kept.holds(same_size_other, look, target, all));
    EXPECT_FALSE(kept.holds(source, Look(), target, all));
    EXPECT_FALSE(kept.holds(source, other_look, target, all));
    EXPECT_FALSE(kept.holds(source, filled, target, all));
    EXPECT_FALSE(kept.holds(source, look, {20, 16}, all));
    EXPECT_FALSE(kept.holds(source, look, {21, 15}, all));
    EXPECT_FALSE(kept.holds(source, look, target, {1, 0, 20, 15}));
    kept.release();
    EXPECT_FALSE(kept.holds(source, look, target, all));
}

// Without room in the memory budget nothing is kept, and the redraw is the
// same all the same.
TEST(KeptPicture, WithoutRoomRedrawsFromScratch) {
    Placed part;
    part.original = test::detailed_picture(900, 700, 4);
    part.current = {part.original, Look()};
    part.scale = 0.9;
    RenderScratch scratch;
    RenderScratch fresh;
    KeptPicture kept;
    {
        const MemoryBudgetForTests budget(std::size_t{1} << 20);
        expect_same_redraw(part, scratch, kept, fresh, "short of memory");
        EXPECT_FALSE(kept.holds(part.current.pixels, part.current.look, part.target(), {0, 0, 1, 1}));
    }
    expect_same_redraw(part, scratch, kept, fresh, "with room");
    EXPECT_TRUE(kept.holds(part.current.pixels, part.current.look, part.target(), {0, 0, 1, 1}));
}

}  // namespace
}  // namespace cobble
