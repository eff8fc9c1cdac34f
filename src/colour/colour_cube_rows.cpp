// The rows of a colour cube. Compiled once for each instruction set Highway
// targets; the entry points at the end pick the best one the processor
// supports.
//
// One pixel a 32-bit lane. A 16-bit sample v lies at p on an axis, in 11
// fractional bits: looked up in CubeTable::places, or, with the points
// evenly spaced, v * 32 / 65535 computed in single precision (one product,
// rounded alike on every target). The cell is p's whole part (at most 31),
// the fraction what is left (up to 2^11 inclusive at the top). An 8-bit
// sample's cell and fraction are those of its 16-bit sample, computed so
// once for each value (place_cube_bytes) and looked up. With the fractions sorted, a >= b >= c,
// the colour is the sum of four corners weighted 2^11 - a, a - b, b - c and
// c: the cell's origin, the corner one step along the axis of a, the one a
// further step along the axis of b, and the far corner. Ties pick either
// axis: the corner they would change has weight 0. The weights sum to 2^11
// and no output reaches 2^21, so every sum stays below 2^32, unsigned; it is
// halved, clipped to 0 .. 1 in 22 bits and encoded through its channel's
// bins (CubeTable::encode), one gather a channel. The rows load the corners
// and the bins pixel by pixel instead (below), but on the target of one
// lane, which gives the same bits this way.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "colour/colour_cube_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "colour/colour_cube_rows.h"
#include "colour/samples16.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Room for one vector of words on this target, for the tails.
constexpr std::size_t kMostLanes = HWY_MAX_BYTES / sizeof(std::uint32_t);

using D = hn::ScalableTag<std::uint32_t>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;

constexpr int kStepR = kCubeSide * kCubeSide;
constexpr int kStepG = kCubeSide;
constexpr int kStepB = 1;

// The three channels of a run of pixels.
struct Channels {
    V r, g, b;
};

// The cell index and the fraction of each lane's 16-bit sample on one axis.
struct Axis {
    hn::Vec<DI> cell, fraction;
};

constexpr int kCells = kCubeSide - 1;
constexpr int kOne = 1 << kFractionBits;

// The cell and fraction of positions p on an axis, in 2^-11 of a cell.
Axis split(hn::Vec<DI> p) {
    const DI di;
    const auto cell = hn::Min(hn::ShiftRight<kFractionBits>(p), hn::Set(di, kCells - 1));
    return {cell, hn::Sub(p, hn::ShiftLeft<kFractionBits>(cell))};
}

// Where 16-bit samples `v` lie on an axis: through CubeTable::places, or,
// with the points evenly spaced, v * 32 / 65535.
Axis axis(const std::uint32_t* places, V v) {
    const DI di;
    if (places) return split(hn::BitCast(di, hn::GatherIndex(D(), places, hn::BitCast(di, v))));
    const hn::Rebind<float, D> df;
    // 65535 lands on the last point: the product rounds to 32 * 2^11 exactly.
    const auto scale = hn::Set(df, float(kCells * kOne) / 65535);
    return split(
        hn::Min(hn::ConvertTo(di, hn::Mul(hn::ConvertTo(df, hn::BitCast(di, v)), scale)), hn::Set(di, kCells * kOne)));
}

// Where each lane's colour lies: its cell's origin, an index of the table,
// and the fraction on each axis.
struct Place {
    hn::Vec<DI> origin, r, g, b;
};

Place place_of_16_bits(const std::uint32_t* places, const Channels& in) {
    const DI di;
    const Axis r = axis(places, in.r), g = axis(places, in.g), b = axis(places, in.b);
    const auto origin = hn::Add(hn::Add(hn::Mul(r.cell, hn::Set(di, kStepR)), hn::Mul(g.cell, hn::Set(di, kStepG))),
                                hn::Mul(b.cell, hn::Set(di, kStepB)));
    return {origin, r.fraction, g.fraction, b.fraction};
}

