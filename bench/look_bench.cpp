// A look applied to a row of pixels as the resampler reads it: the cost per
// source pixel of every redraw of a looked part. The row is in cache, as the
// resampler's own row buffer is.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "pixels/look_rows.h"

namespace cobble {
namespace {

Look look_of(std::optional<Color> fill, int steps) {
    Look look{fill, ChannelMap()};
    for (int s = 0; s < steps; ++s) look.map.then_brighten(s % 2 ? 9 : 11);
    return look;
}

void look_bench(benchmark::State& state, Look look) {
    constexpr std::size_t pixels = 1024;
    std::mt19937 random(3);
    std::vector<std::uint8_t> in(pixels * 4), out(pixels * 4);
    for (std::uint8_t& b : in) b = std::uint8_t(random());
    for (auto _ : state) {
        look_rows(look, in.data(), out.data(), pixels);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels));
}

BENCHMARK_CAPTURE(look_bench, fill, look_of(Color{200, 40, 40, 255}, 0));
BENCHMARK_CAPTURE(look_bench, one_step, look_of(std::nullopt, 1));
BENCHMARK_CAPTURE(look_bench, three_steps, look_of(std::nullopt, 3));
BENCHMARK_CAPTURE(look_bench, eight_steps, look_of(std::nullopt, 8));  // by the table
BENCHMARK_CAPTURE(look_bench, fill_and_steps, look_of(Color{200, 40, 40, 255}, 2));
BENCHMARK_CAPTURE(look_bench, fill_and_eight_steps, look_of(Color{200, 40, 40, 255}, 8));

}  // namespace
}  // namespace cobble

BENCHMARK_MAIN();
