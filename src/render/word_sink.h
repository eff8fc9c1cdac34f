#pragma once

#include <cstddef>
#include <cstdint>

#include "render/row_sink.h"

namespace cobble {

// Resampled rows straight into premultiplied words, `stride` words apart,
// from the window's top-left pixel.
class WordSink final : public RowSink {
public:
    WordSink(std::uint32_t* out, std::ptrdiff_t stride, int width)
        : RowSink(Form::premultiplied_argb), out_(out), stride_(stride), width_(width) {}
    void rows(int, int y, int count, std::uint8_t** rows) override {
        for (int r = 0; r < count; ++r) {
            rows[r] = reinterpret_cast<std::uint8_t*>(out_ + std::ptrdiff_t(y + r) * stride_);
        }
    }
    void written(int, int, int) override {}
    void run_done(int) override {}
    Columns needed(int) const override { return {0, width_}; }

private:
    std::uint32_t* out_;
    std::ptrdiff_t stride_;
    int width_;
};

}  // namespace cobble
