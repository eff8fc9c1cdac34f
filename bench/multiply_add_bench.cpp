// How many 16-bit multiply-adds of pairs (ReorderWidenMulAccumulate: pmaddwd
// on x86) one core retires a cycle: the bound of the resampler's sums. The
// cycle is measured as one step of a chain of dependent scalar additions,
// which retire one a cycle; the multiply-adds run in twelve independent
// chains, more than their latency needs, on the instruction set the resampler
// picks here.
//
//   multiply_add_bench [benchmark flags]

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "bench/multiply_add_bench.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// `steps` x 12 multiply-adds of 256-bit vectors (or the widest below), and
// their lanes' count of 16-bit products.
std::int64_t MultiplyAdds(std::int64_t steps) {
    const hn::CappedTag<std::int16_t, 16> d16;
    const hn::Repartition<std::int32_t, decltype(d16)> d32;
    constexpr int chains = 12;
    hn::Vec<decltype(d32)> sums[chains], spare[chains];
    const auto a = hn::Iota(d16, 1);
    auto b = hn::Set(d16, 3);
    for (int c = 0; c < chains; ++c) {
        sums[c] = spare[c] = hn::Zero(d32);
    }
    for (std::int64_t s = 0; s < steps; ++s) {
        for (int c = 0; c < chains; ++c) {
            sums[c] = hn::ReorderWidenMulAccumulate(d32, a, b, sums[c], spare[c]);
        }
#if HWY_TARGET != HWY_SCALAR
        // Keeps the compiler from folding the steps together.
        asm volatile("" : "+x"(b.raw));
#endif
    }
    auto total = hn::Zero(d32);
    for (int c = 0; c < chains; ++c) {
        total = hn::Add(total, hn::RearrangeToOddPlusEven(sums[c], spare[c]));
    }
    benchmark::DoNotOptimize(hn::GetLane(total));
    return steps * chains * std::int64_t(hn::Lanes(d16));
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {
namespace {

HWY_EXPORT(MultiplyAdds);

double seconds_of(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Dependent additions, one a cycle.
void chain(std::int64_t steps) {
    std::int64_t x = 0;
    for (std::int64_t s = 0; s < steps; ++s) {
        asm volatile("add $1, %0" : "+r"(x));
    }
    benchmark::DoNotOptimize(x);
}

void multiply_adds(benchmark::State& state) {
    constexpr std::int64_t steps = 20'000'000;
    double cycles = 0, instructions = 0, products = 0, elapsed = 0;
    for (auto _ : state) {
        const double chain_seconds = seconds_of([] { chain(steps); });
        std::int64_t lanes = 0;
        const double multiply_seconds = seconds_of([&] { lanes = HWY_DYNAMIC_DISPATCH(MultiplyAdds)(steps); });
        cycles += double(steps) / chain_seconds * multiply_seconds;
        instructions += double(steps) * 12;
        products += double(lanes);
        elapsed += multiply_seconds;
    }
    state.counters["GHz"] = cycles / elapsed / 1e9;
    state.counters["instructions_per_cycle"] = instructions / cycles;
    state.counters["products_per_cycle"] = products / cycles;
}

BENCHMARK(multiply_adds)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace cobble

BENCHMARK_MAIN();
#endif
