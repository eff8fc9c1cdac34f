#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace cobble {

// The message with which reading the PNG file at `path` is refused, or
// "(read without error)" when it is read, so that a test compares the whole
// message and a file read by mistake fails it with something to show.
std::string refusal(const std::filesystem::path& path);

// The same for a file in memory, which the message calls `name`.
std::string refusal(std::span<const std::uint8_t> file, std::string_view name);

}  // namespace cobble
