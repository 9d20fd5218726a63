// SPDX-License-Identifier: MIT
#include "pattern/FitSolver.h"

#include "pattern/FitGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <queue>
#include <span>
#include <vector>

namespace holvane::pattern {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2 * Pi;

// As in the best fit: coordinates and ratio scales up to this size keep every square in range.
constexpr double LargestScale = 1e100;
constexpr int StartAngles = 12;
constexpr int MostEvaluations = 4000;
constexpr double SearchTolerance = 2e-10;
constexpr int MostInnerSteps = 500;
// Bisection steps of the smallest growth of the datums that makes them meet (certificates of
// three datums only).
constexpr int GrowthSteps = 60;

// c0 + p cos(theta) + q sin(theta).
struct Cut
{
    double c0 = 0, p = 0, q = 0;

    double at(double cosT, double sinT) const { return c0 + p * cosT + q * sinT; }
    double at(double theta) const { return at(std::cos(theta), std::sin(theta)); }
};

// One boundary of the set D of allowed t at one angle: a circle |t - o| = R with the disc
// inside, or a line n . t = h with n . t <= h inside (n a unit vector).
struct Bound
{
    bool circle = true;
    double ox = 0, oy = 0, radius = 0;
    double nx = 0, ny = 0, h = 0;
    int datum = 0;
};

using Bounds = std::span<const Bound>;

struct SmallPoint
{
    double x = 0, y = 0, w = 0, w2 = 0;
    int index = 0;
};

struct Candidate
{
    double tx = 0, ty = 0;
    double r2 = 0;
    int mask = 0;                      // the small problem's points that fix it
    std::array<int, 2> bounds{-1, -1}; // the boundaries of D that fix it
    bool found = false;
    bool consistent = true; // its value is that of the points that fix it
};

struct Evaluation
{
    double theta = 0;
    bool feasible = false;
    double ratio = NoShiftLimit; // F(theta), infinite where no t keeps the datums
    double tx = 0, ty = 0;
    bool hasCut = false; // feasible, or allowed once the datums are grown by a hair
    Cut cut;             // F >= cut (where F is at most the best ratio then)
    bool hasBarrier = false;
    Cut barrier; // infeasible: no t keeps the datums where barrier > 0
    std::array<int, 3> basis{};
    int basisSize = 0;
};

struct Datum
{
    bool cylinder = true;
    double vx = 0, vy = 0, dx = 0, dy = 0; // m - c and c - b, as for the points
    double radius = 0;                     // the room, with the caller's slack
    double nx = 0, ny = 1;
    // A band's tilt: its room at the turn theta is radius - halfLength |sin(phi + theta)|.
    double halfLength = 0, sinPhi = 0, cosPhi = 1;

    // sin(phi + theta).
    double tiltSine(double cosT, double sinT) const { return sinPhi * cosT + cosPhi * sinT; }
    // The room at the turn theta.
    double roomAt(double cosT, double sinT) const
    {
        return halfLength > 0 ? radius - halfLength * std::fabs(tiltSine(cosT, sinT)) : radius;
    }
};

class FitProblem
{
public:
    FitProblem(std::span<const FitPoint> points, std::span<const FitHold> holds)
    {
        double sx = 0, sy = 0;
        m_index.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const FitPoint &p = points[i];
            if (!(p.allowed > 0))
                continue;
            m_index.push_back(static_cast<int>(i));
            sx += p.bx;
            sy += p.by;
        }
        const auto n = static_cast<double>(m_index.size());
        m_cx = m_index.empty() ? 0 : sx / n;
        m_cy = m_index.empty() ? 0 : sy / n;
        double largest = 0, scale = 0;
        for (std::vector<double> *v : {&m_vx, &m_vy, &m_dx, &m_dy, &m_w, &m_w2, &m_reach})
            v->reserve(m_index.size());
        for (int i : m_index) {
            const FitPoint &p = points[static_cast<std::size_t>(i)];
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
            m_reach.push_back(reach);
            largest = std::max({largest, std::fabs(p.mx), std::fabs(p.my), std::fabs(p.bx),
                                std::fabs(p.by), reach});
            scale = std::max({scale, w * reach, w});
        }
        m_cylinderBound = NoShiftLimit;
        // Without holds, or with the shift disc alone, an optimal t lies no farther from 0 than
        // the farthest point: the weighted centre of the points lies in their convex hull, and
        // moving t towards 0 from beyond them brings it nearer to every one and keeps it in
        // the disc.
        bool centred = true;
        std::size_t bands = 0;
        for (const FitHold &c : holds) {
            Datum d;
            d.cylinder = c.kind != FitHoldKind::Band;
            if (c.kind != FitHoldKind::Shift) {
                d.vx = c.mx - m_cx;
                d.vy = c.my - m_cy;
                d.dx = m_cx - c.bx;
                d.dy = m_cy - c.by;
                centred = false;
            }
            d.radius = c.radius > 0 ? c.radius : 0;
            const double norm = std::hypot(c.nx, c.ny);
            d.nx = norm > 0 ? c.nx / norm : 0;
            d.ny = norm > 0 ? c.ny / norm : 1;
            if (c.kind == FitHoldKind::Band && c.halfLength > 0) {
                d.halfLength = c.halfLength;
                d.sinPhi = std::sin(c.phi);
                d.cosPhi = std::cos(c.phi);
            }
            bands += d.cylinder ? 0 : 1;
            const double reach = std::hypot(d.vx, d.vy) + std::hypot(d.dx, d.dy);
            largest = std::max({largest, std::fabs(c.mx), std::fabs(c.my), std::fabs(c.bx),
                                std::fabs(c.by), reach, d.radius, d.halfLength});
            // An allowed t is no farther from 0 than a cylinder datum lets it be.
            if (d.cylinder)
                m_cylinderBound = std::min(m_cylinderBound, reach + d.radius);
            m_dataBound = std::max(m_dataBound, reach + d.radius);
            m_datums.push_back(d);
        }
        for (double reach : m_reach) {
            m_dataBound = std::max(m_dataBound, reach);
            m_hullBound = std::max(m_hullBound, reach);
        }
        if (centred)
            m_cylinderBound = std::min(m_cylinderBound, m_hullBound);
        // The scratch of one evaluation, sized once: nothing is allocated while solving.
        m_bounds.reserve(m_datums.size() + bands);
        m_grown.reserve(m_datums.size() + bands);
        m_centreX.reserve(m_datums.size());
        m_centreY.reserve(m_datums.size());
        m_normalX.reserve(m_datums.size());
        m_normalY.reserve(m_datums.size());
        // A rigid move keeps the distance between a point and a cylinder datum's centre, and
        // the datum's centre stays within R_d of its basic location: whatever the angle,
        // |p'_i - b_i| >= ||m_i - m_d| - |b_i - b_d|| - R_d. This bound holds for every angle,
        // so a pattern the turn cannot change (a feature on the axis of its datum) needs no
        // search of the angles.
        for (std::size_t k = 0; k < m_datums.size(); ++k) {
            const Datum &d = m_datums[k];
            if (!d.cylinder)
                continue;
            for (std::size_t i = 0; i < m_vx.size(); ++i) {
                const double measured = std::hypot(m_vx[i] - d.vx, m_vy[i] - d.vy);
                const double basic = std::hypot(m_dx[i] - d.dx, m_dy[i] - d.dy);
                m_floor = std::max(m_floor, m_w[i] * (std::fabs(measured - basic) - d.radius));
            }
        }
        m_ok = std::isfinite(largest) && std::isfinite(scale) && largest <= LargestScale &&
               scale <= LargestScale;
        m_noise = 1e-14 * scale;
        m_tol = 1e-14 * std::max(1.0, largest);
    }

