#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The largest brightness step in whole tenths that brighten_tenths() takes.
inline constexpr unsigned max_brightness_tenths = 60;

// A brightness step of `tenths` / 10 over `bytes` bytes of RGBA pixels
// (a multiple of 4): R, G and B become min(255, floor(v * tenths / 10)),
// exactly; A stays. `out` may be `in`. With the widest vector instructions
// the processor offers, chosen at run time. `tenths` is at most
// max_brightness_tenths.
void brighten_tenths(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, unsigned tenths);

}  // namespace cobble
