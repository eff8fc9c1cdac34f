/*
 * Works off what parts put off while redraws merged: looks are settled first, then the waiting
 * redraws are drawn or, when merging stops, dropped.
 */
#include "picture/redraws.h"

#include <exception>
#include <utility>

#include "picture/part.h"
#include "pixels/memory_budget.h"

namespace cobble {

void Redraws::flush() {
    std::exception_ptr failure;
    // Loops over a copy, so the list itself can change while a part settles.
    for (Part* part : std::vector<Part*>(unsettled_parts_)) {
        try {
            memory_action(part->filename, "redraw", [&] { part->settle_look(); });
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    // The list is emptied before drawing, so an entry added meanwhile lands in a fresh list and is
    // not run by this loop.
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
    // A waiting look owns the pixels it is written into: it takes no memory.
    for (Part* part : std::vector<Part*>(unsettled_parts_)) part->settle_look();
    for (Part* part : std::exchange(waiting_parts_, {})) part->waiting_.reset();
}

}  // namespace cobble
