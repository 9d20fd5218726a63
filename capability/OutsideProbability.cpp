// SPDX-License-Identifier: MIT
#include "capability/OutsideProbability.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/tools/roots.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <numbers>
#include <vector>

// Boost.Math gives the Gauss–Kronrod rule, the root finder and the normal
// quantile of a complement (accurate for a tiny tail). What is written here is the integrand:
// no library integrates a bivariate normal over the outside of a circle with a relative error
// that holds for a tail of 1e-300, so the probability is reduced to one closed form per angle.
//
// The method: write U = m + R·D·w with R the principal axes of the covariance, D their standard
// deviations and w standard normal. Along a direction ω of w (angle t), |w| has the tail
// P(|w| > ρ) = exp(−ρ²/2), so a ray from the mean that leaves the circle at ρ* contributes
// exp(−ρ*²/2); p is the mean of that over t. With the mean outside the circle a ray may cross it
// twice, and P(inside) is the mean of exp(−ρ₁²/2) − exp(−ρ₂²/2). The integrand has no spike for
// a nearly singular covariance (the rays are whitened); its peaks are the directions to the
// points of the circle nearest and farthest from the mean in the distribution's metric, and its
// kinks are the directions of the tangents from an outside mean: those are the breakpoints.
namespace holvane::capability {
namespace {

constexpr double two_pi = 2 * std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The distribution in its principal frame: the mean's coordinates along the major and minor
// axes, and the standard deviations along them (s1 >= s2 > 0).
struct Principal
{
    double m1 = 0, m2 = 0;
    double s1 = 1, s2 = 1;
};

bool principal_frame(const BivariateNormal &d, Principal &out)
{
    const double a = d.var_x, b = d.cov_xy, c = d.var_y;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d.mean_x) ||
        !std::isfinite(d.mean_y))
        return false;
    const double det = a * c - b * b;
    const double lambda1 = (a + c) / 2 + std::hypot((a - c) / 2, b);
    if (!(a > 0) || !(c > 0) || !(det > 0) || !(lambda1 > 0))
        return false;
    const double lambda2 = det / lambda1; // not (a + c)/2 − r: that cancels when nearly singular
    const double theta = std::atan2(2 * b, a - c) / 2;
    const double ct = std::cos(theta), st = std::sin(theta);
    out.m1 = ct * d.mean_x + st * d.mean_y;
    out.m2 = -st * d.mean_x + ct * d.mean_y;
    out.s1 = std::sqrt(lambda1);
    out.s2 = std::sqrt(lambda2);
    return std::isfinite(out.s1) && out.s2 > 0;
}

double wrap(double t)
{
    t = std::fmod(t, two_pi);
    return t < 0 ? t + two_pi : t;
}

// The ray angle t that points from the mean to the circle's point at angle phi.
bool ray_angle(const Principal &f, double phi, double &t)
{
    const double w1 = (std::cos(phi) - f.m1) / f.s1;
    const double w2 = (std::sin(phi) - f.m2) / f.s2;
    if (w1 == 0 && w2 == 0)
        return false;
    t = wrap(std::atan2(w2, w1));
    return true;
}

// The points of the circle where the distance from the mean in the distribution's metric is
// stationary: the zeros of its derivative over the circle's angle phi, scaled so that the
// coefficients stay bounded however thin the distribution, (1 − r)·sin·cos + r·m1·sin − m2·cos
// with r = (s2/s1)². It has at most four zeros; sampling finds every sign change.
void add_stationary_rays(const Principal &f, std::vector<double> &breaks)
{
    const double r = (f.s2 / f.s1) * (f.s2 / f.s1);
    if (r == 1 && f.m1 == 0 && f.m2 == 0)
        return; // a centred round distribution: the distance is the same everywhere
    const auto g = [&](double phi) {
        const double s = std::sin(phi), c = std::cos(phi);
        return (1 - r) * s * c + r * f.m1 * s - f.m2 * c;
    };
    constexpr int samples = 128;
    double a = 0, ga = g(0);
    for (int i = 1; i <= samples; ++i) {
        const double b = two_pi * i / samples, gb = g(b);
        double phi = nan;
        if (ga == 0)
            phi = a;
        else if ((ga < 0) != (gb < 0) && gb != 0) {
            std::uintmax_t iterations = 200;
            const auto root = boost::math::tools::toms748_solve(
                g, a, b, ga, gb, boost::math::tools::eps_tolerance<double>(50), iterations);
            phi = (root.first + root.second) / 2;
        }
        double t = 0;
        if (!std::isnan(phi) && ray_angle(f, phi, t))
            breaks.push_back(t);
        a = b;
        ga = gb;
    }
}

