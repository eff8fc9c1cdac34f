// Resampling, from a straight RGBA source to rows handed to a sink.
//
// The pipeline, in the order the data flows:
//
//  1. Plan (State::plan). From the whole source and target sizes: whether
//     each axis is filtered at all, and which pass goes first (the one that
//     leaves the cheaper second pass). Then, for the window of target pixels
//     to make, the Lanczos weights of its columns and rows (exactly those of
//     the whole table, for those indices only) and the reach: the source
//     rectangle they read. Everything after works inside the reach and the
//     window, as if they were the whole pictures.
//
//  2. Passes (one function per pass order, each over a range of window rows,
//     the ranges split over the cores):
//     - across_only: the height stays; each source row is premultiplied into
//       floats, four rows are laid side by side and filtered across.
//     - columns_first: each group of four target rows is summed down
//       straight from the source rows its windows cover, premultiplied as
//       they are read (no copy of the source is made, so each source pixel
//       travels from memory once), into the side-by-side layout of the
//       horizontal filter when the width changes too, and then a tile of
//       columns at a time (down_then_across), each tile summed down,
//       filtered across and handed on while it is in the first-level cache.
//     - rows_first: source rows are filtered across first, four at a time,
//       and wait in a ring as floats; each group of target rows is summed
//       down from them. A vertical window longer than the ring (an extreme
//       shrink) is summed a ring at a time, one target row at a time.
//
//  3. Sink. Finished rows, still premultiplied floats, are divided back and
//     rounded to straight bytes, or to premultiplied words for the display,
//     and handed to the RowSink, which writes them to a picture or turns them
//     (see render.cpp). The sink also says which columns of each row it reads:
//     a turned region needs a slanted band of each row, and the passes that
//     lay rows side by side compute only the columns a group of rows needs
//     and only the source columns those read.
//
// Every sum adds its products in the order of the taps with the same
// instructions, whatever the window, the grouping of rows or the split over
// the cores, so a window's pixels are those of the whole picture bit for bit.

#include "picture/resample.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/filter_weights.h"
#include "picture/premultiply_rows.h"
#include "picture/resample_rows.h"
#include "picture/size_limits.h"
#include "picture/worker_pool.h"

namespace cobble {

namespace {

void check_sizes(const Picture& source, int width, int height, bool whole) {
    if (source.width < 1 || source.height < 1) {
        throw std::invalid_argument("resample: the source picture is empty (" +
                                    size_text(source.width, source.height) + ")");
    }
    const bool within = whole ? within_size_limits(width, height) : within_draw_limits(width, height);
    if (width < 1 || height < 1 || !within) {
        throw std::invalid_argument("resample: cannot resample " + size_text(source.width, source.height) +
                                    " to " + size_text(width, height) + ": the target must be at least " +
                                    size_text(1, 1) + " and at most " +
                                    (whole ? size_limits_text() : draw_limits_text()));
    }
}

// A ring of rows is capped, so that an extreme shrink does not hold thousands
// of rows; windows longer than the ring are summed a ring at a time.
constexpr std::size_t ring_budget_bytes = std::size_t{32} << 20;

constexpr std::size_t line_floats = 64 / sizeof(float);

// Target columns summed down, filtered across and divided back a tile at a
// time, so that the tile's four rows side by side stay in the first-level
// cache from one step to the next.
constexpr int tile_columns = 128;

// Room for `floats` floats at a cache line's start in `buffer`.
float* aligned(std::vector<float>& buffer, std::size_t floats) {
    buffer.resize(floats + line_floats);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    return buffer.data() + (-address / sizeof(float)) % line_floats;
}

// The source pixels that target pixels from .. to - 1 read along an axis.
void reach_of(const FilterWeights& table, bool filtered, int from, int to, int& begin, int& end) {
    if (!filtered) {
        begin = from;
        end = to;
        return;
    }
    begin = table.first.front();
    end = table.first.back() + table.taps;
}

}  // namespace

struct ResampleScratch::State {
    // The plan.
    int source_width = 0, source_height = 0, width = 0, height = 0;  // the whole pictures
    Rect window;  // the target pixels to make
    Rect reach;   // the source pixels they read
    bool across = false;
    bool down = false;
    bool vertical_first = false;
    // Of the window's columns and rows, `first` counted from the reach's corner.
    FilterWeights horizontal;
    FilterWeights vertical;
    int span = 0;  // the most source rows a group of target rows reads
    int tile_reach = 0;  // the most source columns a tile of target columns reads
    std::int64_t work = 0;

