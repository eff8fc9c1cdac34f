#pragma once

#include <cstddef>
#include <vector>

namespace cobble {

// Rows on their way through a pass that reads each several times: row j of
// its picture waits in slot j % slots, and rows loaded_from .. loaded_to - 1
// are there.
template <class T>
class RowRing {
public:
    // Room for `slots` rows of `values` values each; nothing loaded.
    void reset(int slots, std::size_t values) {
        slots_ = slots;
        values_ = values;
        rows_.resize(std::size_t(slots) * values);
        loaded_from = loaded_to = 0;
    }

    int slots() const { return slots_; }
    T* slot(int j) { return rows_.data() + std::size_t(j % slots_) * values_; }

    // Whether row j is there.
    bool holds(int j) const { return j >= loaded_from && j < loaded_to; }
    // Rows loaded_to .. to - 1 have been loaded; the oldest give way.
    void loaded(int to) {
        loaded_to = to;
        loaded_from = loaded_to - slots_ > loaded_from ? loaded_to - slots_ : loaded_from;
    }
    // Nothing is there; loading starts at row j.
    void restart(int j) { loaded_from = loaded_to = j; }

    int loaded_from = 0;
    int loaded_to = 0;

private:
    int slots_ = 0;
    std::size_t values_ = 0;
    std::vector<T> rows_;
};

}  // namespace cobble
