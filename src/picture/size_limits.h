#pragma once

#include <cstdint>

namespace cobble {

// The largest picture the editor builds or decodes: at most 32767 pixels on a
// side and 2^26 pixels (256 MiB of RGBA) in all. Checked before anything of
// that size is allocated, for decoded files and for every redraw (the turned
// box included).
inline constexpr int max_side = 32767;
inline constexpr std::int64_t max_pixels = std::int64_t{1} << 26;

}  // namespace cobble
