#pragma once

#include <cstdint>

namespace cobble {

// A number never given before in this process, and never 0: it names pixels
// that never change (a picture's bytes, a display picture, a text drawn for
// the compositor), so that whatever is made of them is known again by it
// without holding them.
std::uint64_t next_serial();

}  // namespace cobble
