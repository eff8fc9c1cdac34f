#include "picture/resample.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <type_traits>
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
    if (width < 1 || height < 1 || !within_size_limits(width, height)) {
        throw std::invalid_argument("resample: cannot resample " + size_text(source.width, source.height) +
                                    " to " + size_text(width, height) +
                                    ": the target must be at least 1x1 and at most " + size_limits_text());
    }
}

// A ring of rows is capped, so that an extreme shrink does not hold thousands
// of rows; windows longer than the ring are summed a ring at a time.
constexpr std::size_t ring_budget_bytes = std::size_t{32} << 20;


using StripeDraw = std::function<void(const std::uint32_t* rows, int first, int count)>;

// Where finished rows go: straight bytes, premultiplied words, or premultiplied
// words a stripe at a time to `draw`.
struct RowTarget {
    std::uint8_t* rgba = nullptr;  // width * 4 bytes per row
    std::uint32_t* argb = nullptr;  // `stride` words per row
    std::ptrdiff_t stride = 0;
    const StripeDraw* draw = nullptr;
    int stripe_rows = 0;
};

}  // namespace

struct ResampleScratch::State {
    // Tables for one pair of sizes, rebuilt when the sizes change.
    int source_width = 0, source_height = 0, width = 0, height = 0;
    FilterWeights horizontal;
    FilterWeights vertical;
    int span = 0;  // the most source rows a group of target rows reads
    bool vertical_first = false;
    std::int64_t work = 0;

    // The buffers of one thread.
    struct Lane {
        // Source rows on their way through the vertical pass: premultiplied
        // words, or floats when the horizontal pass comes first.
        std::vector<std::uint16_t> word_ring;
        std::vector<float> ring;
        int ring_rows = 0;
        int loaded_from = 0;  // source rows loaded_from .. loaded_to - 1 are in the ring
        int loaded_to = 0;
        std::vector<float> lines;     // max_group source-wide rows
        std::vector<float> filtered;  // max_group target-wide rows
        // Four rows side by side on their way through the horizontal filter,
        // source-wide and target-wide, each starting at a cache line.
        std::vector<float> across_in_buffer;
        std::vector<float> across_out_buffer;
        float* across_in = nullptr;
        float* across_out = nullptr;
        std::vector<const float*> rows;
        std::vector<const std::uint16_t*> word_rows;
        std::vector<float> weights;
        // Finished rows first .. first + count - 1 on their way to a stripe draw.
        std::vector<std::uint32_t> stripe;
        int stripe_first = 0;
        int stripe_count = 0;

        void flush(const RowTarget& target) {
            if (stripe_count > 0) {
                (*target.draw)(stripe.data(), stripe_first, stripe_count);
                stripe_count = 0;
            }
        }
    };
    std::vector<Lane> lanes;

    void make_lanes(const RowTarget& target, int row_width);
    void plan(int new_source_width, int new_source_height, int new_width, int new_height);
    void run(const Picture& source, const RowTarget& target);
    void run_rows(Lane& lane, const Picture& source, const RowTarget& target, int begin, int end) const;
};

