/*
 * Turns unpacked samples into complete PNG files in memory and walks finished files chunk by
 * chunk. A picture goes through png_chunks, which has image_data pack, filter and deflate its
 * scanlines, and the resulting list goes to png_file, which adds the signature, lengths and
 * checksums. Checksums are computed in that last step, so a test may alter the chunks before it
 * and still get matching ones, while bytes changed afterwards leave the old checksum standing. No
 * state is kept between calls.
 */
#include "png_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace cobble {

int channels(ColorType type) {
    switch (type) {
        case ColorType::grey:
        case ColorType::palette: return 1;
        case ColorType::grey_alpha: return 2;
        case ColorType::rgb: return 3;
        case ColorType::rgb_alpha: return 4;
    }
    // Reached when a number outside the enumerators was cast to ColorType.
    throw std::invalid_argument("unknown colour type");
}

// The casts keep eight bits each, so anything above 16 bits is dropped: 0x12345 is written as
// 0x23, 0x45.
void put16(Bytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

void put32(Bytes& out, std::uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xffff);
}

Chunk ihdr(std::uint32_t width, std::uint32_t height, int bit_depth, ColorType type, bool interlaced) {
    Chunk chunk{"IHDR", {}};
    put32(chunk.data, width);
    put32(chunk.data, height);
    chunk.data.push_back(std::uint8_t(bit_depth));
    chunk.data.push_back(std::uint8_t(type));
    chunk.data.push_back(0);  // deflate
    chunk.data.push_back(0);  // adaptive filtering
    chunk.data.push_back(interlaced ? 1 : 0);
    return chunk;
}

namespace {

// The pixels of one Adam7 pass (or of the whole picture when not
// interlaced): every `step` pixels from `first`.
struct Pass {
    std::uint32_t first_x, first_y, step_x, step_y;
};

// The order is that of the passes in the stream. Together they take each pixel of an 8 x 8 block
// once: 1 + 1 + 2 + 4 + 8 + 16 + 32 = 64.
constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass whole = {0, 0, 1, 1};

// The packed samples of row `y` of the pass.
Bytes packed_row(const RawPicture& picture, const Pass& pass, std::uint32_t y) {
    const int n = channels(picture.type);
    Bytes out;
    std::uint32_t bits = 0;
    int used = 0;
    for (std::uint32_t x = pass.first_x; x < picture.width; x += pass.step_x) {
        const std::uint16_t* samples = picture.pixel(x, y);
        for (int c = 0; c < n; ++c) {
            if (picture.bit_depth == 16) {
                put16(out, samples[c]);
            } else if (picture.bit_depth == 8) {
                out.push_back(std::uint8_t(samples[c]));
            } else {
                // A sample of 2^bit_depth or more would spill into the bits of the one before it.
                // Depths 1, 2 and 4 divide 8, so `used` reaches 8 exactly.
                bits = (bits << picture.bit_depth) | samples[c];
                used += picture.bit_depth;
                if (used == 8) {
                    out.push_back(std::uint8_t(bits));
                    bits = 0;
                    used = 0;
                }
            }
        }
    }
    // The last byte is filled from its high end: 4-bit samples 1, 2, 3 give 0x12, then 0x30. Each
    // row starts on a fresh byte.
    if (used > 0) out.push_back(std::uint8_t(bits << (8 - used)));
    return out;
}

// Ties go to a, then b, then c, as a decoder breaks them; another order would decode to other
// pixels. With a = 11, b = 8, c = 10, p is 9 and the distances are 2, 1, 1, so b is taken.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Byte i of `row` filtered with `filter` against the row above, `up`.
std::uint8_t filtered(int filter, const Bytes& row, const Bytes& up, std::size_t i, std::size_t pixel_bytes) {
    const int a = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
    const int b = up[i];
    const int c = i >= pixel_bytes ? up[i - pixel_bytes] : 0;
    // Other numbers predict 0, yet append_pass still writes them as the filter byte.
    const int predicted = filter == 1   ? a
                          : filter == 2 ? b
                          : filter == 3 ? (a + b) / 2
                          : filter == 4 ? paeth(a, b, c)
                                        : 0;
    // The difference wraps modulo 256, which the decoder's addition undoes: 5 - 10 is stored as
    // 251, and 251 + 10 gives 5 again.
    return std::uint8_t(row[i] - predicted);
}

// Appends the pass's scanlines, each a filter byte and the filtered samples.
void append_pass(const RawPicture& picture, const Pass& pass, Bytes& out) {
    // A pass without columns has no scanlines, not even filter bytes: a picture 3 wide skips the
    // second pass, which starts at x = 4. A pass without rows ends in the loop below.
    if (pass.first_x >= picture.width) return;
    // Filters look back by whole bytes: 6 for 16-bit RGB, and 1 where several pixels share a byte
    // (1 * 4 / 8 is 0).
    const std::size_t pixel_bytes = std::max(1, channels(picture.type) * picture.bit_depth / 8);
    Bytes up;
    int line = 0;
    for (std::uint32_t y = pass.first_y; y < picture.height; y += pass.step_y, ++line) {
        const Bytes row = packed_row(picture, pass, y);
        // Gives the first row of a pass a row of zeros above it; later rows already have this
        // length.
        up.resize(row.size());
        // `line` counts rows within the pass, so the filter cycle starts again with each pass.
        const int filter = picture.filters.empty() ? 0 : picture.filters[std::size_t(line) % picture.filters.size()];
        out.push_back(std::uint8_t(filter));
        for (std::size_t i = 0; i < row.size(); ++i) out.push_back(filtered(filter, row, up, i, pixel_bytes));
        up = row;
    }
}

}  // namespace

