// The rows of a channel map. Compiled once for each instruction set Highway
// targets; the entry point at the end picks the best one the processor
// supports. Highway has no 256-entry byte lookup, so the AVX-512 targets
// spell theirs with the instructions that have one, and the others look up
// one channel at a time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/channel_map_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/channel_map_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {

void map_pixels(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, const std::uint8_t* table) {
    for (std::size_t i = 0; i < bytes; i += 4) {
        out[i] = table[in[i]];
        out[i + 1] = table[in[i + 1]];
        out[i + 2] = table[in[i + 2]];
        out[i + 3] = in[i + 3];
    }
}

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL

// The table as 256 16-bit words in eight registers: one two-register
// permute looks up 64 of them, by an index's low six bits, and its bits 6
// and 7 pick among the four.
class WideTable {
public:
    explicit WideTable(const std::uint8_t* table) {
        alignas(64) std::uint16_t words[256];
        for (int i = 0; i < 256; ++i) words[i] = table[i];
        for (int k = 0; k < 8; ++k) parts_[k] = _mm512_load_si512(words + 32 * k);
    }

    // The entries of 32 indices, 0 to 255 in 16-bit lanes.
    __m512i look_up(__m512i index) const {
        const __m512i first = _mm512_permutex2var_epi16(parts_[0], index, parts_[1]);
        const __m512i second = _mm512_permutex2var_epi16(parts_[2], index, parts_[3]);
        const __m512i third = _mm512_permutex2var_epi16(parts_[4], index, parts_[5]);
        const __m512i fourth = _mm512_permutex2var_epi16(parts_[6], index, parts_[7]);
        const __mmask32 bit6 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(64));
        const __mmask32 bit7 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(128));
        return _mm512_mask_blend_epi16(bit7, _mm512_mask_blend_epi16(bit6, first, second),
                                       _mm512_mask_blend_epi16(bit6, third, fourth));
    }

private:
    __m512i parts_[8];
};

void MapChannelsRows(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, const std::uint8_t* table) {
    const WideTable wide(table);
    constexpr __mmask64 alpha = 0x8888888888888888ull;  // byte 3 of every pixel
    std::size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        const __m512i v = _mm512_loadu_si512(in + i);
        const __m256i low = _mm512_cvtepi16_epi8(wide.look_up(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(v))));
        const __m256i high = _mm512_cvtepi16_epi8(wide.look_up(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1))));
        const __m512i mapped = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
        _mm512_storeu_si512(out + i, _mm512_mask_blend_epi8(alpha, mapped, v));
    }
    map_pixels(in + i, out + i, bytes - i, table);
}

#else

void MapChannelsRows(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, const std::uint8_t* table) {
    map_pixels(in, out, bytes, table);
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(MapChannelsRows);

void map_channels_rows(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, const std::uint8_t* table) {
    HWY_DYNAMIC_DISPATCH(MapChannelsRows)(in, out, bytes, table);
}

}  // namespace cobble
#endif