    bool ok() const { return m_ok; }
    std::size_t size() const { return m_index.size(); }
    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double noise() const { return m_noise; }
    double floor() const { return m_floor; }

    Evaluation evaluate(double theta, const Evaluation *warm, double upper) const;

private:
    SmallPoint smallPoint(int i, double cosT, double sinT) const
    {
        const auto k = static_cast<std::size_t>(i);
        return {-(cosT * m_vx[k] - sinT * m_vy[k] + m_dx[k]),
                -(cosT * m_vy[k] + sinT * m_vx[k] + m_dy[k]), m_w[k], m_w2[k], i};
    }
    // Where t would put a datum's measured centre on its basic location: y = -(z v + d).
    void centre(const Datum &d, double cosT, double sinT, double &x, double &y) const
    {
        x = -(cosT * d.vx - sinT * d.vy + d.dx);
        y = -(cosT * d.vy + sinT * d.vx + d.dy);
    }

    void boundsAt(double cosT, double sinT, std::vector<Bound> &bounds) const;
    bool inside(Bounds bounds, double tx, double ty, double grow) const;
    bool findAllowed(Bounds bounds, double x0, double y0, double grow, double &tx,
                     double &ty) const;
    Candidate solveSmall(const SmallPoint *pts, int count, Bounds bounds) const;
    Cut cutOf(const SmallPoint *pts, int count, const Candidate &candidate, Bounds bounds,
              double upper, double cosT, double sinT) const;
    bool certificate(double cosT, double sinT, Bounds bounds, double upper, Cut &barrier,
                     double &slack) const;
    double tBound(double upper, int point) const
    {
        double bound = m_cylinderBound;
        if (std::isfinite(upper) && point >= 0) {
            const auto k = static_cast<std::size_t>(point);
            bound = std::min(bound, m_reach[k] + upper / m_w[k]);
        }
        // Only widths and no ratio known yet: a generous bound for a rounding-sized residual.
        return std::isfinite(bound) ? bound : 1e3 * m_dataBound;
    }
    // The term mu (u . (z v + d) - R(theta)) of a hold in a cut, at the angle (cosT, sinT)
    // where its multipliers were found. A tilted band's -R(theta) = -R + h |sin(phi + theta)|
    // is at least -R + h s sin(phi + theta) for either sign s: with the sign it has here, the
    // term is a sinusoid that touches it here and stays below it everywhere.
    void addDatumTerm(Cut &cut, const Datum &d, double mu, double ux, double uy, double cosT,
                      double sinT) const
    {
        cut.c0 += mu * (ux * d.dx + uy * d.dy - d.radius);
        cut.p += mu * (ux * d.vx + uy * d.vy);
        cut.q += mu * (uy * d.vx - ux * d.vy);
        if (d.halfLength > 0) {
            const double s = d.tiltSine(cosT, sinT) >= 0 ? mu * d.halfLength : -mu * d.halfLength;
            cut.p += s * d.sinPhi;
            cut.q += s * d.cosPhi;
        }
    }

    std::vector<int> m_index; // the given index of each point taking part
    std::vector<double> m_vx, m_vy, m_dx, m_dy, m_w, m_w2, m_reach;
    std::vector<Datum> m_datums;
    double m_cx = 0, m_cy = 0;
    double m_cylinderBound = NoShiftLimit;
    double m_hullBound = 0;
    double m_dataBound = 0;
    double m_noise = 0, m_tol = 0;
    double m_floor = 0; // a lower bound of the worst ratio at every angle
    bool m_ok = true;
    // Scratch of one evaluation (an evaluation is never shared between threads).
    mutable std::vector<Bound> m_bounds, m_grown;
    mutable std::vector<double> m_centreX, m_centreY, m_normalX, m_normalY;
};

void FitProblem::boundsAt(double cosT, double sinT, std::vector<Bound> &bounds) const
{
    bounds.clear();
    for (std::size_t k = 0; k < m_datums.size(); ++k) {
        const Datum &d = m_datums[k];
        double yx = 0, yy = 0;
        centre(d, cosT, sinT, yx, yy);
        Bound b;
        b.datum = static_cast<int>(k);
        if (d.cylinder) {
            b.circle = true;
            b.ox = yx;
            b.oy = yy;
            b.radius = d.radius;
            bounds.push_back(b);
        } else {
            // |n . (t - y)| <= R: two lines.
            b.circle = false;
            const double ny = d.nx * yx + d.ny * yy;
            const double room = d.roomAt(cosT, sinT);
            b.nx = d.nx;
            b.ny = d.ny;
            b.h = room + ny;
            bounds.push_back(b);
            b.nx = -d.nx;
            b.ny = -d.ny;
            b.h = room - ny;
            bounds.push_back(b);
        }
    }
}

bool FitProblem::inside(Bounds bounds, double tx, double ty, double grow) const
{
    if (!std::isfinite(tx) || !std::isfinite(ty))
        return false;
    for (const Bound &b : bounds) {
        if (b.circle) {
            const double r = b.radius + grow + m_tol;
            const double ex = tx - b.ox, ey = ty - b.oy;
            if (ex * ex + ey * ey > r * r)
                return false;
        } else if (b.nx * tx + b.ny * ty > b.h + grow + m_tol) {
            return false;
        }
    }
    return true;
}

