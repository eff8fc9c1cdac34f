#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cobble {

// How the editor's decoder and libspng fared on one file.
enum class Agreement {
    same_pixels,       // both read it, to the same pixels
    both_refuse,       // both refused it
    known_difference,  // they differ in a way known_differences names
    disagree,          // they differ otherwise: a fault in one of them
};

// The differences between the two decoders that are allowed, each found from
// the file, not from the decoders' answers: a difference that goes when the
// file is mended so (taking out its ancillary chunks but tRNS, and any
// ancillary chunk whose checksum is wrong, ending it with IEND after its last
// whole chunk, and taking out the IDAT data after the end of its zlib stream)
// is of one of these kinds:
// - ancillary chunks other than tRNS: libspng checks their contents and
//   order; the editor reads none of them;
// - an ancillary chunk whose checksum is wrong, tRNS too: libspng skips it,
//   the editor refuses the file, as it refuses any damaged chunk;
// - a file that ends after its picture data, without IEND: libspng reading
//   from memory reads it; the editor calls it truncated;
// - IDAT data after the end of the zlib stream: the editor refuses it, as its
//   rules say; libspng reads some such files, as a second copy of the stream
//   in an IDAT chunk of its own after an interlaced picture's.
inline constexpr const char* known_differences =
    "ancillary chunks but tRNS; an ancillary chunk with a wrong checksum; a file cut after its picture data; "
    "IDAT data after the end of the zlib stream";

// Decodes `file` with both and compares. `detail` receives the two outcomes.
Agreement compare_decoders(std::span<const std::uint8_t> file, std::string* detail = nullptr);

}  // namespace cobble
