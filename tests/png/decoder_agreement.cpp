/*
 * Decodes a PNG with the editor's reader and with libspng and says how the two fared. Each result
 * is caught as a picture or an error text, and the two are compared. Only when they differ is the
 * file rebuilt without the tolerated oddities and decoded by both again; if the difference is then
 * gone, it is a known one.
 */
#include "decoder_agreement.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "png/png_file.h"
#include "spng_reference.h"

namespace cobble {

namespace {

// An empty picture means the decoder refused the file, and message then holds its reason.
struct Outcome {
    std::optional<Picture> picture;
    std::string message;
};

// Only std::runtime_error counts as a refusal; an exception of another kind passes through to the
// caller.
template <typename Read>
Outcome outcome(Read read) {
    try {
        return {read(), {}};
    } catch (const std::runtime_error& e) {
        return {std::nullopt, e.what()};
    }
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// Where the zlib stream of `data` ends, or nothing when it does not end
// there well.
std::optional<std::size_t> stream_end(const std::vector<std::uint8_t>& data) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit failed");
    // The decompressed bytes are thrown away, each round overwriting the last, since only the
    // place reached in the input matters.
    std::vector<std::uint8_t> out(std::size_t{1} << 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        result = inflate(&z, Z_NO_FLUSH);
        // Each round offers an empty buffer, so a buffer error with room left means the input ran
        // out before the stream ended. Going on would loop forever.
        if (result == Z_BUF_ERROR && z.avail_out != 0) break;
        if (result == Z_BUF_ERROR) result = Z_OK;
    }
    // avail_in is what inflate left unread: 116 bytes given and 58 unread put the end at 58.
    const std::size_t used = data.size() - z.avail_in;
    inflateEnd(&z);
    return result == Z_STREAM_END ? std::optional<std::size_t>(used) : std::nullopt;
}

// `file`, a signature and whole chunks, with the IDAT data after the end of
// its zlib stream taken out: the chunks past it, and the rest of the chunk
// the stream ends in (its checksum made anew).
std::vector<std::uint8_t> without_data_after_the_stream(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> data;
    // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. The lengths are
    // not checked here, so the caller must pass whole chunks only.
    for (std::size_t at = 8; at + 12 <= file.size(); at += 12 + be32(&file[at])) {
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
            data.insert(data.end(), file.begin() + std::ptrdiff_t(at + 8),
                        file.begin() + std::ptrdiff_t(at + 8 + be32(&file[at])));
        }
    }
    const std::optional<std::size_t> end = stream_end(data);
    if (!end || *end == data.size()) return file;
    std::vector<std::uint8_t> out(file.begin(), file.begin() + 8);
    // Stream bytes still to be kept. With IDAT chunks of 50, 50 and 20 bytes and the end at 58,
    // the first keeps 50, the second is rewritten with 8, and the third is dropped.
    std::size_t left = *end;
    for (std::size_t at = 8; at + 12 <= file.size(); at += 12 + be32(&file[at])) {
        const std::size_t length = be32(&file[at]);
        const auto chunk = file.begin() + std::ptrdiff_t(at);
        if (std::memcmp(&file[at + 4], "IDAT", 4) != 0) {
            out.insert(out.end(), chunk, chunk + std::ptrdiff_t(12 + length));
            continue;
        }
        const std::size_t kept = std::min(left, length);
        left -= kept;
        if (kept == 0) continue;
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(kept >> shift));
        const std::size_t type = out.size();
        out.insert(out.end(), chunk + 4, chunk + std::ptrdiff_t(8 + kept));
        // The checksum covers the type and the data but not the length, hence 4 + kept bytes from
        // the type on.
        const std::uint32_t crc = std::uint32_t(crc32(0, &out[type], uInt(4 + kept)));
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(crc >> shift));
    }
    return out;
}

// The file mended as decoder_agreement.h says; null when that changes nothing.
std::optional<std::vector<std::uint8_t>> mended(std::span<const std::uint8_t> file) {
    if (file.size() < 8) return std::nullopt;
    std::vector<std::uint8_t> out(file.begin(), file.begin() + 8);
    bool ended = false;
    for (std::size_t at = 8; !ended && file.size() - at >= 12;) {
        const std::uint64_t length = be32(&file[at]);
        // A chunk whose stated length runs past the end of the file is cut short; copying stops
        // before it. This also keeps `at` within the file, so the subtraction in the loop
        // condition cannot wrap.
        if (file.size() - at - 12 < length) break;
        const std::uint8_t* type = &file[at + 4];
        // A lower-case first letter marks an ancillary chunk: 't' is 0x74 and has this bit, 'I' is
        // 0x49 and has not.
        const bool ancillary = (type[0] & 0x20) != 0;
        const bool damaged = crc32(0, type, uInt(length + 4)) != be32(type + 4 + length);
        // Critical chunks are kept even when damaged, so a disagreement over them is not mended
        // away.
        if (!(ancillary && (damaged || std::memcmp(type, "tRNS", 4) != 0))) {
            out.insert(out.end(), file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + 12 + length));
        }
        // Stopping at IEND also leaves out whatever follows it.
        ended = std::memcmp(type, "IEND", 4) == 0;
        at += 12 + length;
    }
    if (!ended) {
        static constexpr std::uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
        out.insert(out.end(), std::begin(end), std::end(end));
    }
    out = without_data_after_the_stream(out);
    if (std::equal(out.begin(), out.end(), file.begin(), file.end())) return std::nullopt;
    return out;
}

// Refusals agree whatever their messages say; pictures must compare equal.
Agreement compare_outcomes(const Outcome& ours, const Outcome& reference) {
    if (ours.picture && reference.picture) {
        return *ours.picture == *reference.picture ? Agreement::same_pixels : Agreement::disagree;
    }
    return !ours.picture && !reference.picture ? Agreement::both_refuse : Agreement::disagree;
}

Agreement compare_once(std::span<const std::uint8_t> file, std::string* detail) {
    const Outcome ours = outcome([&] { return read_png_bytes(file, "file.png"); });
    const Outcome reference = outcome([&] { return read_png_with_spng(file, "file.png"); });
    if (detail) {
        *detail = "editor: " + (ours.picture ? std::string("read") : ours.message) +
                  "; libspng: " + (reference.picture ? std::string("read") : reference.message);
    }
    return compare_outcomes(ours, reference);
}

}  // namespace

Agreement compare_decoders(std::span<const std::uint8_t> file, std::string* detail) {
    const Agreement agreement = compare_once(file, detail);
    if (agreement != Agreement::disagree) return agreement;
    const std::optional<std::vector<std::uint8_t>> mended_file = mended(file);
    // Both refusing the mended file counts as well as both reading it. The null keeps `detail`
    // describing the file as it was given.
    if (mended_file && compare_once(*mended_file, nullptr) != Agreement::disagree) return Agreement::known_difference;
    return agreement;
}

}  // namespace cobble
