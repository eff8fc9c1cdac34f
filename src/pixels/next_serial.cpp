#include "pixels/next_serial.h"

#include <atomic>

namespace cobble {

namespace {

// Process-wide: a serial must be unique across every owner of pixels in the process.
std::atomic<std::uint64_t> last_serial{0};

}  // namespace

std::uint64_t next_serial() { return ++last_serial; }

}  // namespace cobble
