// SPDX-License-Identifier: MIT
// The capability of position: the cost of feeding one sample to a characteristic's accumulator
// (what --capability adds to each row of the batch tool) and of its result (two integrals over
// the circle: ppm/Ppk and Pp) for a typical process, tiny tails, a nearly singular covariance
// and a mean outside the zone.
#include "capability/Capability.h"
#include "capability/OutsideProbability.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace holvane::capability;

std::vector<CapabilitySample> samples(int count)
{
    std::mt19937_64 random(2026);
    std::normal_distribution<double> gauss(0, 0.02);
    std::uniform_real_distribution<double> bonus(0, 0.02);
    std::vector<CapabilitySample> result;
    for (int i = 0; i < count; ++i) {
        CapabilitySample s;
        s.dx = 0.005 + gauss(random);
        s.dy = gauss(random);
        s.zone_radius = 0.05 + bonus(random);
        s.position = 2 * std::hypot(s.dx, s.dy);
        s.out = s.position > 2 * s.zone_radius;
        s.zone.tolerance = 0.1;
        s.zone.size_min = 10.0;
        s.zone.size_max = 10.04;
        result.push_back(s);
    }
    return result;
}

void add(benchmark::State &state)
{
    const std::vector<CapabilitySample> input = samples(10000);
    CapabilityAccumulator accumulator;
    std::size_t i = 0;
    for (auto _ : state) {
        accumulator.add(input[i]);
        i = i + 1 == input.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(accumulator.result().n);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(add);

// Standard deviations s1, s2 along axes turned by angle, the mean at (mx, my), in zone units.
BivariateNormal turned(double mx, double my, double s1, double s2, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {mx, my, c * c * s1 * s1 + s * s * s2 * s2, s * s * s1 * s1 + c * c * s2 * s2,
            c * s * (s1 * s1 - s2 * s2)};
}

void probability(benchmark::State &state, BivariateNormal distribution)
{
    double p = 0;
    for (auto _ : state) {
        p = circle_probability(distribution).outside;
        benchmark::DoNotOptimize(p);
    }
    state.counters["p"] = p;
}
BENCHMARK_CAPTURE(probability, centred_round, turned(0, 0, 1 / 3.0, 1 / 3.0, 0));
BENCHMARK_CAPTURE(probability, typical, turned(0.27, -0.1, 0.33, 0.2, 0.7));
BENCHMARK_CAPTURE(probability, tail_6e_14, turned(0.3, -0.2, 0.1, 0.05, 0.4));
BENCHMARK_CAPTURE(probability, tail_1e_298, turned(0.0, 0.5, 0.0195, 0.006, 0.3));
BENCHMARK_CAPTURE(probability, nearly_singular, turned(0.2, 0.4, 0.25, 0.25e-4, 0.8));
BENCHMARK_CAPTURE(probability, ratio_1e_9, turned(0.1, -0.5, 0.05, 0.05e-9, 0.0));
BENCHMARK_CAPTURE(probability, mean_outside, turned(1.2, 0.3, 0.3, 0.1, 2.5));

// result() of a characteristic of 10,000 samples: statistics, ppm/Ppk and Pp.
void result(benchmark::State &state)
{
    CapabilityAccumulator accumulator;
    for (const CapabilitySample &s : samples(10000))
        accumulator.add(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(accumulator.result().ppm);
}
BENCHMARK(result);

} // namespace

BENCHMARK_MAIN();
