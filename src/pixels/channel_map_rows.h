#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// R, G and B of `bytes` bytes of RGBA pixels (a multiple of 4) each through
// `table` (256 entries, see ChannelMap); A stays. `out` may be `in`. With the
// widest vector instructions the processor offers that look up 256 entries,
// chosen at run time.
void map_channels_rows(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, const std::uint8_t* table);

}  // namespace cobble
