#include "picture/resample.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/filter_weights.h"
#include "picture/premultiply.h"
#include "picture/row_kernels.h"
#include "picture/size_limits.h"
#include "picture/worker_pool.h"

namespace cobble {

namespace {

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

void check_sizes(const Picture& source, int width, int height) {
    if (source.width < 1 || source.height < 1) {
        throw std::invalid_argument("resample: the source picture is empty (" +
                                    size_text(source.width, source.height) + ")");
    }
    if (width < 1 || height < 1 || width > max_side || height > max_side ||
        std::int64_t{width} * height > max_pixels) {
        throw std::invalid_argument("resample: cannot resample " + size_text(source.width, source.height) +
                                    " to " + size_text(width, height) + ": the target must be 1x1 to " +
                                    std::to_string(max_side) + " a side and at most " +
                                    std::to_string(max_pixels) + " pixels");
    }
}

// The horizontal filter reads whole vectors of four pixels, so its windows are
// padded to a multiple of four taps and the rows it reads by as many pixels.
constexpr int tap_group = 4;
constexpr int row_padding = tap_group;

// A ring of rows is capped, so that an extreme shrink does not hold thousands
// of rows; windows longer than the ring are summed a ring at a time.
constexpr std::size_t ring_budget_bytes = std::size_t{32} << 20;

// Relative costs of one pixel through one tap: the vertical pass multiplies
// whole rows by one weight, the horizontal one must add up across lanes.
constexpr double vertical_tap_cost = 1.0;
constexpr double horizontal_tap_cost = 1.5;

// Where finished rows go.
struct RowTarget {
    std::uint8_t* rgba = nullptr;  // width * 4 bytes per row
    std::uint32_t* argb = nullptr;  // `stride` words per row
    std::ptrdiff_t stride = 0;
};

}  // namespace

struct ResampleScratch::State {
    // Tables for one pair of sizes, rebuilt when the sizes change.
    int source_width = 0, source_height = 0, width = 0, height = 0;
    FilterWeights horizontal;
    std::vector<float> spread;  // horizontal weights, four copies of each, taps padded
    int spread_taps = 0;
    FilterWeights vertical;
    bool vertical_first = false;
    std::int64_t work = 0;

    // The buffers of one thread.
    struct Lane {
        std::vector<float> ring;
        std::vector<float> line;
        std::vector<float> spare;
        std::vector<float> filtered;
        std::vector<std::uint8_t> bytes;
        std::vector<const float*> rows;
        std::vector<float> weights;
    };
    std::vector<Lane> lanes;

