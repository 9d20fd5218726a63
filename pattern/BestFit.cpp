// SPDX-License-Identifier: MIT
#include "pattern/BestFit.h"

#include "pattern/FitGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <queue>
#include <vector>

namespace holvane::pattern {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2 * Pi;

// Coordinates and ratio scales up to this size keep every square in the double range.
constexpr double LargestScale = 1e100;

// The rotation search starts from this many evenly spaced angles, 0 first.
constexpr int StartAngles = 12;
// A safety net; the search ends far earlier on any pattern tried.
constexpr int MostEvaluations = 4000;
// The rotation search ends when no angle can beat the best ratio found by more than this (or
// than the rounding noise of the data, when that is larger).
constexpr double SearchTolerance = 2e-10;
// Steps of the inner method at one angle; it needs a handful.
constexpr int MostInnerSteps = 500;

// An affine minorant of G restricted to the circle: c0 + p cos(theta) + q sin(theta).
struct Cut
{
    double c0 = 0, p = 0, q = 0;

    double at(double cosT, double sinT) const { return c0 + p * cosT + q * sinT; }
    double at(double theta) const { return at(std::cos(theta), std::sin(theta)); }
};

// The inner problem solved at one angle.
struct Evaluation
{
    double theta = 0;
    double ratio = 0; // F(theta): the largest ratio at the best t
    double tx = 0, ty = 0;
    Cut cut;
    std::array<int, 3> basis{};
    int basisSize = 0;
};

// The points of the small problem: x is where t would centre the point (t = x gives it a
// ratio of 0), w its weight 2 / allowed.
struct SmallPoint
{
    double x = 0, y = 0, w = 0, w2 = 0;
    int index = 0;
};

struct Candidate
{
    double tx = 0, ty = 0;
    double r2 = 0; // the largest squared ratio over the small problem's points
    int mask = 0;  // which of them fix it
    bool onCircle = false;
};

class Problem
{
public:
    Problem(std::span<const FitPoint> points, double maxShift)
        : m_shift(maxShift)
    {
        double sx = 0, sy = 0;
        for (const FitPoint &p : points) {
            if (!(p.allowed > 0))
                continue;
            m_points.push_back(p);
            sx += p.bx;
            sy += p.by;
        }
        const auto n = static_cast<double>(m_points.size());
        m_cx = m_points.empty() ? 0 : sx / n;
        m_cy = m_points.empty() ? 0 : sy / n;
        double largest = 0, bound = 0, scale = 0;
        for (const FitPoint &p : m_points) {
            const double vx = p.mx - m_cx, vy = p.my - m_cy;
            const double dx = m_cx - p.bx, dy = m_cy - p.by;
            const double w = 2 / p.allowed;
            m_vx.push_back(vx);
            m_vy.push_back(vy);
            m_dx.push_back(dx);
            m_dy.push_back(dy);
            m_w.push_back(w);
            m_w2.push_back(w * w);
            const double reach = std::hypot(vx, vy) + std::hypot(dx, dy);
            largest = std::max({largest, std::fabs(p.mx), std::fabs(p.my), std::fabs(p.bx),
                                std::fabs(p.by), reach});
            bound = std::max(bound, reach);
            scale = std::max({scale, w * reach, w});
        }
        // An optimal t lies no farther from 0 than the farthest point (the weighted centre
        // of the points lies in their convex hull, and moving t towards 0 from beyond them
        // brings it nearer to every one), nor beyond the maximum shift.
        m_shiftBound = std::min(m_shift, bound);
        m_ok = largest <= LargestScale && scale <= LargestScale;
        m_noise = 1e-14 * scale;
    }

    bool ok() const { return m_ok; }
    std::size_t size() const { return m_points.size(); }
    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double noise() const { return m_noise; }

    Evaluation evaluate(double theta, const Evaluation *warm) const;

private:
    SmallPoint smallPoint(int i, double cosT, double sinT) const
    {
        const auto k = static_cast<std::size_t>(i);
        return {-(cosT * m_vx[k] - sinT * m_vy[k] + m_dx[k]),
                -(cosT * m_vy[k] + sinT * m_vx[k] + m_dy[k]), m_w[k], m_w2[k], i};
    }

