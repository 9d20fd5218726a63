// SPDX-License-Identifier: MIT
// The best fit of a pattern: a plate of holes on a 10 mm grid, measured turned by 0.03 degrees,
// moved and scattered by 0.02 mm, each hole with its own zone. Targets: 100 features with
// rotation under 1 ms, 10,000 under 100 ms. Counters: the evaluations (inner problems) a fit
// needs and how far its ratio is from its proven lower bound.
#include "pattern/BestFit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace holvane::pattern;

std::vector<FitPoint> plate(int count)
{
    std::mt19937 random(2024);
    std::normal_distribution<double> scatter(0, 0.02);
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    const double theta = 0.03 * 3.14159265358979323846 / 180;
    std::vector<FitPoint> points;
    for (int i = 0; i < count; ++i) {
        FitPoint p;
        p.bx = 10.0 * (i % side);
        p.by = 10.0 * (i / side);
        p.mx = std::cos(theta) * p.bx - std::sin(theta) * p.by + 0.03 + scatter(random);
        p.my = std::sin(theta) * p.bx + std::cos(theta) * p.by - 0.02 + scatter(random);
        p.allowed = 0.1 + 0.05 * (i % 3);
        points.push_back(p);
    }
    return points;
}

void fit(benchmark::State &state, FitMode mode)
{
    const std::vector<FitPoint> points = plate(static_cast<int>(state.range(0)));
    FitResult result;
    for (auto _ : state) {
        result = best_fit(points, mode);
        benchmark::DoNotOptimize(result);
    }
    state.counters["evaluations"] = result.evaluations;
    state.counters["gap"] = result.worstRatio - result.lowerBound;
    state.counters["worst_ratio"] = result.worstRatio;
}

void BM_FitRotate(benchmark::State &state)
{
    fit(state, FitMode::Rotate);
}

void BM_FitTranslate(benchmark::State &state)
{
    fit(state, FitMode::Translate);
}

BENCHMARK(BM_FitRotate)->Arg(6)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitTranslate)->Arg(6)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
