// The matrix-shaper transform alone: Display P3 (code points 12 and 13) to
// sRGB over a canvas's worth of pixels, 8-bit RGBA rows and 16-bit RGB rows
// (items_per_second: pixels; ns a pixel is 1e9 over it); and its making.
//
//   build/bench/shaper_matrix_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "colour/code_points.h"
#include "colour/shaper_matrix.h"

namespace cobble {
namespace {

constexpr std::size_t kPixels = 1024 * 576;

ShaperMatrix display_p3(int sample_bits) {
    return space_transform(*code_point_primaries(12), *code_point_transfer(13), true, sample_bits);
}

// Pixels of every hue and shade, a few colours a cache line.
std::vector<std::uint32_t> scattered_pixels() {
    std::vector<std::uint32_t> words(kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) words[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    return words;
}

// A photo's smooth shading: neighbours differ by a step or two.
std::vector<std::uint32_t> smooth_pixels() {
    std::vector<std::uint32_t> words(kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) {
        const std::size_t x = i % 1024, y = i / 1024;
        words[i] = 0xFF000000u | std::uint32_t((x / 4) & 0xFF) | std::uint32_t(((y / 2) & 0xFF) << 8) |
                   std::uint32_t(((x + y) / 6 & 0xFF) << 16);
    }
    return words;
}

void rgba8_rows(benchmark::State& state, const std::vector<std::uint32_t>& in) {
    const ShaperMatrix shaper = display_p3(8);
    std::vector<std::uint32_t> out(kPixels);
    for (auto _ : state) {
        shaper.convert_rgba8(reinterpret_cast<const std::uint8_t*>(in.data()),
                             reinterpret_cast<std::uint8_t*>(out.data()), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(std::int64_t(kPixels) * state.iterations());
}

void BM_Rgba8Scattered(benchmark::State& state) { rgba8_rows(state, scattered_pixels()); }
void BM_Rgba8Smooth(benchmark::State& state) { rgba8_rows(state, smooth_pixels()); }

void BM_Rgb16Rows(benchmark::State& state) {
    const ShaperMatrix shaper = display_p3(16);
    std::vector<std::uint8_t> in(kPixels * 6);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::uint8_t(i * 2654435761u >> 13);
    std::vector<std::uint32_t> out(kPixels);
    for (auto _ : state) {
        shaper.convert_rgb16(in.data(), 3, reinterpret_cast<std::uint8_t*>(out.data()), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(std::int64_t(kPixels) * state.iterations());
}

void BM_Make(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(display_p3(int(state.range(0))));
}

BENCHMARK(BM_Rgba8Scattered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgba8Smooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb16Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cobble

BENCHMARK_MAIN();
