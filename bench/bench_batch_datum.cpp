// SPDX-License-Identifier: MIT
// holvane-batch's throughput with the datum fit against the rotate fit on the same rows: the
// batch library (table/TableRun.h) on one thread, as holvane-batch runs each piece, over 2,000
// patterns of eight holes on a 100 mm pitch circle, each pattern located by a datum hole B at
// MMB at its centre and oriented by a datum slot C at MMB beside it, measured turned, moved and
// scattered. The rotate fit reads the datum rows and leaves them out of its fit. Target: the
// datum fit at least half the rotate fit's rows per second. Counter: rows per second.
#include "table/MemoryStreams.h"
#include "table/TableRun.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

using namespace holvane;

std::string rows(int patterns)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<double> unit(-0.5, 0.5);
    std::string csv = "pattern,id,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my,"
                      "datum,direction\n";
    char line[256];
    const double pi = 3.14159265358979323846;
    for (int p = 0; p < patterns; ++p) {
        const double turn = unit(random) * 0.002, tx = unit(random) * 0.1, ty = unit(random) * 0.1;
        const auto measured = [&](double x, double y, double noise, double &mx, double &my) {
            mx = std::cos(turn) * x - std::sin(turn) * y + tx + unit(random) * noise;
            my = std::sin(turn) * x + std::cos(turn) * y + ty + unit(random) * noise;
        };
        double mx = 0, my = 0;
        for (int h = 0; h < 8; ++h) {
            const double x = 50 * std::cos(h * pi / 4), y = 50 * std::sin(h * pi / 4);
            measured(x, y, 0.12, mx, my);
            std::snprintf(line, sizeof line,
                          "P%d,H%d,hole,MMC,0.1,10.3,10.2,%.3f,%.4f,%.4f,%.4f,%.4f,,\n", p, h + 1,
                          10.19 + (unit(random) + 0.5) * 0.12, x, y, mx, my);
            csv += line;
        }
        measured(0, 0, 0.01, mx, my);
        std::snprintf(line, sizeof line, "P%d,B,hole,MMB,,20.1,20.0,%.3f,0,0,%.4f,%.4f,B,\n", p,
                      20.02 + (unit(random) + 0.5) * 0.08, mx, my);
        csv += line;
        measured(80, 0, 0.01, mx, my);
        std::snprintf(line, sizeof line, "P%d,C,slot,MMB,,8.1,8.0,%.3f,80,0,%.4f,%.4f,C,0\n", p,
                      8.02 + (unit(random) + 0.5) * 0.06, mx, my);
        csv += line;
    }
    return csv;
}

void runFit(benchmark::State &state, pattern::FitMode fit)
{
    const int patterns = 2000;
    const std::string input = rows(patterns);
    table::BatchOptions options;
    options.fit = fit;
    options.jobs = 1;
    std::string output;
    std::size_t written = 0;
    for (auto _ : state) {
        output.clear(); // keeps its capacity: the run's output is appended without a new block
        const table::BatchStreams streams = table::memory_streams(input, output);
        table::InlineExecutor inOneThread;
        const table::BatchOutcome outcome = table::run_table(options, streams, inOneThread);
        written = output.size();
        benchmark::DoNotOptimize(outcome);
        if (outcome.status == table::CannotProcess)
            state.SkipWithError("the batch library refused the rows");
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(patterns) * 10 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes out"] = double(written);
}

void BM_BatchRotateFit(benchmark::State &state)
{
    runFit(state, pattern::FitMode::Rotate);
}

void BM_BatchDatumFit(benchmark::State &state)
{
    runFit(state, pattern::FitMode::Datum);
}

} // namespace

BENCHMARK(BM_BatchRotateFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchDatumFit)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
