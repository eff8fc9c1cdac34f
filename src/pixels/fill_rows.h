#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// A fill over `bytes` bytes of RGBA pixels (a multiple of 4): each channel c
// of a pixel whose alpha is m becomes (v * (255 - m) + flat[c] * m + 127) / 255
// rounded down, exactly, so an opaque pixel takes the flat colour and a
// transparent one keeps its own. `out` may be `in`. With the widest vector
// instructions the processor offers, chosen at run time.
void fill_silhouette_rows(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, const std::uint8_t flat[4]);

}  // namespace cobble