// `in` of 8-bit samples, through CubeTable::bytes.
Place place_of_8_bits(const std::uint32_t* bytes, const Channels& in) {
    const D d;
    const DI di;
    const V r = hn::GatherIndex(d, bytes, hn::BitCast(di, in.r));
    const V g = hn::GatherIndex(d, bytes + 256, hn::BitCast(di, in.g));
    const V b = hn::GatherIndex(d, bytes + 512, hn::BitCast(di, in.b));
    const V low = hn::Set(d, 0xFFFF);
    const V origin = hn::Add(hn::Add(hn::ShiftRight<16>(r), hn::ShiftRight<16>(g)), hn::ShiftRight<16>(b));
    return {hn::BitCast(di, origin), hn::BitCast(di, hn::And(r, low)), hn::BitCast(di, hn::And(g, low)),
            hn::BitCast(di, hn::And(b, low))};
}

// Highway has no >= of integer lanes on every target.
hn::Mask<DI> at_least(hn::Vec<DI> a, hn::Vec<DI> b) { return hn::Not(hn::Lt(a, b)); }

// The tetrahedron around each lane's place: its four corners, indices of the
// table, and their weights.
struct Corners {
    std::array<hn::Vec<DI>, 4> index;
    std::array<V, 4> weight;
};

Corners corners_of(const Place& at) {
    const D d;
    const DI di;
    const auto step_r = hn::Set(di, kStepR), step_g = hn::Set(di, kStepG), step_b = hn::Set(di, kStepB);
    const auto first = hn::IfThenElse(hn::And(at_least(at.r, at.g), at_least(at.r, at.b)), step_r,
                                      hn::IfThenElse(at_least(at.g, at.b), step_g, step_b));
    const auto last = hn::IfThenElse(hn::And(at_least(at.g, at.b), at_least(at.r, at.b)), step_b,
                                     hn::IfThenElse(at_least(at.r, at.g), step_g, step_r));
    const auto far = hn::Set(di, kStepR + kStepG + kStepB);
    const auto high = hn::Max(hn::Max(at.r, at.g), at.b);
    const auto low = hn::Min(hn::Min(at.r, at.g), at.b);
    const auto middle = hn::Sub(hn::Sub(hn::Add(hn::Add(at.r, at.g), at.b), high), low);
    return {{at.origin, hn::Add(at.origin, first), hn::Add(at.origin, hn::Sub(far, last)), hn::Add(at.origin, far)},
            {hn::BitCast(d, hn::Sub(hn::Set(di, kOne), high)), hn::BitCast(d, hn::Sub(high, middle)),
             hn::BitCast(d, hn::Sub(middle, low)), hn::BitCast(d, low)}};
}

// CubeTable::places, or none with the points evenly spaced.
const std::uint32_t* places_of(const CubeTable& table) { return table.places.empty() ? nullptr : table.places.data(); }

// The cells and fractions of the 16-bit samples v * 257 of every 8-bit v.
void PlaceCubeBytes(CubeTable& table) {
    const D d;
    const DI di;
    const std::size_t n = hn::Lanes(d);
    for (std::size_t v = 0; v < 256; v += n) {
        const Axis at = axis(places_of(table), hn::Mul(hn::Iota(d, std::uint32_t(v)), hn::Set(d, 257)));
        const int steps[] = {kStepR, kStepG, kStepB};
        for (std::size_t c = 0; c < 3; ++c) {
            const auto word = hn::Or(hn::ShiftLeft<16>(hn::Mul(at.cell, hn::Set(di, steps[c]))), at.fraction);
            hn::StoreU(hn::BitCast(d, word), d, table.bytes.data() + 256 * c + v);
        }
    }
}

// (v * 255 + 32767) / 65535 for 16-bit v: x / 65535 is (x + 1 + x / 65536)
// / 65536 for every x up to 65535 * 255 + 32767.
V to_8_bits(V v) {
    const D d;
    const V x = hn::Add(hn::Mul(v, hn::Set(d, 255)), hn::Set(d, 32767));
    return hn::ShiftRight<16>(hn::Add(hn::Add(x, hn::Set(d, 1)), hn::ShiftRight<16>(x)));
}

