#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cobble {

// A tiny PNG writer for test files, written byte by byte so that tests can
// make every colour type, bit depth and interlacing, add any chunk, and then
// break the file wherever they like.

using Bytes = std::vector<std::uint8_t>;

enum class ColorType : std::uint8_t { grey = 0, rgb = 2, palette = 3, grey_alpha = 4, rgb_alpha = 6 };

int channels(ColorType type);

// A picture as the file stores it: unpacked samples, `channels(type)` per
// pixel in row-major order, each below 2^bit_depth (palette indices for
// palette pictures).
struct RawPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 8;
    ColorType type = ColorType::rgb_alpha;
    bool interlaced = false;
    std::vector<std::uint16_t> samples;
    // The filter of each scanline of a pass in turn, cycling (0 none, 1 sub,
    // 2 up, 3 average, 4 paeth); none for every scanline when empty.
    std::vector<int> filters = {};

    const std::uint16_t* pixel(std::uint32_t x, std::uint32_t y) const {
        return samples.data() + (std::size_t(y) * width + x) * std::size_t(channels(type));
    }
};

struct Chunk {
    std::string type;  // four letters
    Bytes data;
};

Chunk ihdr(std::uint32_t width, std::uint32_t height, int bit_depth, ColorType type, bool interlaced);

// The zlib stream of the picture's filtered scanlines (RawPicture::filters),
// in Adam7 passes when interlaced.
Bytes image_data(const RawPicture& picture);

// IHDR, then `before_data`, then the image data split into `data_chunks`
// IDAT chunks, then IEND.
std::vector<Chunk> png_chunks(const RawPicture& picture, const std::vector<Chunk>& before_data = {},
                              int data_chunks = 1);

// The signature followed by each chunk with its length and checksum.
Bytes png_file(const std::vector<Chunk>& chunks);

// Writes `file` to `path` as it is.
void write_file(const std::filesystem::path& path, const Bytes& file);

// The offset in `file` of the chunk of `type` (its length field), the last
// one when there are several. Throws when there is none.
std::size_t last_chunk_at(const Bytes& file, const std::string& type);

// `file` without its chunks of the given types.
Bytes without_chunks(const Bytes& file, const std::vector<std::string>& types);

// Big-endian helpers for chunk contents.
void put16(Bytes& out, std::uint32_t v);
void put32(Bytes& out, std::uint32_t v);

}  // namespace cobble
