#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/row_sink.h"
#include "render/stripe_turn.h"

namespace cobble {

// Resampled rows of the reach of `turn` gathered into stripes, one per
// worker, each turned into `out` (rows `stride` pixels apart) as soon as it
// is full, while it is in cache. `stripes` is the memory of the stripes,
// reused from one redraw to the next.
class TurnSink final : public RowSink {
public:
    TurnSink(const StripeTurn& turn, std::vector<std::vector<std::uint32_t>>& stripes, std::uint8_t* out,
             std::ptrdiff_t stride);

    void rows(int worker, int y, int count, std::uint8_t** rows) override;
    void written(int worker, int y, int count) override;
    void run_done(int worker) override;
    Columns needed(int y) const override;

private:
    struct Worker {
        int first = 0;
        int count = 0;
    };
    const StripeTurn& turn_;
    const Rect reach_;
    const int rows_;
    std::vector<std::vector<std::uint32_t>>& stripes_;
    std::vector<Worker> workers_;
    std::uint8_t* out_;
    std::ptrdiff_t stride_;
};

}  // namespace cobble