// The points where two boundaries (grown by grow) meet: at most two.
PlanePoints meeting(const Bound &a, const Bound &b, double grow)
{
    PlanePoints out;
    if (a.circle && b.circle) {
        const double ra = a.radius + grow, rb = b.radius + grow;
        const double ex = b.ox - a.ox, ey = b.oy - a.oy;
        const double d = std::hypot(ex, ey);
        if (!(d > 0))
            return out;
        const double along = (ra * ra - rb * rb + d * d) / (2 * d);
        const double h2 = ra * ra - along * along;
        if (h2 < -1e-12 * ra * ra)
            return out;
        const double h = std::sqrt(std::max(h2, 0.0));
        const double ux = ex / d, uy = ey / d;
        out.x = {a.ox + along * ux - h * uy, a.ox + along * ux + h * uy};
        out.y = {a.oy + along * uy + h * ux, a.oy + along * uy - h * ux};
        out.count = 2;
        return out;
    }
    if (!a.circle && !b.circle) {
        const double det = a.nx * b.ny - a.ny * b.nx;
        if (!(std::fabs(det) > 1e-14))
            return out;
        const double ha = a.h + grow, hb = b.h + grow;
        out.x[0] = (ha * b.ny - hb * a.ny) / det;
        out.y[0] = (a.nx * hb - b.nx * ha) / det;
        out.count = 1;
        return out;
    }
    const Bound &c = a.circle ? a : b;
    const Bound &l = a.circle ? b : a;
    const double r = c.radius + grow;
    const double s = l.nx * c.ox + l.ny * c.oy - (l.h + grow); // the centre's signed distance
    const double h2 = r * r - s * s;
    if (h2 < -1e-12 * r * r)
        return out;
    const double h = std::sqrt(std::max(h2, 0.0));
    const double fx = c.ox - s * l.nx, fy = c.oy - s * l.ny;
    out.x = {fx - h * l.ny, fx + h * l.ny};
    out.y = {fy + h * l.nx, fy - h * l.nx};
    out.count = 2;
    return out;
}

// The point of a boundary (grown by grow) nearest to (x, y).
void project(const Bound &b, double grow, double x, double y, double &px, double &py)
{
    if (b.circle) {
        const double ex = x - b.ox, ey = y - b.oy;
        const double e = std::hypot(ex, ey);
        const double r = b.radius + grow;
        px = e > 0 ? b.ox + r * ex / e : b.ox + r;
        py = e > 0 ? b.oy + r * ey / e : b.oy;
        return;
    }
    const double s = b.nx * x + b.ny * y - (b.h + grow);
    px = x - s * b.nx;
    py = y - s * b.ny;
}

// A point of D (grown by grow), if D is not empty: the point of D nearest to (x0, y0) is x0
// itself, its projection onto one boundary, or where two boundaries meet.
bool FitProblem::findAllowed(Bounds bounds, double x0, double y0, double grow, double &tx,
                             double &ty) const
{
    if (inside(bounds, x0, y0, grow)) {
        tx = x0;
        ty = y0;
        return true;
    }
    for (const Bound &b : bounds) {
        project(b, grow, x0, y0, tx, ty);
        if (inside(bounds, tx, ty, grow))
            return true;
    }
    for (std::size_t i = 0; i < bounds.size(); ++i)
        for (std::size_t j = i + 1; j < bounds.size(); ++j) {
            const PlanePoints m = meeting(bounds[i], bounds[j], grow);
            for (int k = 0; k < m.count; ++k) {
                tx = m.x[static_cast<std::size_t>(k)];
                ty = m.y[static_cast<std::size_t>(k)];
                if (inside(bounds, tx, ty, grow))
                    return true;
            }
        }
    return false;
}

// The optimum over at most four points within D: the best allowed one of the closed-form
// optima of every active set of at most three (points, and boundaries of D), one of which is
// the optimum (by Caratheodory, at most three of its optimality conditions fix it).
Candidate FitProblem::solveSmall(const SmallPoint *pts, int count, Bounds bounds) const
{
    Candidate best;
    const auto consider = [&](double tx, double ty, int mask, int b1, int b2) {
        if (!bounds.empty() ? !inside(bounds, tx, ty, 0) : !std::isfinite(tx) || !std::isfinite(ty))
            return;
        double r2 = 0, own = 0;
        int worst = 0;
        for (int i = 0; i < count; ++i) {
            const double ex = tx - pts[i].x, ey = ty - pts[i].y;
            const double v = pts[i].w2 * (ex * ex + ey * ey);
            if (i == 0 || v > r2) {
                r2 = v;
                worst = i;
            }
            if (mask & (1 << i))
                own = std::max(own, v);
        }
        // The value is that of the points that fix the candidate (else its cut would be that
        // of a lower value): among equal values within rounding, such a candidate wins.
        const bool consistent = mask == 0 || own >= r2 * (1 - 1e-12);
        bool better = !best.found || r2 < best.r2 * (1 - 1e-13);
        if (!better && r2 <= best.r2 * (1 + 1e-13))
            better = consistent != best.consistent ? consistent : r2 < best.r2;
        if (better)
            best = {tx, ty, r2, mask != 0 ? mask : 1 << worst, {b1, b2}, true, consistent};
    };
    const int nb = static_cast<int>(bounds.size());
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
            consider(a.x, a.y, mask, -1, -1);
            for (int j = 0; j < nb; ++j) {
                double px = 0, py = 0;
                project(bounds[static_cast<std::size_t>(j)], 0, a.x, a.y, px, py);
                consider(px, py, mask, j, -1);
            }
            continue;
        }
        const SmallPoint &b = pts[member[1]];
        if (size == 2) {
            const double sum = a.w + b.w;
            consider((a.w * a.x + b.w * b.x) / sum, (a.w * a.y + b.w * b.y) / sum, mask, -1, -1);
            for (int j = 0; j < nb; ++j) {
                const Bound &l = bounds[static_cast<std::size_t>(j)];
                PlanePoints on;
                if (l.circle) {
                    on = equal_distance_on_circle({a.x, a.y, a.w2}, {b.x, b.y, b.w2}, l.ox, l.oy,
                                                  l.radius);
                } else {
                    on =
                        equal_distance_on_line({a.x, a.y, a.w2}, {b.x, b.y, b.w2}, l.nx, l.ny, l.h);
                }
                for (int k = 0; k < on.count; ++k)
                    consider(on.x[static_cast<std::size_t>(k)], on.y[static_cast<std::size_t>(k)],
                             mask, j, -1);
            }
            continue;
        }
        const SmallPoint &c = pts[member[2]];
        const PlanePoints centres =
            equal_distance_centres({a.x, a.y, a.w2}, {b.x, b.y, b.w2}, {c.x, c.y, c.w2});
        for (int k = 0; k < centres.count; ++k)
            consider(centres.x[static_cast<std::size_t>(k)], centres.y[static_cast<std::size_t>(k)],
                     mask, -1, -1);
    }
    // Vertices of D: the point farthest in ratio is the one that fixes the value there.
    for (int i = 0; i < nb; ++i)
        for (int j = i + 1; j < nb; ++j) {
            const PlanePoints m = meeting(bounds[static_cast<std::size_t>(i)],
                                          bounds[static_cast<std::size_t>(j)], 0);
            for (int k = 0; k < m.count; ++k)
                consider(m.x[static_cast<std::size_t>(k)], m.y[static_cast<std::size_t>(k)], 0, i,
                         j);
        }
    return best;
}

