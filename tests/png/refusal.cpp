/*
 * Runs a read and turns its outcome into one string, the text of a std::runtime_error or a fixed
 * phrase on success; an exception of another type passes through to the test.
 */
#include "refusal.h"

#include <stdexcept>

#include "png/png_file.h"

namespace cobble {

namespace {

template <typename Read>
std::string message_of(const Read& read) {
    try {
        read();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(read without error)";
}

}  // namespace

std::string refusal(const std::filesystem::path& path) {
    return message_of([&] { read_png(path); });
}

std::string refusal(std::span<const std::uint8_t> file, std::string_view name) {
    return message_of([&] { read_png_bytes(file, name); });
}

}  // namespace cobble
