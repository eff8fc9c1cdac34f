/*
 * Runs a handler inside a catch-all, so even an empty one, which throws std::bad_function_call,
 * ends as a line on standard error.
 */
#include "canvas/event_boundary.h"

#include <cstdio>
#include <exception>

namespace cobble {

void run_handler(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cobble-kit: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "cobble-kit: unknown error in an event handler\n");
    }
}

}  // namespace cobble
