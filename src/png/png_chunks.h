#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cobble {

enum class PngColor : std::uint8_t { grey = 0, rgb = 2, palette = 3, grey_alpha = 4, rgb_alpha = 6 };

// The picture's header (IHDR), checked: a known colour type with a bit depth
// it allows, compression, filter and interlace methods 0 or 1, and a size of
// at least one pixel and at most 2^31 - 1 a side.
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 8;
    PngColor color = PngColor::rgb_alpha;
    bool interlaced = false;

    int channels() const;
    // Bits of one pixel, and bytes of a pixel as the filters see it (at least 1).
    int pixel_bits() const { return channels() * bit_depth; }
    int filter_bytes() const { return (pixel_bits() + 7) / 8; }
    // Bytes of a scanline `pixels` wide, without its filter byte.
    std::size_t row_bytes(std::uint32_t pixels) const { return (std::uint64_t(pixels) * pixel_bits() + 7) / 8; }
};

// What a PNG file holds for its pixels. The chunk walk has checked every
// chunk's checksum, and that the critical chunks come in the order and with
// the contents the format requires; the other chunks are skipped unread.
struct PngChunks {
    PngHeader header;
    // The palette as straight RGBA, its alpha from tRNS (255 where tRNS gives
    // none); `palette_size` entries, 0 when there is no palette.
    std::array<std::uint8_t, 256 * 4> palette{};
    int palette_size = 0;
    // The transparent key colour of a grey or RGB picture, in its own bit
    // depth: grey in key[0], else R, G, B.
    std::optional<std::array<std::uint16_t, 3>> key;
    // The contents of the IDAT chunks, in order: together one zlib stream.
    std::vector<std::span<const std::uint8_t>> data;
    std::uint64_t data_bytes = 0;
};

// Walks the chunks of the PNG file `bytes`. Throws std::runtime_error naming
// `name` and the reason when the file is not a PNG file, is truncated, has a
// chunk whose checksum does not match, or breaks the format's rules for IHDR,
// PLTE, tRNS, IDAT or IEND. Ancillary chunks are limited to
// max_ancillary_bytes in all, as the editor never reads them.
PngChunks walk_png_chunks(std::span<const std::uint8_t> bytes, std::string_view name);

inline constexpr std::size_t max_ancillary_chunk_bytes = std::size_t{8} << 20;
inline constexpr std::size_t max_ancillary_bytes = std::size_t{32} << 20;

// Throws std::runtime_error("<name>: <reason>").
[[noreturn]] void png_fail(std::string_view name, std::string_view reason);

}  // namespace cobble