// Nonnegative c, not all 0, with sum c_k a_k = 0 for two or three vectors; false when there
// are none (the vectors do not surround 0).
bool balance(int size, const std::array<double, 3> &ax, const std::array<double, 3> &ay,
             std::array<double, 3> &c)
{
    c = {0, 0, 0};
    if (size == 2) {
        if (!(ax[0] * ax[1] + ay[0] * ay[1] < 0))
            return false;
        c[0] = std::hypot(ax[1], ay[1]);
        c[1] = std::hypot(ax[0], ay[0]);
        return true;
    }
    if (size != 3)
        return false;
    c[0] = ax[1] * ay[2] - ay[1] * ax[2];
    c[1] = ax[2] * ay[0] - ay[2] * ax[0];
    c[2] = ax[0] * ay[1] - ay[0] * ax[1];
    if (c[0] + c[1] + c[2] < 0)
        for (double &v : c)
            v = -v;
    double sum = 0;
    for (double &v : c) {
        v = std::max(v, 0.0);
        sum += v;
    }
    return sum > 0;
}

// The cut of an optimum at one angle: multipliers l >= 0 (sum 1) on the points that fix it and
// mu >= 0 on the boundaries of D that fix it, with sum l w u + sum mu n = g ~ 0. By weak
// duality, for every angle where an optimal t is within T of 0,
//   F(theta) >= sum l w u . (z v + d) + sum mu (n . (z v_d + d_d) - R_d) - T |g|,
// whatever the multipliers: rounding in them weakens the cut but never makes it wrong. T is
// bound by a cylinder datum, or by any point's reach and the best ratio so far (angles with a
// larger ratio need no bound).
Cut FitProblem::cutOf(const SmallPoint *pts, int count, const Candidate &candidate, Bounds bounds,
                      double upper, double cosT, double sinT) const
{
    if (!(candidate.r2 > 0))
        return {};
    std::array<double, 3> ax{}, ay{};
    std::array<int, 3> point{-1, -1, -1}, bound{-1, -1, -1};
    int size = 0, first = -1;
    for (int i = 0; i < count && size < 3; ++i) {
        if (!(candidate.mask & (1 << i)))
            continue;
        const double ex = candidate.tx - pts[i].x, ey = candidate.ty - pts[i].y;
        const double e = std::hypot(ex, ey);
        if (!(e > 0))
            continue;
        const auto k = static_cast<std::size_t>(size++);
        ax[k] = pts[i].w * ex / e;
        ay[k] = pts[i].w * ey / e;
        point[k] = i;
        if (first < 0)
            first = pts[i].index;
    }
    for (int j : candidate.bounds) {
        if (j < 0 || size >= 3)
            continue;
        const Bound &b = bounds[static_cast<std::size_t>(j)];
        double ux = b.nx, uy = b.ny;
        if (b.circle) {
            const double ex = candidate.tx - b.ox, ey = candidate.ty - b.oy;
            const double e = std::hypot(ex, ey);
            if (!(e > 0))
                continue;
            ux = ex / e;
            uy = ey / e;
        }
        const auto k = static_cast<std::size_t>(size++);
        ax[k] = ux;
        ay[k] = uy;
        bound[k] = j;
    }
    // Points alone (the usual case, and the rotate fit's always): their multipliers in closed
    // form, the weights' balance of two, the barycentric coordinates of 0 among three.
    if (bound[0] < 0 && bound[1] < 0 && bound[2] < 0 && size > 0) {
        std::array<double, 3> lambda{1, 0, 0};
        if (size == 2) {
            const double wa = pts[point[0]].w, wb = pts[point[1]].w;
            lambda = {wb / (wa + wb), wa / (wa + wb), 0};
        } else if (size == 3) {
            if (balance(3, ax, ay, lambda)) {
                const double sum = lambda[0] + lambda[1] + lambda[2];
                for (double &l : lambda)
                    l /= sum;
            } else {
                lambda = {1, 0, 0};
            }
        }
        Cut cut;
        double gx = 0, gy = 0;
        for (int k = 0; k < size; ++k) {
            const auto s = static_cast<std::size_t>(k);
            const auto j = static_cast<std::size_t>(pts[point[s]].index);
            gx += lambda[s] * ax[s];
            gy += lambda[s] * ay[s];
            cut.c0 += lambda[s] * (ax[s] * m_dx[j] + ay[s] * m_dy[j]);
            cut.p += lambda[s] * (ax[s] * m_vx[j] + ay[s] * m_vy[j]);
            cut.q += lambda[s] * (ay[s] * m_vx[j] - ax[s] * m_vy[j]);
        }
        cut.c0 -= tBound(upper, first) * std::hypot(gx, gy);
        return cut;
    }
    // The multipliers of the set that fixes the candidate, or, where they do not balance
    // (two discs touching, whose normals are parallel there), of a pair of it.
    const auto attempt = [&](int size, std::array<double, 3> ax, std::array<double, 3> ay,
                             std::array<int, 3> point,
                             std::array<int, 3> bound) -> std::optional<Cut> {
        std::array<double, 3> c{};
        if (size == 2) {
            // Two vectors balance only when exactly opposite; the directions computed from t are
            // not, when t is far from 0 and near the points. A point's and a disc's term hold with
            // any unit vector, a line's only with its normal: both take one common direction.
            const double la = std::hypot(ax[0], ay[0]), lb = std::hypot(ax[1], ay[1]);
            const auto isLine = [&](int k) {
                const int j = bound[static_cast<std::size_t>(k)];
                return j >= 0 && !bounds[static_cast<std::size_t>(j)].circle;
            };
            double dx = ax[0] / la - ax[1] / lb, dy = ay[0] / la - ay[1] / lb;
            if (isLine(0) && !isLine(1)) {
                dx = ax[0] / la;
                dy = ay[0] / la;
            } else if (isLine(1) && !isLine(0)) {
                dx = -ax[1] / lb;
                dy = -ay[1] / lb;
            }
            const double d = std::hypot(dx, dy);
            if (la > 0 && lb > 0 && d > 0 && !(isLine(0) && isLine(1))) {
                ax = {la * dx / d, -lb * dx / d, 0};
                ay = {la * dy / d, -lb * dy / d, 0};
            }
        }
        if (!balance(size, ax, ay, c))
            return std::nullopt;
        // A disc's term holds with any unit vector (u . e <= |e| <= R), and the normal from t to
        // the centre of a small disc is imprecise: the last disc takes the vector that balances
        // the others exactly.
        for (int k = size - 1; k >= 0; --k) {
            const auto s = static_cast<std::size_t>(k);
            if (bound[s] < 0 || !bounds[static_cast<std::size_t>(bound[s])].circle)
                continue;
            double sx = 0, sy = 0;
            for (int j = 0; j < size; ++j)
                if (j != k) {
                    sx += c[static_cast<std::size_t>(j)] * ax[static_cast<std::size_t>(j)];
                    sy += c[static_cast<std::size_t>(j)] * ay[static_cast<std::size_t>(j)];
                }
            const double length = std::hypot(sx, sy);
            if (length > 0) {
                ax[s] = -sx / length;
                ay[s] = -sy / length;
                c[s] = length;
            }
            break;
        }
        double pointSum = 0;
        for (int k = 0; k < size; ++k)
            if (point[static_cast<std::size_t>(k)] >= 0)
                pointSum += c[static_cast<std::size_t>(k)];
        if (!(pointSum > 0))
            return std::nullopt;
        Cut cut;
        double gx = 0, gy = 0;
        for (int k = 0; k < size; ++k) {
            const auto s = static_cast<std::size_t>(k);
            const double l = c[s] / pointSum;
            gx += l * ax[s];
            gy += l * ay[s];
            if (point[s] >= 0) {
                const auto j = static_cast<std::size_t>(pts[point[s]].index);
                cut.c0 += l * (ax[s] * m_dx[j] + ay[s] * m_dy[j]);
                cut.p += l * (ax[s] * m_vx[j] + ay[s] * m_vy[j]);
                cut.q += l * (ay[s] * m_vx[j] - ax[s] * m_vy[j]);
            } else {
                const Bound &b = bounds[static_cast<std::size_t>(bound[s])];
                addDatumTerm(cut, m_datums[static_cast<std::size_t>(b.datum)], l, ax[s], ay[s],
                             cosT, sinT);
            }
        }
        cut.c0 -= tBound(upper, first) * std::hypot(gx, gy);
        return cut;
    };
    std::optional<Cut> best;
    const auto offer = [&](const std::array<double, 3> &bx, const std::array<double, 3> &by,
                           const std::array<int, 3> &bb) {
        const auto take = [&](const std::optional<Cut> &cut) {
            if (cut && (!best || cut->at(cosT, sinT) > best->at(cosT, sinT)))
                best = cut;
        };
        take(attempt(size, bx, by, point, bb));
        // Three vectors that surround 0 balance exactly: no pair of them does better.
        const double c0 = bx[1] * by[2] - by[1] * bx[2], c1 = bx[2] * by[0] - by[2] * bx[0],
                     c2 = bx[0] * by[1] - by[0] * bx[1];
        if (best && ((c0 > 0 && c1 > 0 && c2 > 0) || (c0 < 0 && c1 < 0 && c2 < 0)))
            return;
        for (int i = 0; size == 3 && i < 3; ++i)
            for (int j = i + 1; j < 3; ++j) {
                const auto si = static_cast<std::size_t>(i), sj = static_cast<std::size_t>(j);
                if (point[si] < 0 && point[sj] < 0)
                    continue;
                take(attempt(2, {bx[si], bx[sj], 0}, {by[si], by[sj], 0},
                             {point[si], point[sj], -1}, {bb[si], bb[sj], -1}));
            }
    };
    offer(ax, ay, bound);
    // Where D is a sliver between two opposite lines (a band at the edge of its room, or two
    // parallel bands), t is on both, and the multiplier may belong to the other one: try it.
    const double near = 1e6 * m_tol;
    for (int k = 0; k < size; ++k) {
        const auto sk = static_cast<std::size_t>(k);
        if (bound[sk] < 0 || bounds[static_cast<std::size_t>(bound[sk])].circle)
            continue;
        const Bound &line = bounds[static_cast<std::size_t>(bound[sk])];
        for (std::size_t o = 0; o < bounds.size(); ++o) {
            const Bound &other = bounds[o];
            if (other.circle || other.nx * line.nx + other.ny * line.ny > -1 + 1e-12 ||
                std::fabs(other.nx * candidate.tx + other.ny * candidate.ty - other.h) > near)
                continue;
            std::array<double, 3> bx = ax, by = ay;
            std::array<int, 3> bb = bound;
            bx[sk] = other.nx;
            by[sk] = other.ny;
            bb[sk] = static_cast<int>(o);
            offer(bx, by, bb);
        }
    }
    return best.value_or(Cut{});
}

