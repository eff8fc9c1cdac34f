// The passes of a resample, one function per PassOrder over a range of window
// rows, and the steps they share. See resample.cpp for the whole pipeline.

#include "render/resample_passes.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "pixels/look_rows.h"
#include "pixels/premultiply_rows.h"
#include "pixels/resample_rows.h"
#include "pixels/row_pairs.h"
#include "pixels/side_by_side.h"
#include "pixels/side_by_side_rows.h"

namespace cobble {

namespace {

// Row j of the reach, from its left edge.
const std::uint8_t* source_row(const PassWork& work, int j) {
    return work.source.pixel(work.plan.reach.left, work.plan.reach.top + j);
}

// Columns from .. to - 1 of the `rows` source rows `sources`, handed to
// read(looked, at, n) for columns at .. at + n - 1, each of `looked` pointing
// at column `at` of its row: the source rows themselves when the look
// changes nothing, else looked_columns of each at a time through the look,
// in the worker's own buffer.
template <typename Read>
void looked_runs(const PassWork& work, const std::uint8_t* const* sources, int rows, int from, int to,
                 const std::uint8_t** looked, Read read) {
    const bool identity = work.look.identity();
    const int run = identity ? std::max(to - from, 1) : looked_columns;
    const std::size_t stride = std::size_t(looked_columns) * 4;
    for (int at = from; at < to; at += run) {
        const int n = std::min(run, to - at);
        for (int k = 0; k < rows; ++k) {
            looked[k] = sources[k] + std::size_t(at) * 4;
        }
        if (!identity) {
            std::uint8_t* own = work.buffers.looked.data();
            look_rows(work.look, looked, rows, own, stride, std::size_t(n));
            for (int k = 0; k < rows; ++k) {
                looked[k] = own + std::size_t(k) * stride;
            }
        }
        read(looked, at, n);
    }
}

// The target columns that the sink needs of rows y .. y + count - 1.
RowSink::Columns needed(const PassWork& work, int y, int count) {
    const int width = work.plan.window.width;
    RowSink::Columns all{width, 0};
    for (int r = 0; r < count; ++r) {
        const RowSink::Columns c = work.sink.needed(y + r);
        if (c.from < c.to) {
            all = {std::min(all.from, std::max(c.from, 0)), std::max(all.to, std::min(c.to, width))};
        }
    }
    return all.from < all.to ? all : RowSink::Columns{0, 0};
}

// The source columns whose sums target `columns` read.
RowSink::Columns source_columns(const ResamplePlan& plan, RowSink::Columns columns) {
    if (columns.from >= columns.to) {
        return {0, 0};
    }
    return {plan.horizontal.first[std::size_t(columns.from)],
            plan.horizontal.first[std::size_t(columns.to - 1)] + plan.horizontal.taps};
}

// `pixels` pixels of `count` rows side by side, divided back into the sink's
// rows `out` from column `from` on.
void divide_side_by_side(RowSink::Form form, const std::int32_t* side, int count, std::uint8_t* const* out, int from,
                         int pixels) {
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

// Whole rows y .. y + count - 1, divided back and handed to the sink.
void emit_rows(const PassWork& work, int y, int count, std::int32_t* const* rows) {
    std::uint8_t* out[max_group];
    work.sink.rows(work.worker, y, count, out);
    for (int r = 0; r < count; ++r) {
        if (work.sink.form == RowSink::Form::straight_rgba) {
            unpremultiply_row(rows[r], out[r], work.plan.window.width);
        } else {
            unpremultiply_argb_row(rows[r], reinterpret_cast<std::uint32_t*>(out[r]), work.plan.window.width);
        }
    }
    work.sink.written(work.worker, y, count);
}

// Target `columns` of the `count` source rows from j on, laid side by side
// and filtered across into across_out; the last row stands in for the missing
// ones, whose sums are not used.
void filter_across(const PassWork& work, int j, int count, RowSink::Columns columns) {
    const FilterWeights& table = work.plan.horizontal;
    ResampleBuffers& buffers = work.buffers;
    const RowSink::Columns reads = source_columns(work.plan, columns);
    const std::uint8_t* rows[max_group];
    for (int r = 0; r < max_group; ++r) {
        rows[r] = source_row(work, j + std::min(r, count - 1));
    }
    const std::uint8_t* looked[max_group];
    looked_runs(work, rows, max_group, reads.from, reads.to, looked,
                [&](const std::uint8_t* const* pixels, int at, int n) {
                    interleave_rows(pixels, buffers.across_in + side_by_side_pixel(at, 0), n);
                });
    const std::uint32_t* pairs = table.pairs.data() + std::size_t(columns.from) * std::size_t(tap_pairs(table.taps));
    filter_interleaved(buffers.across_in, 0, table.first.data() + columns.from, pairs, table.taps,
                       buffers.across_out + side_by_side_pixel(columns.from, 0), columns.to - columns.from);
}

// The weights of `count` target rows from y on over the `rows` source rows
// their windows cover together, zero outside each row's own window, in pairs
// in buffers.pairs.
void group_weights(const PassWork& work, int y, int count, int rows) {
    const FilterWeights& table = work.plan.vertical;
    std::vector<std::int16_t>& weights = work.buffers.weights;
    const int first = table.first[std::size_t(y)];
    std::fill_n(weights.begin(), rows * count, std::int16_t{0});
    for (int r = 0; r < count; ++r) {
        const int offset = table.first[std::size_t(y) + std::size_t(r)] - first;
        std::copy_n(table.weights.begin() + (std::ptrdiff_t(y) + r) * table.taps, table.taps,
                    weights.begin() + std::ptrdiff_t(r) * rows + offset);
        weight_pairs(weights.data() + std::ptrdiff_t(r) * rows, rows,
                     work.buffers.pairs.data() + std::ptrdiff_t(r) * tap_pairs(rows));
    }
}

// A group of up to four target rows from y on, summed down from the source
// rows themselves: their weights, and the source rows they read in
// buffers.source_rows. Returns how many source rows that is.
int source_group(const PassWork& work, int y, int count) {
    const FilterWeights& table = work.plan.vertical;
    const int first = table.first[std::size_t(y)];
    const int rows = table.first[std::size_t(y + count - 1)] + table.taps - first;
    group_weights(work, y, count, rows);
    for (int k = 0; k < rows; ++k) {
        work.buffers.source_rows[std::size_t(k)] = source_row(work, first + k);
    }
    return rows;
}

// Target `columns` of `count` rows from y on, from the `rows` source rows of
// source_group(): summed down four rows side by side, filtered across and
// handed to the sink, a tile of columns at a time. The source columns that a
// tile shares with the one before it are kept, not summed again: a column's
// sums do not depend on where it lies in the tile.
void tiles_down_then_across(const PassWork& work, int y, int count, int rows, RowSink::Columns columns) {
    const FilterWeights& table = work.plan.horizontal;
    ResampleBuffers& buffers = work.buffers;
    std::uint8_t* out[max_group];
    work.sink.rows(work.worker, y, count, out);
    const int tiles = (columns.to - columns.from + tile_columns - 1) / tile_columns;
    int held_from = 0;  // the tile's buffer holds source columns held_from .. held_to - 1
    int held_to = 0;
    bool held_high = false;  // whether any high half of those may be other than zero
    for (int t = 0; t < tiles; ++t) {
        const RowSink::Columns tile{columns.from + t * tile_columns,
                                    std::min(columns.from + (t + 1) * tile_columns, columns.to)};
        const RowSink::Columns reads = source_columns(work.plan, tile);
        int start = reads.from;
        if (reads.from >= held_from && reads.from < held_to) {
            for (const std::size_t plane : {std::size_t{0}, buffers.tile_plane}) {
                std::memmove(buffers.tile_in + plane,
                             buffers.tile_in + plane + side_by_side_pixel(reads.from - held_from, 0),
                             side_by_side_pixel(held_to - reads.from, 0) * sizeof(std::int16_t));
            }
            start = held_to;
        } else {
            held_high = false;
        }
        looked_runs(work, buffers.source_rows.data(), rows, start, reads.to, buffers.tile_rows.data(),
                    [&](const std::uint8_t* const* looked, int at, int n) {
                        held_high = combine_rows_side_by_side(looked, rows, buffers.pairs.data(), count,
                                                              buffers.tile_in + side_by_side_pixel(at - reads.from, 0),
                                                              buffers.tile_plane, n * 4) ||
                                    held_high;
                    });
        held_from = reads.from;
        held_to = reads.to;
        const std::uint32_t* pairs = table.pairs.data() + std::size_t(tile.from) * std::size_t(tap_pairs(table.taps));
        filter_interleaved(buffers.tile_in, buffers.tile_plane, held_high, reads.from, table.first.data() + tile.from,
                           pairs, table.taps, buffers.tile_out, tile.to - tile.from);
        divide_side_by_side(work.sink.form, buffers.tile_out, count, out, tile.from, tile.to - tile.from);
    }
    work.sink.written(work.worker, y, count);
}

// The pairs of source rows whose rows 2q and 2q + 1 target row y's window
// meets: first_pair() .. pairs_end() - 1. A pair whose second row lies
// beyond the reach, or beyond the window, weighs it zero.
int first_pair(const FilterWeights& table, int y) { return table.first[std::size_t(y)] / 2; }
int pairs_end(const FilterWeights& table, int y) { return (table.first[std::size_t(y)] + table.taps + 1) / 2; }

// Target row y's weights over pairs from .. to - 1, into `pairs`.
void row_pair_weights(const FilterWeights& table, int y, int from, int to, std::uint32_t* pairs) {
    const std::int16_t* weights = table.weights.data() + std::size_t(y) * std::size_t(table.taps);
    const auto weight = [&](int k) { return k >= 0 && k < table.taps ? weights[k] : std::int16_t{0}; };
    for (int q = from; q < to; ++q) {
        const int k = 2 * q - table.first[std::size_t(y)];
        pairs[q - from] = weight_pair(weight(k), weight(k + 1));
    }
}

// Pairs from .. to - 1 of source rows as pair rows (row_pairs.h) of source
// columns at .. at + n - 1 (at most pair_columns), through the look, into
// buffers.pair_values. Each run of a row asks for the next one meanwhile.
void make_pairs(const PassWork& work, int from, int to, int at, int n) {
    ResampleBuffers& buffers = work.buffers;
    const int last = work.plan.reach.height - 1;
    for (int k = 0; k < 2 * (to - from); ++k) {
        buffers.source_rows[std::size_t(k)] = source_row(work, std::min(2 * from + k, last)) + std::size_t(at) * 4;
    }
    pair_rows(work.look, buffers.source_rows.data(), to - from, buffers.pair_values.data(),
              std::size_t(pair_columns) * 8, n, std::size_t(n) * 4);
}

// Pairs from .. to - 1 added into the sums of every target row from y to
// last that reads them, over the source columns that the row's group of
// max_group rows (counted from `rows_begin`, up to `rows_end`) needs:
// pair_columns at a time, each made once for all those rows.
void add_pairs(const PassWork& work, int rows_begin, int rows_end, int y, int last, int from, int to) {
    const FilterWeights& table = work.plan.vertical;
    ResampleBuffers& buffers = work.buffers;
    RowSink::Columns reads{work.plan.reach.width, 0};
    for (int r = y; r <= last; ++r) {
        const int group = rows_begin + (r - rows_begin) / max_group * max_group;
        const RowSink::Columns c =
            source_columns(work.plan, needed(work, group, std::min(max_group, rows_end - group)));
        buffers.sum_columns[std::size_t(r - y)] = c;
        const int begin = std::max(from, first_pair(table, r));
        const int end = std::min(to, pairs_end(table, r));
        if (begin < end && c.from < c.to) {
            row_pair_weights(table, r, begin, end, buffers.batch_weights.data() + std::size_t(r - y) * pair_batch);
            reads = {std::min(reads.from, c.from), std::max(reads.to, c.to)};
        }
    }
    for (int at = reads.from; at < reads.to; at += pair_columns) {
        const int n = std::min(pair_columns, reads.to - at);
        make_pairs(work, from, to, at, n);
        for (int r = y; r <= last; ++r) {
            const int begin = std::max(from, first_pair(table, r));
            const int end = std::min(to, pairs_end(table, r));
            const RowSink::Columns c = buffers.sum_columns[std::size_t(r - y)];
            const int left = std::max(c.from, at);
            const int right = std::min(c.to, at + n);
            if (begin < end && left < right) {
                add_row_pairs(buffers.pair_values.data() + std::size_t(begin - from) * pair_columns * 8 +
                                  std::size_t(left - at) * 8,
                              std::size_t(pair_columns) * 8, end - begin,
                              buffers.batch_weights.data() + std::size_t(r - y) * pair_batch,
                              buffers.sum_slot(r) + std::size_t(left) * 4, (right - left) * 4,
                              begin == first_pair(table, r));
            }
        }
    }
}

// Target `columns` of the `count` rows from y on, whose sums are made:
// rounded and laid side by side, filtered across and handed to the sink, a
// tile of columns at a time.
void across_sums(const PassWork& work, int y, int count, RowSink::Columns columns) {
    const FilterWeights& table = work.plan.horizontal;
    ResampleBuffers& buffers = work.buffers;
    std::uint8_t* out[max_group];
    work.sink.rows(work.worker, y, count, out);
    for (int from = columns.from; from < columns.to; from += tile_columns) {
        const RowSink::Columns tile{from, std::min(from + tile_columns, columns.to)};
        const RowSink::Columns reads = source_columns(work.plan, tile);
        const std::int32_t* sums[max_group];
        for (int r = 0; r < count; ++r) {
            sums[r] = buffers.sum_slot(y + r) + std::size_t(reads.from) * 4;
        }
        const bool high =
            sums_side_by_side(sums, count, buffers.tile_in, buffers.tile_plane, (reads.to - reads.from) * 4);
        const std::uint32_t* pairs = table.pairs.data() + std::size_t(tile.from) * std::size_t(tap_pairs(table.taps));
        filter_interleaved(buffers.tile_in, buffers.tile_plane, high, reads.from, table.first.data() + tile.from, pairs,
                           table.taps, buffers.tile_out, tile.to - tile.from);
        divide_side_by_side(work.sink.form, buffers.tile_out, count, out, tile.from, tile.to - tile.from);
    }
    work.sink.written(work.worker, y, count);
}

// Source rows from .. to - 1 filtered across, four at a time, into the ring.
void load_filtered(const PassWork& work, int from, int to) {
    ResampleBuffers& buffers = work.buffers;
    const int width = work.plan.window.width;
    for (int j = from; j < to; j += max_group) {
        const int count = std::min(max_group, to - j);
        std::int16_t* slots[max_group];
        for (int r = 0; r < max_group; ++r) {
            slots[r] = r < count ? buffers.ring.slot(j + r) : buffers.spare_row(r);
        }
        filter_across(work, j, count, {0, width});
        deinterleave_rows(buffers.across_out, slots, buffers.ring_plane, width);
    }
}

// What the next group of target rows after y + count will load into the ring
// beyond what is there, to be fetched while this group is summed.
Warm next_loads(const PassWork& work, int y, int count, int end) {
    const FilterWeights& table = work.plan.vertical;
    const int loaded_to = work.buffers.ring.loaded_to;
    if (y + count >= end) {
        return {};
    }
    const int next_y = std::min(y + count + max_group, end) - 1;
    const int next_to = std::min(table.first[std::size_t(next_y)] + table.taps + max_group, work.plan.reach.height);
    if (next_to <= loaded_to) {
        return {};
    }
    return {source_row(work, loaded_to), std::size_t(next_to - loaded_to) * std::size_t(work.source.width) * 4};
}

}  // namespace

// Neither axis changes: the window's pixels as they are, through the look.
void copy_rows(const PassWork& work, int begin, int end) {
    const int width = work.plan.window.width;
    for (int y = begin; y < end; ++y) {
        std::uint8_t* row = nullptr;
        work.sink.rows(work.worker, y, 1, &row);
        const std::uint8_t* source = source_row(work, y);
        if (work.sink.form == RowSink::Form::straight_rgba) {
            look_rows(work.look, source, row, std::size_t(width));
        } else {
            const std::uint8_t* looked = nullptr;
            looked_runs(work, &source, 1, 0, width, &looked, [&](const std::uint8_t* const* pixels, int at, int n) {
                premultiply_argb_row(*pixels, reinterpret_cast<std::uint32_t*>(row) + at, n);
            });
        }
        work.sink.written(work.worker, y, 1);
    }
}

// The height stays: four source rows are laid side by side, premultiplied as
// they are read, and filtered across, only the columns the sink needs.
void across_only(const PassWork& work, int begin, int end) {
    ResampleBuffers& buffers = work.buffers;
    for (int y = begin; y < end; y += max_group) {
        const int count = std::min(max_group, end - y);
        const RowSink::Columns columns = needed(work, y, count);
        filter_across(work, y, count, columns);
        std::uint8_t* out[max_group];
        work.sink.rows(work.worker, y, count, out);
        divide_side_by_side(work.sink.form, buffers.across_out + side_by_side_pixel(columns.from, 0), count, out,
                            columns.from, columns.to - columns.from);
        work.sink.written(work.worker, y, count);
    }
}

// The width stays: each group of four target rows is summed down straight
// from the source rows, premultiplied as they are read.
void down_only(const PassWork& work, int begin, int end) {
    std::int32_t* sums[max_group];
    for (int r = 0; r < max_group; ++r) {
        sums[r] = work.buffers.sums_row(r);
    }
    for (int y = begin; y < end; y += max_group) {
        const int count = std::min(max_group, end - y);
        const int rows = source_group(work, y, count);
        looked_runs(work, work.buffers.source_rows.data(), rows, 0, work.plan.reach.width,
                    work.buffers.tile_rows.data(), [&](const std::uint8_t* const* looked, int at, int n) {
                        std::int32_t* out[max_group];
                        for (int r = 0; r < count; ++r) {
                            out[r] = sums[r] + std::size_t(at) * 4;
                        }
                        combine_rows(looked, rows, work.buffers.pairs.data(), count, out, n * 4);
                    });
        emit_rows(work, y, count, sums);
    }
}

// The vertical pass first, then the horizontal one, only the columns the
// sink needs. Where the height grows, each group of max_group target rows is
// summed down straight from the few source rows it reads. Where it shrinks,
// the windows of many groups overlap, and the source rows are read once,
// down the worker's range, a batch of pairs at a time: each target row adds
// the pairs its window covers into its own row of sums, which waits until
// the rest of its group is summed too; the group is then filtered across a
// tile of columns at a time.
void down_then_across(const PassWork& work, int begin, int end) {
    const FilterWeights& table = work.plan.vertical;
    if (!work.plan.down_in_pairs()) {
        for (int y = begin; y < end; y += max_group) {
            const int count = std::min(max_group, end - y);
            const int rows = source_group(work, y, count);
            tiles_down_then_across(work, y, count, rows, needed(work, y, count));
        }
        return;
    }
    int done = first_pair(table, begin);  // pairs before it are in the sums of every row that reads them
    for (int y = begin; y < end; y += max_group) {
        const int count = std::min(max_group, end - y);
        const int pairs_to = pairs_end(table, y + count - 1);
        while (done < pairs_to) {
            const int to = std::min(done + pair_batch, pairs_to);
            int last = y;  // the last row that reads these pairs
            while (last + 1 < end && first_pair(table, last + 1) < to) {
                ++last;
            }
            assert(last - y < work.buffers.sum_slots);
            add_pairs(work, begin, end, y, last, done, to);
            done = to;
        }
        across_sums(work, y, count, needed(work, y, count));
    }
}

// The horizontal pass first, four source rows at a time into the ring, then
// the vertical one from the ring.
void across_then_down(const PassWork& work, int begin, int end) {
    const FilterWeights& table = work.plan.vertical;
    ResampleBuffers& buffers = work.buffers;
    RowRing<std::int16_t>& ring = buffers.ring;
    std::int32_t* sums[max_group];
    for (int r = 0; r < max_group; ++r) {
        sums[r] = buffers.sums_row(r);
    }
    for (int y = begin; y < end; y += max_group) {
        const int first = table.first[std::size_t(y)];
        const int count = std::min(max_group, end - y);
        const int rows = table.first[std::size_t(y + count - 1)] + table.taps - first;
        if (!ring.holds(first)) {
            ring.restart(first);
        }
        if (ring.loaded_to < first + rows) {
            const int ahead = std::min({first + rows + max_group - 1, work.plan.reach.height, first + ring.slots()});
            load_filtered(work, ring.loaded_to, ahead);
            ring.loaded(ahead);
        }
        group_weights(work, y, count, rows);
        for (int k = 0; k < rows; ++k) {
            buffers.ring_rows[std::size_t(k)] = ring.slot(first + k);
        }
        combine_rows(buffers.ring_rows.data(), buffers.ring_plane, rows, buffers.pairs.data(), count, sums,
                     work.plan.window.width * 4, next_loads(work, y, count, end));
        emit_rows(work, y, count, sums);
    }
}

}  // namespace cobble
