#include "picture/render.h"

#include "picture/memory_budget.h"

namespace cobble {

void render(const Picture& source, int width, int height, int angle, RenderScratch& scratch, std::uint32_t* out,
            std::ptrdiff_t stride) {
    angle = ((angle % 360) + 360) % 360;
    if (angle == 0) {
        resample_argb32(source, width, height, scratch.resample, out, stride);
        return;
    }
    checked_turned_size(width, height, angle);
    if (angle % 90 != 0) {
        // Each stripe is turned as soon as it is made, while it is in cache.
        const StripeTurn turn(width, height, angle, reinterpret_cast<std::uint8_t*>(out), stride);
        resample_argb32_stripes(source, width, height, stripe_rows(width), scratch.resample,
                                [&](const std::uint32_t* rows, int first, int count) {
                                    turn.draw_stripe(reinterpret_cast<const std::uint8_t*>(rows), first, count);
                                });
        turn.clear_outside();
        return;
    }
    const std::size_t words = std::size_t(width) * std::size_t(height);
    if (words > scratch.resampled.capacity()) check_memory(words * 4, "the redraw's scratch picture");
    scratch.resampled.resize(words);
    resample_argb32(source, width, height, scratch.resample, scratch.resampled.data(), width);
    turn_pixels(reinterpret_cast<const std::uint8_t*>(scratch.resampled.data()), width, height, angle,
                reinterpret_cast<std::uint8_t*>(out), stride);
}

}  // namespace cobble
