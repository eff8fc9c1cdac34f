#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// Of a composite made from converted layers (the canvas's frame in the
// display's colours): where a layer's premultiplied 32-bit ARGB pixel is
// opaque the composite is that pixel, and where its alpha is 0 the composite
// stays what lies below it, so neither needs the blend. `blended` marks, a
// word a pixel, ~0 or 0, where one was needed. With the widest vector
// instructions the processor offers, chosen at run time.

// For `count` pixels of a layer, `over`, and of the same converted,
// `converted`: where `over` is opaque, `out` takes `converted` and the
// pixel is no longer blended; where its alpha is neither 0 nor 255 it is
// blended; elsewhere nothing changes.
void take_opaque_rows(const std::uint32_t* over, const std::uint32_t* converted, std::uint32_t* out,
                      std::uint32_t* blended, std::size_t count);

// Marks blended each of `count` pixels where `over`'s alpha is not 0.
void mark_coloured_rows(const std::uint32_t* over, std::uint32_t* blended, std::size_t count);

}  // namespace cobble
