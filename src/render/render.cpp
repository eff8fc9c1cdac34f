#include "render/render.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "pixels/memory_budget.h"
#include "render/resample.h"
#include "render/turn_sink.h"
#include "render/word_sink.h"

namespace cobble {

namespace {

// The pixels of `window` of `source` through `look` resampled to `target`,
// into `out`, rows `stride` words apart.
void resample_words(const Picture& source, const Look& look, Size target, const Rect& window, RenderScratch& scratch,
                    std::uint32_t* out, std::ptrdiff_t stride) {
    WordSink sink(out, stride, window.width);
    resample_window(source, look, target.width, target.height, window, scratch.resample, sink);
}

// The scratch picture of a quarter turn's resampled pixels, `reach` packed.
std::uint32_t* scratch_picture(RenderScratch& scratch, const Rect& reach) {
    const std::size_t words = std::size_t(reach.width) * std::size_t(reach.height);
    if (words > scratch.resampled.capacity()) check_memory(words * 4, "the redraw's scratch picture");
    scratch.resampled.resize(words);
    return scratch.resampled.data();
}

// The pixels of the plan's reach that its region reads: for a free angle the
// slanted band of each row, else the whole reach.
std::int64_t read_pixels(const RenderPlan& plan) {
    const Rect& reach = plan.reach();
    if (plan.turn() != TurnKind::free) return std::int64_t{reach.width} * reach.height;
    const StripeTurn& turn = plan.stripe_turn();
    std::int64_t read = 0;
    for (int y = reach.top; y < reach.top + reach.height; ++y) {
        const StripeTurn::Columns c = turn.needed(y);
        read += std::max(c.to - c.from, 0);
    }
    return read;
}

// Whether `kept` holds the plan's reach of `source` through `look` resampled,
// resampling its window into it first when it did not and the window is
// worth making now; false when it is not, or there is no room to keep it.
bool keep(const Picture& source, const Look& look, const RenderPlan& plan, RenderScratch& scratch, KeptPicture& kept) {
    const Size target = plan.target();
    if (kept.holds(source, look, target, plan.reach())) return true;
    const Rect window = KeptPicture::window_for(target, plan.reach());
    if (!kept.worth_making(source, look, target, window, read_pixels(plan))) return false;
    std::uint32_t* words = kept.start(source, look, target, window);
    if (!words) return false;
    resample_words(source, look, target, window, scratch, words, window.width);
    kept.done();
    return true;
}

// The kept pixels of `rect` into `out`, rows `stride` words apart.
void copy_kept(const KeptPicture& kept, const Rect& rect, std::uint32_t* out, std::ptrdiff_t stride) {
    for (int r = 0; r < rect.height; ++r) {
        std::memcpy(out + std::ptrdiff_t(r) * stride, kept.at(rect.left, rect.top + r), std::size_t(rect.width) * 4);
    }
}

std::uint8_t* bytes(std::uint32_t* words) { return reinterpret_cast<std::uint8_t*>(words); }
const std::uint8_t* bytes(const std::uint32_t* words) { return reinterpret_cast<const std::uint8_t*>(words); }

}  // namespace

void render(const Picture& source, const Look& look, const RenderPlan& plan, RenderScratch& scratch, KeptPicture* kept,
            std::uint32_t* out, std::ptrdiff_t stride) {
    assert(plan.source() == (Size{source.width, source.height}));
    const Rect& region = plan.region();
    assert(stride >= region.width);
    if (region.empty()) {
        return;
    }
    const Rect& reach = plan.reach();
    // Where the reach's resampled pixels come from: the kept picture when it
    // has them or room for them, else the resampler, for this redraw alone.
    const KeptPicture* held = kept && !reach.empty() && keep(source, look, plan, scratch, *kept) ? kept : nullptr;
    switch (plan.turn()) {
        case TurnKind::none:
            if (held) {
                copy_kept(*held, region, out, stride);
            } else {
                resample_words(source, look, plan.target(), region, scratch, out, stride);
            }
            return;
        case TurnKind::quarter: {
            std::uint32_t* resampled = scratch_picture(scratch, reach);
            if (held) {
                copy_kept(*held, reach, resampled, reach.width);
            } else {
                resample_words(source, look, plan.target(), reach, scratch, resampled, reach.width);
            }
            plan.quarter_turn().draw(bytes(resampled), bytes(out), stride);
            return;
        }
        case TurnKind::free: {
            const StripeTurn& turn = plan.stripe_turn();
            if (held) {
                turn.draw_reach(bytes(held->pixels()), held->window(), bytes(out), stride);
            } else if (!reach.empty()) {
                TurnSink sink(turn, scratch.stripes, bytes(out), stride);
                resample_window(source, look, plan.target().width, plan.target().height, reach, scratch.resample, sink);
            }
            turn.clear_outside(bytes(out), stride);
            return;
        }
    }
}

}  // namespace cobble
