/*
 * Both conversions hand the whole row to whichever kernel the variant holds, so a ShaperMatrix
 * built for the other sample size throws through to the caller.
 */
#include "colour/colour_transform.h"

namespace cobble {

void ColourTransform::convert_rgba8(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
    std::visit([&](const auto& kernel) { kernel.convert_rgba8(in, out, pixels); }, kernel_);
}

void ColourTransform::convert_rgb16(const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                                    std::size_t pixels) const {
    std::visit([&](const auto& kernel) { kernel.convert_rgb16(in, channels, out, pixels); }, kernel_);
}

}  // namespace cobble