    Candidate solveSmall(const SmallPoint *pts, int count) const;
    void consider(const SmallPoint *pts, int count, double tx, double ty, int mask, bool onCircle,
                  Candidate &best) const;
    Cut cutOf(const SmallPoint *pts, const Candidate &candidate) const;

    std::vector<FitPoint> m_points;
    std::vector<double> m_vx, m_vy, m_dx, m_dy, m_w, m_w2;
    double m_cx = 0, m_cy = 0;
    double m_shift = NoShiftLimit;
    double m_shiftBound = 0;
    double m_noise = 0;
    bool m_ok = true;
};

void Problem::consider(const SmallPoint *pts, int count, double tx, double ty, int mask,
                       bool onCircle, Candidate &best) const
{
    if (!std::isfinite(tx) || !std::isfinite(ty))
        return;
    if (!onCircle && std::isfinite(m_shift) && tx * tx + ty * ty > m_shift * m_shift * (1 + 1e-12))
        return;
    double r2 = 0;
    for (int i = 0; i < count; ++i) {
        const double ex = tx - pts[i].x, ey = ty - pts[i].y;
        r2 = std::max(r2, pts[i].w2 * (ex * ex + ey * ey));
    }
    if (best.mask == 0 || r2 < best.r2)
        best = {tx, ty, r2, mask, onCircle};
}

// The optimum over at most four points (and the shift disc): the best of the closed-form
// optima of every subset of at most three, one of which is the optimum of them all.
Candidate Problem::solveSmall(const SmallPoint *pts, int count) const
{
    Candidate best;
    const bool limited = std::isfinite(m_shift);
    for (int mask = 1; mask < (1 << count); ++mask) {
        std::array<int, 4> member{};
        int size = 0;
        for (int i = 0; i < count; ++i)
            if (mask & (1 << i))
                member[static_cast<std::size_t>(size++)] = i;
        if (size > 3)
            continue;
        const SmallPoint &a = pts[member[0]];
        if (size == 1) {
            const double r = std::hypot(a.x, a.y);
            if (!limited || r <= m_shift)
                consider(pts, count, a.x, a.y, mask, false, best);
            else
                consider(pts, count, a.x * m_shift / r, a.y * m_shift / r, mask, true, best);
            continue;
        }
        const SmallPoint &b = pts[member[1]];
        if (size == 2) {
            // Where the two weighted distances are equal on the segment between them.
            const double sum = a.w + b.w;
            consider(pts, count, (a.w * a.x + b.w * b.x) / sum, (a.w * a.y + b.w * b.y) / sum, mask,
                     false, best);
            if (limited) {
                // On the shift circle where the two weighted distances are equal.
                const PlanePoints on =
                    equal_distance_on_circle({a.x, a.y, a.w2}, {b.x, b.y, b.w2}, 0, 0, m_shift);
                for (int i = 0; i < on.count; ++i)
                    consider(pts, count, on.x[static_cast<std::size_t>(i)],
                             on.y[static_cast<std::size_t>(i)], mask, true, best);
            }
            continue;
        }
        // Three points: the centres from which the three weighted distances are equal.
        const SmallPoint &c = pts[member[2]];
        const PlanePoints centres =
            equal_distance_centres({a.x, a.y, a.w2}, {b.x, b.y, b.w2}, {c.x, c.y, c.w2});
        for (int i = 0; i < centres.count; ++i)
            consider(pts, count, centres.x[static_cast<std::size_t>(i)],
                     centres.y[static_cast<std::size_t>(i)], mask, false, best);
    }
    return best;
}

// The cut of an optimum: multipliers l >= 0 (sum 1) on the points that fix it, with
// sum l_i w_i u_i + mu n = 0 (u_i the unit residuals, n the outward normal of the shift
// circle when it bounds t). By weak duality, for every theta,
//   F(theta) >= sum l_i w_i u_i . (z v_i + d_i) - S' |sum l_i w_i u_i|,
// with S' the bound on an optimal |t|, whatever the multipliers: rounding in them weakens the
// cut but never makes it wrong.
Cut Problem::cutOf(const SmallPoint *pts, const Candidate &candidate) const
{
    if (!(candidate.r2 > 0))
        return {}; // F >= 0 is the cut of a zero optimum
    std::array<int, 3> member{};
    std::array<double, 3> ax{}, ay{}, lambda{};
    int size = 0;
    for (int i = 0; i < 4 && size < 3; ++i) {
        if (!(candidate.mask & (1 << i)))
            continue;
        const double ex = candidate.tx - pts[i].x, ey = candidate.ty - pts[i].y;
        const double e = std::hypot(ex, ey);
        const auto k = static_cast<std::size_t>(size);
        member[k] = i;
        ax[k] = e > 0 ? pts[i].w * ex / e : 0;
        ay[k] = e > 0 ? pts[i].w * ey / e : 0;
        ++size;
    }
    if (size == 1) {
        lambda[0] = 1;
    } else if (size == 2 && !candidate.onCircle) {
        const double wa = pts[member[0]].w, wb = pts[member[1]].w;
        lambda[0] = wb / (wa + wb);
        lambda[1] = wa / (wa + wb);
    } else if (size == 2) {
        // l (A1 - A2) + mu n = -A2 with n = t / |t|.
        const double r = std::hypot(candidate.tx, candidate.ty);
        const double nx = r > 0 ? candidate.tx / r : 0, ny = r > 0 ? candidate.ty / r : 0;
        const double mx = ax[0] - ax[1], my = ay[0] - ay[1];
        const double det = mx * ny - my * nx;
        double l = det != 0 ? (-ax[1] * ny + ay[1] * nx) / det : -1;
        if (!(l >= 0 && l <= 1))
            l = 1; // not a proper multiplier: the single point's cut is still valid
        lambda[0] = l;
        lambda[1] = 1 - l;
    } else {
        // The barycentric coordinates of 0 in the triangle A1 A2 A3.
        lambda[0] = ax[1] * ay[2] - ay[1] * ax[2];
        lambda[1] = ax[2] * ay[0] - ay[2] * ax[0];
        lambda[2] = ax[0] * ay[1] - ay[0] * ax[1];
        // They share the sign of the triangle's orientation.
        if (lambda[0] + lambda[1] + lambda[2] < 0)
            for (double &l : lambda)
                l = -l;
        double sum = 0;
        for (double &l : lambda) {
            l = std::max(l, 0.0);
            sum += l;
        }
        if (sum > 0)
            for (double &l : lambda)
                l /= sum;
        else
            lambda = {1, 0, 0};
    }

    Cut cut;
    double gx = 0, gy = 0;
    for (int k = 0; k < size; ++k) {
        const auto j = static_cast<std::size_t>(pts[member[static_cast<std::size_t>(k)]].index);
        const double l = lambda[static_cast<std::size_t>(k)];
        const double x = ax[static_cast<std::size_t>(k)], y = ay[static_cast<std::size_t>(k)];
        gx += l * x;
        gy += l * y;
        cut.c0 += l * (x * m_dx[j] + y * m_dy[j]);
        cut.p += l * (x * m_vx[j] + y * m_vy[j]);
        cut.q += l * (y * m_vx[j] - x * m_vy[j]);
    }
    cut.c0 -= m_shiftBound * std::hypot(gx, gy);
    return cut;
}

Evaluation Problem::evaluate(double theta, const Evaluation *warm) const
{
    const double cosT = std::cos(theta), sinT = std::sin(theta);
    std::array<SmallPoint, 4> work;
    int count = 0;
    if (warm != nullptr)
        for (int i = 0; i < warm->basisSize; ++i)
            work[static_cast<std::size_t>(count++)] =
                smallPoint(warm->basis[static_cast<std::size_t>(i)], cosT, sinT);
    if (count == 0)
        work[static_cast<std::size_t>(count++)] = smallPoint(0, cosT, sinT);

    Evaluation result;
    result.theta = theta;
    double bestR2 = -1;
    double lastValue = -1;
    const std::size_t n = m_points.size();
    for (int step = 0; step < MostInnerSteps; ++step) {
        const Candidate candidate = solveSmall(work.data(), count);

        // The point farthest (in ratio) from this t, over all points.
        double maxR2 = -1;
        std::size_t worst = 0;
        const double tx = candidate.tx, ty = candidate.ty;
        for (std::size_t i = 0; i < n; ++i) {
            const double ex = tx + cosT * m_vx[i] - sinT * m_vy[i] + m_dx[i];
            const double ey = ty + cosT * m_vy[i] + sinT * m_vx[i] + m_dy[i];
            const double r2 = m_w2[i] * (ex * ex + ey * ey);
            if (r2 > maxR2) {
                maxR2 = r2;
                worst = i;
            }
        }
        if (bestR2 < 0 || maxR2 < bestR2) {
            bestR2 = maxR2;
            result.tx = tx;
            result.ty = ty;
        }
        // The cut of the small problem's optimum: the later, the tighter.
        result.cut = cutOf(work.data(), candidate);
        std::array<SmallPoint, 4> next;
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (candidate.mask & (1 << i))
                next[static_cast<std::size_t>(kept++)] = work[static_cast<std::size_t>(i)];
        result.basisSize = std::min(kept, 3);
        for (int i = 0; i < result.basisSize; ++i)
            result.basis[static_cast<std::size_t>(i)] = next[static_cast<std::size_t>(i)].index;

        // Optimal for all points when none lies beyond the small optimum; the value of the
        // small problem rises at every step, and a step that does not raise it is rounding.
        if (maxR2 <= candidate.r2 * (1 + 1e-12) || candidate.r2 <= lastValue)
            break;
        lastValue = candidate.r2;
        next[static_cast<std::size_t>(kept++)] = smallPoint(static_cast<int>(worst), cosT, sinT);
        work = next;
        count = kept;
    }
    result.ratio = std::sqrt(std::max(bestR2, 0.0));
    return result;
}

// The lowest value of max(cut a, cut b) on [ta, tb], and where: at an end, where the cuts
// cross, or at the lowest point of one of them.
void intervalBound(const Cut &a, const Cut &b, double ta, double tb, double &bound, double &where)
{
    std::array<double, 8> candidates{};
    int count = 0;
    const auto add = [&](double theta) {
        theta += TwoPi * std::ceil((ta - theta) / TwoPi);
        if (theta >= ta && theta <= tb)
            candidates[static_cast<std::size_t>(count++)] = theta;
    };
    candidates[static_cast<std::size_t>(count++)] = ta;
    candidates[static_cast<std::size_t>(count++)] = tb;
    for (const Cut *cut : {&a, &b})
        if (cut->p != 0 || cut->q != 0)
            add(std::atan2(-cut->q, -cut->p));
    const double dc = a.c0 - b.c0, dp = a.p - b.p, dq = a.q - b.q;
    const double r = std::hypot(dp, dq);
    if (r > 0 && std::fabs(dc) <= r) {
        const double phi = std::atan2(dq, dp), delta = std::acos(-dc / r);
        add(phi + delta);
        add(phi - delta);
    }
    bound = NoShiftLimit;
    where = ta;
    for (int i = 0; i < count; ++i) {
        const double theta = candidates[static_cast<std::size_t>(i)];
        const double cosT = std::cos(theta), sinT = std::sin(theta);
        const double value = std::max(a.at(cosT, sinT), b.at(cosT, sinT));
        if (value < bound) {
            bound = value;
            where = theta;
        }
    }
    bound = std::max(bound, 0.0); // no ratio is negative
}

struct Interval
{
    double bound = 0, where = 0;
    double ta = 0, tb = 0;
    int ia = 0, ib = 0; // evaluations at the ends

