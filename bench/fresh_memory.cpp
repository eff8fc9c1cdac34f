// What a first write to fresh memory costs here, as pictures take it
// (allocate_bytes(): huge pages where the system offers them), apart from any
// decoding: the floor under a launch that decodes photos into fresh memory.
//
//   fresh_memory MIB THREADS [PAUSE_SECONDS]
//
// Sleeps PAUSE_SECONDS first (on some virtual machines memory the guest has
// not used for a few seconds costs several times as much to touch first),
// then THREADS threads each write one byte a page of MIB / THREADS MiB of
// their own. Prints the wall time of the writes, then of the same writes into
// memory just given back, in milliseconds.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "pixels/picture.h"

namespace {

constexpr std::size_t page_bytes = 4096;

double touch_ms(std::size_t bytes_each, int threads) {
    std::vector<std::shared_ptr<std::uint8_t[]>> blocks(static_cast<std::size_t>(threads));
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> writers;
        for (auto& block : blocks) {
            writers.emplace_back([&block, bytes_each] {
                block = cobble::allocate_bytes(bytes_each);
                for (std::size_t i = 0; i < bytes_each; i += page_bytes) block[i] = 1;
            });
        }
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: fresh_memory MIB THREADS [PAUSE_SECONDS]\n");
        return 2;
    }
    const std::size_t mib = std::strtoull(argv[1], nullptr, 10);
    const int threads = std::atoi(argv[2]);
    const double pause = argc == 4 ? std::atof(argv[3]) : 0;
    if (mib == 0 || threads < 1) {
        std::fprintf(stderr, "fresh_memory: give a size in MiB and a number of threads, both above 0\n");
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    const std::size_t bytes_each = (mib << 20) / std::size_t(threads);
    const double first = touch_ms(bytes_each, threads);
    const double again = touch_ms(bytes_each, threads);
    std::printf("%zu MiB in %d threads: %.1f ms, %.1f ms a MiB of one thread; just given back: %.1f ms\n", mib, threads,
                first, first * threads / double(mib), again);
    return 0;
}