// A certificate that the datums cannot all hold at this angle: multipliers mu >= 0 on two or
// three of them, with unit vectors u (any for a cylinder, +-n for a width) summing to g ~ 0 and
//   G(theta) = sum mu (u . (z v + d) - R) - T |g| > 0.
// Every allowed t would make sum mu (u . (t + z v + d) - R) <= 0, so no angle with G > 0 has
// one. Two datums that miss each other give it in closed form; three that meet two by two but
// not all together give it from the normals where they first meet when grown alike.
bool FitProblem::certificate(double cosT, double sinT, Bounds bounds, double upper, Cut &barrier,
                             double &slack) const
{
    slack = 0;
    const std::size_t nd = m_datums.size();
    std::vector<double> &cx = m_centreX, &cy = m_centreY;
    cx.resize(nd);
    cy.resize(nd);
    for (std::size_t k = 0; k < nd; ++k)
        centre(m_datums[k], cosT, sinT, cx[k], cy[k]);
    const double T = tBound(upper, m_index.empty() ? -1 : 0);
    double bestValue = 0;
    bool found = false;
    const auto offer = [&](int size, const std::array<std::size_t, 3> &which,
                           const std::array<double, 3> &mu, const std::array<double, 3> &ux,
                           const std::array<double, 3> &uy) {
        Cut g;
        double gx = 0, gy = 0, sum = 0;
        for (int i = 0; i < size; ++i) {
            const auto s = static_cast<std::size_t>(i);
            addDatumTerm(g, m_datums[which[s]], mu[s], ux[s], uy[s], cosT, sinT);
            gx += mu[s] * ux[s];
            gy += mu[s] * uy[s];
            sum += mu[s];
        }
        if (!(sum > 0))
            return;
        const double loss = (T * std::hypot(gx, gy) + 2 * m_tol * sum) / sum;
        g.c0 = g.c0 / sum - loss;
        g.p /= sum;
        g.q /= sum;
        const double value = g.at(cosT, sinT);
        if (value > bestValue) {
            bestValue = value;
            barrier = g;
            found = true;
        }
        slack = std::max(slack, loss);
    };
    // A band tilted beyond its room: its two planes' terms add up to -2 R(theta) > 0.
    for (std::size_t k = 0; k < nd; ++k) {
        const Datum &d = m_datums[k];
        if (!d.cylinder && d.halfLength > 0 && d.roomAt(cosT, sinT) < 0)
            offer(2, {k, k, 0}, {1, 1, 0}, {d.nx, -d.nx, 0}, {d.ny, -d.ny, 0});
    }
    for (std::size_t k = 0; k < nd; ++k)
        for (std::size_t l = k + 1; l < nd; ++l) {
            const Datum &a = m_datums[k], &b = m_datums[l];
            double ux = 0, uy = 0, vx = 0, vy = 0;
            if (a.cylinder && b.cylinder) {
                const double ex = cx[l] - cx[k], ey = cy[l] - cy[k];
                const double e = std::hypot(ex, ey);
                if (!(e > 0))
                    continue;
                // u . (t - y_k) <= R_k and -u . (t - y_l) <= R_l add up to |y_l - y_k| <= R_k +
                // R_l.
                ux = ex / e;
                uy = ey / e;
                vx = -ux;
                vy = -uy;
            } else {
                // A width's normal, the sign that points from it towards the other centre.
                const Datum &w = a.cylinder ? b : a;
                const std::size_t wk = a.cylinder ? l : k, ok = a.cylinder ? k : l;
                const double side = w.nx * (cx[ok] - cx[wk]) + w.ny * (cy[ok] - cy[wk]);
                const double s = side >= 0 ? 1 : -1;
                // The width: s n . (t - y_w) <= R; the other: -s n . (t - y_o) <= R (a
                // cylinder), or the sign of its own normal nearest to -s n (a width); they add
                // up to s n . (y_o - y_w) <= R_w + R_o.
                double wx = s * w.nx, wy = s * w.ny;
                double ox = -wx, oy = -wy;
                const Datum &o = a.cylinder ? a : b;
                if (!o.cylinder) {
                    const double sign = (o.nx * w.nx + o.ny * w.ny) >= 0 ? -s : s;
                    ox = sign * o.nx;
                    oy = sign * o.ny;
                }
                const bool wFirst = !a.cylinder;
                ux = wFirst ? wx : ox;
                uy = wFirst ? wy : oy;
                vx = wFirst ? ox : wx;
                vy = wFirst ? oy : wy;
            }
            offer(2, {k, l, 0}, {1, 1, 0}, {ux, vx, 0}, {uy, vy, 0});
        }
    if (found || nd < 3)
        return found;

    // Three datums: grow them alike until they meet; the normals there balance.
    double x0 = cx[0], y0 = cy[0];
    double hi = 0;
    for (const Bound &b : bounds)
        hi = std::max(hi, b.circle ? std::hypot(x0 - b.ox, y0 - b.oy) - b.radius
                                   : b.nx * x0 + b.ny * y0 - b.h);
    double lo = 0, tx = x0, ty = y0;
    hi += m_tol;
    for (int step = 0; step < GrowthSteps; ++step) {
        const double mid = (lo + hi) / 2;
        double px = 0, py = 0;
        if (findAllowed(bounds, x0, y0, mid, px, py)) {
            hi = mid;
            tx = px;
            ty = py;
        } else {
            lo = mid;
        }
    }
    std::vector<double> &nx = m_normalX, &ny = m_normalY;
    nx.resize(nd);
    ny.resize(nd);
    for (std::size_t k = 0; k < nd; ++k) {
        const Datum &d = m_datums[k];
        if (d.cylinder) {
            const double ex = tx - cx[k], ey = ty - cy[k];
            const double e = std::hypot(ex, ey);
            nx[k] = e > 0 ? ex / e : 0;
            ny[k] = e > 0 ? ey / e : 0;
        } else {
            const double s = d.nx * (tx - cx[k]) + d.ny * (ty - cy[k]) >= 0 ? 1 : -1;
            nx[k] = s * d.nx;
            ny[k] = s * d.ny;
        }
    }
    for (std::size_t k = 0; k < nd; ++k)
        for (std::size_t l = k + 1; l < nd; ++l)
            for (std::size_t m = l + 1; m < nd; ++m) {
                std::array<double, 3> ax{nx[k], nx[l], nx[m]}, ay{ny[k], ny[l], ny[m]}, c{};
                if (!balance(3, ax, ay, c))
                    continue;
                offer(3, {k, l, m}, c, ax, ay);
            }
    return found;
}

