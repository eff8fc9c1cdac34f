#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The five PNG filters, by the number a scanline's first byte gives.
enum class PngFilter : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// Bytes each buffer given to unfilter_row must have readable (and `out`
// writable) past the row's end: the filters that depend on the pixel to the
// left step one pixel at a time in vector lanes of 8 bytes.
inline constexpr std::size_t unfilter_padding = 8;

// Undoes `filter` on one scanline of `bytes` bytes (without its filter byte),
// whose pixels are `pixel_bytes` bytes (1 to 8; 1 for pictures of less than
// 8 bits a pixel): `in` is the filtered scanline, `previous` the unfiltered
// one above it (zeros for a picture's or a pass's first), `out` receives the
// unfiltered scanline. `out` overlaps neither. The same bytes on every
// instruction set; with the widest vector instructions the processor offers,
// chosen at run time.
void unfilter_row(PngFilter filter, const std::uint8_t* in, const std::uint8_t* previous, std::uint8_t* out,
                  std::size_t bytes, int pixel_bytes);

}  // namespace cobble
