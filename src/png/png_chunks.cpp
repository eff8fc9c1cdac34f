#include "png/png_chunks.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

namespace cobble {

void png_fail(std::string_view name, std::string_view reason) {
    throw std::runtime_error(std::string(name) + ": " + std::string(reason));
}

int PngHeader::channels() const {
    switch (color) {
        case PngColor::grey:
        case PngColor::palette: return 1;
        case PngColor::grey_alpha: return 2;
        case PngColor::rgb: return 3;
        case PngColor::rgb_alpha: return 4;
    }
    return 4;
}

namespace {

constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t max_length = 0x7fffffff;

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }

bool is_type(const std::uint8_t* type, const char (&known)[5]) { return std::memcmp(type, known, 4) == 0; }

bool bit_depth_allowed(PngColor color, int depth) {
    switch (color) {
        case PngColor::grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case PngColor::palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case PngColor::rgb:
        case PngColor::grey_alpha:
        case PngColor::rgb_alpha: return depth == 8 || depth == 16;
    }
    return false;
}

PngHeader read_header(std::span<const std::uint8_t> data, std::string_view name) {
    if (data.size() != 13) png_fail(name, "damaged (invalid IHDR length)");
    PngHeader header;
    header.width = be32(&data[0]);
    header.height = be32(&data[4]);
    if (header.width == 0 || header.width > max_length) png_fail(name, "damaged (invalid image width)");
    if (header.height == 0 || header.height > max_length) png_fail(name, "damaged (invalid image height)");
    const int color = data[9];
    if (color != 0 && color != 2 && color != 3 && color != 4 && color != 6)
        png_fail(name, "damaged (invalid colour type)");
    header.color = PngColor(color);
    header.bit_depth = data[8];
    if (!bit_depth_allowed(header.color, header.bit_depth))
        png_fail(name, "damaged (invalid bit depth for its colour type)");
    if (data[10] != 0) png_fail(name, "damaged (invalid compression method)");
    if (data[11] != 0) png_fail(name, "damaged (invalid filter method)");
    if (data[12] > 1) png_fail(name, "damaged (invalid interlace method)");
    header.interlaced = data[12] == 1;
    return header;
}

void read_palette(std::span<const std::uint8_t> data, PngChunks& png, std::string_view name) {
    const PngColor color = png.header.color;
    if (color == PngColor::grey || color == PngColor::grey_alpha) png_fail(name, "damaged (PLTE in a grey picture)");
    const std::size_t entries = data.size() / 3;
    if (data.size() % 3 != 0 || entries == 0 || entries > 256 ||
        (color == PngColor::palette && entries > (std::size_t{1} << png.header.bit_depth))) {
        png_fail(name, "damaged (invalid PLTE length)");
    }
    // A palette in an RGB picture only suggests colours for display.
    if (color != PngColor::palette) return;
    png.palette_size = int(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        std::copy_n(&data[i * 3], 3, &png.palette[i * 4]);
        png.palette[i * 4 + 3] = 255;
    }
}

void read_transparency(std::span<const std::uint8_t> data, PngChunks& png, std::string_view name) {
    switch (png.header.color) {
        case PngColor::palette:
            if (png.palette_size == 0) png_fail(name, "damaged (tRNS before PLTE)");
            if (data.size() > std::size_t(png.palette_size)) png_fail(name, "damaged (invalid tRNS length)");
            for (std::size_t i = 0; i < data.size(); ++i) png.palette[i * 4 + 3] = data[i];
            return;
        case PngColor::grey:
            if (data.size() != 2) png_fail(name, "damaged (invalid tRNS length)");
            png.key = std::array<std::uint16_t, 3>{be16(&data[0]), 0, 0};
            return;
        case PngColor::rgb:
            if (data.size() != 6) png_fail(name, "damaged (invalid tRNS length)");
            png.key = std::array<std::uint16_t, 3>{be16(&data[0]), be16(&data[2]), be16(&data[4])};
            return;
        case PngColor::grey_alpha:
        case PngColor::rgb_alpha: png_fail(name, "damaged (tRNS in a picture with an alpha channel)");
    }
}

}  // namespace

PngChunks walk_png_chunks(std::span<const std::uint8_t> bytes, std::string_view name) {
    if (bytes.empty()) png_fail(name, "empty file");
    if (bytes.size() < std::size(signature) || !std::equal(std::begin(signature), std::end(signature), bytes.begin())) {
        png_fail(name, "not a PNG file");
    }
    PngChunks png;
    bool seen_header = false;
    bool data_ended = false;
    bool seen_palette = false;
    bool seen_transparency = false;
    std::size_t ancillary = 0;
    std::size_t at = std::size(signature);
    for (;;) {
        if (bytes.size() - at < 8) png_fail(name, "truncated (the file ends early)");
        const std::uint32_t length = be32(&bytes[at]);
        const std::uint8_t* type = &bytes[at + 4];
        if (length > max_length) png_fail(name, "damaged (chunk length over 2^31 - 1)");
        if (bytes.size() - at - 8 < std::size_t(length) + 4) png_fail(name, "truncated (the file ends early)");
        if (!std::all_of(type, type + 4, [](std::uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; })) {
            png_fail(name, "damaged (invalid chunk type)");
        }
        const std::span<const std::uint8_t> data = bytes.subspan(at + 8, length);
        if (crc32_gzip_refl(0, type, std::uint64_t(length) + 4) != be32(data.data() + length)) {
            png_fail(name, "damaged (checksum mismatch)");
        }
        at += std::size_t(length) + 12;

        const bool is_data = is_type(type, "IDAT");
        if (!seen_header) {
            if (!is_type(type, "IHDR")) png_fail(name, "damaged (the first chunk is not IHDR)");
            png.header = read_header(data, name);
            seen_header = true;
            continue;
        }
        if (!is_data && !png.data.empty()) data_ended = true;
        if (is_data) {
            if (data_ended) png_fail(name, "damaged (IDAT chunks apart)");
            if (png.header.color == PngColor::palette && png.palette_size == 0) {
                png_fail(name, "damaged (missing PLTE for indexed image)");
            }
            png.data.push_back(data);
            png.data_bytes += length;
        } else if (is_type(type, "IEND")) {
            if (png.data.empty()) png_fail(name, "damaged (no IDAT chunk)");
            if (length != 0) png_fail(name, "damaged (invalid IEND length)");
            return png;
        } else if (is_type(type, "IHDR")) {
            png_fail(name, "damaged (a second IHDR)");
        } else if (is_type(type, "PLTE")) {
            if (!png.data.empty()) png_fail(name, "damaged (PLTE after IDAT)");
            if (seen_palette || seen_transparency) png_fail(name, "damaged (PLTE out of place)");
            seen_palette = true;
            read_palette(data, png, name);
        } else if (is_type(type, "tRNS")) {
            if (!png.data.empty()) png_fail(name, "damaged (tRNS after IDAT)");
            if (seen_transparency) png_fail(name, "damaged (a second tRNS)");
            seen_transparency = true;
            read_transparency(data, png, name);
        } else if ((type[0] & 0x20) == 0) {
            png_fail(name, "damaged (unknown critical chunk)");
        } else {
            ancillary += length;
            if (length > max_ancillary_chunk_bytes || ancillary > max_ancillary_bytes) {
                png_fail(name, "needs more memory than allowed (ancillary chunks are limited to " +
                                   std::to_string(max_ancillary_bytes >> 20) + " MiB)");
            }
        }
    }
}

}  // namespace cobble
