/*
 * Works out how a picture's stored samples turn into sRGB from its colour chunks. png_colour calls
 * transform_of, which picks the one chunk that decides and hands its bytes to the reader for cICP,
 * iCCP or gAMA with cHRM; sRGB is only checked. A reader returns a transform, or nothing where the
 * samples can be shown as stored. Whatever it cannot use it throws as an exception, and png_colour
 * turns that into the fault text, so bad colour data never stops the picture from being decoded.
 */
#include "png/png_colour.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <vector>

#include "colour/code_points.h"
#include "colour/icc_transform.h"
#include "png/big_endian.h"

namespace cobble {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The reason carries no file name: the text ends up in PngColour::fault, and whoever prints it
// adds the name.
[[noreturn]] void fault(const std::string& reason) { throw std::runtime_error(reason); }

// Depths 1, 2, 4 and 8 all give 8; only 16 gives 16.
int sample_bits(const PngHeader& header) { return header.bit_depth == 16 ? 16 : 8; }

std::optional<ColourTransform> from_code_points(const Bytes& cicp, const PngHeader& header) {
    if (cicp.size() != 4) fault("damaged cICP chunk (length " + std::to_string(cicp.size()) + ", not 4)");
    const int primaries = cicp[0], transfer = cicp[1], matrix = cicp[2], full_range = cicp[3];
    const std::string values = "cICP primaries " + std::to_string(primaries) + ", transfer " +
                               std::to_string(transfer) + ", matrix " + std::to_string(matrix) + ", full range " +
                               std::to_string(full_range);
    // Tested before the values are looked up, so the flag is 0 or 1 from here on.
    if (full_range > 1) fault(values + " (the full-range flag is reserved past 1)");
    const std::optional<Primaries> space = code_point_primaries(primaries);
    const std::optional<ShaperMatrix::Curve> curve = code_point_transfer(transfer);
    if (!space || !curve || matrix != 0) fault(values + " is not a colour space the editor converts");
    // Full-range sRGB needs no transform. The same code points in narrow range (1, 13, flag 0)
    // still get one, since their samples have to be stretched.
    if (primaries == 1 && transfer == 13 && full_range == 1) return std::nullopt;
    return ColourTransform(space_transform(*space, *curve, full_range == 1, sample_bits(header)));
}

// The zlib stream `data`, inflated; refused once it would pass
// max_profile_bytes.
Bytes inflate_profile(std::span<const std::uint8_t> data) {
    // The output starts at 64 KiB at most and doubles when full, up to one byte past the limit.
    // That extra byte tells a profile of exactly max_profile_bytes, which is accepted, from a
    // longer one.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) fault("zlib cannot start inflating its ICC profile");
    Bytes out(std::min<std::size_t>(max_profile_bytes + 1, std::size_t{64} << 10));
    stream.next_in = const_cast<Bytes::value_type*>(data.data());
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        // zlib needs room to write, so a full buffer grows before the next call.
        if (stream.total_out == out.size()) {
            // Leaves with status still Z_OK and the size one past the limit, which the size check
            // below refuses.
            if (out.size() > max_profile_bytes) break;
            out.resize(std::min(out.size() * 2, max_profile_bytes + 1));
        }
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = uInt(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const std::size_t size = stream.total_out;
    // Comes before the checks below, because their faults throw and would skip it.
    inflateEnd(&stream);
    if (size > max_profile_bytes) {
        fault("its ICC profile is over " + std::to_string(max_profile_bytes >> 20) + " MiB inflated");
    }
    // A stream cut short ends the loop with Z_BUF_ERROR and a damaged one with another error, so
    // both arrive here.
    if (status != Z_STREAM_END) fault("its ICC profile does not inflate (damaged iCCP chunk)");
    out.resize(size);
    return out;
}

ColourTransform from_profile(const Bytes& iccp, const PngHeader& header) {
    // A name of 1 to 79 bytes, a 0, the compression method 0, the stream.
    const auto end = std::find(iccp.begin(), iccp.begin() + std::min<std::size_t>(iccp.size(), 80), 0);
    const std::size_t name = std::size_t(end - iccp.begin());
    // The search covers 80 bytes at most. With no 0 among them, `end` is the chunk's end when it
    // is shorter than 80 bytes, otherwise `name` is 80; both are refused.
    if (end == iccp.end() || name == 0 || name > 79) fault("damaged iCCP chunk (its profile name)");
    if (name + 1 >= iccp.size() || iccp[name + 1] != 0) fault("damaged iCCP chunk (unknown compression method)");
    const Bytes profile = inflate_profile(std::span(iccp).subspan(name + 2));
    // A palette picture counts as colour here, even if all its entries are grey.
    const bool grey = header.color == PngColor::grey || header.color == PngColor::grey_alpha;
    return icc_transform(profile, {grey, sample_bits(header)});
}

bool near(double a, double b) { return std::abs(a - b) <= 0.01; }

std::optional<ColourTransform> from_gamma(const Bytes& gamma, const std::optional<Bytes>& chromaticities,
                                          const PngHeader& header) {
    // A gamma of 0 is refused here because the exponent below divides by it.
    if (gamma.size() != 4 || be32(gamma.data()) == 0) fault("damaged gAMA chunk");
    const std::uint32_t stated = be32(gamma.data());
    Primaries space = srgb_primaries;
    if (chromaticities) {
        if (chromaticities->size() != 32) fault("damaged cHRM chunk");
        auto at = [&](int i) { return be32(chromaticities->data() + 4 * i) / 100000.0; };
        // cHRM holds x, y pairs as 100000ths (31270 is 0.3127) with white first, while Primaries
        // takes red, green, blue, then white.
        space = {{at(2), at(3)}, {at(4), at(5)}, {at(6), at(7)}, {at(0), at(1)}};
    }
    const Primaries& s = srgb_primaries;
    const bool srgb_space = near(space.white.x, s.white.x) && near(space.white.y, s.white.y) &&
                            near(space.red.x, s.red.x) && near(space.red.y, s.red.y) &&
                            near(space.green.x, s.green.x) && near(space.green.y, s.green.y) &&
                            near(space.blue.x, s.blue.x) && near(space.blue.y, s.blue.y);
    // Both must match: a gamma of 45455 with other primaries still needs a transform.
    if (srgb_space && stated >= 45000 && stated <= 45910) return std::nullopt;
    // gAMA holds the encoding gamma times 100000, so its inverse leads back to linear light: 45455
    // gives about 2.2, 50000 gives 2 and 100000 gives 1.
    const double exponent = 100000.0 / stated;
    try {
        return ColourTransform(space_transform(
            space, [exponent](double v) { return std::pow(v, exponent); }, true, sample_bits(header)));
    } catch (const std::invalid_argument&) {
        fault("its cHRM chromaticities span no colour space");
    }
}

// The first chunk present decides even when it is damaged: its fault is thrown, and the chunks
// after it are not tried instead. cHRM without gAMA has no effect.
std::optional<ColourTransform> transform_of(const PngChunks& png) {
    const PngChunks::Colour& c = png.colour;
    if (c.cicp) return from_code_points(*c.cicp, png.header);
    if (c.iccp) return from_profile(*c.iccp, png.header);
    if (c.srgb) {
        if (c.srgb->size() != 1 || (*c.srgb)[0] > 3) fault("damaged sRGB chunk");
        return std::nullopt;
    }
    if (c.gamma) return from_gamma(*c.gamma, c.chromaticities, png.header);
    return std::nullopt;
}

}  // namespace

PngColour png_colour(const PngChunks& png) {
    try {
        return {transform_of(png), {}};
    } catch (const std::exception& e) {
        // Catches failures from the transform builders and from memory allocation as well as the
        // faults raised above.
        return {std::nullopt, e.what()};
    }
}

}  // namespace cobble
