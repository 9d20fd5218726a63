// SPDX-License-Identifier: MIT
#pragma once

#include "capability/OutsideProbability.h"

#include <cstdint>
#include <optional>

// A lower one-sided 95 % confidence bound for the Ppk of a bivariate normal distribution
// estimated from n samples. Plain C++ (Boost.Math headers only).
namespace holvane::capability {

// fitted: the mean and covariance (over n − 1) of the n samples in zone units. Empty when n < 3,
// the covariance is singular, or Ppk is beyond 12 (its derivatives are then lost). Never above
// the Ppk of fitted. Never throws.
std::optional<CapabilityIndex> ppk_lower_bound(const BivariateNormal &fitted, std::int64_t n);

} // namespace holvane::capability
