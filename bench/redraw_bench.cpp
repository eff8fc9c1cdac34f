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
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_pictures.h"
#include "pixels/premultiply.h"
#include "render/render.h"
#include "render/resample.h"
#include "render/turn.h"
#include "render/turned_size.h"

namespace cobble {
namespace {

struct Case {
    int source_width, source_height, width, height, angle;
};

constexpr Case cases[] = {
    {4000, 3000, 2000, 1500, 30}, {1200, 800, 600, 400, 30}, {400, 300, 200, 150, 0},
    {400, 300, 200, 150, 30},     {400, 300, 800, 600, 0},
};

// A 48-megapixel phone photo, as a part shows it shrunk to fit the canvas
// (200 presses of "-" from half size: a factor near 0.067), turned, and at
// the half size a part starts at.
constexpr Case photo_cases[] = {
    {8064, 6048, 540, 405, 0},
    {8064, 6048, 540, 405, 30},
    {8064, 6048, 4032, 3024, 0},
};

const Picture& picture(int width, int height) {
    static std::map<std::pair<int, int>, Picture> made;
    auto [it, fresh] = made.try_emplace({width, height});
    if (fresh) {
        it->second =
            width == photo_cases[0].source_width ? photo_picture(width, height) : generated_picture(width, height);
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
        render(source, Look(),
               RenderPlan({source.width, source.height}, {c.width, c.height}, c.angle, {0, 0, size.width, size.height}),
               scratch, nullptr, out.data(), size.width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The redraw of what a canvas of 1024 x 576 shows of a 4000 x 3000 part
// centred on it at 30 degrees, as its factor grows: the cost must level off
// once the part covers the canvas.
void canvas_bench(benchmark::State& state, double factor) {
    const Picture& source = picture(4000, 3000);
    const int width = int(4000 * factor);
    const int height = int(3000 * factor);
    const Size box = turned_size(width, height, 30);
    const Rect region = visible_region(box, 512, 288, {1024, 576});
    std::vector<std::uint32_t> out(std::size_t(region.width) * std::size_t(region.height));
    RenderScratch scratch;
    for (auto _ : state) {
        render(source, Look(), RenderPlan({4000, 3000}, {width, height}, 30, region), scratch, nullptr, out.data(),
               region.width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["shown_pixels"] = double(region.width) * region.height;
}

// The same from the building blocks, each returning a new picture; the
// resampler's scratch is kept from one to the next, as the redraw's is.
void blocks_bench(benchmark::State& state, Case c) {
    const Picture& source = picture(c.source_width, c.source_height);
    ResampleScratch scratch;
    for (auto _ : state) {
        Picture resampled;
        resample(source, c.width, c.height, scratch, resampled);
        const Picture turned = turn(resampled, c.angle);
        std::vector<std::uint32_t> out(std::size_t(turned.width) * std::size_t(turned.height));
        premultiply_argb32(turned, out.data(), turned.width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The 48-megapixel photo shrunk to fit through a look, as a part with a
// fill or brightness steps is redrawn: the look is applied to each source
// pixel as the resampler reads it.
void looked_photo_bench(benchmark::State& state, Look look) {
    const Case& c = photo_cases[0];
    const Picture& source = picture(c.source_width, c.source_height);
    std::vector<std::uint32_t> out(std::size_t(c.width) * std::size_t(c.height));
    RenderScratch scratch;
    for (auto _ : state) {
        render(source, look,
               RenderPlan({source.width, source.height}, {c.width, c.height}, 0, {0, 0, c.width, c.height}), scratch,
               nullptr, out.data(), c.width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

Look stepped(Look look, int steps) {
    for (int s = 0; s < steps; ++s) look.map.then_brighten(s % 2 ? 11 : 9);
    return look;
}

bool write_pictures(const std::string& folder) {
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(photo_cases[0]);
    for (const Case& c : all) {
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
    // The redraws count the time of both cores: the process's CPU time
    // beside the real time.
    for (const cobble::Case& c : cobble::cases) {
        benchmark::RegisterBenchmark(cobble::name("render", c).c_str(), cobble::render_bench, c)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        benchmark::RegisterBenchmark(cobble::name("blocks", c).c_str(), cobble::blocks_bench, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const cobble::Case& c : cobble::photo_cases) {
        benchmark::RegisterBenchmark(cobble::name("photo", c).c_str(), cobble::render_bench, c)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    }
    const std::pair<const char*, cobble::Look> looks[] = {
        {"none", cobble::Look()},
        {"one_step", cobble::stepped(cobble::Look(), 1)},
        {"three_steps", cobble::stepped(cobble::Look(), 3)},
        {"eight_steps", cobble::stepped(cobble::Look(), 8)},
        {"fill", cobble::Look{cobble::Color{177, 53, 70, 255}, cobble::ChannelMap()}},
        {"fill_and_steps", cobble::stepped(cobble::Look{cobble::Color{177, 53, 70, 255}, cobble::ChannelMap()}, 2)},
    };
    for (const auto& [look_name, look] : looks) {
        benchmark::RegisterBenchmark(("looked_photo/8064x6048/540x405/" + std::string(look_name)).c_str(),
                                     cobble::looked_photo_bench, look)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    }
    for (const double factor : {0.25, 0.5, 1.0, 2.0, 4.0, 8.0}) {
        benchmark::RegisterBenchmark(("canvas/4000x3000/30/x" + std::to_string(factor).substr(0, 4)).c_str(),
                                     cobble::canvas_bench, factor)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
