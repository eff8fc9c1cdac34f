// Feeds arbitrary bytes to the PNG reader. Refusing a file is fine; anything
// else (a crash, a sanitizer report, a picture that breaks its own invariants)
// is a finding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "pixels/memory_budget.h"
#include "pixels/size_limits.h"
#include "png/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Pictures up to 256 MiB; what claims more is refused before it is decoded.
    const cobble::MemoryBudgetForTests budget(std::uint64_t{256} << 20);
    try {
        const cobble::Picture picture = cobble::read_png_bytes(std::span(data, size), "fuzz.png");
        const bool within_limits =
            picture.width >= 1 && picture.height >= 1 && cobble::within_draw_limits(picture.width, picture.height);
        if (!within_limits || picture.rgba.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4) {
            __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
