/*
 * Walks a PNG's chunks in file order, checks their order, lengths and checksums, and gathers what
 * the decoder needs in chunks_. The constructor goes up to the first IDAT, next_data hands out the
 * compressed data across the IDAT chunks, and finish goes on to IEND. The current chunk is held in
 * type_, length_, left_ and checksum_: read_chunk_start sets them, take_chunk_piece moves the last
 * two on, and check_checksum must follow once left_ is 0, before the next chunk starts. Errors
 * found here are thrown through png_fail.
 */
#include "png/png_chunks.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include "png/big_endian.h"

namespace cobble {

// Never returns, so code after a failed check can rely on what was checked.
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
// Bounds the picture's width and height as well as the chunk lengths.
constexpr std::uint32_t max_length = 0x7fffffff;
// The bytes of a chunk kept for its handler: all of any IHDR, PLTE or tRNS
// of a length the format allows.
constexpr std::size_t kept_bytes = 256 * 3;

// `known` is a literal of four letters and its terminating zero, which is not compared.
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

// Each chunk's handler has its length and its first bytes, all of them for
// any length it allows.
PngHeader read_header(std::uint32_t length, std::span<const std::uint8_t> data, std::string_view name) {
    // Has to come first: `data` is as short as the chunk, and the reads below go up to data[12].
    if (length != 13) png_fail(name, "damaged (invalid IHDR length)");
    PngHeader header;
    header.width = be32(&data[0]);
    header.height = be32(&data[4]);
    if (header.width == 0 || header.width > max_length) png_fail(name, "damaged (invalid image width)");
    if (header.height == 0 || header.height > max_length) png_fail(name, "damaged (invalid image height)");
    const int color = data[9];
    // Checked before the cast, so that PngColor holds one of its named values and the switches
    // over it find a case.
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

void read_palette(std::uint32_t length, std::span<const std::uint8_t> data, PngChunks& png, std::string_view name) {
    const PngColor color = png.header.color;
    if (color == PngColor::grey || color == PngColor::grey_alpha) png_fail(name, "damaged (PLTE in a grey picture)");
    const std::size_t entries = length / 3;
    // An indexed picture may not have more colours than its depth can index: 4 at depth 2, so a
    // fifth fails. The limit of 256 entries, 768 bytes, also keeps the whole chunk within `data`.
    if (length % 3 != 0 || entries == 0 || entries > 256 ||
        (color == PngColor::palette && entries > (std::size_t{1} << png.header.bit_depth))) {
        png_fail(name, "damaged (invalid PLTE length)");
    }
    // A palette in an RGB picture only suggests colours for display.
    if (color != PngColor::palette) return;
    png.palette_size = int(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        std::copy_n(&data[i * 3], 3, &png.palette[i * 4]);
        // Opaque until read_transparency says otherwise. tRNS may be shorter than the palette:
        // with 4 colours and 2 tRNS bytes, entries 2 and 3 keep this 255.
        png.palette[i * 4 + 3] = 255;
    }
}

void read_transparency(std::uint32_t length, std::span<const std::uint8_t> data, PngChunks& png,
                       std::string_view name) {
    switch (png.header.color) {
        case PngColor::palette:
            // read_palette refuses an empty palette, so a size of 0 means that no PLTE has come
            // yet.
            if (png.palette_size == 0) png_fail(name, "damaged (tRNS before PLTE)");
            if (length > std::uint32_t(png.palette_size)) png_fail(name, "damaged (invalid tRNS length)");
            for (std::size_t i = 0; i < length; ++i) png.palette[i * 4 + 3] = data[i];
            return;
        case PngColor::grey:
            if (length != 2) png_fail(name, "damaged (invalid tRNS length)");
            // Kept as the number in the file, not scaled to 8 bits, because the row expanders
            // compare it with raw samples. Grey uses the first element alone.
            png.key = std::array<std::uint16_t, 3>{be16(&data[0]), 0, 0};
            return;
        case PngColor::rgb:
            if (length != 6) png_fail(name, "damaged (invalid tRNS length)");
            png.key = std::array<std::uint16_t, 3>{be16(&data[0]), be16(&data[2]), be16(&data[4])};
            return;
        case PngColor::grey_alpha:
        case PngColor::rgb_alpha: png_fail(name, "damaged (tRNS in a picture with an alpha channel)");
    }
}

}  // namespace

PngWalk::PngWalk(PngInput& input, std::string_view name) : input_(input), name_(name), kept_(kept_bytes) {
    std::array<std::uint8_t, std::size(signature)> start{};
    // Not read_exactly, so that an empty file and a short one that is no PNG get their own
    // messages instead of the one for a truncated file.
    const std::size_t got = read_up_to(start.data(), start.size());
    if (got == 0) png_fail(name_, "empty file");
    if (got < start.size() || !std::equal(std::begin(signature), std::end(signature), start.begin())) {
        png_fail(name_, "not a PNG file");
    }
    // walk() expects the first chunk's length and type to have been read.
    read_chunk_start();
    walk();
}

bool PngWalk::is(const char (&type)[5]) const { return is_type(type_.data(), type); }

// The input may give fewer bytes than asked for, so this keeps asking until it has them all or
// gets an empty piece, which it takes as the end. Returns how many bytes were copied.
std::size_t PngWalk::read_up_to(std::uint8_t* out, std::size_t bytes) {
    std::size_t got = 0;
    while (got < bytes) {
        const std::span<const std::uint8_t> piece = input_.take(bytes - got);
        if (piece.empty()) break;
        std::copy(piece.begin(), piece.end(), out + got);
        got += piece.size();
    }
    return got;
}

void PngWalk::read_exactly(std::uint8_t* out, std::size_t bytes) {
    if (read_up_to(out, bytes) != bytes) png_fail(name_, "truncated (the file ends early)");
}

void PngWalk::read_chunk_start() {
    std::array<std::uint8_t, 8> start{};
    read_exactly(start.data(), start.size());
    length_ = be32(&start[0]);
    std::copy_n(&start[4], 4, type_.begin());
    if (length_ > max_length) png_fail(name_, "damaged (chunk length over 2^31 - 1)");
    // Setting bit 0x20 turns a capital into its small letter, 'I' (0x49) into 'i' (0x69), so one
    // range check covers both cases.
    if (!std::all_of(type_.begin(), type_.end(),
                     [](std::uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; })) {
        png_fail(name_, "damaged (invalid chunk type)");
    }
    // A chunk's checksum covers its type and contents but not its length, so it starts here and
    // take_chunk_piece carries it on.
    checksum_ = crc32_gzip_refl(0, type_.data(), type_.size());
    left_ = length_;
}

// To be called while left_ is not 0, since an empty piece counts as a truncated file. It asks for
// no more than left_, to stop short of the checksum that follows the contents.
std::span<const std::uint8_t> PngWalk::take_chunk_piece() {
    const std::span<const std::uint8_t> piece = input_.take(left_);
    if (piece.empty()) png_fail(name_, "truncated (the file ends early)");
    checksum_ = crc32_gzip_refl(checksum_, piece.data(), piece.size());
    left_ -= std::uint32_t(piece.size());
    return piece;
}

// Reads the contents to their end, into `all` if given, else as much as fits into kept_; bytes
// past that still count towards the checksum.
void PngWalk::read_chunk_rest(std::vector<std::uint8_t>* all) {
    while (left_ != 0) {
        // Where this piece starts in the chunk. If 1000 bytes come as 600 and 400, the second
        // piece starts at 600 and fills the last 168 of kept_'s 768 bytes.
        const std::size_t at = length_ - left_;
        const std::span<const std::uint8_t> piece = take_chunk_piece();
        if (all)
            all->insert(all->end(), piece.begin(), piece.end());
        else if (at < kept_.size())
            std::copy_n(piece.begin(), std::min(piece.size(), kept_.size() - at), &kept_[at]);
    }
    // Checked before returning, so walk() acts on no contents whose checksum is wrong.
    check_checksum();
}

void PngWalk::check_checksum() {
    std::array<std::uint8_t, 4> stated{};
    read_exactly(stated.data(), stated.size());
    if (checksum_ != be32(stated.data())) png_fail(name_, "damaged (checksum mismatch)");
}

// Limits each chunk and also their sum, so that many small chunks cannot add up past the total.
void PngWalk::count_ancillary() {
    ancillary_ += length_;
    if (length_ > max_ancillary_chunk_bytes || ancillary_ > max_ancillary_bytes) {
        png_fail(name_, "needs more memory than allowed (ancillary chunks are limited to " +
                            std::to_string(max_ancillary_bytes >> 20) + " MiB)");
    }
}

// Where the current chunk's contents are to be kept, or null if it is not a colour chunk to keep.
// The first of each kind wins, even an empty one; a repeat is read and dropped like other
// ancillary chunks. Before IHDR the answer is null, which lets walk() report the wrong first
// chunk.
std::optional<std::vector<std::uint8_t>>* PngWalk::colour_chunk() {
    if (!seen_header_ || data_ended_) return nullptr;
    PngChunks::Colour& colour = chunks_.colour;
    std::optional<std::vector<std::uint8_t>>* kept = is("cICP")   ? &colour.cicp
                                                     : is("iCCP") ? &colour.iccp
                                                     : is("sRGB") ? &colour.srgb
                                                     : is("gAMA") ? &colour.gamma
                                                     : is("cHRM") ? &colour.chromaticities
                                                                  : nullptr;
    return kept && !kept->has_value() ? kept : nullptr;
}

// Starts with a chunk whose length and type have been read, and returns at an IDAT, its contents
// still unread, or after IEND. Runs once from the constructor and again from finish();
// seen_header_ and data_ended_ tell it which chunks are in place.
void PngWalk::walk() {
    for (;; read_chunk_start()) {
        if (std::optional<std::vector<std::uint8_t>>* kept = colour_chunk()) {
            // Counted before the reserve, so a length over the limit fails before memory is asked
            // for it.
            count_ancillary();
            std::vector<std::uint8_t> contents;
            contents.reserve(length_);
            read_chunk_rest(&contents);
            *kept = std::move(contents);
            continue;
        }
        if (is("IDAT")) {
            if (!seen_header_) png_fail(name_, "damaged (the first chunk is not IHDR)");
            if (data_ended_) png_fail(name_, "damaged (IDAT chunks apart)");
            if (chunks_.header.color == PngColor::palette && chunks_.palette_size == 0) {
                png_fail(name_, "damaged (missing PLTE for indexed image)");
            }
            in_data_ = true;
            return;
        }
        read_chunk_rest();
        // Shorter than length_ when the chunk did not fit, so the handlers check the length before
        // they read.
        const std::span<const std::uint8_t> data(kept_.data(), std::min<std::size_t>(length_, kept_.size()));
        if (!seen_header_) {
            if (!is("IHDR")) png_fail(name_, "damaged (the first chunk is not IHDR)");
            chunks_.header = read_header(length_, data, name_);
            seen_header_ = true;
        } else if (is("IEND")) {
            if (!data_ended_) png_fail(name_, "damaged (no IDAT chunk)");
            if (length_ != 0) png_fail(name_, "damaged (invalid IEND length)");
            return;
        } else if (is("IHDR")) {
            png_fail(name_, "damaged (a second IHDR)");
        } else if (is("PLTE")) {
            if (data_ended_) png_fail(name_, "damaged (PLTE after IDAT)");
            if (seen_palette_ || seen_transparency_) png_fail(name_, "damaged (PLTE out of place)");
            seen_palette_ = true;
            read_palette(length_, data, chunks_, name_);
        } else if (is("tRNS")) {
            if (data_ended_) png_fail(name_, "damaged (tRNS after IDAT)");
            if (seen_transparency_) png_fail(name_, "damaged (a second tRNS)");
            seen_transparency_ = true;
            read_transparency(length_, data, chunks_, name_);
        } else if ((type_[0] & 0x20) == 0) {
            // Bit 0x20 of the first letter marks a chunk that a decoder may skip: it is set in 't'
            // (0x74) and clear in 'P' (0x50).
            png_fail(name_, "damaged (unknown critical chunk)");
        } else {
            count_ancillary();
        }
    }
}

// Returns the next piece of compressed data, or an empty span once the IDAT chunks are over. The
// loop passes over empty IDAT chunks, which would otherwise look like the end. A chunk's checksum
// is checked on the call after its last piece, so callers get data before it has been verified.
std::span<const std::uint8_t> PngWalk::next_data() {
    while (in_data_) {
        if (left_ != 0) return take_chunk_piece();
        check_checksum();
        read_chunk_start();
        if (!is("IDAT")) {
            // The chunk after the data has had its length and type read by now, which is where
            // walk() takes over in finish().
            in_data_ = false;
            data_ended_ = true;
        }
    }
    return {};
}

void PngWalk::finish() {
    // Data the caller left is still read, to check its checksums and to reach the start of the
    // chunk after it.
    while (!next_data().empty()) {
    }
    walk();
}

}  // namespace cobble
