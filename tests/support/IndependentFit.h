// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/BestFit.h"
#include "pattern/DatumFit.h"
#include "pattern/DatumRow.h"

#include "support/TurnedPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

// An independent solution of the datum fit from its definition, for the property tests: at one
// turn theta, is there a move t that keeps every datum within its mobility and every point
// within rho / w of its zone's centre? The sets of allowed t are discs and slabs; their
// intersection, when it is not empty, has a point extreme in a fixed generic direction, which
// is the extreme point of one disc or where two boundaries meet: trying those points answers
// exactly (to rounding). The value at theta is found by bisection on rho, the value of the fit
// by a grid over the turn. Nothing here is shared with the solver.
namespace testsupport {

struct Disc
{
    double x = 0, y = 0, r = 0;
};
// lo <= n . t <= hi, n a unit vector.
struct Slab
{
    double nx = 0, ny = 0, lo = 0, hi = 0;
};

// Whether the discs and slabs have a point in common (each widened by tol).
inline bool have_common_point(const std::vector<Disc> &discs, const std::vector<Slab> &slabs,
                              double tol)
{
    const auto inAll = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        for (const Disc &d : discs)
            if (std::hypot(x - d.x, y - d.y) > d.r + tol)
                return false;
        for (const Slab &s : slabs) {
            const double v = s.nx * x + s.ny * y;
            if (v < s.lo - tol || v > s.hi + tol)
                return false;
        }
        return true;
    };
    for (const Slab &s : slabs)
        if (s.lo > s.hi + 2 * tol)
            return false;
    // A direction no slab's normal is parallel to, for a generic extreme point.
    const double ex = std::cos(0.3217), ey = std::sin(0.3217);
    for (const Disc &d : discs)
        if (inAll(d.x - d.r * ex, d.y - d.r * ey))
            return true;
    // The slabs' boundary lines: n . t = c.
    struct Line
    {
        double nx, ny, c;
    };
    std::vector<Line> lines;
    for (const Slab &s : slabs) {
        lines.push_back({s.nx, s.ny, s.lo});
        lines.push_back({s.nx, s.ny, s.hi});
    }
    for (std::size_t i = 0; i < discs.size(); ++i)
        for (std::size_t j = i + 1; j < discs.size(); ++j) {
            const Disc &a = discs[i], &b = discs[j];
            const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
            if (!(d > 0))
                continue;
            const double along = (a.r * a.r - b.r * b.r + d * d) / (2 * d);
            const double h = std::sqrt(std::max(a.r * a.r - along * along, 0.0));
            const double ux = dx / d, uy = dy / d;
            for (const double s : {-1.0, 1.0})
                if (inAll(a.x + along * ux - s * h * uy, a.y + along * uy + s * h * ux))
                    return true;
        }
    for (const Disc &a : discs)
        for (const Line &l : lines) {
            const double s = l.nx * a.x + l.ny * a.y - l.c;
            const double h = std::sqrt(std::max(a.r * a.r - s * s, 0.0));
            const double fx = a.x - s * l.nx, fy = a.y - s * l.ny;
            for (const double k : {-1.0, 1.0})
                if (inAll(fx - k * h * l.ny, fy + k * h * l.nx))
                    return true;
        }
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const Line &a = lines[i], &b = lines[j];
            const double det = a.nx * b.ny - a.ny * b.nx;
            if (std::fabs(det) < 1e-12)
                continue;
            if (inAll((a.c * b.ny - b.c * a.ny) / det, (a.nx * b.c - b.nx * a.c) / det))
                return true;
        }
    return false;
}

// The datum fit's problem written out plainly.
class IndependentDatumFit
{
public:
    IndependentDatumFit(std::span<const holvane::pattern::FitPoint> points,
                        std::span<const holvane::pattern::DatumConstraint> datums)
        : m_datums(datums.begin(), datums.end())
    {
        for (const holvane::pattern::FitPoint &p : points)
            if (p.allowed > 0)
                m_points.push_back(p);
        for (const holvane::pattern::FitPoint &p : m_points) {
            m_c.x += p.bx / static_cast<double>(m_points.size());
            m_c.y += p.by / static_cast<double>(m_points.size());
        }
    }

    // The sets of t at the turn theta: the datums', and with rho >= 0 the points' discs.
    bool allowed(double theta, double rho, double tol) const
    {
        std::vector<Disc> discs;
        std::vector<Slab> slabs;
        for (const holvane::pattern::DatumConstraint &d : m_datums) {
            // Where t puts the datum's measured centre on its basic location.
            const Pt m = turned({d.mx, d.my}, m_c, theta);
            const Pt y{d.bx - m.x, d.by - m.y};
            double room = std::max(d.r, 0.0) + holvane::pattern::DatumFitSlack;
            if (d.kind == holvane::pattern::DatumKind::Cylinder) {
                discs.push_back({y.x, y.y, room});
                continue;
            }
            room -= d.engagedLength / 2 * std::fabs(std::sin(d.phi + theta));
            if (room < 0)
                return false;
            const double n = d.nx * y.x + d.ny * y.y;
            slabs.push_back({d.nx, d.ny, n - room, n + room});
        }
        if (rho >= 0)
            for (const holvane::pattern::FitPoint &p : m_points) {
                const Pt m = turned({p.mx, p.my}, m_c, theta);
                discs.push_back({p.bx - m.x, p.by - m.y, rho * p.allowed / 2});
            }
        else
            discs.push_back({0, 0, 1e4}); // the datums alone: a bound for the slabs
        return have_common_point(discs, slabs, tol);
    }

    // The least largest ratio at the turn theta (bisection on rho), none where the datums
    // leave no t.
    std::optional<double> valueAt(double theta, double tol = 1e-13) const
    {
        if (!allowed(theta, -1, tol))
            return std::nullopt;
        double lo = 0, hi = 1;
        while (!allowed(theta, hi, tol))
            hi *= 2;
        for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
            const double mid = (lo + hi) / 2;
            (allowed(theta, mid, tol) ? hi : lo) = mid;
        }
        return hi;
    }

    // The least value over a grid of turns from lo to hi, refined about the best by golden
    // sections; none where no turn of the grid lets the datums hold.
    std::optional<double> bestOver(double lo, double hi, int steps, double *where = nullptr) const
    {
        std::optional<double> best;
        int at = 0;
        for (int k = 0; k <= steps; ++k) {
            const std::optional<double> v = valueAt(lo + (hi - lo) * k / steps);
            if (v && (!best || *v < *best)) {
                best = v;
                at = k;
            }
        }
        if (!best)
            return best;
        const double h = (hi - lo) / steps;
        double a = lo + h * (at - 1), b = lo + h * (at + 1);
        const auto f = [&](double theta) {
            return valueAt(theta).value_or(1e300);
        };
        const double g = (std::sqrt(5.0) - 1) / 2;
        double c = b - g * (b - a), d = a + g * (b - a), fc = f(c), fd = f(d);
        for (int i = 0; i < 120; ++i) {
            if (fc <= fd) {
                b = d, d = c, fd = fc, c = b - g * (b - a), fc = f(c);
            } else {
                a = c, c = d, fc = fd, d = a + g * (b - a), fd = f(d);
            }
        }
        if (std::min(fc, fd) < *best) {
            best = std::min(fc, fd);
            at = -1;
        }
        if (where != nullptr)
            *where = at >= 0 ? lo + h * at : (fc <= fd ? c : d);
        return best;
    }

private:
    std::vector<holvane::pattern::FitPoint> m_points;
    std::vector<holvane::pattern::DatumConstraint> m_datums;
    Pt m_c;
};

} // namespace testsupport
