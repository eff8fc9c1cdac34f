// Feeds arbitrary bytes to the PNG reader. Refusing a file is fine; anything
// else (a crash, a sanitizer report, a picture that breaks its own invariants)
// is a finding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "picture/png_file.h"
#include "picture/size_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const cobble::Picture picture = cobble::read_png_bytes(std::span(data, size), "fuzz.png");
        const bool within_limits = picture.width >= 1 && picture.height >= 1 && picture.width <= cobble::max_side &&
                                   picture.height <= cobble::max_side &&
                                   std::int64_t{picture.width} * picture.height <= cobble::max_pixels;
        if (!within_limits || picture.rgba.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4) {
            __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
