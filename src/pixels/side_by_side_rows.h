#pragma once

namespace cobble {

// The side-by-side layout of four rows and the horizontal Lanczos filter over
// it, with the widest vector instructions the processor offers, chosen at run
// time. Callers check sizes; these trust them.

// Four rows of premultiplied floats side by side (side_by_side.h):
// interleave_rows() lays out `pixels` pixels of rows[0..3] so;
// deinterleave_rows() does the reverse.
void interleave_rows(const float* const* rows, float* out, int pixels);
void deinterleave_rows(const float* in, float* const* rows, int pixels);

// The horizontal filter over four interleaved rows: target pixel x of each row
// is the sum over k < taps of weights[x * taps + k] times source pixel
// first[x] + k, for x < width, written interleaved to `out`. `in` holds the
// source pixels from `origin` on.
void filter_interleaved(const float* in, int origin, const int* first, const float* weights, int taps, float* out,
                        int width);

}  // namespace cobble
