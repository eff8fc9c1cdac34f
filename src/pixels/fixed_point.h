#pragma once

#include <cmath>
#include <cstdint>

namespace cobble {

// The resampler's numbers. Its sums are exact integer sums, so every
// instruction set, every window and every split of the work gives the same
// bits, and they run on the processor's 16-bit multiply-adds of pairs.
//
// - A weight is a 16-bit fraction of weight_one; each target pixel's weights
//   sum to exactly weight_one, as fine as the bounds below allow: a rounded
//   weight is within 1/24576 of the exact one.
// - A value is a premultiplied channel on the scale of 255 x 255: colour
//   c * a, alpha a * 255, exact for every straight pixel, held in 16 bits less
//   value_offset (-32768 .. 32257). Since the weights sum to weight_one, the
//   offset comes out of every sum as value_offset * weight_one exactly.
// - A sum is the weighted sum of values, a 32-bit (value - value_offset) *
//   weight_one; the true value is (sum + sum_offset) / weight_one.
// - Between the two passes a sum is divided by weight_one and rounded to a
//   whole value (through a float, exactly alike on every target), which Lanczos's
//   overshoot takes beyond 16 bits (to about -0.25 to 1.25 times 65025 after
//   the first pass), so it waits split in two 16-bit halves (split_low and
//   split_high, see fixed_point-inl.h) that the second pass sums one after the
//   other: value - value_offset = high * 65536 + low. Rounding to whole values
//   there moves no channel by more than 1/255 of a step of an opaque pixel and
//   keeps a flat picture exact.
//
// Bounds: normalised Lanczos-3 weights lie within -0.3 and 1.29 (the most
// where a window is clipped at the picture's edge), so every weight fits 16
// bits (1.29 x weight_one is 31700) and no product of pairs overflows. Their
// absolute sum stays under 1.58, so a pass's sums lie within 32 bits (1.58 x
// 32768 x weight_one is 1.3e9), and so do those of two, whose overshoot stays
// within -0.73 and 1.73 times 65025 (2e9 at most, beyond 32 bits for a weight
// one of 27100).
inline constexpr int weight_one = 3 << 13;
inline constexpr int value_offset = 32768;
inline constexpr std::int32_t sum_offset = std::int32_t{value_offset} * weight_one;

// The weights of two taps as one 32-bit word, the first in the low half: what
// a multiply-add of pairs takes beside the values of the two taps interleaved.
constexpr std::uint32_t weight_pair(std::int16_t first, std::int16_t second) {
    return std::uint32_t(std::uint16_t(first)) | std::uint32_t(std::uint16_t(second)) << 16;
}

// Weight `half` (0, the low half, or 1) of a pair weight_pair() made.
constexpr std::int32_t pair_weight(std::uint32_t pair, int half) {
    return std::int16_t(std::uint16_t(pair >> (half * 16)));
}

// The number of pairs of `taps` taps, the last one alone when they are odd,
// and `weights` of so many taps as pairs, the last one's second weight zero.
constexpr int tap_pairs(int taps) { return (taps + 1) / 2; }
inline void weight_pairs(const std::int16_t* weights, int taps, std::uint32_t* pairs) {
    for (int k = 0; k < taps; k += 2) {
        pairs[k / 2] = weight_pair(weights[k], k + 1 < taps ? weights[k + 1] : std::int16_t{0});
    }
}

// A sum rounded to the whole value it stands for, less value_offset, and the
// halves that value waits in between the passes.
inline constexpr float per_weight_one = 1.0f / float(weight_one);
inline std::int32_t whole_value(std::int32_t sum) { return std::int32_t(std::nearbyint(float(sum) * per_weight_one)); }
constexpr std::int16_t split_low(std::int32_t value) { return std::int16_t(std::uint16_t(value)); }
constexpr std::int16_t split_high(std::int32_t value) { return std::int16_t((value - split_low(value)) >> 16); }

// Whether `count` high halves are all zero: then the low halves are the whole
// values, and summing them alone gives the same sums at half the work. Lanczos
// takes few values beyond 16 bits, only beside strong edges.
inline bool no_high_halves(const std::int16_t* high, std::size_t count) {
    int any = 0;
    for (std::size_t i = 0; i < count; ++i) {
        any |= high[i];
    }
    return any == 0;
}

// The sum of two sums of halves, high * 65536 + low, wrapping as the vector
// lanes do: only the whole is bounded.
constexpr std::int32_t joined(std::int32_t low, std::int32_t high) {
    return std::int32_t(std::uint32_t(low) + (std::uint32_t(high) << 16));
}

}  // namespace cobble
