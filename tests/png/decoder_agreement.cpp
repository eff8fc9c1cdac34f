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

struct Outcome {
    std::optional<Picture> picture;
    std::string message;
};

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

// The file mended as decoder_agreement.h says; null when that changes nothing.
std::optional<std::vector<std::uint8_t>> mended(std::span<const std::uint8_t> file) {
    if (file.size() < 8) return std::nullopt;
    std::vector<std::uint8_t> out(file.begin(), file.begin() + 8);
    bool ended = false;
    for (std::size_t at = 8; !ended && file.size() - at >= 12;) {
        const std::uint64_t length = be32(&file[at]);
        if (file.size() - at - 12 < length) break;
        const std::uint8_t* type = &file[at + 4];
        const bool ancillary = (type[0] & 0x20) != 0;
        const bool damaged = crc32(0, type, uInt(length + 4)) != be32(type + 4 + length);
        if (!(ancillary && (damaged || std::memcmp(type, "tRNS", 4) != 0))) {
            out.insert(out.end(), file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + 12 + length));
        }
        ended = std::memcmp(type, "IEND", 4) == 0;
        at += 12 + length;
    }
    if (!ended) {
        static constexpr std::uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
        out.insert(out.end(), std::begin(end), std::end(end));
    }
    if (std::equal(out.begin(), out.end(), file.begin(), file.end())) return std::nullopt;
    return out;
}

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
    if (mended_file && compare_once(*mended_file, nullptr) != Agreement::disagree) return Agreement::known_difference;
    return agreement;
}

}  // namespace cobble