Evaluation FitProblem::evaluate(double theta, const Evaluation *warm, double upper) const
{
    const double cosT = std::cos(theta), sinT = std::sin(theta);
    boundsAt(cosT, sinT, m_bounds);
    const Bounds bounds(m_bounds);
    Evaluation result;
    result.theta = theta;

    std::array<SmallPoint, 4> work;
    int count = 0;
    if (warm != nullptr)
        for (int i = 0; i < warm->basisSize; ++i)
            work[static_cast<std::size_t>(count++)] =
                smallPoint(warm->basis[static_cast<std::size_t>(i)], cosT, sinT);
    if (count == 0)
        work[static_cast<std::size_t>(count++)] = smallPoint(0, cosT, sinT);

    double fx = 0, fy = 0;
    Bounds allowed = bounds;
    if (findAllowed(bounds, work[0].x, work[0].y, 0, fx, fy)) {
        result.feasible = true;
    } else {
        double slack = 0;
        result.hasBarrier = certificate(cosT, sinT, bounds, upper, result.barrier, slack);
        // At the edge of the angles the datums allow, where a certificate cannot prove what
        // the test of D finds (the certificate gives away its slack), the problem with every
        // datum grown by a hair more than that is a relaxation: its cut is still a lower bound
        // there, though its t is not allowed. Without it, those angles would have no bound.
        double grow = 4 * m_tol + 2 * slack;
        // The less the holds are grown, the tighter the cut: the least growth that lets them
        // meet (to a hair), so that the bound on this side of the edge of the allowed angles
        // closes on the value at the edge.
        if (findAllowed(bounds, work[0].x, work[0].y, grow, fx, fy)) {
            double lo = 0;
            for (int step = 0; step < GrowthSteps && grow - lo > m_tol; ++step) {
                const double mid = (lo + grow) / 2;
                (findAllowed(bounds, work[0].x, work[0].y, mid, fx, fy) ? grow : lo) = mid;
            }
            grow += 2 * m_tol;
        }
        m_grown.assign(m_bounds.begin(), m_bounds.end());
        for (Bound &b : m_grown) {
            b.radius += grow;
            b.h += grow;
        }
        if (!findAllowed(m_grown, work[0].x, work[0].y, 0, fx, fy))
            return result;
        allowed = m_grown;
        // Its t is not allowed, so the angle gives no transform: only an angle whose t keeps
        // every hold as given does (a grown hold could leave a datum anywhere within the
        // growth, and the growth is large where the certificate gives much away).
        result.feasible = false;
    }
    result.hasCut = true;

    double bestR2 = -1;
    double lastValue = -1;
    const std::size_t n = m_vx.size();
    for (int step = 0; step < MostInnerSteps; ++step) {
        Candidate candidate = solveSmall(work.data(), count, allowed);
        if (!candidate.found) {
            // Rounding kept every closed form out of D: an allowed point, without a cut.
            candidate = {fx, fy, 0, 1, {-1, -1}, true};
            for (int i = 0; i < count; ++i) {
                const double ex = fx - work[static_cast<std::size_t>(i)].x;
                const double ey = fy - work[static_cast<std::size_t>(i)].y;
                candidate.r2 = std::max(candidate.r2,
                                        work[static_cast<std::size_t>(i)].w2 * (ex * ex + ey * ey));
            }
        }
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
        const double ratioNow = std::sqrt(std::max(bestR2, 0.0));
        result.cut =
            cutOf(work.data(), count, candidate, allowed, std::min(upper, ratioNow), cosT, sinT);
        std::array<SmallPoint, 4> next;
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (candidate.mask & (1 << i))
                next[static_cast<std::size_t>(kept++)] = work[static_cast<std::size_t>(i)];
        result.basisSize = std::min(kept, 3);
        for (int i = 0; i < result.basisSize; ++i)
            result.basis[static_cast<std::size_t>(i)] = next[static_cast<std::size_t>(i)].index;

        if (maxR2 <= candidate.r2 * (1 + 1e-12) || candidate.r2 <= lastValue)
            break;
        lastValue = candidate.r2;
        kept = std::min(kept, 3);
        next[static_cast<std::size_t>(kept++)] = smallPoint(static_cast<int>(worst), cosT, sinT);
        work = next;
        count = kept;
    }
    if (result.feasible)
        result.ratio = std::sqrt(std::max(bestR2, 0.0));
    return result;
}