// The bin of each clipped output (CubeTable::encode): the exponent and top
// mantissa bits of max(x, 1) as a float, less those of 1.
template <class VI>
VI encode_bin(VI clipped, int octave_bits) {
    const hn::DFromV<VI> di;
    const hn::Rebind<float, decltype(di)> df;
    const auto bits = hn::BitCast(di, hn::ConvertTo(df, hn::Max(clipped, hn::Set(di, 1))));
    return hn::Sub(hn::ShiftRightSame(bits, 23 - octave_bits), hn::Set(di, 127 << octave_bits));
}

// A sum of Sums, 2^30 times (an output + 1), clipped to 0 .. 1 in
// kClippedBits. Halved first, the sum fits a signed lane.
template <class VU>
auto clip(VU sum) {
    const hn::RebindToSigned<hn::DFromV<VU>> di;
    constexpr int one = 1 << 29;
    const auto half = hn::BitCast(di, hn::ShiftRight<1>(sum));
    return hn::ShiftRight<29 - kClippedBits>(
        hn::Sub(hn::Min(hn::Max(half, hn::Set(di, one)), hn::Set(di, 2 * one)), hn::Set(di, one)));
}

// The 8-bit value of each clipped output from the word of its bin.
template <class VU, class VI>
VU encoded(VU word, VI clipped) {
    const hn::DFromV<VU> d;
    const hn::DFromV<VI> di;
    const auto step = hn::VecFromMask(di, hn::Not(hn::Lt(clipped, hn::BitCast(di, hn::ShiftRight<8>(word)))));
    return hn::BitCast(d, hn::Sub(hn::BitCast(di, hn::And(word, hn::Set(d, 0xFF))), step));
}

#if HWY_TARGET == HWY_SCALAR
// The sum of the four corners' channels weighted: each 2^11 times the
// interpolated output.
struct Sums {
    V r, g, b;

    // Each lane's point, a word a channel.
    void add(const std::uint32_t* points, hn::Vec<DI> index, V weight) {
        const D d;
        const DI di;
        const auto at = hn::Mul(index, hn::Set(di, 3));
        r = hn::Add(r, hn::Mul(hn::GatherIndex(d, points, at), weight));
        g = hn::Add(g, hn::Mul(hn::GatherIndex(d, points + 1, at), weight));
        b = hn::Add(b, hn::Mul(hn::GatherIndex(d, points + 2, at), weight));
    }
};

// The colour at `at`, each channel 2^11 times the table's output.
Channels interpolate(const std::uint32_t* points, const Place& at) {
    const D d;
    const Corners corners = corners_of(at);
    Sums sums{hn::Zero(d), hn::Zero(d), hn::Zero(d)};
    for (std::size_t k = 0; k < 4; ++k) sums.add(points, corners.index[k], corners.weight[k]);
    return {sums.r, sums.g, sums.b};
}

// A sum of Sums through `encode`, the channel's bins: an 8-bit value.
V output_to_8_bits(V sum, const std::uint32_t* encode, int octave_bits) {
    const auto clipped = clip(sum);
    return encoded(hn::GatherIndex(D(), encode, encode_bin(clipped, octave_bits)), clipped);
}

// CubeTable::encode, each channel's bins, found once a row.
struct Encoding {
    const std::uint32_t* bins;
    std::size_t stride;
    int octave_bits;

    explicit Encoding(const CubeTable& table)
        : bins(table.encode.data()),
          stride(cube_encode_bins(cube_octave_bits(table))),
          octave_bits(cube_octave_bits(table)) {}

    // The three channels of `colour` as 8-bit values at bits 0, 8 and 16 of
    // each lane, R low when `low_is_red`, B low otherwise.
    V operator()(const Channels& colour, bool low_is_red) const {
        const V r = output_to_8_bits(colour.r, bins, octave_bits);
        const V g = output_to_8_bits(colour.g, bins + stride, octave_bits);
        const V b = output_to_8_bits(colour.b, bins + 2 * stride, octave_bits);
        return hn::Or(hn::Or(low_is_red ? r : b, hn::ShiftLeft<8>(g)), hn::ShiftLeft<16>(low_is_red ? b : r));
    }
};