Bytes image_data(const RawPicture& picture) {
    Bytes scanlines;
    if (picture.interlaced) {
        for (const Pass& pass : adam7) append_pass(picture, pass, scanlines);
    } else {
        append_pass(picture, whole, scanlines);
    }
    // `size` is the buffer's capacity going into compress and the stream's length coming out.
    uLongf size = compressBound(uLong(scanlines.size()));
    Bytes compressed(size);
    if (compress(compressed.data(), &size, scanlines.data(), uLong(scanlines.size())) != Z_OK) {
        throw std::runtime_error("cannot compress test picture");
    }
    compressed.resize(size);
    return compressed;
}

std::vector<Chunk> png_chunks(const RawPicture& picture, const std::vector<Chunk>& before_data, int data_chunks) {
    std::vector<Chunk> chunks{ihdr(picture.width, picture.height, picture.bit_depth, picture.type, picture.interlaced)};
    chunks.insert(chunks.end(), before_data.begin(), before_data.end());
    const Bytes data = image_data(picture);
    // Rounded up, so 10 bytes in 3 chunks become 4, 4 and 2. Short data may give fewer chunks than
    // asked: 4 bytes in 3 become 2 and 2. `data_chunks` must be at least 1.
    const std::size_t piece = (data.size() + std::size_t(data_chunks) - 1) / std::size_t(data_chunks);
    for (std::size_t at = 0; at < data.size(); at += piece) {
        const std::size_t end = std::min(data.size(), at + piece);
        chunks.push_back({"IDAT", Bytes(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(end))});
    }
    chunks.push_back({"IEND", {}});
    return chunks;
}

Bytes png_file(const std::vector<Chunk>& chunks) {
    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Chunk& chunk : chunks) {
        put32(file, std::uint32_t(chunk.data.size()));
        const std::size_t type_at = file.size();
        file.insert(file.end(), chunk.type.begin(), chunk.type.end());
        file.insert(file.end(), chunk.data.begin(), chunk.data.end());
        // The checksum covers the type and the data but not the length, hence `type_at`.
        put32(file, std::uint32_t(crc32(0, file.data() + type_at, uInt(file.size() - type_at))));
    }
    return file;
}

void write_file(const std::filesystem::path& path, const Bytes& file) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // Closing flushes the buffer, so a write that fails late still shows in the check below.
    out.close();
    if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

std::size_t last_chunk_at(const Bytes& file, const std::string& type) {
    std::size_t found = file.size();
    for (std::size_t at = 8; at + 8 <= file.size();) {
        const std::uint32_t length = (std::uint32_t(file[at]) << 24) | (std::uint32_t(file[at + 1]) << 16) |
                                     (std::uint32_t(file[at + 2]) << 8) | std::uint32_t(file[at + 3]);
        if (std::equal(type.begin(), type.end(), file.begin() + std::ptrdiff_t(at + 4))) found = at;
        // Length, type and checksum take 4 bytes each. An IHDR at 8 with 13 bytes of data puts the
        // next chunk at 33.
        at += 12 + std::size_t(length);
    }
    if (found == file.size()) throw std::invalid_argument("no " + type + " chunk in test file");
    return found;
}

Bytes without_chunks(const Bytes& file, const std::vector<std::string>& types) {
    Bytes out(file.begin(), file.begin() + 8);
    for (std::size_t at = 8; at + 8 <= file.size();) {
        const std::size_t end = at + 12 +
                                ((std::size_t(file[at]) << 24) | (std::size_t(file[at + 1]) << 16) |
                                 (std::size_t(file[at + 2]) << 8) | std::size_t(file[at + 3]));
        const std::string type(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 8));
        if (std::find(types.begin(), types.end(), type) == types.end()) {
            // Chunks are copied with their checksums as they stand. One that runs past the end of
            // the file is kept as far as it goes.
            out.insert(out.end(), file.begin() + std::ptrdiff_t(at),
                       file.begin() + std::ptrdiff_t(std::min(end, file.size())));
        }
        at = end;
    }
    return out;
}

}  // namespace cobble
