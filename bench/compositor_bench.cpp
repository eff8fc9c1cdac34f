// The compositor over a pile of layers each covering the canvas, as copies
// of a large part do: a repaint of the whole canvas from the kept composite
// (the top layer moved), the kept composite made anew (the layer at the
// bottom changed), and every layer blended from the background up.
//
//   build/bench/compositor_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "canvas/compositor.h"

namespace cobble {
namespace {

constexpr Size canvas{1024, 576};

// `count` layers of canvas-sized pictures, mostly opaque, with a soft
// edge and a hole, as photographs turned a little are, and a compositor for
// them; all but the top one are the ones to keep.
struct Pile {
    explicit Pile(int count) : words(std::size_t(canvas.width) * canvas.height) {
        compositor.resize(canvas);
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                const std::uint32_t a = x < 40 ? std::uint32_t(x * 6) : (x / 64 + y / 64) % 7 == 0 ? 0 : 255;
                const std::uint32_t c = a * std::uint32_t((x ^ y) & 0xff) / 255;
                words[std::size_t(y) * canvas.width + x] = a << 24 | c << 16 | (a - c / 2) << 8 | c / 3;
            }
        for (int i = 0; i < count; ++i)
            layers.push_back({i + 1,
                              std::uint64_t(i + 1),
                              {i % 5, i % 3, canvas.width, canvas.height},
                              words.data(),
                              canvas.width,
                              0,
                              0,
                              0,
                              {},
                              nullptr});
    }
    std::size_t below() const { return layers.size() - 1; }
    void compose() { compositor.compose(layers, below(), {0, 0, canvas.width, canvas.height}); }

    std::vector<std::uint32_t> words;
    std::vector<Layer> layers;
    Compositor compositor{{0xfd, 0xf5, 0xe6, 0xff}};
};

void BM_RepaintFromKept(benchmark::State& state) {
    Pile pile(int(state.range(0)));
    pile.compose();
    for (auto _ : state) {
        pile.layers.back().place.left ^= 4;
        pile.compose();
        benchmark::DoNotOptimize(pile.compositor.frame());
    }
}

void BM_KeptMadeAnew(benchmark::State& state) {
    Pile pile(int(state.range(0)));
    for (auto _ : state) {
        pile.layers.front().serial ^= std::uint64_t{1} << 40;
        pile.compose();
        benchmark::DoNotOptimize(pile.compositor.frame());
    }
}

void BM_EveryLayer(benchmark::State& state) {
    Pile pile(int(state.range(0)));
    std::vector<std::uint32_t> out(std::size_t(canvas.width) * canvas.height);
    for (auto _ : state) {
        pile.compositor.blend_all(pile.layers, {0, 0, canvas.width, canvas.height}, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_RepaintFromKept)->Arg(1)->Arg(51)->Arg(201)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptMadeAnew)->Arg(1)->Arg(51)->Arg(201)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryLayer)->Arg(1)->Arg(51)->Arg(201)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cobble

BENCHMARK_MAIN();