    // The buffers of one thread.
    struct Lane {
        // Source rows filtered across, on their way through the vertical pass
        // when that comes second.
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
        // The same for one tile of columns, summed down from source rows.
        std::vector<float> tile_in_buffer;
        std::vector<float> tile_out_buffer;
        float* tile_in = nullptr;
        float* tile_out = nullptr;
        std::vector<const float*> rows;
        std::vector<const std::uint8_t*> source_rows;
        std::vector<const std::uint8_t*> tile_rows;
        std::vector<float> weights;

        float* line(int r) { return lines.data() + std::size_t(r) * (lines.size() / max_group); }
        float* filtered_row(int r) { return filtered.data() + std::size_t(r) * (filtered.size() / max_group); }
    };
    std::vector<Lane> lanes;

    void plan(int new_source_width, int new_source_height, int new_width, int new_height, const Rect& new_window);
    void make_lanes();
    void run(const Picture& source, RowSink& sink);

private:
    const std::uint8_t* source_row(const Picture& source, int j) const {
        return source.pixel(reach.left, reach.top + j);
    }
    void copy_rows(const Picture& source, RowSink& sink, int lane, int begin, int end);
    // The passes, one function per order, over window rows begin .. end - 1.
    void across_only(Lane& lane, const Picture& source, RowSink& sink, int index, int begin, int end) const;
    void columns_first(Lane& lane, const Picture& source, RowSink& sink, int index, int begin, int end) const;
    void rows_first(Lane& lane, const Picture& source, RowSink& sink, int index, int begin, int end) const;
    void group_weights(Lane& lane, int y, int count, int rows) const;

