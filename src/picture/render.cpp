#include "picture/render.h"

namespace cobble {

void render(const Picture& source, int width, int height, int angle, RenderScratch& scratch, std::uint32_t* out,
            std::ptrdiff_t stride) {
    angle = ((angle % 360) + 360) % 360;
    if (angle == 0) {
        resample_argb32(source, width, height, scratch.resample, out, stride);
        return;
    }
    checked_turned_size(width, height, angle);
    scratch.resampled.resize(std::size_t(width) * std::size_t(height));
    resample_argb32(source, width, height, scratch.resample, scratch.resampled.data(), width);
    turn_pixels(reinterpret_cast<const std::uint8_t*>(scratch.resampled.data()), width, height, angle,
                reinterpret_cast<std::uint8_t*>(out), stride);
}

}  // namespace cobble
