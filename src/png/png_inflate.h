#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "png/png_chunks.h"

struct inflate_state;

namespace cobble {

// The zlib stream of a picture's IDAT chunks, inflated in the steps its
// reader asks for (ISA-L's streaming inflate: the fastest inflate on the
// machines the editor runs on, and it takes the stream a piece at a time as
// the chunk walk reads it). The Adler-32 checksum at the end of the stream
// is checked.
class PngInflate {
public:
    // `walk`, at the start of the picture data, outlives this.
    explicit PngInflate(PngWalk& walk);
    ~PngInflate();
    PngInflate(const PngInflate&) = delete;
    PngInflate& operator=(const PngInflate&) = delete;

    // Inflates exactly `out.size()` bytes into `out`. Throws std::runtime_error
    // naming the file when the stream is damaged or ends first.
    void read(std::span<std::uint8_t> out);

    // Checks that the stream ends here: no more inflated bytes, the checksum
    // matches, and no data follows the stream in the chunks, whose walk is
    // then past the picture data.
    void finish();

private:
    // Inflates into `out` until it is full or the stream ends; returns the
    // bytes written.
    std::size_t inflate_some(std::uint8_t* out, std::size_t bytes);

    PngWalk& walk_;
    bool data_ended_ = false;
    std::unique_ptr<inflate_state> state_;
};

}  // namespace cobble