// The 8-bit channels at bits 0, 8 and 16 of each word through the cube: R, G
// and B when `low_is_red` (RGBA bytes), B, G and R otherwise (ARGB words);
// bits 24 to 31 stay.
V convert_words(const CubeTable& table, const Encoding& encoded, V words, bool low_is_red) {
    const D d;
    const V byte = hn::Set(d, 0xFF);
    const V low = hn::And(words, byte);
    const V middle = hn::And(hn::ShiftRight<8>(words), byte);
    const V high = hn::And(hn::ShiftRight<16>(words), byte);
    const Place at =
        place_of_8_bits(table.bytes.data(), low_is_red ? Channels{low, middle, high} : Channels{high, middle, low});
    return hn::Or(hn::And(words, hn::Set(d, 0xFF000000u)), encoded(interpolate(table.points.data(), at), low_is_red));
}

// Words of 4 bytes each, whole vectors in place and the tail through a vector
// of room. Highway's unaligned loads and stores copy bytes, so the words may
// lie in a buffer of bytes.
void convert_all(const CubeTable& table, const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                 bool low_is_red) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    const Encoding encoded(table);
    std::size_t i = 0;
    for (; i + n <= count; i += n) {
        const V words = hn::LoadU(d, reinterpret_cast<const std::uint32_t*>(in + 4 * i));
        hn::StoreU(convert_words(table, encoded, words, low_is_red), d, reinterpret_cast<std::uint32_t*>(out + 4 * i));
    }
    if (i == count) return;
    alignas(HWY_MAX_BYTES) std::uint32_t tail[kMostLanes] = {};
    std::memcpy(tail, in + 4 * i, 4 * (count - i));
    hn::Store(convert_words(table, encoded, hn::Load(d, tail), low_is_red), d, tail);
    std::memcpy(out + 4 * i, tail, 4 * (count - i));
}
#else
// Rows of pixels a block at a time, in three passes: each pixel's
// place and tetrahedron found in vectors of pixels as above; then each
// pixel's corners loaded by scalar indices, a pixel a vector of four words
// (R, G, B and the next point's R, which no result reads), weighted,
// summed, clipped and binned; then each lane's bin loaded the same way and
// the pixel encoded.
// Loads of single values cost less than vector gathers on the processors
// these run on, and a block's pixels are independent, so the processor
// overlaps the waits of many of them.
using D4 = hn::FixedTag<std::uint32_t, 4>;
using DI4 = hn::RebindToSigned<D4>;
using DB4 = hn::Repartition<std::uint8_t, D4>;
using V4 = hn::Vec<D4>;

// A byte of a shuffle that gives 0.
constexpr std::uint8_t kNone = 0x80;

// A point's outputs R, G and B as the first three lanes, one load.
V4 corner(const std::uint32_t* points, std::uint32_t index) { return hn::LoadU(D4(), points + 3 * std::size_t(index)); }