// The lowest value the end cuts allow on [ta, tb] where the end certificates allow an angle
// at all: at an end, where two cuts cross, at a cut's lowest point, or where a certificate
// changes sign. False when no angle of the interval is allowed.
bool intervalBound(const Evaluation &a, const Evaluation &b, double ta, double tb, double &bound,
                   double &where, double &lo, double &hi)
{
    std::array<double, 12> candidates{};
    int count = 0;
    const auto add = [&](double theta) {
        theta += TwoPi * std::ceil((ta - theta) / TwoPi);
        if (theta >= ta && theta <= tb && count < 12)
            candidates[static_cast<std::size_t>(count++)] = theta;
    };
    const auto zeros = [&](const Cut &c) {
        const double r = std::hypot(c.p, c.q);
        if (r > 0 && std::fabs(c.c0) <= r) {
            const double phi = std::atan2(c.q, c.p), delta = std::acos(-c.c0 / r);
            add(phi + delta);
            add(phi - delta);
        }
    };
    candidates[static_cast<std::size_t>(count++)] = ta;
    candidates[static_cast<std::size_t>(count++)] = tb;
    for (const Evaluation *e : {&a, &b}) {
        if (e->hasCut && (e->cut.p != 0 || e->cut.q != 0))
            add(std::atan2(-e->cut.q, -e->cut.p));
        if (!e->feasible && e->hasBarrier)
            zeros(e->barrier);
    }
    if (a.hasCut && b.hasCut)
        zeros({a.cut.c0 - b.cut.c0, a.cut.p - b.cut.p, a.cut.q - b.cut.q});

    bound = NoShiftLimit;
    where = ta;
    lo = NoShiftLimit;
    hi = -NoShiftLimit;
    for (int i = 0; i < count; ++i) {
        const double theta = candidates[static_cast<std::size_t>(i)];
        const double cosT = std::cos(theta), sinT = std::sin(theta);
        bool allowed = true;
        for (const Evaluation *e : {&a, &b})
            if (!e->feasible && e->hasBarrier) {
                const Cut &c = e->barrier;
                // A few units of rounding of room at the certificate's own zeros; the
                // certificate is already on the safe side.
                if (c.at(cosT, sinT) > 4e-15 * (std::fabs(c.c0) + std::fabs(c.p) + std::fabs(c.q)))
                    allowed = false;
            }
        if (!allowed)
            continue;
        double value = 0;
        for (const Evaluation *e : {&a, &b})
            if (e->hasCut)
                value = std::max(value, e->cut.at(cosT, sinT));
        if (value < bound) {
            bound = value;
            where = theta;
        }
        lo = std::min(lo, theta);
        hi = std::max(hi, theta);
    }
    if (!std::isfinite(bound))
        return false;
    if (!a.hasCut && !b.hasCut)
        where = (lo + hi) / 2; // no cut: the middle of what the certificates leave
    return true;
}

struct Interval
{
    double bound = 0, where = 0;
    double ta = 0, tb = 0;
    double lo = 0, hi = 0; // the part of it the certificates allow (or its ends)
    int ia = 0, ib = 0;

    bool operator>(const Interval &other) const
    {
        return bound != other.bound ? bound > other.bound : ta > other.ta;
    }
};

} // namespace