    bool operator>(const Interval &other) const
    {
        return bound != other.bound ? bound > other.bound : ta > other.ta;
    }
};

double worstRatioOf(std::span<const FitPoint> points, const FitTransform &transform)
{
    double worst = 0;
    for (const FitPoint &p : points) {
        if (!(p.allowed > 0))
            continue;
        double px = 0, py = 0;
        transform.apply(p.mx, p.my, px, py);
        worst = std::max(worst, 2 * std::hypot(px - p.bx, py - p.by) / p.allowed);
    }
    return worst;
}

} // namespace

void FitTransform::apply(double mx, double my, double &px, double &py) const
{
    const double cosT = std::cos(rotation), sinT = std::sin(rotation);
    const double vx = mx - cx, vy = my - cy;
    px = cx + (cosT * vx - sinT * vy) + tx;
    py = cy + (sinT * vx + cosT * vy) + ty;
}

FitResult best_fit(std::span<const FitPoint> points, FitMode mode, double maxShift)
{
    FitResult result;
    if (mode == FitMode::None)
        return result;
    const Problem problem(points, std::isnan(maxShift) ? NoShiftLimit : std::max(maxShift, 0.0));
    result.transform.cx = problem.cx();
    result.transform.cy = problem.cy();
    if (problem.size() == 0)
        return result;
    if (!problem.ok()) {
        result.ok = false;
        result.transform = {};
        return result;
    }

    if (mode == FitMode::Translate || problem.size() < 2) {
        const Evaluation e = problem.evaluate(0, nullptr);
        result.evaluations = 1;
        result.transform.tx = e.tx;
        result.transform.ty = e.ty;
        result.worstRatio = worstRatioOf(points, result.transform);
        result.lowerBound = std::min(std::max(e.cut.at(1, 0), 0.0), result.worstRatio);
        return result;
    }

    std::vector<Evaluation> evaluations;
    evaluations.reserve(StartAngles + 64);
    std::size_t best = 0;
    const auto tolerance = [&] {
        return std::max(SearchTolerance, problem.noise());
    };
    const auto record = [&](double theta, std::size_t warm) {
        evaluations.push_back(problem.evaluate(theta, &evaluations[warm]));
        const std::size_t k = evaluations.size() - 1;
        // Earlier angles (0 first) win ties: a better ratio must be better beyond rounding.
        if (evaluations[k].ratio < evaluations[best].ratio - 1e-15 * evaluations[best].ratio)
            best = k;
        return static_cast<int>(k);
    };
    evaluations.push_back(problem.evaluate(0, nullptr));
    for (int k = 1; k < StartAngles; ++k)
        record(TwoPi * k / StartAngles, static_cast<std::size_t>(k - 1));

    std::priority_queue<Interval, std::vector<Interval>, std::greater<>> open;
    double settled = NoShiftLimit; // the lowest bound of intervals no longer searched
    const auto push = [&](double ta, double tb, int ia, int ib) {
        Interval interval{0, 0, ta, tb, ia, ib};
        intervalBound(evaluations[static_cast<std::size_t>(ia)].cut,
                      evaluations[static_cast<std::size_t>(ib)].cut, ta, tb, interval.bound,
                      interval.where);
        // An interval that cannot hold a better ratio stays that way as the best improves.
        if (interval.bound >= evaluations[best].ratio - tolerance())
            settled = std::min(settled, interval.bound);
        else
            open.push(interval);
    };
    for (int k = 0; k < StartAngles; ++k)
        push(TwoPi * k / StartAngles, TwoPi * (k + 1) / StartAngles, k, (k + 1) % StartAngles);

    while (!open.empty() && static_cast<int>(evaluations.size()) < MostEvaluations) {
        const Interval interval = open.top();
        if (interval.bound >= evaluations[best].ratio - tolerance())
            break;
        open.pop();
        const double width = interval.tb - interval.ta;
        if (width < 1e-15) {
            settled = std::min(settled, interval.bound); // cannot be split further
            continue;
        }
        double theta = interval.where;
        if (theta - interval.ta < 1e-6 * width || interval.tb - theta < 1e-6 * width)
            theta = interval.ta + width / 2;
        const std::size_t warm = evaluations[static_cast<std::size_t>(interval.ia)].ratio <=
                                         evaluations[static_cast<std::size_t>(interval.ib)].ratio
                                     ? static_cast<std::size_t>(interval.ia)
                                     : static_cast<std::size_t>(interval.ib);
        const int k = record(theta, warm);
        push(interval.ta, theta, interval.ia, k);
        push(theta, interval.tb, k, interval.ib);
    }
    const double lowest = open.empty() ? settled : std::min(settled, open.top().bound);

    const Evaluation &e = evaluations[best];
    result.evaluations = static_cast<int>(evaluations.size());
    result.transform.rotation = e.theta > Pi ? e.theta - TwoPi : e.theta;
    result.transform.tx = e.tx;
    result.transform.ty = e.ty;
    result.worstRatio = worstRatioOf(points, result.transform);
    result.lowerBound = std::min(lowest, result.worstRatio);
    return result;
}

} // namespace holvane::pattern
