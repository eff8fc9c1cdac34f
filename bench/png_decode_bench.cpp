// Reading PNG files as the editor does (the file read a piece at a time, its
// digest, the decode), one benchmark for each file named on the command line.
//
//   png_decode_bench [--benchmark_...] FILE...
//
// bench/compare_decode_with_pillow.py runs it beside Pillow on photo-like
// files.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "png/png_file.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: png_decode_bench [--benchmark_...] FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        benchmark::RegisterBenchmark(("read_png/" + path.stem().string()).c_str(),
                                     [path](benchmark::State& state) {
                                         for (auto _ : state) {
                                             const cobble::Picture picture = cobble::read_png(path);
                                             benchmark::DoNotOptimize(picture.rgba.data());
                                         }
                                     })
            // One read a repetition: a process's first read of a file meets
            // memory no read before it gave back, and is timed alone.
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
