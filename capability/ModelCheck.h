// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

// Whether 2-D samples follow a bivariate normal distribution: Mardia's tests of multivariate
// skewness and kurtosis, from sums of powers kept sample by sample (so nothing grows with the
// number of samples). Plain C++ (Boost.Math headers only).
namespace holvane::capability {

// Sums of the powers x^a·y^b (a + b <= 4) of samples measured from a reference point, the first
// sample: near the data, so that the central moments taken from them keep their precision.
class PowerSums
{
public:
    void add(double x, double y);
    void merge(const PowerSums &other);
    std::int64_t count() const { return n_; }
    // The central moments (over n) of order a + b <= 4: moment(a, b) = mean of (x − x̄)^a (y − ȳ)^b.
    struct Central
    {
        double m[5][5] = {};
    };
    Central central() const;

private:
    std::int64_t n_ = 0;
    double refX_ = 0, refY_ = 0;
    double sums_[5][5] = {}; // sums_[a][b], a + b <= 4; sums_[0][0] is n
};

// Mardia's test of bivariate normality on the samples' own mean and covariance.
struct NormalityTest
{
    double skewness = 0;  // b1,2
    double kurtosis = 0;  // b2,2 (8 for a normal distribution, less for a flat one)
    double pSkewness = 1; // n·k·b1/6 against chi-square with 4 degrees of freedom
    double pKurtosis = 1; // b2 standardised with its exact mean and variance, two-sided
    double p = 1;         // both at once: 2·min(pSkewness, pKurtosis), at most 1
};

// The test of the samples whose sums these are; empty with fewer than 4 samples or a singular
// covariance. Never throws.
std::optional<NormalityTest> mardia_test(const PowerSums &sums);

// A characteristic is checked with at least this many samples, and flagged below this p.
inline constexpr std::int64_t model_check_samples = 20;
inline constexpr double model_check_level = 0.01;

} // namespace holvane::capability
