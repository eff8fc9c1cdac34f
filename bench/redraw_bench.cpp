// The redraw of a dragged part: resample, turn, premultiply, at the sizes of
// the comparison with Pillow (bench/compare_with_pillow.py).
//
//   redraw_bench --write_pictures=DIR   writes the source pictures as raw RGBA
//                                       (DIR/<width>x<height>.rgba) and exits
//   redraw_bench [benchmark flags]      runs the benchmarks

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "picture/premultiply.h"
#include "picture/render.h"
#include "picture/resample.h"
#include "picture/turn.h"

namespace cobble {
namespace {

struct Case {
    int source_width, source_height, width, height, angle;
};

constexpr Case cases[] = {
    {4000, 3000, 2000, 1500, 30}, {1200, 800, 600, 400, 30}, {400, 300, 200, 150, 0},
    {400, 300, 200, 150, 30},     {400, 300, 800, 600, 0},
};

// Photograph-like content is what the filter sees in use: noise over smooth
// gradients, fine stripes, and alpha that fades out towards the corners.
Picture generated_picture(int width, int height) {
    Picture out(width, height);
    std::uint32_t state = 0x9e3779b9u ^ std::uint32_t(width * 31 + height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            std::uint8_t* p = out.pixel(x, y);
            p[0] = std::uint8_t(x * 255 / width + (state & 15));
            p[1] = std::uint8_t((x / 3 + y / 3) % 2 == 0 ? 220 : 30);
            p[2] = std::uint8_t(y * 255 / height ^ (state >> 24 & 31));
            const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            p[3] = std::uint8_t(std::min(255, edge * 4));
        }
    }
    return out;
}

const Picture& picture(int width, int height) {
    static std::map<std::pair<int, int>, Picture> made;
    auto [it, fresh] = made.try_emplace({width, height});
    if (fresh) {
        it->second = generated_picture(width, height);
    }
    return it->second;
}

std::string name(const char* kind, const Case& c) {
    return std::string(kind) + "/" + std::to_string(c.source_width) + "x" + std::to_string(c.source_height) + "/" +
           std::to_string(c.width) + "x" + std::to_string(c.height) + "/" + std::to_string(c.angle);
}

// The whole redraw into memory reused from one redraw to the next.
void render_bench(benchmark::State& state, Case c) {
    const Picture& source = picture(c.source_width, c.source_height);
    const Size size = turned_size(c.width, c.height, c.angle);
    std::vector<std::uint32_t> out(std::size_t(size.width) * std::size_t(size.height));
    RenderScratch scratch;
    for (auto _ : state) {
        render(source, c.width, c.height, c.angle, Rect{0, 0, size.width, size.height}, scratch, out.data(),
               size.width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The same from the building blocks, each returning a new picture.
void blocks_bench(benchmark::State& state, Case c) {
    const Picture& source = picture(c.source_width, c.source_height);
    for (auto _ : state) {
        const Picture turned = turn(resample(source, c.width, c.height), c.angle);
        std::vector<std::uint32_t> out(std::size_t(turned.width) * std::size_t(turned.height));
        premultiply_argb32(turned, out.data(), turned.width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

bool write_pictures(const std::string& folder) {
    for (const Case& c : cases) {
        const Picture& p = picture(c.source_width, c.source_height);
        const std::string path =
            folder + "/" + std::to_string(c.source_width) + "x" + std::to_string(c.source_height) + ".rgba";
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(p.rgba.data()), std::streamsize(p.rgba.size()));
        if (!file) {
            std::cerr << "cannot write " << path << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace
}  // namespace cobble

int main(int argc, char** argv) {
    const std::string flag = "--write_pictures=";
    if (argc == 2 && std::strncmp(argv[1], flag.c_str(), flag.size()) == 0) {
        return cobble::write_pictures(argv[1] + flag.size()) ? 0 : 1;
    }
    for (const cobble::Case& c : cobble::cases) {
        benchmark::RegisterBenchmark(cobble::name("render", c).c_str(), cobble::render_bench, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(cobble::name("blocks", c).c_str(), cobble::blocks_bench, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
