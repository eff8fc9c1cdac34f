#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace cobble {

// The bytes of a file, for the benchmarks that read display profiles.
inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const bool read = file && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file) std::fclose(file);
    if (!read) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

}  // namespace cobble
