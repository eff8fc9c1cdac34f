#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// Of a composite made from converted layers (the canvas's frame in the
// display's colours), each layer converted as it blends over the
// background: where a layer's premultiplied 32-bit ARGB pixel is opaque, or
// lies over nothing but the background, the composite is that converted
// pixel, and where its alpha is 0 the composite stays what lies below it;
// elsewhere it needs the blend. `state` holds a word a pixel: 0 where only
// the background lies so far, kCovered where a converted pixel was taken,
// kBlended where the blend is needed. With the widest vector instructions
// the processor offers, chosen at run time.
inline constexpr std::uint32_t kCovered = 1;
inline constexpr std::uint32_t kBlended = ~0u;

// For `count` pixels of a layer, `over`, and of the same converted,
// `converted`: where `over` is opaque, or has colour over the background
// alone, `out` takes `converted` and the pixel is covered; where it has
// colour over anything else it is blended; where it has none nothing
// changes.
void take_converted_rows(const std::uint32_t* over, const std::uint32_t* converted, std::uint32_t* out,
                         std::uint32_t* state, std::size_t count);

// Marks blended each of `count` pixels where `over`'s alpha is not 0: a
// layer not converted.
void mark_coloured_rows(const std::uint32_t* over, std::uint32_t* state, std::size_t count);

}  // namespace cobble