    void down_then_across(Lane& lane, int rows, int count, RowSink::Columns columns, RowSink& sink, int index,
                          int y) const;
    void filter_across(Lane& lane, float* const* in, int count, RowSink::Columns columns) const;
    void filter_side_by_side(Lane& lane, RowSink::Columns columns) const;
    RowSink::Columns needed(const RowSink& sink, int y, int count) const;
    RowSink::Columns source_columns(RowSink::Columns columns) const;
    void load_filtered(Lane& lane, const Picture& source, int from, int to) const;
    void emit_rows(RowSink& sink, int index, int y, int count, float* const* rows) const;
    void emit_side_by_side(RowSink& sink, int index, int y, int count, const float* side,
                           RowSink::Columns columns) const;
    static void divide_side_by_side(RowSink::Form form, const float* side, int count, std::uint8_t* const* out,
                                    int from, int pixels);
};

void ResampleScratch::State::plan(int new_source_width, int new_source_height, int new_width, int new_height,
                                  const Rect& new_window) {
    if (new_source_width == source_width && new_source_height == source_height && new_width == width &&
        new_height == height && new_window == window) {
        return;
    }
    source_width = new_source_width;
    source_height = new_source_height;
    width = new_width;
    height = new_height;
    window = new_window;
    across = width != source_width;
    down = height != source_height;

    // Filter first along the axis that leaves the cheaper second pass, judged
    // from the whole pictures, so that every window of them takes the same
    // order. Both passes cost alike per pixel and tap, as each multiplies
    // whole vectors by one weight at a time. On a tie the vertical pass goes
    // first: it hands its rows to the horizontal one already side by side,
    // where the other order must lay them side by side and back.
    const int h_taps = across ? lanczos_taps(source_width, width) : 0;
    const int v_taps = down ? lanczos_taps(source_height, height) : 0;
    const double rows_first = double(source_height) * width * h_taps + double(height) * width * v_taps;
    const double columns_first = double(height) * source_width * v_taps + double(height) * width * h_taps;
    vertical_first = columns_first <= rows_first;

    const int right = window.left + window.width;
    const int bottom = window.top + window.height;
    if (across) {
        lanczos_weights(source_width, width, window.left, right, horizontal);
    }
    if (down) {
        lanczos_weights(source_height, height, window.top, bottom, vertical);
    }
    int left = 0, reach_right = 0, top = 0, reach_bottom = 0;
    reach_of(horizontal, across, window.left, right, left, reach_right);
    reach_of(vertical, down, window.top, bottom, top, reach_bottom);
    reach = {left, top, reach_right - left, reach_bottom - top};
    for (int& first : horizontal.first) {
        first -= reach.left;
    }
    for (int& first : vertical.first) {
        first -= reach.top;
    }

    span = 0;
    for (int y = 0; down && y < window.height; ++y) {
        const int last = std::min(y + max_group, window.height) - 1;
        span = std::max(span, vertical.first[std::size_t(last)] + vertical.taps - vertical.first[std::size_t(y)]);
    }
    tile_reach = 0;
    for (int x = 0; across && x < window.width; ++x) {
        const int last = std::min(x + tile_columns, window.width) - 1;
        tile_reach =
            std::max(tile_reach, horizontal.first[std::size_t(last)] + horizontal.taps - horizontal.first[std::size_t(x)]);
    }
    const double window_rows_first = double(reach.height) * window.width * h_taps +
                                     double(window.height) * window.width * v_taps;
    const double window_columns_first = double(window.height) * reach.width * v_taps +
                                        double(window.height) * window.width * h_taps;
    work = std::int64_t(vertical_first ? window_columns_first : window_rows_first) +
           std::int64_t{reach.width} * reach.height;
}

void ResampleScratch::State::make_lanes() {
    lanes.resize(std::size_t(WorkerPool::shared().width()));
    const std::size_t row_floats = std::size_t(reach.width) * 4;
    // Rows filtered across before the vertical pass wait in a ring, loaded a
    // group at a time, up to max_group - 1 rows ahead of the window. The
    // vertical-first pass reads the source rows themselves.
    const bool filter_before = across && down && !vertical_first;
    const std::size_t slot_values = std::size_t(window.width) * 4;
    const std::size_t slot_bytes = slot_values * sizeof(float);
    const int ring_rows =
        filter_before ? std::min(span + max_group - 1, int(std::max<std::size_t>(ring_budget_bytes / slot_bytes, 2)))
                      : 0;
    // The vertical-first pass filters across a tile at a time; the others
    // whole rows side by side.
    const bool tiled = across && down && vertical_first;
    const bool whole_rows = across && !tiled;
    for (Lane& lane : lanes) {
        lane.lines.resize(row_floats * max_group);
        lane.filtered.resize(std::size_t(window.width) * 4 * max_group);
        lane.across_in = aligned(lane.across_in_buffer, whole_rows ? row_floats * 4 : 0);
        lane.across_out = aligned(lane.across_out_buffer, whole_rows ? std::size_t(window.width) * 16 : 0);
        lane.tile_in = aligned(lane.tile_in_buffer, tiled ? std::size_t(tile_reach) * 16 : 0);
        lane.tile_out = aligned(lane.tile_out_buffer, tiled ? std::size_t(tile_columns) * 16 : 0);
        lane.tile_rows.resize(std::size_t(span));
        lane.ring_rows = ring_rows;
        lane.loaded_from = lane.loaded_to = 0;
        lane.ring.resize(std::size_t(ring_rows) * slot_values);
        lane.rows.resize(std::size_t(span));
        lane.source_rows.resize(std::size_t(span));
        lane.weights.resize(std::size_t(span * max_group));
    }
}

void ResampleScratch::State::run(const Picture& source, RowSink& sink) {
    if (!across && !down) {
        split_rows(window.height, std::int64_t{window.width} * window.height,
                   [&](int lane, int begin, int end) { copy_rows(source, sink, lane, begin, end); });
        return;
    }
    make_lanes();
    split_rows(window.height, work, [&](int index, int begin, int end) {
        Lane& lane = lanes[std::size_t(index)];
        if (!down) {
            across_only(lane, source, sink, index, begin, end);
        } else if (across && !vertical_first) {
            rows_first(lane, source, sink, index, begin, end);
        } else {
            columns_first(lane, source, sink, index, begin, end);
        }
        sink.run_done(index);
    });
}

// Neither axis changes: the window's pixels as they are.
void ResampleScratch::State::copy_rows(const Picture& source, RowSink& sink, int lane, int begin, int end) {
    for (int y = begin; y < end; ++y) {
        std::uint8_t* row = nullptr;
        sink.rows(lane, y, 1, &row);
        if (sink.form == RowSink::Form::straight_rgba) {
            std::memcpy(row, source_row(source, y), std::size_t(window.width) * 4);
        } else {
            premultiply_argb_row(source_row(source, y), reinterpret_cast<std::uint32_t*>(row), window.width);
        }
        sink.written(lane, y, 1);
    }
    sink.run_done(lane);
}

// The target columns that the sink needs of rows y .. y + count - 1, and the
// source columns whose sums those read.
RowSink::Columns ResampleScratch::State::needed(const RowSink& sink, int y, int count) const {
    RowSink::Columns all{window.width, 0};
    for (int r = 0; r < count; ++r) {
        const RowSink::Columns c = sink.needed(y + r);
        if (c.from < c.to) {
            all = {std::min(all.from, std::max(c.from, 0)), std::max(all.to, std::min(c.to, window.width))};
        }
    }
    return all.from < all.to ? all : RowSink::Columns{0, 0};
}

RowSink::Columns ResampleScratch::State::source_columns(RowSink::Columns columns) const {
    if (columns.from >= columns.to) {
        return {0, 0};
    }
    return {horizontal.first[std::size_t(columns.from)],
            horizontal.first[std::size_t(columns.to - 1)] + horizontal.taps};
}

// Target `columns` of the first `count` of four source-wide rows, filtered
// across into across_out; rows beyond `count` stand in for the missing ones
// and are not used.
void ResampleScratch::State::filter_across(Lane& lane, float* const* in, int count,
                                           RowSink::Columns columns) const {
    const RowSink::Columns reads = source_columns(columns);
    const float* rows[max_group];
    for (int r = 0; r < max_group; ++r) {
        rows[r] = in[std::min(r, count - 1)] + std::size_t(reads.from) * 4;
    }
    interleave_rows(rows, lane.across_in + std::size_t(reads.from) * 16, reads.to - reads.from);
    filter_side_by_side(lane, columns);
}

// Target `columns` of the four rows side by side in across_in, filtered
// across into across_out.
void ResampleScratch::State::filter_side_by_side(Lane& lane, RowSink::Columns columns) const {
    const float* weights = horizontal.weights.data() + std::size_t(columns.from) * std::size_t(horizontal.taps);
    filter_interleaved(lane.across_in, 0, horizontal.first.data() + columns.from, weights, horizontal.taps,
                       lane.across_out + std::size_t(columns.from) * 16, columns.to - columns.from);
}

// Target `columns` of `count` rows, from the `rows` word rows that
// lane.source_rows points at: summed down four rows side by side, filtered
// across and handed to the sink, a tile of columns at a time. The source
// columns that a tile shares with the one before it are kept, not summed
// again: a column's sums do not depend on where it lies in the tile.
void ResampleScratch::State::down_then_across(Lane& lane, int rows, int count, RowSink::Columns columns,
                                              RowSink& sink, int index, int y) const {
    std::uint8_t* out[max_group];
    sink.rows(index, y, count, out);
    const int tiles = (columns.to - columns.from + tile_columns - 1) / tile_columns;
    int held_from = 0;  // the tile's buffer holds source columns held_from .. held_to - 1
    int held_to = 0;
    for (int t = 0; t < tiles; ++t) {
        const RowSink::Columns tile{columns.from + t * tile_columns,
                                    std::min(columns.from + (t + 1) * tile_columns, columns.to)};
        const RowSink::Columns reads = source_columns(tile);
        int start = reads.from;
        if (reads.from >= held_from && reads.from < held_to) {
            std::memmove(lane.tile_in, lane.tile_in + std::size_t(reads.from - held_from) * 16,
                         std::size_t(held_to - reads.from) * 16 * sizeof(float));
            start = held_to;
        }
        for (int k = 0; k < rows; ++k) {
            lane.tile_rows[std::size_t(k)] = lane.source_rows[std::size_t(k)] + std::size_t(start) * 4;
        }
        combine_rows_side_by_side(lane.tile_rows.data(), rows, lane.weights.data(), count,
                                  lane.tile_in + std::size_t(start - reads.from) * 16, (reads.to - start) * 4);
        held_from = reads.from;
        held_to = reads.to;
        const float* weights = horizontal.weights.data() + std::size_t(tile.from) * std::size_t(horizontal.taps);
        filter_interleaved(lane.tile_in, reads.from, horizontal.first.data() + tile.from, weights, horizontal.taps,
                           lane.tile_out, tile.to - tile.from);
        divide_side_by_side(sink.form, lane.tile_out, count, out, tile.from, tile.to - tile.from);
    }
    sink.written(index, y, count);
}

void ResampleScratch::State::emit_rows(RowSink& sink, int index, int y, int count, float* const* rows) const {
    std::uint8_t* out[max_group];
    sink.rows(index, y, count, out);
    for (int r = 0; r < count; ++r) {
        if (sink.form == RowSink::Form::straight_rgba) {
            unpremultiply_row(rows[r], out[r], window.width);
        } else {
            unpremultiply_argb_row(rows[r], reinterpret_cast<std::uint32_t*>(out[r]), window.width);
        }
    }
    sink.written(index, y, count);
}

void ResampleScratch::State::emit_side_by_side(RowSink& sink, int index, int y, int count, const float* side,
                                               RowSink::Columns columns) const {
    std::uint8_t* out[max_group];
    sink.rows(index, y, count, out);
    divide_side_by_side(sink.form, side + std::size_t(columns.from) * 16, count, out, columns.from,
                        columns.to - columns.from);
    sink.written(index, y, count);
}

// `pixels` pixels of `count` rows side by side, divided back into the sink's
// rows `out` from column `from` on.
void ResampleScratch::State::divide_side_by_side(RowSink::Form form, const float* side, int count,
                                                 std::uint8_t* const* out, int from, int pixels) {
    std::uint32_t* words[max_group];
    for (int r = 0; r < count; ++r) {
        words[r] = reinterpret_cast<std::uint32_t*>(out[r]) + from;
    }
    if (form == RowSink::Form::straight_rgba) {
        std::uint8_t* bytes[max_group];
        for (int r = 0; r < count; ++r) {
            bytes[r] = reinterpret_cast<std::uint8_t*>(words[r]);
        }
        unpremultiply_interleaved(side, count, bytes, pixels);
    } else {
        unpremultiply_argb_interleaved(side, count, words, pixels);
    }
}

void ResampleScratch::State::across_only(Lane& lane, const Picture& source, RowSink& sink, int index, int begin,
                                         int end) const {
    float* lines[max_group];
    for (int r = 0; r < max_group; ++r) {
        lines[r] = lane.line(r);
    }
    for (int y = begin; y < end; y += max_group) {
        const int count = std::min(max_group, end - y);
        const RowSink::Columns columns = needed(sink, y, count);
        const RowSink::Columns reads = source_columns(columns);
        for (int r = 0; r < count; ++r) {
            premultiply_floats(source_row(source, y + r) + std::size_t(reads.from) * 4,
                               lines[r] + std::size_t(reads.from) * 4, reads.to - reads.from);
        }
        filter_across(lane, lines, count, columns);
        emit_side_by_side(sink, index, y, count, lane.across_out, columns);
    }
}

// Source rows from .. to - 1 filtered across, four at a time, into the
// ring, row j in slot j % ring_rows.
void ResampleScratch::State::load_filtered(Lane& lane, const Picture& source, int from, int to) const {
    const std::size_t slot_values = std::size_t(window.width) * 4;
    float* lines[max_group];
    for (int r = 0; r < max_group; ++r) {
        lines[r] = lane.line(r);
    }
    for (int j = from; j < to; j += max_group) {
        const int count = std::min(max_group, to - j);
        float* slots[max_group];
        for (int r = 0; r < max_group; ++r) {
            slots[r] = r < count ? lane.ring.data() + std::size_t((j + r) % lane.ring_rows) * slot_values
                                 : lane.filtered_row(r);
        }
        for (int r = 0; r < count; ++r) {
            premultiply_floats(source_row(source, j + r), lines[r], reach.width);
        }
        filter_across(lane, lines, count, {0, window.width});
        deinterleave_rows(lane.across_out, slots, window.width);
    }
}

// The weights of `count` target rows from y on over the `rows` source rows
// their windows cover together, zero outside each row's own window.
void ResampleScratch::State::group_weights(Lane& lane, int y, int count, int rows) const {
    const int taps = vertical.taps;
    const int first = vertical.first[std::size_t(y)];
    std::fill_n(lane.weights.begin(), rows * count, 0.0f);
    for (int r = 0; r < count; ++r) {
        const int offset = vertical.first[std::size_t(y + r)] - first;
        std::copy_n(vertical.weights.begin() + std::ptrdiff_t(y + r) * taps, taps,
                    lane.weights.begin() + std::ptrdiff_t(r) * rows + offset);
    }
}

// The vertical pass first, straight from the source rows, premultiplied as
// they are read; then, when the width changes, the horizontal one a tile at
// a time.
void ResampleScratch::State::columns_first(Lane& lane, const Picture& source, RowSink& sink, int index, int begin,
                                           int end) const {
    float* sums[max_group];
    for (int r = 0; r < max_group; ++r) {
        sums[r] = lane.line(r);
    }
    for (int y = begin; y < end; y += max_group) {
        const int count = std::min(max_group, end - y);
        const int first = vertical.first[std::size_t(y)];
        const int rows = vertical.first[std::size_t(y + count - 1)] + vertical.taps - first;
        group_weights(lane, y, count, rows);
        for (int k = 0; k < rows; ++k) {
            lane.source_rows[std::size_t(k)] = source_row(source, first + k);
        }
        if (across) {
            down_then_across(lane, rows, count, needed(sink, y, count), sink, index, y);
        } else {
            combine_rows(lane.source_rows.data(), rows, lane.weights.data(), count, sums, reach.width * 4, false);
            emit_rows(sink, index, y, count, sums);
        }
    }
}

// The horizontal pass first, into the ring, then the vertical one from it.
void ResampleScratch::State::rows_first(Lane& lane, const Picture& source, RowSink& sink, int index, int begin,
                                        int end) const {
    const std::size_t slot_values = std::size_t(window.width) * 4;
    const auto slot = [&](int j) { return lane.ring.data() + std::size_t(j % lane.ring_rows) * slot_values; };
    float* sums[max_group];
    for (int r = 0; r < max_group; ++r) {
        sums[r] = lane.filtered_row(r);
    }
    const int ring_rows = lane.ring_rows;
    const int taps = vertical.taps;
    int& loaded_from = lane.loaded_from;
    int& loaded_to = lane.loaded_to;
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
            const int ahead = std::min({first + rows + max_group - 1, reach.height, first + ring_rows});
            if (loaded_to < first + rows) {
                load_filtered(lane, source, loaded_to, ahead);
                loaded_to = ahead;
            }
            loaded_from = std::max(loaded_from, loaded_to - ring_rows);
            group_weights(lane, y, count, rows);
            for (int k = 0; k < rows; ++k) {
                lane.rows[std::size_t(k)] = slot(first + k);
            }
            // The source rows that the next group loads are fetched
            // meanwhile, so that loading them finds them in cache.
            Warm warm;
            if (y + count < end) {
                const int next_y = std::min(y + count + max_group, end) - 1;
                const int next_to = std::min(vertical.first[std::size_t(next_y)] + taps + max_group, reach.height);
                if (next_to > loaded_to) {
                    warm.from = source_row(source, loaded_to);
                    warm.bytes = std::size_t(next_to - loaded_to) * std::size_t(source.width) * 4;
                }
            }
            combine_rows(lane.rows.data(), rows, lane.weights.data(), count, sums, int(slot_values), false, warm);
        } else {
            // A window longer than the ring is summed a ring at a time.
            const float* weights = vertical.weights.data() + std::size_t(y) * std::size_t(taps);
            for (int k0 = 0; k0 < taps; k0 += ring_rows) {
                const int chunk = std::min(ring_rows, taps - k0);
                load_filtered(lane, source, first + k0, first + k0 + chunk);
                for (int k = 0; k < chunk; ++k) {
                    lane.rows[std::size_t(k)] = slot(first + k0 + k);
                }
                combine_rows(lane.rows.data(), chunk, weights + k0, 1, sums, int(slot_values), k0 > 0);
            }
            loaded_from = loaded_to = 0;
        }
        emit_rows(sink, index, y, count, sums);
        y += count;
    }
}

