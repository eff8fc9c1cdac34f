#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct inflate_state;

namespace cobble {

// The zlib stream of a picture's IDAT chunks, inflated in the steps its
// reader asks for (ISA-L's streaming inflate: the fastest inflate on the
// machines the editor runs on, and it needs no copy of the stream in one
// piece). The Adler-32 checksum at the end of the stream is checked.
class PngInflate {
public:
    // `data` (the chunks' contents) outlives this; `name` names the file in
    // messages.
    PngInflate(std::span<const std::span<const std::uint8_t>> data, std::string_view name);
    ~PngInflate();
    PngInflate(const PngInflate&) = delete;
    PngInflate& operator=(const PngInflate&) = delete;

    // Inflates exactly `out.size()` bytes into `out`. Throws std::runtime_error
    // naming the file when the stream is damaged or ends first.
    void read(std::span<std::uint8_t> out);

    // Checks that the stream ends here: no more inflated bytes, the checksum
    // matches, and no data follows the stream in the chunks.
    void finish();

private:
    // Inflates into `out` until it is full or the stream ends; returns the
    // bytes written.
    std::size_t inflate_some(std::uint8_t* out, std::size_t bytes);

    std::span<const std::span<const std::uint8_t>> data_;
    std::size_t next_chunk_ = 0;
    std::string name_;
    std::unique_ptr<inflate_state> state_;
};

}  // namespace cobble