FitSolveResult solve_fit(std::span<const FitPoint> points, std::span<const FitHold> holds,
                         bool rotate)
{
    FitSolveResult result;
    const FitProblem problem(points, holds);
    result.transform.cx = problem.cx();
    result.transform.cy = problem.cy();
    if (!problem.ok()) {
        result.status = FitSolveStatus::OutOfRange;
        return result;
    }
    if (problem.size() == 0) {
        result.status = FitSolveStatus::NoPoint;
        return result;
    }

    std::vector<Evaluation> evaluations;
    evaluations.reserve(StartAngles + 64);
    int best = -1;
    const auto upper = [&] {
        return best < 0 ? NoShiftLimit : evaluations[static_cast<std::size_t>(best)].ratio;
    };
    const auto tolerance = std::max(SearchTolerance, problem.noise());
    int lastFeasible = -1;
    const auto record = [&](double theta, int warm) {
        const Evaluation *start =
            warm >= 0 ? &evaluations[static_cast<std::size_t>(warm)] : nullptr;
        evaluations.push_back(problem.evaluate(theta, start, upper()));
        const int k = static_cast<int>(evaluations.size()) - 1;
        const Evaluation &e = evaluations.back();
        if (e.feasible) {
            lastFeasible = k;
            if (best < 0 || e.ratio < upper() - 1e-15 * upper())
                best = k;
        }
        return k;
    };

    double lowest = 0;
    if (!rotate) {
        record(0, -1);
        if (best >= 0)
            lowest = std::max(evaluations[0].cut.at(1, 0), 0.0);
    } else {
        for (int k = 0; k < StartAngles; ++k)
            record(TwoPi * k / StartAngles, lastFeasible);

        std::priority_queue<Interval, std::vector<Interval>, std::greater<>> open;
        double settled = NoShiftLimit;
        const auto push = [&](double ta, double tb, int ia, int ib) {
            Interval interval{0, 0, ta, tb, ta, tb, ia, ib};
            if (!intervalBound(evaluations[static_cast<std::size_t>(ia)],
                               evaluations[static_cast<std::size_t>(ib)], ta, tb, interval.bound,
                               interval.where, interval.lo, interval.hi))
                return; // no angle of it lets the datums hold
            interval.bound = std::max(interval.bound, problem.floor());
            if (interval.bound >= upper() - tolerance)
                settled = std::min(settled, interval.bound);
            else
                open.push(interval);
        };
        for (int k = 0; k < StartAngles; ++k)
            push(TwoPi * k / StartAngles, TwoPi * (k + 1) / StartAngles, k, (k + 1) % StartAngles);

        while (!open.empty() && static_cast<int>(evaluations.size()) < MostEvaluations) {
            const Interval interval = open.top();
            if (interval.bound >= upper() - tolerance)
                break;
            open.pop();
            const double width = interval.tb - interval.ta;
            // Between two angles where the datums are proven not to hold, a sliver narrower
            // than 1e-12 rad that the certificates leave only by rounding holds no angle to
            // find (a window the datums' slack opens is wider: 2e-9 over a lever of less
            // than 1000).
            if (width < 1e-12 && !evaluations[static_cast<std::size_t>(interval.ia)].feasible &&
                !evaluations[static_cast<std::size_t>(interval.ib)].feasible)
                continue;
            if (width < 1e-15) {
                settled = std::min(settled, interval.bound);
                continue;
            }
            // Where the bound is lowest, unless that is an end: then the middle of the part
            // the certificates allow.
            double theta = interval.where;
            if (theta - interval.ta < 1e-6 * width || interval.tb - theta < 1e-6 * width)
                theta = (interval.lo + interval.hi) / 2;
            if (theta - interval.ta < 1e-3 * (interval.hi - interval.lo) ||
                interval.tb - theta < 1e-3 * (interval.hi - interval.lo) ||
                !(theta > interval.ta) || !(theta < interval.tb))
                theta = interval.ta + width / 2;
            const Evaluation &ea = evaluations[static_cast<std::size_t>(interval.ia)];
            const Evaluation &eb = evaluations[static_cast<std::size_t>(interval.ib)];
            int warm = -1;
            if (ea.feasible && (!eb.feasible || ea.ratio <= eb.ratio))
                warm = interval.ia;
            else if (eb.feasible)
                warm = interval.ib;
            else
                warm = lastFeasible;
            const int k = record(theta, warm);
            push(interval.ta, theta, interval.ia, k);
            push(theta, interval.tb, k, interval.ib);
        }
        lowest = open.empty() ? settled : std::min(settled, open.top().bound);
    }
    lowest = std::max(lowest, problem.floor());
    result.evaluations = static_cast<int>(evaluations.size());
    result.tolerance = tolerance;
    if (best < 0) {
        result.status = rotate && static_cast<int>(evaluations.size()) >= MostEvaluations
                            ? FitSolveStatus::Unresolved
                            : FitSolveStatus::Infeasible;
        return result;
    }
    const Evaluation &e = evaluations[static_cast<std::size_t>(best)];
    result.found = true;
    result.transform.rotation = e.theta > Pi ? e.theta - TwoPi : e.theta;
    result.transform.tx = e.tx;
    result.transform.ty = e.ty;
    result.lowerBound = lowest;
    // Never a claim the search did not prove: the best transform found is kept, but the gap
    // says it is not proven optimal.
    const double worst = e.ratio;
    if (worst - std::min(lowest, worst) > 1e-9 + tolerance)
        result.status = FitSolveStatus::Unresolved;
    return result;
}

double worst_ratio(std::span<const FitPoint> points, std::span<const FitBand> bands,
                   const FitTransform &transform)
{
    double worst = 0;
    for (const FitPoint &p : points) {
        if (!(p.allowed > 0))
            continue;
        double px = 0, py = 0;
        transform.apply(p.mx, p.my, px, py);
        worst = std::max(worst, 2 * std::hypot(px - p.bx, py - p.by) / p.allowed);
    }
    for (const FitBand &b : bands) {
        if (!(b.allowed > 0))
            continue;
        double px = 0, py = 0;
        transform.apply(b.mx, b.my, px, py);
        worst = std::max(worst, 2 * std::fabs(b.nx * (px - b.bx) + b.ny * (py - b.by)) / b.allowed);
    }
    return worst;
}

FitSolveResult solve_fit(std::span<const FitPoint> points, std::span<const FitBand> bands,
                         std::span<const FitHold> holds, bool rotate)
{
    std::vector<FitHold> all(holds.begin(), holds.end());
    const std::size_t firstBand = all.size();
    double sx = 0, sy = 0;
    for (const FitBand &b : bands)
        if (b.allowed > 0) {
            FitHold hold;
            hold.kind = FitHoldKind::Band;
            hold.bx = b.bx;
            hold.by = b.by;
            hold.mx = b.mx;
            hold.my = b.my;
            hold.nx = b.nx;
            hold.ny = b.ny;
            hold.radius = b.allowed / 2; // scaled by rho below
            all.push_back(hold);
            sx += b.bx;
            sy += b.by;
        }
    const std::size_t bandCount = all.size() - firstBand;
    if (bandCount == 0)
        return solve_fit(points, holds, rotate);

    // Without a point the bands alone are fitted: a point of no weight to speak of (a zone of
    // 1e60) at the bands' mean basic location gives the problem its centre and its ratio, 0.
    std::vector<FitPoint> withCentre;
    std::span<const FitPoint> taking = points;
    if (std::none_of(points.begin(), points.end(),
                     [](const FitPoint &p) { return p.allowed > 0; })) {
        const double n = static_cast<double>(bandCount);
        withCentre.push_back({sx / n, sy / n, sx / n, sy / n, 1e60});
        taking = withCentre;
    }

    // rho = the largest ratio of the points alone at their own best transform (the bands where
    // it leaves them) is reached; the points alone can do no better than their lower bound.
    FitSolveResult best = solve_fit(taking, holds, rotate);
    if (!best.found)
        return best;
    int evaluations = best.evaluations;
    double hi = worst_ratio(points, bands, best.transform);
    double lo = withCentre.empty() ? best.lowerBound : 0;
    const double tolerance = std::max(SearchTolerance, best.tolerance);
    for (int step = 0; step < 80 && hi - lo > tolerance / 2; ++step) {
        const double rho = (lo + hi) / 2;
        std::size_t k = firstBand;
        for (const FitBand &b : bands)
            if (b.allowed > 0)
                all[k++].radius = rho * b.allowed / 2;
        const FitSolveResult at = solve_fit(taking, all, rotate);
        evaluations += at.evaluations;
        const double ratio = at.found ? worst_ratio(points, bands, at.transform) : NoShiftLimit;
        if (ratio <= rho * (1 + 1e-12)) {
            best = at;
            hi = std::min(ratio, rho);
        } else {
            lo = rho; // no transform keeps every feature within rho (to the search's tolerance)
        }
    }
    best.evaluations = evaluations;
    best.found = true;
    best.lowerBound = std::min(lo, hi);
    best.tolerance = tolerance;
    best.status = hi - lo > 1e-9 + tolerance ? FitSolveStatus::Unresolved : FitSolveStatus::Ok;
    return best;
}

} // namespace holvane::pattern
