#pragma once

#include <functional>

namespace cobble {

// Runs one handler for one input event. An error the handler throws ends the
// handler, is written as one line to standard error, and goes no further: the
// toolkit's event loop never sees an exception and takes the next event.
void run_handler(const std::function<void()>& handler) noexcept;

}  // namespace cobble