ResampleScratch::ResampleScratch() : state_(std::make_unique<State>()) {}
ResampleScratch::~ResampleScratch() = default;
ResampleScratch::ResampleScratch(ResampleScratch&&) noexcept = default;
ResampleScratch& ResampleScratch::operator=(ResampleScratch&&) noexcept = default;

// The one way into the state, for the functions below.
class Resampling {
public:
    static void run(const Picture& source, int width, int height, const Rect& window, ResampleScratch& scratch,
                    RowSink& sink) {
        if (window.empty()) {
            return;
        }
        scratch.state_->plan(source.width, source.height, width, height, window);
        scratch.state_->run(source, sink);
    }
};

namespace {

// Rows straight into a picture of the window's size.
class PictureSink final : public RowSink {
public:
    explicit PictureSink(PictureWriter& out) : RowSink(Form::straight_rgba), out_(out) {}
    void rows(int, int y, int count, std::uint8_t** rows) override {
        for (int r = 0; r < count; ++r) {
            rows[r] = out_.pixel(0, y + r);
        }
    }
    void written(int, int, int) override {}
    void run_done(int) override {}
    Columns needed(int) const override { return {0, out_.width}; }

private:
    PictureWriter& out_;
};

}  // namespace

void resample(const Picture& source, int width, int height, ResampleScratch& scratch, Picture& out) {
    check_sizes(source, width, height, true);
    if (width == source.width && height == source.height) {
        out = source;
        return;
    }
    PictureWriter pixels(width, height);
    PictureSink sink(pixels);
    Resampling::run(source, width, height, Rect{0, 0, width, height}, scratch, sink);
    out = std::move(pixels);
}

void resample_window(const Picture& source, int width, int height, const Rect& window, ResampleScratch& scratch,
                     RowSink& sink) {
    check_sizes(source, width, height, false);
    Resampling::run(source, width, height, window, scratch, sink);
}

Picture resample(const Picture& source, int width, int height) {
    thread_local ResampleScratch scratch;
    Picture out;
    resample(source, width, height, scratch, out);
    return out;
}

}  // namespace cobble