// The encoded lanes (R, G, B) as the bytes 0, 1 and 2 of RGBA and of BGRA
// (the little-endian ARGB word).
alignas(16) constexpr std::array<std::uint8_t, 16> kToRgba{0,     4,     8,     kNone, kNone, kNone, kNone, kNone,
                                                           kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
alignas(16) constexpr std::array<std::uint8_t, 16> kToBgra{8,     4,     0,     kNone, kNone, kNone, kNone, kNone,
                                                           kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};

// CubeTable::encode for the lanes R, G, B: the first bin of each lane's
// channel.
struct LaneEncoding {
    const std::uint32_t* bins;
    hn::Vec<DI4> firsts;
    int octave_bits;

    explicit LaneEncoding(const CubeTable& table) : bins(table.encode.data()), octave_bits(cube_octave_bits(table)) {
        const auto stride = std::int32_t(cube_encode_bins(octave_bits));
        alignas(16) const std::int32_t lanes[4] = {0, stride, 2 * stride, 0};
        firsts = hn::Load(DI4(), lanes);
    }
};

// The pixels of a block between the passes.
constexpr std::size_t kBlock = 64;
static_assert(kBlock % kMostLanes == 0 && kMostLanes >= 4, "a block is whole vectors, and of whole loads of four");

struct Block {
    // The words of the block's pixels.
    alignas(HWY_MAX_BYTES) std::uint32_t words[kBlock];
    // Each corner's index and weight, pixel by pixel; a pixel's weight is
    // the first lane of a 16-byte load, so room for one follows the last
    // (a vector's, so that each corner's weights stay aligned).
    alignas(HWY_MAX_BYTES) std::uint32_t corners[4][kBlock];
    alignas(HWY_MAX_BYTES) std::uint32_t weights[4][kBlock + kMostLanes];
    // Each pixel's clipped lanes and their bins.
    alignas(16) std::int32_t clipped[kBlock][4];
    alignas(16) std::uint32_t bins[kBlock][4];
};

// Pixel `i` of the block: its four corners weighted and summed, clipped,
// and each lane's bin.
HWY_INLINE void interpolate_pixel(const std::uint32_t* points, const LaneEncoding& encoding, Block& block,
                                  std::size_t i) {
    const D4 d;
    const DI4 di;
    V4 sum = hn::Zero(d);
    for (std::size_t k = 0; k < 4; ++k) {
        sum = hn::Add(
            sum, hn::Mul(corner(points, block.corners[k][i]), hn::Broadcast<0>(hn::LoadU(d, block.weights[k] + i))));
    }
    const auto clipped = clip(sum);
    hn::Store(clipped, di, block.clipped[i]);
    hn::Store(hn::BitCast(d, hn::Add(encode_bin(clipped, encoding.octave_bits), encoding.firsts)), d, block.bins[i]);
}

// Pixel `i` of the block encoded from its lanes' bins, its alpha kept.
template <bool low_is_red>
HWY_INLINE std::uint32_t encode_pixel(const std::uint32_t* encode, const Block& block, std::size_t i) {
    const D4 d;
    const DI4 di;
    const DB4 db;
    const std::uint32_t* bins = block.bins[i];
    V4 words = hn::InsertLane(hn::Zero(d), 0, encode[bins[0]]);
    words = hn::InsertLane(words, 1, encode[bins[1]]);
    words = hn::InsertLane(words, 2, encode[bins[2]]);
    const auto bytes = hn::TableLookupBytesOr0(hn::BitCast(db, encoded(words, hn::Load(di, block.clipped[i]))),
                                               hn::Load(db, (low_is_red ? kToRgba : kToBgra).data()));
    return hn::GetLane(hn::BitCast(d, bytes)) | (block.words[i] & 0xFF000000u);
}

// The tetrahedra of the places `at` into the block, from pixel `i` on.
void store_corners(Block& block, std::size_t i, const Place& at) {
    const D d;
    const Corners corners = corners_of(at);
    for (std::size_t k = 0; k < 4; ++k) {
        hn::Store(hn::BitCast(d, corners.index[k]), d, block.corners[k] + i);
        hn::Store(corners.weight[k], d, block.weights[k] + i);
    }
}

// `count` pixels into words of 4 bytes at `out`, R, G and B at bits 0, 8
// and 16 when `low_is_red`, B, G and R otherwise. find(block, start, n)
// stores the tetrahedra of pixels start .. start + n in the block, in whole
// vectors, and the words whose bits 24 to 31 they keep.
template <bool low_is_red, class Find>
void convert_blocks(const CubeTable& table, std::uint8_t* out, std::size_t count, const Find& find) {
    const LaneEncoding encoding(table);
    Block block;
    for (auto& weights : block.weights) std::fill(weights + kBlock, weights + kBlock + kMostLanes, 0u);
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t n = std::min(kBlock, count - start);
        find(block, start, n);
        for (std::size_t i = 0; i < n; ++i) interpolate_pixel(table.points.data(), encoding, block, i);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t word = encode_pixel<low_is_red>(encoding.bins, block, i);
            std::memcpy(out + 4 * (start + i), &word, 4);
        }
    }
}

