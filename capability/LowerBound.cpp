// SPDX-License-Identifier: MIT
#include "capability/LowerBound.h"

#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

// The bound is a second-order delta method on z = 3·Ppk as a function of the five parameters
// θ = (mean x, mean y, var x, var y, cov xy), whose estimates from normal samples have the
// exact covariance C: the mean's Σ/n, and the covariance's (σik·σjl + σil·σjk)/(n − 1) (Wishart),
// the two independent. With g and H the gradient and Hessian of z at the estimate (central
// differences of the circle probability, steps of 1/20 of each parameter's standard error, taken
// in the estimate's whitened frame below):
//   bias      E[ẑ] − z ≈ ½·tr(H·C)
//   variance  Var ẑ ≈ g'·C·g + ½·tr(H·C·H·C), and at the estimate E[ĝ'·C·ĝ] ≈ g'·C·g + tr(H·C·H·C),
//             so the variance is estimated by ĝ'·C·ĝ − ½·tr(H·C·H·C)
//   bound     (ẑ − ½·tr(H·C) − t(n−1; 0.95)·√variance) / 3, Student's t for small n.
// The second-order terms matter where the first-order gradient vanishes: for a centred process
// the mean's error only lowers ẑ, which the first-order method ignores and so over-covers. A
// parametric bootstrap would need hundreds of circle probabilities per characteristic; this
// needs 51 (tests/core/tst_capability.cpp checks the coverage by simulation).
namespace holvane::capability {
namespace {

constexpr int P = 5;
using Vector = std::array<double, P>;
using Matrix = std::array<Vector, P>;

// 3·Ppk, or NaN when it cannot be used for a derivative (beyond ±12, or no probability).
double z_of(const BivariateNormal &d)
{
    const CapabilityIndex index = capability_index(circle_probability(d));
    if (index.above_12 || index.below_minus_12 || !std::isfinite(index.value))
        return std::numeric_limits<double>::quiet_NaN();
    return 3 * index.value;
}

// The estimate moved by ψ in its own whitened frame: mean + R·(ψ0, ψ1) and R·(I + Δ)·R' with
// Δ = [[ψ2, ψ4], [ψ4, ψ3]], R the Cholesky factor of the covariance. The map is linear, so the
// delta method's terms are the same as in the five plain parameters, but the covariance stays
// positive definite for any step below 1/2 however thin the distribution, and the estimates'
// covariance in ψ is diagonal: 1/n, 1/n, 2/(n − 1), 2/(n − 1), 1/(n − 1).
struct Frame
{
    BivariateNormal estimate;
    double r11 = 0, r21 = 0, r22 = 0;

    BivariateNormal moved(const Vector &psi) const
    {
        BivariateNormal d = estimate;
        d.mean_x += r11 * psi[0];
        d.mean_y += r21 * psi[0] + r22 * psi[1];
        // R·Δ·R' for R = [[r11, 0], [r21, r22]].
        const double a = psi[2], b = psi[4], c = psi[3];
        d.var_x += r11 * r11 * a;
        d.cov_xy += r11 * (r21 * a + r22 * b);
        d.var_y += r21 * r21 * a + 2 * r21 * r22 * b + r22 * r22 * c;
        return d;
    }
};

struct Derivatives
{
    Vector g{};
    Matrix h{};
    bool ok = true;
};

Derivatives derivatives(const Frame &frame, double z, const Vector &step)
{
    Derivatives d;
    const auto at = [&](int i, double a, int j, double b) {
        Vector psi{};
        psi[std::size_t(i)] += a;
        if (j >= 0)
            psi[std::size_t(j)] += b;
        return z_of(frame.moved(psi));
    };
    for (int i = 0; i < P; ++i) {
        const double s = step[std::size_t(i)];
        const double plus = at(i, s, -1, 0), minus = at(i, -s, -1, 0);
        d.g[std::size_t(i)] = (plus - minus) / (2 * s);
        d.h[std::size_t(i)][std::size_t(i)] = (plus - 2 * z + minus) / (s * s);
    }
    for (int i = 0; i < P; ++i)
        for (int j = i + 1; j < P; ++j) {
            const double si = step[std::size_t(i)], sj = step[std::size_t(j)];
            const double v =
                (at(i, si, j, sj) - at(i, si, j, -sj) - at(i, -si, j, sj) + at(i, -si, j, -sj)) /
                (4 * si * sj);
            d.h[std::size_t(i)][std::size_t(j)] = d.h[std::size_t(j)][std::size_t(i)] = v;
        }
    for (const double g : d.g)
        d.ok = d.ok && std::isfinite(g);
    for (const Vector &row : d.h)
        for (const double h : row)
            d.ok = d.ok && std::isfinite(h);
    return d;
}

std::optional<CapabilityIndex> bound_of(const BivariateNormal &e, std::int64_t count)
{
    if (count < 3)
        return std::nullopt;
    const CapabilityIndex estimate = capability_index(circle_probability(e));
    if (estimate.below_minus_12)
        return estimate; // a bound below an index below −12
    const double z = z_of(e);
    if (!std::isfinite(z))
        return std::nullopt;

    Frame frame{e};
    frame.r11 = std::sqrt(e.var_x);
    frame.r21 = e.cov_xy / frame.r11;
    const double rest = e.var_y - frame.r21 * frame.r21;
    if (!(frame.r11 > 0) || !(rest > 0))
        return std::nullopt;
    frame.r22 = std::sqrt(rest);

    const double n = static_cast<double>(count), dof = n - 1;
    const Vector c{1 / n, 1 / n, 2 / dof, 2 / dof, 1 / dof}; // the diagonal covariance in ψ
    Vector step{};
    for (std::size_t i = 0; i < step.size(); ++i)
        step[i] = std::sqrt(c[i]) / 20;
    Derivatives d = derivatives(frame, z, step);
    if (!d.ok) { // a step beyond 12: smaller ones
        for (double &s : step)
            s /= 16;
        d = derivatives(frame, z, step);
        if (!d.ok)
            return std::nullopt;
    }

    double linear = 0, bias = 0, square = 0; // g'·C·g, ½·tr(H·C), tr(H·C·H·C)
    for (std::size_t i = 0; i < c.size(); ++i) {
        linear += d.g[i] * d.g[i] * c[i];
        bias += d.h[i][i] * c[i] / 2;
        for (std::size_t j = 0; j < c.size(); ++j)
            square += d.h[i][j] * d.h[i][j] * c[i] * c[j];
    }
    // The expansion holds while its second-order terms are small against the first (a thin
    // distribution far off the centre can curve z sharply over a few parts' uncertainty); where
    // they are not, the first-order bound, which is lower there.
    const bool secondOrder = square / 2 <= linear / 2 && std::abs(bias) <= std::sqrt(linear);
    const double variance = secondOrder ? linear - square / 2 : linear;
    const double shift = secondOrder ? bias : 0;
    const boost::math::students_t_distribution<double> t(dof);
    const double quantile = boost::math::quantile(boost::math::complement(t, 0.05));
    const double lower = (z - shift - quantile * std::sqrt(variance)) / 3;
    if (!std::isfinite(lower))
        return std::nullopt;
    CapabilityIndex bound;
    bound.value = std::min(lower, estimate.value);
    if (bound.value <= -12) {
        bound.value = -12;
        bound.below_minus_12 = true;
    }
    return bound;
}

} // namespace

std::optional<CapabilityIndex> ppk_lower_bound(const BivariateNormal &fitted, std::int64_t n)
{
    try {
        return bound_of(fitted, n);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace holvane::capability
