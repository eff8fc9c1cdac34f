#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/look.h"

namespace cobble {

// `pixels` straight RGBA pixels of `in` as `look` shows them, into `out`,
// bit for bit the fill and then the channel map as look.h defines them.
// `out` may be `in`. With the widest vector instructions the processor
// offers, chosen at run time.
void look_rows(const Look& look, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

// The same for `rows` spans of `pixels` pixels, from in[k] into
// out + k * stride (bytes), none of them in place: a run of columns of the
// rows a resampler reads together, the look's constants made once for all.
void look_rows(const Look& look, const std::uint8_t* const* in, int rows, std::uint8_t* out, std::size_t stride,
               std::size_t pixels);

}  // namespace cobble