// With the mean outside the circle: the directions of the two tangents (the rays that touch the
// circle), where the quadratic form of the crossing's discriminant vanishes.
void add_tangent_rays(const Principal &f, double beyond, std::vector<double> &breaks)
{
    const double alpha = f.s1 * f.s1 * (f.m1 * f.m1 - beyond);
    const double beta = f.m1 * f.m2 * f.s1 * f.s2;
    const double gamma = f.s2 * f.s2 * (f.m2 * f.m2 - beyond);
    const double k = (alpha + gamma) / 2;
    const double amplitude = std::hypot((alpha - gamma) / 2, beta);
    if (!(amplitude > 0) || std::abs(k) > amplitude)
        return;
    const double psi = std::atan2(beta, (alpha - gamma) / 2);
    const double delta = std::acos(-k / amplitude);
    for (const double t : {(psi + delta) / 2, (psi - delta) / 2}) {
        breaks.push_back(wrap(t));
        breaks.push_back(wrap(t + std::numbers::pi));
    }
}

// One 31-point Kronrod rule on [a, b] with the error estimate |Kronrod − Gauss|.
struct Piece
{
    double a = 0, b = 0, value = 0, error = 0;
    bool operator<(const Piece &other) const { return error < other.error; }
};

template <class F> Piece kronrod(const F &f, double a, double b)
{
    using Kronrod = boost::math::quadrature::gauss_kronrod<double, 31>;
    using Gauss = boost::math::quadrature::gauss<double, 15>;
    const auto &x = Kronrod::abscissa();
    const auto &wk = Kronrod::weights();
    const auto &wg = Gauss::weights();
    const double mid = (a + b) / 2, half = (b - a) / 2;
    const double centre = f(mid);
    double k = centre * wk[0], g = centre * wg[0];
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double pair = f(mid + half * x[i]) + f(mid - half * x[i]);
        k += pair * wk[i];
        if (i % 2 == 0)
            g += pair * wg[i / 2];
    }
    return {a, b, k * half, std::abs(k - g) * half};
}

// A globally adaptive integral over the angle, split first at the breakpoints: the piece with
// the largest error is halved until the errors add up to less than 1e-10 of the total.
// Written here rather than Boost's gauss_kronrod::integrate: in Boost 1.74 its recursion
// compares an unscaled error with a scaled tolerance, so below a width of about 1e-4 it halves
// every piece down to the maximum depth (an exponential number of evaluations).
template <class F> double integrate_over_angle(const F &f, std::vector<double> breaks)
{
    std::sort(breaks.begin(), breaks.end());
    std::vector<Piece> pieces;
    double total = 0, error = 0;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        if (breaks[i + 1] - breaks[i] <= 1e-14)
            continue;
        pieces.push_back(kronrod(f, breaks[i], breaks[i + 1]));
        total += pieces.back().value;
        error += pieces.back().error;
    }
    std::make_heap(pieces.begin(), pieces.end());
    double settled = 0; // the pieces too narrow to halve
    for (int split = 0; split < 4000 && !pieces.empty(); ++split) {
        if (error <= 1e-10 * std::abs(total)) {
            // The running sums drift: check on exact ones before stopping.
            total = settled;
            error = 0;
            for (const Piece &piece : pieces) {
                total += piece.value;
                error += piece.error;
            }
            if (error <= 1e-10 * std::abs(total))
                break;
        }
        std::pop_heap(pieces.begin(), pieces.end());
        const Piece worst = pieces.back();
        pieces.pop_back();
        const double mid = (worst.a + worst.b) / 2;
        if (worst.b - worst.a < 1e-13) {
            // As fine as doubles go: keep its value, with no more error counted.
            settled += worst.value;
            error -= worst.error;
            continue;
        }
        const Piece left = kronrod(f, worst.a, mid), right = kronrod(f, mid, worst.b);
        total += left.value + right.value - worst.value;
        error += left.error + right.error - worst.error;
        for (const Piece &piece : {left, right}) {
            pieces.push_back(piece);
            std::push_heap(pieces.begin(), pieces.end());
        }
    }
    return total / two_pi;
}

} // namespace