// Words of 4 bytes each, which may lie in a buffer of bytes; `out` may be
// `in`.
template <bool low_is_red>
void convert_8_bits(const CubeTable& table, const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    convert_blocks<low_is_red>(table, out, count, [&](Block& block, std::size_t start, std::size_t n) {
        const D d;
        std::memcpy(block.words, in + 4 * start, 4 * n);
        std::fill(block.words + n, block.words + kBlock, 0u);
        for (std::size_t i = 0; i < n; i += hn::Lanes(d)) {
            const V words = hn::Load(d, block.words + i);
            const V byte = hn::Set(d, 0xFF);
            const V low = hn::And(words, byte), middle = hn::And(hn::ShiftRight<8>(words), byte),
                    high = hn::And(hn::ShiftRight<16>(words), byte);
            store_corners(block, i,
                          place_of_8_bits(table.bytes.data(),
                                          low_is_red ? Channels{low, middle, high} : Channels{high, middle, low}));
        }
    });
}

void convert_all(const CubeTable& table, const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                 bool low_is_red) {
    (low_is_red ? convert_8_bits<true> : convert_8_bits<false>)(table, in, out, count);
}
#endif

void CubeRgba8Rows(const CubeTable& table, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    convert_all(table, in, out, pixels, true);
}

void CubeArgbWords(const CubeTable& table, const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    convert_all(table, reinterpret_cast<const std::uint8_t*>(in), reinterpret_cast<std::uint8_t*>(out), count, false);
}

// The big-endian samples spread into lanes, a vector of pixels at a time;
// through the blocks but on the target of one lane, which converts each
// vector at once.
void CubeRgb16Rows(const CubeTable& table, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                   std::size_t pixels) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    const std::uint32_t* places = places_of(table);
    alignas(HWY_MAX_BYTES) std::uint32_t samples[4][kMostLanes];
    const auto place = [&] {
        return place_of_16_bits(places, {hn::Load(d, samples[0]), hn::Load(d, samples[1]), hn::Load(d, samples[2])});
    };
    const auto alpha = [&] { return hn::ShiftLeft<24>(to_8_bits(hn::Load(d, samples[3]))); };
#if HWY_TARGET == HWY_SCALAR
    const Encoding encoded(table);
    alignas(HWY_MAX_BYTES) std::uint32_t words[kMostLanes];
    for (std::size_t i = 0; i < pixels; i += n) {
        const std::size_t run = std::min(n, pixels - i);
        spread_samples16(in, channels, i, run, n, samples);
        hn::Store(hn::Or(encoded(interpolate(table.points.data(), place()), true), alpha()), d, words);
        std::memcpy(out + 4 * i, words, 4 * run);
    }
#else
    convert_blocks<true>(table, out, pixels, [&](Block& block, std::size_t start, std::size_t count) {
        for (std::size_t i = 0; i < count; i += n) {
            spread_samples16(in, channels, start + i, std::min(n, count - i), n, samples);
            store_corners(block, i, place());
            hn::Store(alpha(), d, block.words + i);
        }
    });
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(PlaceCubeBytes);
HWY_EXPORT(CubeRgba8Rows);
HWY_EXPORT(CubeArgbWords);
HWY_EXPORT(CubeRgb16Rows);

void place_cube_bytes(CubeTable& table) { HWY_DYNAMIC_DISPATCH(PlaceCubeBytes)(table); }

std::uint32_t cube_encode_bin(std::uint32_t x, int octave_bits) {
    return (std::bit_cast<std::uint32_t>(float(std::max(x, 1u))) >> (23 - octave_bits)) - (127u << octave_bits);
}

void cube_rgba8_rows(const CubeTable& table, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    HWY_DYNAMIC_DISPATCH(CubeRgba8Rows)(table, in, out, pixels);
}

void cube_argb_words(const CubeTable& table, const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(CubeArgbWords)(table, in, out, count);
}

void cube_rgb16_rows(const CubeTable& table, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                     std::size_t pixels) {
    HWY_DYNAMIC_DISPATCH(CubeRgb16Rows)(table, in, channels, out, pixels);
}

}  // namespace cobble
#endif
