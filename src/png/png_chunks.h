#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "png/png_input.h"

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

// What a PNG file's chunks before its picture data say of its pixels.
struct PngChunks {
    PngHeader header;
    // The palette as straight RGBA, its alpha from tRNS (255 where tRNS gives
    // none); `palette_size` entries, 0 when there is no palette.
    std::array<std::uint8_t, 256 * 4> palette{};
    int palette_size = 0;
    // The transparent key colour of a grey or RGB picture, in its own bit
    // depth: grey in key[0], else R, G, B.
    std::optional<std::array<std::uint16_t, 3>> key;
    // The contents of the first of each chunk that says what the samples
    // mean, when it comes before the picture data; png_colour.h reads them.
    struct Colour {
        std::optional<std::vector<std::uint8_t>> cicp, iccp, srgb, gamma, chromaticities;
    } colour;
};

// Walks the chunks of a PNG file as its bytes come, without holding them:
// the chunks before the picture data first, then the picture data (the IDAT
// chunks' contents, together one zlib stream) a piece at a time, then the
// chunks after it. Every chunk's checksum is checked, and that the critical
// chunks come in the order and with the contents the format requires; the
// colour chunks (cICP, iCCP, sRGB, gAMA, cHRM) before the picture data are
// kept whole; the other chunks are skipped unread. Ancillary chunks are
// limited to max_ancillary_chunk_bytes each and max_ancillary_bytes in all.
//
// Throws std::runtime_error naming the file and the reason when it is not a
// PNG file, is truncated, has a chunk whose checksum does not match, or
// breaks the format's rules for IHDR, PLTE, tRNS, IDAT or IEND: as soon as
// the walk comes to it.
class PngWalk {
public:
    // Walks up to the picture data. `input` outlives this; `name` names the
    // file in messages.
    PngWalk(PngInput& input, std::string_view name);

    const PngChunks& chunks() const { return chunks_; }
    // The file's name, for messages.
    std::string_view name() const { return name_; }

    // The most bytes of picture data the rest of the file can hold.
    std::uint64_t data_bytes_at_most() const { return input_.left_at_most(); }

    // The next piece of the picture data, readable until the next call;
    // empty once it ends. Each IDAT chunk's checksum is checked before the
    // piece after its last one is given.
    std::span<const std::uint8_t> next_data();

    // Walks the chunks after the picture data, up to IEND; the picture data
    // not yet taken is skipped.
    void finish();

private:
    // Walks on from the chunk begun, up to the start of the picture data or
    // past IEND.
    void walk();
    // Reads the next `bytes` (a few) bytes of the file into `out`, or as many
    // as are left; returns how many.
    std::size_t read_up_to(std::uint8_t* out, std::size_t bytes);
    // The same, where the file must not end first.
    void read_exactly(std::uint8_t* out, std::size_t bytes);
    // Reads the next chunk's length and type into length_ and type_.
    void read_chunk_start();
    // The next piece of the chunk begun, at least one byte, added to its
    // checksum; the file must not end first.
    std::span<const std::uint8_t> take_chunk_piece();
    // Reads the rest of the chunk begun, and checks its checksum; appends
    // all of it to `all`, or without it keeps its first kept_.size() bytes.
    void read_chunk_rest(std::vector<std::uint8_t>* all = nullptr);
    void check_checksum();
    // Counts the chunk begun against the limits of ancillary chunks.
    void count_ancillary();
    // Where the chunk begun is kept, if it is a colour chunk not seen before
    // the picture data; else null.
    std::optional<std::vector<std::uint8_t>>* colour_chunk();
    bool is(const char (&type)[5]) const;

    PngInput& input_;
    std::string name_;
    PngChunks chunks_;
    std::uint32_t length_ = 0;
    std::array<std::uint8_t, 4> type_{};
    std::uint32_t checksum_ = 0;
    // Bytes of the chunk begun still to read.
    std::uint32_t left_ = 0;
    std::vector<std::uint8_t> kept_;
    bool seen_header_ = false;
    bool seen_palette_ = false;
    bool seen_transparency_ = false;
    bool in_data_ = false;
    bool data_ended_ = false;
    std::size_t ancillary_ = 0;
};

inline constexpr std::size_t max_ancillary_chunk_bytes = std::size_t{8} << 20;
inline constexpr std::size_t max_ancillary_bytes = std::size_t{32} << 20;

// Throws std::runtime_error("<name>: <reason>").
[[noreturn]] void png_fail(std::string_view name, std::string_view reason);

}  // namespace cobble