static CircleProbability integrate_circle(const BivariateNormal &distribution)
{
    Principal f;
    if (!principal_frame(distribution, f))
        return {nan, nan};
    const double radius = std::hypot(f.m1, f.m2);

    std::vector<double> breaks{0, two_pi / 4, two_pi / 2, 3 * two_pi / 4, two_pi};
    add_stationary_rays(f, breaks);

    if (radius < 1) {
        // Every ray from the mean leaves the circle once, at rho.
        const double c = (1 - radius) * (1 + radius);
        const auto rho = [&](double t) {
            const double v1 = f.s1 * std::cos(t), v2 = f.s2 * std::sin(t);
            const double a = v1 * v1 + v2 * v2, b = f.m1 * v1 + f.m2 * v2;
            const double root = std::hypot(b, std::sqrt(a) * std::sqrt(c));
            return b >= 0 ? c / (b + root) : (root - b) / a;
        };
        const double outside = integrate_over_angle(
            [&](double t) {
                const double r = rho(t);
                return std::exp(-r * r / 2);
            },
            breaks);
        if (outside <= 0.5)
            return {outside, 1 - outside};
        const double inside = integrate_over_angle(
            [&](double t) {
                const double r = rho(t);
                return -std::expm1(-r * r / 2);
            },
            breaks);
        return {1 - inside, inside};
    }

    // The mean on or outside the circle: p > 1/2, and the inside is the small one. A ray crosses
    // the circle at rho1 <= rho2 when it points towards it closely enough.
    const double beyond = (radius - 1) * (radius + 1);
    add_tangent_rays(f, beyond, breaks);
    const double inside = integrate_over_angle(
        [&](double t) {
            const double v1 = f.s1 * std::cos(t), v2 = f.s2 * std::sin(t);
            const double a = v1 * v1 + v2 * v2, b = f.m1 * v1 + f.m2 * v2;
            if (b >= 0)
                return 0.0;
            const double discriminant = b * b - a * beyond;
            if (!(discriminant > 0))
                return 0.0;
            const double root = std::sqrt(discriminant);
            const double rho1 = beyond / (root - b), rho2 = (root - b) / a;
            const double gap = 2 * root / a; // rho2 − rho1 without cancellation
            return std::exp(-rho1 * rho1 / 2) * -std::expm1(-gap * (rho1 + rho2) / 2);
        },
        breaks);
    return {1 - inside, inside};
}

static CapabilityIndex index_of(const CircleProbability &probability)
{
    CapabilityIndex index;
    const double p = probability.outside, q = probability.inside;
    if (!(p >= 0) || !(q >= 0)) {
        index.value = nan;
        return index;
    }
    const boost::math::normal_distribution<double> normal;
    // Φ⁻¹(1 − p) = 36 at this p: a tail below it gives an index above 12.
    static const double limit = boost::math::cdf(boost::math::complement(normal, 36.0));
    double z = 0;
    if (p <= q) {
        if (p < limit) {
            index.value = 12;
            index.above_12 = true;
            return index;
        }
        z = boost::math::quantile(boost::math::complement(normal, p));
    } else {
        if (q < limit) {
            index.value = -12;
            index.below_minus_12 = true;
            return index;
        }
        z = boost::math::quantile(normal, q);
    }
    index.value = z / 3;
    return index;
}

// Boost.Math reports its errors by exceptions; none is expected for the arguments given here,
// but a caller gets NaN rather than an exception should one come.
CircleProbability circle_probability(const BivariateNormal &distribution)
{
    try {
        return integrate_circle(distribution);
    } catch (const std::exception &) {
        return {nan, nan};
    }
}

CapabilityIndex capability_index(const CircleProbability &probability)
{
    try {
        return index_of(probability);
    } catch (const std::exception &) {
        return {nan, false, false};
    }
}

CapabilityIndex ppk_from_p(double p)
{
    return capability_index({p, 1 - p});
}

} // namespace holvane::capability
