/*
 * Feeds the IDAT pieces of a chunk walk to ISA-L's inflate and gives out the result in the sizes
 * the caller asks for. The inflate state carries over between calls, so reads follow stream order
 * and finish() comes last.
 */
#include "png/png_inflate.h"

#include <isa-l/igzip_lib.h>

#include <limits>

namespace cobble {

PngInflate::PngInflate(PngWalk& walk) : walk_(walk), state_(std::make_unique<inflate_state>()) {
    isal_inflate_init(state_.get());
    // Set after the init, which resets the state. It has inflate parse the zlib header and check
    // the Adler-32.
    state_->crc_flag = ISAL_ZLIB;
}

// Defined here because deleting the state needs its full type, which the header only declares.
PngInflate::~PngInflate() = default;

std::size_t PngInflate::inflate_some(std::uint8_t* out, std::size_t bytes) {
    inflate_state& s = *state_;
    std::size_t written = 0;
    while (written < bytes && s.block_state != ISAL_BLOCK_FINISH) {
        // A piece is readable only until the next call, so it must be used up first.
        if (s.avail_in == 0 && !data_ended_) {
            const std::span<const std::uint8_t> piece = walk_.next_data();
            s.next_in = const_cast<std::uint8_t*>(piece.data());
            s.avail_in = std::uint32_t(piece.size());
            data_ended_ = piece.empty();
        }
        // ISA-L counts output in 32 bits, so a larger request takes several steps.
        const std::size_t step = std::min<std::size_t>(bytes - written, std::numeric_limits<std::uint32_t>::max());
        const std::uint32_t had_in = s.avail_in;
        s.next_out = out + written;
        s.avail_out = std::uint32_t(step);
        const int result = isal_inflate(&s);
        written += step - s.avail_out;
        if (result == ISAL_INCORRECT_CHECKSUM) png_fail(walk_.name(), "damaged (IDAT checksum mismatch)");
        if (result != ISAL_DECOMP_OK) png_fail(walk_.name(), "damaged (IDAT stream error)");
        // Inflate keeps some bits back, so the stream is cut short only when
        // a step with no input left makes no progress.
        const bool stuck = s.avail_out == step && s.avail_in == had_in && s.block_state != ISAL_BLOCK_FINISH;
        if (stuck && s.avail_in == 0 && data_ended_) {
            png_fail(walk_.name(), "truncated (the picture data ends early)");
        }
    }
    return written;
}

void PngInflate::read(std::span<std::uint8_t> out) {
    // A short count means the stream finished early; running out of input throws inside
    // inflate_some().
    if (inflate_some(out.data(), out.size()) != out.size())
        png_fail(walk_.name(), "damaged (the picture data is short)");
}

void PngInflate::finish() {
    // Asking for one byte too many drives inflate through the end of the stream and its checksum.
    std::uint8_t extra = 0;
    if (inflate_some(&extra, 1) != 0) png_fail(walk_.name(), "damaged (the picture data is too long)");
    // Inflate may have taken bytes past the stream's end into its bit buffer.
    bool rest = state_->avail_in != 0 || state_->read_in_length >= 8;
    // The stream can finish before the empty piece that ends the data has been seen.
    while (!data_ended_) {
        data_ended_ = walk_.next_data().empty();
        rest = rest || !data_ended_;
    }
    if (rest) png_fail(walk_.name(), "damaged (data after the end of the IDAT stream)");
}

}  // namespace cobble
