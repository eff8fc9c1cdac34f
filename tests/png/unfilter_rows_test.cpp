// The filters undone the same on every instruction set: each filter, each
// pixel width, rows of one pixel (also the 1 to 3 bytes of a row of pictures
// under 8 bits a pixel), rows shorter than a vector and rows with a tail past
// the last whole vector.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "each_kernel_target.h"
#include "png/unfilter_rows.h"

namespace cobble {
namespace {

using Row = std::vector<std::uint8_t>;

// The filters as the PNG format defines them, byte by byte.
Row unfiltered(int filter, const Row& in, const Row& up, std::size_t pixel_bytes) {
    Row out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const int a = i >= pixel_bytes ? out[i - pixel_bytes] : 0;
        const int b = up[i];
        const int c = i >= pixel_bytes ? up[i - pixel_bytes] : 0;
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth : 0;
        out[i] = std::uint8_t(in[i] + predicted);
    }
    return out;
}

// Bytes that reach every corner of the filters: runs of extremes (sums that
// wrap, Paeth's ties) among pseudo-random ones.
Row bytes_of(std::size_t size, std::uint32_t seed) {
    Row row(size + unfilter_padding);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t r = seed >> 24;
        row[i] = r < 40 ? 0 : r < 80 ? 255 : r < 100 ? 128 : std::uint8_t(seed >> 8);
    }
    return row;
}

class Unfilter : public test::EachKernelTarget {};

TEST_F(Unfilter, SameAsTheFormatOnEveryTarget) {
    const std::size_t pixel_counts[] = {1, 2, 3, 5, 7, 8, 15, 16, 17, 31, 33, 64, 65, 100, 257};
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (int filter = 0; filter <= 4; ++filter) {
            for (std::size_t pixel_bytes = 1; pixel_bytes <= 8; ++pixel_bytes) {
                for (const std::size_t pixels : pixel_counts) {
                    const std::size_t bytes = pixels * pixel_bytes;
                    const std::uint32_t seed = std::uint32_t(filter * 1000 + pixel_bytes * 100 + pixels);
                    Row in = bytes_of(bytes, seed);
                    Row up = bytes_of(bytes, seed ^ 0x5555);
                    Row out(bytes + unfilter_padding, 0xee);
                    unfilter_row(PngFilter(filter), in.data(), up.data(), out.data(), bytes, int(pixel_bytes));
                    in.resize(bytes);
                    up.resize(bytes);
                    out.resize(bytes);
                    ASSERT_EQ(out, unfiltered(filter, in, up, pixel_bytes))
                        << hwy::TargetName(target) << ": filter " << filter << ", " << pixel_bytes << " bytes a pixel, "
                        << pixels << " pixels";
                }
            }
        }
    }
}

}  // namespace
}  // namespace cobble