    void plan(int new_source_width, int new_source_height, int new_width, int new_height);
    void run(const Picture& source, const RowTarget& target);
    void run_rows(Lane& lane, const Picture& source, const RowTarget& target, int begin, int end) const;
};

namespace {

void spread_weights(const FilterWeights& table, int taps, std::vector<float>& out) {
    const std::size_t targets = table.first.size();
    out.assign(targets * std::size_t(taps) * 4, 0.0f);
    for (std::size_t x = 0; x < targets; ++x) {
        for (int k = 0; k < table.taps; ++k) {
            std::fill_n(out.begin() + std::ptrdiff_t((x * std::size_t(taps) + std::size_t(k)) * 4), 4,
                        table.weights[x * std::size_t(table.taps) + std::size_t(k)]);
        }
    }
}

}  // namespace

void ResampleScratch::State::plan(int new_source_width, int new_source_height, int new_width, int new_height) {
    if (new_source_width == source_width && new_source_height == source_height && new_width == width &&
        new_height == height) {
        return;
    }
    source_width = new_source_width;
    source_height = new_source_height;
    width = new_width;
    height = new_height;
    const bool across = width != source_width;
    const bool down = height != source_height;
    horizontal = across ? lanczos_weights(source_width, width) : FilterWeights{};
    spread_taps = (horizontal.taps + tap_group - 1) / tap_group * tap_group;
    spread_weights(horizontal, spread_taps, spread);
    vertical = down ? lanczos_weights(source_height, height) : FilterWeights{};

    // Filter first along the axis that leaves the cheaper second pass.
    const double h_taps = across ? spread_taps * horizontal_tap_cost : 0.0;
    const double v_taps = down ? vertical.taps * vertical_tap_cost : 0.0;
    const double rows_first = double(source_height) * width * h_taps + double(height) * width * v_taps;
    const double columns_first = double(height) * source_width * v_taps + double(height) * width * h_taps;
    vertical_first = columns_first <= rows_first;
    work = std::int64_t(std::min(rows_first, columns_first)) + std::int64_t{source_width} * source_height;
}

void ResampleScratch::State::run(const Picture& source, const RowTarget& target) {
    const int parts = row_parts(height, work);
    lanes.resize(std::size_t(std::max<std::size_t>(lanes.size(), std::size_t(parts))));
    const bool across = width != source_width;
    const bool down = height != source_height;
    const std::size_t line_floats = std::size_t(source_width + row_padding) * 4;
    const std::size_t slot_floats = std::size_t(vertical_first || !across ? source_width : width) * 4;
    const int ring_rows =
        down ? std::min(vertical.taps, int(std::max<std::size_t>(ring_budget_bytes / (slot_floats * sizeof(float)), 2)))
             : 0;
    for (int part = 0; part < parts; ++part) {
        Lane& lane = lanes[std::size_t(part)];
        lane.line.resize(line_floats);
        std::fill(lane.line.begin() + std::ptrdiff_t(source_width) * 4, lane.line.end(), 0.0f);
        lane.spare.resize(ring_rows < vertical.taps ? std::max(line_floats, slot_floats) : 0);
        lane.filtered.resize(std::size_t(width) * 4);
        lane.bytes.resize(target.argb != nullptr ? std::size_t(width) * 4 : 0);
        lane.ring.resize(std::size_t(ring_rows) * slot_floats);
        lane.rows.resize(std::size_t(ring_rows) + 1);
        lane.weights.resize(std::size_t(ring_rows) + 1);
    }
    split_rows(height, work, [&](int part, int begin, int end) {
        run_rows(lanes[std::size_t(part)], source, target, begin, end);
    });
}

void ResampleScratch::State::run_rows(Lane& lane, const Picture& source, const RowTarget& target, int begin,
                                      int end) const {
    const bool across = width != source_width;
    const bool down = height != source_height;
    const auto emit = [&](int y, const float* row) {
        if (target.argb == nullptr) {
            unpremultiply_row(row, target.rgba + std::size_t(y) * std::size_t(width) * 4, width);
        } else {
            unpremultiply_row(row, lane.bytes.data(), width);
            premultiply_argb_row(lane.bytes.data(), target.argb + std::ptrdiff_t(y) * target.stride, width);
        }
    };
    const auto filter_across = [&](const float* in, float* out) {
        filter_row(in, horizontal.first.data(), spread.data(), spread_taps, out, width);
    };

    if (!down) {
        for (int y = begin; y < end; ++y) {
            premultiply_floats(source.pixel(0, y), lane.line.data(), source_width);
            filter_across(lane.line.data(), lane.filtered.data());
            emit(y, lane.filtered.data());
        }
        return;
    }

    // Source rows in the ring: premultiplied, and filtered across unless that
    // comes after the vertical pass. Row j lives in slot j % ring_rows.
    const bool filter_before = across && !vertical_first;
    const int slot_width = filter_before ? width : source_width;
    const std::size_t slot_floats = std::size_t(slot_width) * 4;
    const int ring_rows = int(lane.rows.size()) - 1;
    const auto slot = [&](int j) { return lane.ring.data() + std::size_t(j % ring_rows) * slot_floats; };
    const auto load = [&](int j) {
        if (filter_before) {
            premultiply_floats(source.pixel(0, j), lane.line.data(), source_width);
            filter_across(lane.line.data(), slot(j));
        } else {
            premultiply_floats(source.pixel(0, j), slot(j), source_width);
        }
    };
    const int taps = vertical.taps;
    float* const sum = filter_before ? lane.filtered.data() : lane.line.data();
    int loaded_from = 0;
    int loaded_to = 0;  // rows loaded_from .. loaded_to - 1 are in the ring
    for (int y = begin; y < end; ++y) {
        const int first = vertical.first[std::size_t(y)];
        const float* weights = vertical.weights.data() + std::size_t(y) * std::size_t(taps);
        if (taps <= ring_rows) {
            if (loaded_to <= first || loaded_from > first) {
                loaded_from = loaded_to = first;
            }
            for (; loaded_to < first + taps; ++loaded_to) {
                load(loaded_to);
            }
            loaded_from = std::max(loaded_from, loaded_to - ring_rows);
            for (int k = 0; k < taps; ++k) {
                lane.rows[std::size_t(k)] = slot(first + k);
            }
            combine_rows(lane.rows.data(), weights, taps, sum, int(slot_floats));
        } else {
            // A ring at a time, the running sum carried in as one more row.
            float* partial = lane.spare.data();
            float* next = sum;
            for (int k0 = 0; k0 < taps; k0 += ring_rows) {
                const int count = std::min(ring_rows, taps - k0);
                int row = 0;
                if (k0 > 0) {
                    std::swap(partial, next);
                    lane.rows[0] = partial;
                    lane.weights[0] = 1.0f;
                    row = 1;
                }
                for (int k = 0; k < count; ++k, ++row) {
                    load(first + k0 + k);
                    lane.rows[std::size_t(row)] = slot(first + k0 + k);
                    lane.weights[std::size_t(row)] = weights[k0 + k];
                }
                combine_rows(lane.rows.data(), lane.weights.data(), row, next, int(slot_floats));
            }
            loaded_from = loaded_to = 0;
            if (next != sum) {
                std::copy_n(next, slot_floats, sum);
            }
        }
        if (across && vertical_first) {
            filter_across(sum, lane.filtered.data());
            emit(y, lane.filtered.data());
        } else {
            emit(y, sum);
        }
    }
}

ResampleScratch::ResampleScratch() : state_(std::make_unique<State>()) {}
ResampleScratch::~ResampleScratch() = default;
ResampleScratch::ResampleScratch(ResampleScratch&&) noexcept = default;
ResampleScratch& ResampleScratch::operator=(ResampleScratch&&) noexcept = default;

void resample(const Picture& source, int width, int height, ResampleScratch& scratch, Picture& out) {
    check_sizes(source, width, height);
    out.width = width;
    out.height = height;
    if (width == source.width && height == source.height) {
        out.rgba = source.rgba;
        return;
    }
    out.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    scratch.state_->plan(source.width, source.height, width, height);
    scratch.state_->run(source, RowTarget{out.rgba.data(), nullptr, 0});
}

void resample_argb32(const Picture& source, int width, int height, ResampleScratch& scratch, std::uint32_t* out,
                     std::ptrdiff_t stride) {
    check_sizes(source, width, height);
    if (width == source.width && height == source.height) {
        premultiply_argb32(source, out, stride);
        return;
    }
    scratch.state_->plan(source.width, source.height, width, height);
    scratch.state_->run(source, RowTarget{nullptr, out, stride});
}

Picture resample(const Picture& source, int width, int height) {
    thread_local ResampleScratch scratch;
    Picture out;
    resample(source, width, height, scratch, out);
    return out;
}

}  // namespace cobble
