// SPDX-License-Identifier: MIT
// The best fit of a pattern: a plate of holes on a 10 mm grid, measured turned by 0.03 degrees,
// moved and scattered by 0.02 mm, each hole with its own zone. Targets: 100 features with
// rotation under 1 ms, 10,000 under 100 ms. Counters: the evaluations (inner problems) a fit
// needs and how far its ratio is from its proven lower bound.
//
// The pattern's fit of evaluated rows (fit_pattern): 2D rows, and rows with an axis (a plate
// whose holes are drilled along a tilted axis, each 20 deep and measured slightly tilted, so
// that each takes part with both ends). Target: the rotate fit of 10,000 3D features (20,000
// ends) within twice that of 20,000 2D features.
#include "pattern/Axis.h"
#include "pattern/BestFit.h"
#include "pattern/PatternFit.h"
#include "pattern/Row.h"
#include "text/FixedFormat.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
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

// A plate of count holes as evaluated rows: 2D (x, y, mx, my) or with an axis along a tilted
// direction, 20 deep, each measured axis tilted by up to 0.1 degrees.
std::vector<RowResult> plateRows(int count, bool axis)
{
    std::mt19937 random(2024);
    std::normal_distribution<double> scatter(0, 0.02), tilt(0, 0.001);
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    const double theta = 0.03 * 3.14159265358979323846 / 180;
    const Vec3 n = *unit({0.1, 0.05, 1});
    const AxisFrame frame = axis_frame(axis ? n : Vec3{0, 0, 1});
    std::vector<RowResult> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double bu = 10.0 * (i % side), bv = 10.0 * (i / side);
        const double mu = std::cos(theta) * bu - std::sin(theta) * bv + 0.03 + scatter(random);
        const double mv = std::sin(theta) * bu + std::cos(theta) * bv - 0.02 + scatter(random);
        const auto at = [&](double a, double b) {
            return Vec3{a * frame.u.x + b * frame.v.x, a * frame.u.y + b * frame.v.y,
                        a * frame.u.z + b * frame.v.z};
        };
        const Vec3 basic = at(bu, bv), measured = at(mu, mv);
        std::array<std::string, ColumnCount> text;
        const auto set = [&](Column column, double value) {
            text[static_cast<std::size_t>(column)] = holvane::shortest_text(value);
        };
        set(Column::Tolerance, 0.1 + 0.05 * (i % 3));
        set(Column::X, basic.x);
        set(Column::Y, basic.y);
        set(Column::Mx, measured.x);
        set(Column::My, measured.y);
        if (axis) {
            set(Column::Z, basic.z);
            set(Column::Mz, measured.z);
            set(Column::I, n.x);
            set(Column::J, n.y);
            set(Column::K, n.z);
            set(Column::Mi, n.x + tilt(random));
            set(Column::Mj, n.y + tilt(random));
            set(Column::Mk, n.z);
            set(Column::Length, 20);
        }
        RowCells cells;
        for (std::size_t c = 0; c < ColumnCount; ++c)
            cells.text[c] = text[c];
        rows.push_back(evaluate_row(cells));
    }
    return rows;
}

void patternFit(benchmark::State &state, bool axis)
{
    const std::vector<RowResult> rows = plateRows(static_cast<int>(state.range(0)), axis);
    std::vector<const RowResult *> pointers;
    for (const RowResult &row : rows)
        pointers.push_back(&row);
    PatternFit fit;
    for (auto _ : state) {
        fit = fit_pattern(pointers, FitMode::Rotate, std::nullopt);
        benchmark::DoNotOptimize(fit);
    }
    state.counters["evaluations"] = fit.result.evaluations;
    state.counters["gap"] = fit.result.worstRatio - fit.result.lowerBound;
    state.counters["worst_ratio"] = fit.result.worstRatio;
    state.counters["ok"] = fit.result.ok ? 1 : 0;
}

void BM_PatternFitRotate2D(benchmark::State &state)
{
    patternFit(state, false);
}

void BM_PatternFitRotate3D(benchmark::State &state)
{
    patternFit(state, true);
}

BENCHMARK(BM_PatternFitRotate2D)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatternFitRotate3D)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FitRotate)->Arg(6)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitTranslate)->Arg(6)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
