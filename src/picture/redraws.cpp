/*
 * Empties the list of waiting parts, either drawing their redraws or dropping them.
 */
#include "picture/redraws.h"

#include <exception>
#include <utility>

#include "picture/part.h"

namespace cobble {

void Redraws::flush() {
    std::exception_ptr failure;
    // The list is taken out first, so a part added during the drawing cannot disturb this loop.
    for (Part* part : std::exchange(waiting_parts_, {})) {
        try {
            part->draw_waiting();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void Redraws::stop_merging() {
    merging_ = false;
    for (Part* part : std::exchange(waiting_parts_, {})) part->waiting_.reset();
}

}  // namespace cobble
