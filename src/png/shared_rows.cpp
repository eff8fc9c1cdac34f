/*
 * Gives the decoder a one-row buffer while rows equal likely's, and changes over for good to a
 * full picture at the first that differs, or from the start when the sizes differ.
 */
#include "png/shared_rows.h"

#include <cstring>
#include <utility>

namespace cobble {

SharedRows::SharedRows(int width, int height, const Picture& likely)
    : width_(width), height_(height), likely_(likely.width == width && likely.height == height ? &likely : nullptr) {
    if (likely_) {
        row_.resize(row_bytes());
    } else {
        allocate();
    }
}

void SharedRows::allocate() {
    out_.emplace(width_, height_);
    ahead_.emplace(out_->data(), row_bytes() * std::size_t(height_));
}

void SharedRows::done(int y) {
    if (!out_) {
        if (std::memcmp(row_.data(), likely_->pixel(0, y), row_bytes()) == 0) return;
        allocate();
        // Rows before y equalled likely's: at y = 3, three rows come from there and row 3 from
        // row_.
        std::memcpy(out_->data(), likely_->rgba.data(), std::size_t(y) * row_bytes());
        std::memcpy(out_->pixel(0, y), row_.data(), row_bytes());
        row_ = {};
    }
    ahead_->written(std::size_t(y + 1) * row_bytes());
}

Picture SharedRows::picture() && { return out_ ? Picture(std::move(*out_)) : *likely_; }

}  // namespace cobble