namespace {

constexpr std::size_t line_floats = 64 / sizeof(float);

// Room for `floats` floats at a cache line's start in `buffer`.
float* aligned(std::vector<float>& buffer, std::size_t floats) {
    buffer.resize(floats + line_floats);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    return buffer.data() + (-address / sizeof(float)) % line_floats;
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
    vertical = down ? lanczos_weights(source_height, height) : FilterWeights{};
    span = 0;
    for (int y = 0; down && y < height; ++y) {
        const int last = std::min(y + max_group, height) - 1;
        span = std::max(span, vertical.first[std::size_t(last)] + vertical.taps - vertical.first[std::size_t(y)]);
    }

    // Filter first along the axis that leaves the cheaper second pass. Both
    // passes cost alike per pixel and tap, as each multiplies whole vectors by
    // one weight at a time. On a tie the vertical pass goes first: it hands its
    // rows to the horizontal one already side by side, where the other order
    // must lay them side by side and back.
    const double h_taps = across ? horizontal.taps : 0.0;
    const double v_taps = down ? vertical.taps : 0.0;
    const double rows_first = double(source_height) * width * h_taps + double(height) * width * v_taps;
    const double columns_first = double(height) * source_width * v_taps + double(height) * width * h_taps;
    vertical_first = columns_first <= rows_first;
    work = std::int64_t(std::min(rows_first, columns_first)) + std::int64_t{source_width} * source_height;
}

void ResampleScratch::State::make_lanes(const RowTarget& target, int row_width) {
    lanes.resize(std::size_t(WorkerPool::shared().width()));
    for (Lane& lane : lanes) {
        lane.stripe.resize(target.draw != nullptr ? std::size_t(target.stripe_rows) * std::size_t(row_width) : 0);
        lane.stripe_count = 0;
    }
}

void ResampleScratch::State::run(const Picture& source, const RowTarget& target) {
    make_lanes(target, width);
    const int parts = int(lanes.size());
    const bool across = width != source_width;
    const bool down = height != source_height;
    const std::size_t row_floats = std::size_t(source_width) * 4;
    const bool filter_before = across && !vertical_first;
    const std::size_t slot_values = std::size_t(filter_before ? width : source_width) * 4;
    const std::size_t slot_bytes = slot_values * (filter_before ? sizeof(float) : sizeof(std::uint16_t));
    // Rows filtered across before the vertical pass are loaded a group at a
    // time, up to max_group - 1 rows ahead of the window.
    const int ring_span = filter_before ? span + max_group - 1 : span;
    const int ring_rows =
        down ? std::min(ring_span, int(std::max<std::size_t>(ring_budget_bytes / slot_bytes, 2))) : 0;
    for (int part = 0; part < parts; ++part) {
        Lane& lane = lanes[std::size_t(part)];
        lane.lines.resize(row_floats * max_group);
        lane.filtered.resize(std::size_t(width) * 4 * max_group);
        lane.across_in = aligned(lane.across_in_buffer, across ? row_floats * 4 : 0);
        lane.across_out = aligned(lane.across_out_buffer, across ? std::size_t(width) * 16 : 0);
        lane.ring_rows = ring_rows;
        lane.loaded_from = lane.loaded_to = 0;
        lane.ring.resize(filter_before ? std::size_t(ring_rows) * slot_values : 0);
        lane.word_ring.resize(filter_before ? 0 : std::size_t(ring_rows) * slot_values);
        lane.rows.resize(std::size_t(span));
        lane.word_rows.resize(std::size_t(span));
        lane.weights.resize(std::size_t(span * max_group));
    }
    split_rows(height, work, [&](int lane, int begin, int end) {
        run_rows(lanes[std::size_t(lane)], source, target, begin, end);
        lanes[std::size_t(lane)].flush(target);
    });
}

void ResampleScratch::State::run_rows(Lane& lane, const Picture& source, const RowTarget& target, int begin,
                                      int end) const {
    const bool across = width != source_width;
    const bool down = height != source_height;
    const std::size_t row_floats = std::size_t(source_width) * 4;
    float* lines[max_group];
    float* filtered[max_group];
    for (int r = 0; r < max_group; ++r) {
        lines[r] = lane.lines.data() + row_floats * std::size_t(r);
        filtered[r] = lane.filtered.data() + std::size_t(width) * 4 * std::size_t(r);
    }
    float* const across_in = lane.across_in;
    float* const across_out = lane.across_out;

    // Finished rows y .. y + count - 1 go out through to_words(words) or
    // to_bytes(bytes), which are given where each row goes.
    const auto emit = [&](int y, int count, const auto& to_words, const auto& to_bytes) {
        std::uint32_t* words[max_group];
        if (target.draw != nullptr) {
            if (lane.stripe_count + count > target.stripe_rows) {
                lane.flush(target);
            }
            if (lane.stripe_count == 0) {
                lane.stripe_first = y;
            }
            for (int r = 0; r < count; ++r) {
                words[r] = lane.stripe.data() + std::size_t(lane.stripe_count + r) * std::size_t(width);
            }
            to_words(words);
            lane.stripe_count += count;
            if (lane.stripe_count == target.stripe_rows) {
                lane.flush(target);
            }
        } else if (target.argb == nullptr) {
            std::uint8_t* bytes[max_group];
            for (int r = 0; r < count; ++r) {
                bytes[r] = target.rgba + std::size_t(y + r) * std::size_t(width) * 4;
            }
            to_bytes(bytes);
        } else {
            for (int r = 0; r < count; ++r) {
                words[r] = target.argb + std::ptrdiff_t(y + r) * target.stride;
            }
            to_words(words);
        }
    };
    // Rows each on their own, or four filtered across and still side by side.
    const auto emit_rows = [&](int y, int count, float* const* rows) {
        emit(
            y, count,
            [&](std::uint32_t* const* words) {
                for (int r = 0; r < count; ++r) {
                    unpremultiply_argb_row(rows[r], words[r], width);
                }
            },
            [&](std::uint8_t* const* bytes) {
                for (int r = 0; r < count; ++r) {
                    unpremultiply_row(rows[r], bytes[r], width);
                }
            });
    };
    const auto emit_side_by_side = [&](int y, int count) {
        emit(
            y, count,
            [&](std::uint32_t* const* words) { unpremultiply_argb_interleaved(across_out, count, words, width); },
            [&](std::uint8_t* const* bytes) { unpremultiply_interleaved(across_out, count, bytes, width); });
    };
    // The first `count` of four source-wide rows, filtered into across_out;
    // rows beyond `count` stand in for the missing ones and are not used.
    const auto filter_across = [&](float* const* in, int count) {
        const float* rows[max_group];
        for (int r = 0; r < max_group; ++r) {
            rows[r] = in[std::min(r, count - 1)];
        }
        interleave_rows(rows, across_in, source_width);
        filter_interleaved(across_in, horizontal.first.data(), horizontal.weights.data(), horizontal.taps, across_out,
                           width);
    };

    if (!down) {
        for (int y = begin; y < end; y += max_group) {
            const int count = std::min(max_group, end - y);
            for (int r = 0; r < count; ++r) {
                premultiply_floats(source.pixel(0, y + r), lines[r], source_width);
            }
            filter_across(lines, count);
            emit_side_by_side(y, count);
        }
        return;
    }

    // Source rows in the ring: premultiplied, and filtered across unless that
    // comes after the vertical pass. Row j lives in slot j % ring_rows.
    const bool filter_before = across && !vertical_first;
    const std::size_t slot_values = std::size_t(filter_before ? width : source_width) * 4;
    const int ring_rows = lane.ring_rows;
    const int taps = vertical.taps;
    float* const* sums = filter_before ? filtered : lines;
    int& loaded_from = lane.loaded_from;
    int& loaded_to = lane.loaded_to;
    const auto down_rows = [&](auto* ring, auto& pointers) {
        const auto slot = [&](int j) { return ring + std::size_t(j % ring_rows) * slot_values; };
        const auto load = [&](int from, int to) {
            if constexpr (std::is_same_v<decltype(ring), float*>) {
                for (int j = from; j < to; j += max_group) {
                    const int count = std::min(max_group, to - j);
                    float* slots[max_group];
                    for (int r = 0; r < max_group; ++r) {
                        slots[r] = r < count ? slot(j + r) : filtered[r];
                    }
                    for (int r = 0; r < count; ++r) {
                        premultiply_floats(source.pixel(0, j + r), lines[r], source_width);
                    }
                    filter_across(lines, count);
                    deinterleave_rows(across_out, slots, width);
                }
            } else {
                for (int j = from; j < to; ++j) {
                    premultiply_words(source.pixel(0, j), slot(j), source_width);
                }
            }
        };
        for (int y = begin; y < end;) {
            int count = std::min(max_group, end - y);
            const int first = vertical.first[std::size_t(y)];
            int rows = vertical.first[std::size_t(y + count - 1)] + taps - first;
            if (rows > ring_rows) {
                count = 1;
                rows = taps;
            }
            if (rows <= ring_rows) {
                if (loaded_to <= first || loaded_from > first) {
                    loaded_from = loaded_to = first;
                }
                const int ahead = filter_before ? std::min({first + rows + max_group - 1, source_height,
                                                            first + ring_rows})
                                                : first + rows;
                if (loaded_to < first + rows) {
                    load(loaded_to, ahead);
                    loaded_to = ahead;
                }
                loaded_from = std::max(loaded_from, loaded_to - ring_rows);
                std::fill_n(lane.weights.begin(), rows * count, 0.0f);
                for (int r = 0; r < count; ++r) {
                    const int offset = vertical.first[std::size_t(y + r)] - first;
                    std::copy_n(vertical.weights.begin() + std::ptrdiff_t(y + r) * taps, taps,
                                lane.weights.begin() + std::ptrdiff_t(r) * rows + offset);
                }
                for (int k = 0; k < rows; ++k) {
                    pointers[std::size_t(k)] = slot(first + k);
                }
                // The source rows that the next group loads are fetched
                // meanwhile, so that loading them finds them in cache.
                Warm warm;
                if (y + count < end) {
                    const int next_y = std::min(y + count + max_group, end) - 1;
                    const int next_to = std::min(vertical.first[std::size_t(next_y)] + taps + max_group, source_height);
                    if (next_to > loaded_to) {
                        warm.from = source.pixel(0, loaded_to);
                        warm.bytes = std::size_t(next_to - loaded_to) * std::size_t(source_width) * 4;
                    }
                }
                if constexpr (std::is_same_v<decltype(ring), std::uint16_t*>) {
                    if (across) {
                        // Straight into the layout of the horizontal filter.
                        combine_rows_side_by_side(pointers.data(), rows, lane.weights.data(), count, across_in,
                                                  int(slot_values), warm);
                        filter_interleaved(across_in, horizontal.first.data(), horizontal.weights.data(),
                                           horizontal.taps, across_out, width);
                        emit_side_by_side(y, count);
                        y += count;
                        continue;
                    }
                }
                combine_rows(pointers.data(), rows, lane.weights.data(), count, sums, int(slot_values), false, warm);
            } else {
                // A window longer than the ring is summed a ring at a time.
                const float* weights = vertical.weights.data() + std::size_t(y) * std::size_t(taps);
                for (int k0 = 0; k0 < taps; k0 += ring_rows) {
                    const int chunk = std::min(ring_rows, taps - k0);
                    load(first + k0, first + k0 + chunk);
                    for (int k = 0; k < chunk; ++k) {
                        pointers[std::size_t(k)] = slot(first + k0 + k);
                    }
                    combine_rows(pointers.data(), chunk, weights + k0, 1, sums, int(slot_values), k0 > 0);
                }
                loaded_from = loaded_to = 0;
            }
            if (across && vertical_first) {
                filter_across(lines, count);
                emit_side_by_side(y, count);
            } else {
                emit_rows(y, count, across ? filtered : lines);
            }
            y += count;
        }
    };
    if (filter_before) {
        down_rows(lane.ring.data(), lane.rows);
    } else {
        down_rows(lane.word_ring.data(), lane.word_rows);
    }
}

ResampleScratch::ResampleScratch() : state_(std::make_unique<State>()) {}
ResampleScratch::~ResampleScratch() = default;
ResampleScratch::ResampleScratch(ResampleScratch&&) noexcept = default;
ResampleScratch& ResampleScratch::operator=(ResampleScratch&&) noexcept = default;

void resample(const Picture& source, int width, int height, ResampleScratch& scratch, Picture& out) {
    check_sizes(source, width, height);
    if (width == source.width && height == source.height) {
        out = source;
        return;
    }
    PictureWriter pixels(width, height);
    scratch.state_->plan(source.width, source.height, width, height);
    scratch.state_->run(source, RowTarget{pixels.data(), nullptr, 0});
    out = std::move(pixels);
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

void resample_argb32_stripes(const Picture& source, int width, int height, int stripe_rows, ResampleScratch& scratch,
                             const StripeDraw& draw) {
    check_sizes(source, width, height);
    ResampleScratch::State& state = *scratch.state_;
    const RowTarget target{nullptr, nullptr, 0, &draw, stripe_rows};
    if (width != source.width || height != source.height) {
        state.plan(source.width, source.height, width, height);
        state.run(source, target);
        return;
    }
    state.make_lanes(target, width);
    const int stripes = (height + stripe_rows - 1) / stripe_rows;
    split_rows(stripes, std::int64_t{width} * height, [&](int lane, int begin, int end) {
        std::uint32_t* rows = state.lanes[std::size_t(lane)].stripe.data();
        for (int stripe = begin; stripe < end; ++stripe) {
            const int first = stripe * stripe_rows;
            const int count = std::min(stripe_rows, height - first);
            for (int r = 0; r < count; ++r) {
                premultiply_argb_row(source.pixel(0, first + r), rows + std::size_t(r) * std::size_t(width), width);
            }
            draw(rows, first, count);
        }
    });
}

Picture resample(const Picture& source, int width, int height) {
    thread_local ResampleScratch scratch;
    Picture out;
    resample(source, width, height, scratch, out);
    return out;
}

}  // namespace cobble
