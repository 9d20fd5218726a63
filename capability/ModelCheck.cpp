// SPDX-License-Identifier: MIT
#include "capability/ModelCheck.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

// Mardia's statistics need the third and fourth central moments on top of the covariance. The
// sums of powers about a reference point give all of them after the fact (a binomial expansion
// moves the reference), so the check keeps the accumulator's flat memory; a test that needs
// every pair of samples (Henze–Zirkler) would not. Both statistics are of the samples whitened
// with their own mean and covariance, and their reference distributions are those of that
// estimated case (Mardia 1970, 1974), so no correction for the estimated parameters is due.
namespace holvane::capability {
namespace {

constexpr double binomial[5][5] = {
    {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};

// Sums about a point moved by (dx, dy): Σ (u + dx)^a (v + dy)^b from the sums of u^i v^j.
void shifted(const double (&from)[5][5], double dx, double dy, double (&to)[5][5])
{
    double px[5] = {1, dx, dx * dx, dx * dx * dx, dx * dx * dx * dx};
    double py[5] = {1, dy, dy * dy, dy * dy * dy, dy * dy * dy * dy};
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; a + b <= 4; ++b) {
            double sum = 0;
            for (int i = 0; i <= a; ++i)
                for (int j = 0; j <= b; ++j)
                    sum += binomial[a][i] * binomial[b][j] * px[a - i] * py[b - j] * from[i][j];
            to[a][b] = sum;
        }
}

} // namespace

void PowerSums::add(double x, double y)
{
    if (n_ == 0) {
        refX_ = x;
        refY_ = y;
    }
    ++n_;
    const double u = x - refX_, v = y - refY_;
    const double pu[5] = {1, u, u * u, u * u * u, u * u * u * u};
    const double pv[5] = {1, v, v * v, v * v * v, v * v * v * v};
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; a + b <= 4; ++b)
            sums_[a][b] += pu[a] * pv[b];
}

void PowerSums::merge(const PowerSums &other)
{
    if (other.n_ == 0)
        return;
    if (n_ == 0) {
        *this = other;
        return;
    }
    double moved[5][5] = {};
    shifted(other.sums_, other.refX_ - refX_, other.refY_ - refY_, moved);
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; a + b <= 4; ++b)
            sums_[a][b] += moved[a][b];
    n_ += other.n_;
}

PowerSums::Central PowerSums::central() const
{
    Central c;
    if (n_ == 0)
        return c;
    const double n = static_cast<double>(n_);
    double moved[5][5] = {};
    shifted(sums_, -sums_[1][0] / n, -sums_[0][1] / n, moved);
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; a + b <= 4; ++b)
            c.m[a][b] = moved[a][b] / n;
    c.m[1][0] = c.m[0][1] = 0;
    return c;
}

static std::optional<NormalityTest> test_of(const PowerSums &sums)
{
    const std::int64_t count = sums.count();
    if (count < 4)
        return std::nullopt;
    const double n = static_cast<double>(count);
    const PowerSums::Central c = sums.central();
    const auto &m = c.m;
    // Whitening z = T·x with T·M·T' = I, T the inverse of M's Cholesky factor.
    if (!(m[2][0] > 0))
        return std::nullopt;
    const double r11 = std::sqrt(m[2][0]), r21 = m[1][1] / r11;
    const double rest = m[0][2] - r21 * r21;
    if (!(rest > 1e-12 * m[0][2]))
        return std::nullopt;
    const double r22 = std::sqrt(rest);
    const double t11 = 1 / r11, t21 = -r21 / (r11 * r22), t22 = 1 / r22;
    // Moments of z1 = t11·x and z2 = t21·x + t22·y: E[z1^i z2^j] = t11^i Σ_k C(j,k) t21^k
    // t22^(j−k) m[i+k][j−k].
    const auto z = [&](int i, int j) {
        double sum = 0;
        for (int k = 0; k <= j; ++k)
            sum += binomial[j][k] * std::pow(t21, k) * std::pow(t22, j - k) * m[i + k][j - k];
        return std::pow(t11, i) * sum;
    };
    NormalityTest t;
    const double k30 = z(3, 0), k21 = z(2, 1), k12 = z(1, 2), k03 = z(0, 3);
    t.skewness = k30 * k30 + 3 * k21 * k21 + 3 * k12 * k12 + k03 * k03;
    t.kurtosis = z(4, 0) + 2 * z(2, 2) + z(0, 4);
    if (!std::isfinite(t.skewness) || !std::isfinite(t.kurtosis))
        return std::nullopt;

    // Skewness: n·k·b1/6 is chi-square with p(p+1)(p+2)/6 = 4 degrees of freedom; k is
    // Mardia's small-sample factor (p+1)(n+1)(n+3)/(n((n+1)(p+1) − 6)) for p = 2.
    const double k = (n + 1) * (n + 3) / (n * (n - 1));
    const boost::math::chi_squared_distribution<double> chi(4);
    t.pSkewness = boost::math::cdf(boost::math::complement(chi, n * k * t.skewness / 6));
    // Kurtosis: the exact mean p(p+2)(n−1)/(n+1) and variance
    // 8p(p+2)(n−3)(n−p−1)(n−p+1)/((n+1)²(n+3)(n+5)) for p = 2, then the normal distribution.
    const double mean = 8 * (n - 1) / (n + 1);
    const double variance =
        64 * (n - 3) * (n - 3) * (n - 1) / ((n + 1) * (n + 1) * (n + 3) * (n + 5));
    const boost::math::normal_distribution<double> normal;
    const double score = (t.kurtosis - mean) / std::sqrt(variance);
    t.pKurtosis = 2 * boost::math::cdf(normal, -std::abs(score));
    t.p = std::min(1.0, 2 * std::min(t.pSkewness, t.pKurtosis));
    return t;
}

std::optional<NormalityTest> mardia_test(const PowerSums &sums)
{
    try {
        return test_of(sums);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace holvane::capability
