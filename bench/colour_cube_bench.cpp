// The colour cube alone: sRGB to a display profile (AdobeRGB, from colord's
// data, through LittleCMS) over a canvas's worth of pixels, as 8-bit RGBA
// rows, as the canvas's ARGB words and as 16-bit RGB rows (items_per_second:
// pixels; ns a pixel is 1e9 over it); and the cube's making.
//
//   build/bench/colour_cube_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "canvas/display_profile.h"
#include "colour/colour_cube.h"
#include "file_bytes.h"

namespace cobble {
namespace {

constexpr std::size_t kPixels = 1024 * 576;

std::vector<std::uint8_t> profile_bytes() { return file_bytes("/usr/share/color/icc/colord/AdobeRGB1998.icc"); }

// Pixels of every hue and shade, a few colours a cache line.
std::vector<std::uint32_t> pixels() {
    std::vector<std::uint32_t> words(kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) words[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    return words;
}

void BM_Rgba8Rows(benchmark::State& state) {
    const ColourCube cube = display_cube(profile_bytes());
    const std::vector<std::uint32_t> in = pixels();
    std::vector<std::uint32_t> out(kPixels);
    for (auto _ : state) {
        cube.convert_rgba8(reinterpret_cast<const std::uint8_t*>(in.data()),
                           reinterpret_cast<std::uint8_t*>(out.data()), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(std::int64_t(kPixels) * state.iterations());
}

void BM_ArgbWords(benchmark::State& state) {
    const ColourCube cube = display_cube(profile_bytes());
    const std::vector<std::uint32_t> in = pixels();
    std::vector<std::uint32_t> out(kPixels);
    for (auto _ : state) {
        cube.convert_argb(in.data(), out.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(std::int64_t(kPixels) * state.iterations());
}

// The same pixels as 16-bit RGB samples, big-endian, each 8-bit v as v * 257.
void BM_Rgb16Rows(benchmark::State& state) {
    const ColourCube cube = display_cube(profile_bytes());
    const std::vector<std::uint32_t> words = pixels();
    std::vector<std::uint8_t> in(6 * kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) {
        for (std::size_t c = 0; c < 3; ++c) in[6 * i + 2 * c] = in[6 * i + 2 * c + 1] = std::uint8_t(words[i] >> 8 * c);
    }
    std::vector<std::uint32_t> out(kPixels);
    for (auto _ : state) {
        cube.convert_rgb16(in.data(), 3, reinterpret_cast<std::uint8_t*>(out.data()), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(std::int64_t(kPixels) * state.iterations());
}

void BM_MakeCube(benchmark::State& state) {
    const std::vector<std::uint8_t> icc = profile_bytes();
    for (auto _ : state) benchmark::DoNotOptimize(display_cube(icc));
}

BENCHMARK(BM_Rgba8Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArgbWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb16Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeCube)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cobble

BENCHMARK_MAIN();
