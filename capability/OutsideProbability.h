// SPDX-License-Identifier: MIT
#pragma once

// The probability that a bivariate normal point falls outside the unit circle, and the
// capability index that belongs to it. Plain C++ (Boost.Math headers only).
namespace holvane::capability {

// A bivariate normal distribution: its mean and its covariance matrix [[xx, xy], [xy, yy]].
struct BivariateNormal
{
    double mean_x = 0, mean_y = 0;
    double var_x = 1, var_y = 1, cov_xy = 0;
};

// P(|U| > 1) and P(|U| <= 1). The smaller of the two is computed directly, with a relative
// error below 1e-6 down to the smallest normal double; the other is 1 minus it. Both are NaN
// when the covariance is not positive definite or a value is not finite. Never throws.
struct CircleProbability
{
    double outside = 0;
    double inside = 1;
};

CircleProbability circle_probability(const BivariateNormal &distribution);

// A capability index Φ⁻¹(1 − p)/3. Beyond ±12 only the side is kept: above_12 (p below about
// 4e-284, or 0) or below_minus_12 (1 − p below that); value is then ±12.
struct CapabilityIndex
{
    double value = 0;
    bool above_12 = false;
    bool below_minus_12 = false;
};

// From both probabilities, so that a tiny p (or a tiny 1 − p) keeps its precision.
CapabilityIndex capability_index(const CircleProbability &probability);
// From p alone: exact for p <= 0.5 (the complement's quantile is taken from p itself).
CapabilityIndex ppk_from_p(double p);

} // namespace holvane::capability
