#pragma once

#include <optional>

#include "colour/rgb_space.h"
#include "colour/shaper_matrix.h"

namespace cobble {

// The code points of ITU-T H.273 that say what video-style RGB samples mean,
// as far as the editor shows them: colour primaries 1 (BT.709, sRGB's), 9
// (BT.2020), 11 (DCI-P3, with its own white) and 12 (Display P3, D65), and
// the transfer characteristics below.

// The primaries of code point `code`, or none for any other.
std::optional<Primaries> code_point_primaries(int code);

// The curve of transfer characteristic `code`, a sample 0 .. 1 to linear
// light with 1 for the white sRGB shows: 1, 6, 14 and 15 BT.709's (the
// inverse of its camera curve), 13 sRGB's, 4 and 5 powers of 2.2 and 2.8, 8
// linear, 16 PQ and 18 HLG. None for any other code.
//
// PQ and HLG carry light brighter than the white of the picture. Their
// reference white (BT.2408: 203 cd/m2; for HLG at its nominal 1000 cd/m2
// peak, the 75 % signal) becomes sRGB's white, and everything at or below it
// converts exactly. Above it, each channel's light x rolls off as 1 + (x - 1)
// / x, rising with slope 1 from the white and never reaching twice it, so
// that brighter stays brighter until sRGB clips. HLG's system gamma of 1.2 is
// applied to each channel alone, exact for greys.
std::optional<ShaperMatrix::Curve> code_point_transfer(int code);

// The transform to sRGB of samples of `sample_bits` bits (8 or 16) in the
// space of `primaries` with `transfer`. Narrow-range samples (full_range
// false) put black at 16 and white at 235 in 8-bit terms, scaled by 2^(bits
// - 8) for deeper samples; they are clipped to that range first.
ShaperMatrix space_transform(const Primaries& primaries, const ShaperMatrix::Curve& transfer, bool full_range,
                             int sample_bits);

}  // namespace cobble
