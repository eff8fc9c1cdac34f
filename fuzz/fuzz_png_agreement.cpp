// Feeds arbitrary bytes to the editor's PNG decoder and to libspng: both read
// the same pixels, or both refuse, or they differ in one of the ways
// decoder_agreement.h names. Anything else is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "decoder_agreement.h"
#include "pixels/memory_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Pictures up to 256 MiB; both decoders refuse what claims more.
    const cobble::MemoryBudgetForTests budget(std::uint64_t{256} << 20);
    std::string detail;
    if (cobble::compare_decoders(std::span(data, size), &detail) == cobble::Agreement::disagree) {
        std::fprintf(stderr, "decoders disagree: %s\n", detail.c_str());
        __builtin_trap();
    }
    return 0;
}
