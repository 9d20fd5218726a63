// SPDX-License-Identifier: MIT
// The datum fit of a pattern: a plate of holes on a 10 mm grid, measured turned by 0.03
// degrees, moved and scattered by 0.02 mm, each hole with its own zone, located by a datum hole
// B at MMB (mobility 0.005) and oriented by a datum slot C at MMB (mobility 0.005) at the far
// side, both measured with the plate: the datums bind, the fit is worse than the rotate fit.
// Without the turn the datums cannot hold on the large plates (certificates only). Targets: 100
// features with two datum features under 1 ms, 10,000 under 100 ms. The rotate fit (best_fit) of
// the same points is the yardstick. Counters: the angles solved, the gap to the proven lower bound
// and the worst ratio.
#include "pattern/BestFit.h"
#include "pattern/DatumFit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace holvane::pattern;

constexpr double Theta = 0.03 * 3.14159265358979323846 / 180;

struct Plate
{
    std::vector<FitPoint> points;
    std::vector<DatumConstraint> datums;
};

Plate plate(int count)
{
    std::mt19937 random(2024);
    std::normal_distribution<double> scatter(0, 0.02);
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    const auto measure = [&](double bx, double by, double &mx, double &my, double noise) {
        mx = std::cos(Theta) * bx - std::sin(Theta) * by + 0.03 + noise * scatter(random);
        my = std::sin(Theta) * bx + std::cos(Theta) * by - 0.02 + noise * scatter(random);
    };
    Plate plate;
    for (int i = 0; i < count; ++i) {
        FitPoint p;
        p.bx = 10.0 * (i % side);
        p.by = 10.0 * (i / side);
        measure(p.bx, p.by, p.mx, p.my, 1);
        p.allowed = 0.1 + 0.05 * (i % 3);
        plate.points.push_back(p);
    }
    DatumConstraint b{DatumKind::Cylinder, -10, -10, 0, 0, 0.005, 0, 1};
    measure(b.bx, b.by, b.mx, b.my, 0.5);
    DatumConstraint c{DatumKind::Width, 10.0 * side, -10, 0, 0, 0.005, 0, 1};
    measure(c.bx, c.by, c.mx, c.my, 0.5);
    plate.datums = {b, c};
    return plate;
}

void BM_DatumFit(benchmark::State &state)
{
    const Plate p = plate(static_cast<int>(state.range(0)));
    DatumFitResult result;
    for (auto _ : state) {
        result = datum_fit(p.points, p.datums);
        benchmark::DoNotOptimize(result);
    }
    state.counters["evaluations"] = result.evaluations;
    state.counters["gap"] = result.worstRatio - result.lowerBound;
    state.counters["worst_ratio"] = result.worstRatio;
    state.counters["ok"] = result.ok() ? 1 : 0;
}

void BM_DatumFitTranslateOnly(benchmark::State &state)
{
    const Plate p = plate(static_cast<int>(state.range(0)));
    DatumFitResult result;
    for (auto _ : state) {
        result = datum_fit(p.points, p.datums, false);
        benchmark::DoNotOptimize(result);
    }
    state.counters["worst_ratio"] = result.worstRatio;
    state.counters["ok"] = result.ok() ? 1 : 0;
}

void BM_RotateFitSamePoints(benchmark::State &state)
{
    const Plate p = plate(static_cast<int>(state.range(0)));
    FitResult result;
    for (auto _ : state) {
        result = best_fit(p.points, FitMode::Rotate);
        benchmark::DoNotOptimize(result);
    }
    state.counters["evaluations"] = result.evaluations;
    state.counters["worst_ratio"] = result.worstRatio;
}

BENCHMARK(BM_DatumFit)->Arg(6)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DatumFitTranslateOnly)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateFitSamePoints)->Arg(6)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
