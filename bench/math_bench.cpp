/*
 * Compares the functions of platform/math/fmath.hpp with the standard library's, one pair of
 * benchmarks for each QF_MATH_BENCH line. Both halves of a pair go through the same run template,
 * so they differ only in the function the lambda calls.
 */
#include "platform/math/fmath.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace qf {
namespace {

// Our functions against the C library's on the same 1,024 arguments in the range the game uses;
// the time is per call.
template <typename T, typename F>
void run(benchmark::State& state, F fn, T lo, T hi) {
    // The fixed seed gives both halves of a pair the same arguments; a random one would compare
    // them on different inputs.
    std::mt19937 rng(5);
    std::uniform_real_distribution<T> pick(lo, hi);
    std::vector<T> xs(1024);
    for (T& x : xs) x = pick(rng);
    for (auto _ : state) {
        for (T x : xs) benchmark::DoNotOptimize(fn(x));
    }
    // One iteration makes 1,024 calls, so the items per second count single calls.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(xs.size()));
}

// Pasted once after qf:: and once after std::, so expr must start with a function both namespaces
// have, and take x, the lambda's parameter.
#define QF_MATH_BENCH(name, T, lo, hi, expr)           \
    void name##Ours(benchmark::State& s) {             \
        run<T>(                                        \
            s, [](T x) { return qf::expr; }, lo, hi);  \
    }                                                  \
    void name##Library(benchmark::State& s) {          \
        run<T>(                                        \
            s, [](T x) { return std::expr; }, lo, hi); \
    }                                                  \
    BENCHMARK(name##Ours);                             \
    BENCHMARK(name##Library)

QF_MATH_BENCH(sinFloat, float, -7.0f, 7.0f, sin(x));
QF_MATH_BENCH(sinDouble, double, -7.0, 7.0, sin(x));
QF_MATH_BENCH(tanFloat, float, -1.5f, 1.5f, tan(x));
QF_MATH_BENCH(acosFloat, float, -1.0f, 1.0f, acos(x));
// The second argument falls from 6.5 at x = -5 to -3.5 at x = 5, so the points lie in three of the
// four quadrants.
QF_MATH_BENCH(atan2Float, float, -5.0f, 5.0f, atan2(x, 1.5f - x));
QF_MATH_BENCH(atan2Double, double, -5.0, 5.0, atan2(x, 1.5 - x));
QF_MATH_BENCH(hypotFloat, float, -5.0f, 5.0f, hypot(x, 2.0f));
QF_MATH_BENCH(expFloat, float, -7.0f, 0.0f, exp(x));
QF_MATH_BENCH(log2Float, float, 0.1f, 4.0f, log2(x));

}  // namespace
}  // namespace qf
