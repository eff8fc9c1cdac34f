#include "png/png_inflate.h"

#include <isa-l/igzip_lib.h>

#include <limits>

#include "png/png_chunks.h"

namespace cobble {

PngInflate::PngInflate(std::span<const std::span<const std::uint8_t>> data, std::string_view name)
    : data_(data), name_(name), state_(std::make_unique<inflate_state>()) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_ZLIB;
}

PngInflate::~PngInflate() = default;

std::size_t PngInflate::inflate_some(std::uint8_t* out, std::size_t bytes) {
    inflate_state& s = *state_;
    std::size_t written = 0;
    while (written < bytes && s.block_state != ISAL_BLOCK_FINISH) {
        // The chunks may be empty.
        if (s.avail_in == 0 && next_chunk_ < data_.size()) {
            s.next_in = const_cast<std::uint8_t*>(data_[next_chunk_].data());
            s.avail_in = std::uint32_t(data_[next_chunk_].size());
            ++next_chunk_;
        }
        const std::size_t step = std::min<std::size_t>(bytes - written, std::numeric_limits<std::uint32_t>::max());
        const std::uint32_t had_in = s.avail_in;
        s.next_out = out + written;
        s.avail_out = std::uint32_t(step);
        const int result = isal_inflate(&s);
        written += step - s.avail_out;
        if (result == ISAL_INCORRECT_CHECKSUM) png_fail(name_, "damaged (IDAT checksum mismatch)");
        if (result != ISAL_DECOMP_OK) png_fail(name_, "damaged (IDAT stream error)");
        // Inflate keeps some bits back, so the stream is cut short only when
        // a step with no input left makes no progress.
        const bool stuck = s.avail_out == step && s.avail_in == had_in && s.block_state != ISAL_BLOCK_FINISH;
        if (stuck && s.avail_in == 0 && next_chunk_ == data_.size()) {
            png_fail(name_, "truncated (the picture data ends early)");
        }
    }
    return written;
}

void PngInflate::read(std::span<std::uint8_t> out) {
    if (inflate_some(out.data(), out.size()) != out.size()) png_fail(name_, "damaged (the picture data is short)");
}

void PngInflate::finish() {
    std::uint8_t extra = 0;
    if (inflate_some(&extra, 1) != 0) png_fail(name_, "damaged (the picture data is too long)");
    // Inflate may have taken bytes past the stream's end into its bit buffer.
    bool rest = state_->avail_in != 0 || state_->read_in_length >= 8;
    for (std::size_t i = next_chunk_; i < data_.size(); ++i) rest = rest || !data_[i].empty();
    if (rest) png_fail(name_, "damaged (data after the end of the IDAT stream)");
}

}  // namespace cobble
