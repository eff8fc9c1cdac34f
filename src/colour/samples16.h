#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace cobble {

// Rounds a 16-bit sample to the nearest 8-bit one, as the PNG reader rounds
// every 16-bit sample it does not convert, alpha among them.
constexpr std::uint8_t round_to_8_bits(std::uint32_t v) { return std::uint8_t((v * 255 + 32767) / 65535); }

// The samples of `lanes` pixels of a row of big-endian 16-bit samples,
// `channels` (3 or 4) a pixel, from pixel `first`, one pixel a lane:
// samples[c][k] is channel c of pixel first + k, where pixels past the
// `run` that the row still holds repeat its last one, and alpha is 0xFFFF
// when the row has none. The kernels then convert whole vectors alike, the
// tail included. `lanes` is at most `room`.
template <std::size_t room>
void spread_samples16(const std::uint8_t* row, std::size_t channels, std::size_t first, std::size_t run,
                      std::size_t lanes, std::uint32_t (&samples)[4][room]) {
    for (std::size_t k = 0; k < lanes; ++k) {
        const std::uint8_t* pixel = row + (first + std::min(k, run - 1)) * channels * 2;
        for (std::size_t c = 0; c < 4; ++c) {
            samples[c][k] = c < channels ? std::uint32_t(pixel[2 * c] << 8 | pixel[2 * c + 1]) : 0xFFFF;
        }
    }
}

}  // namespace cobble
