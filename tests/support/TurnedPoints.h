// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

// Points of the fit tests, and a point turned about a centre (counter-clockwise, radians).
namespace testsupport {

constexpr double Pi = 3.14159265358979323846;

struct Pt
{
    double x = 0, y = 0;
};

inline Pt turned(Pt p, Pt centre, double theta)
{
    const double vx = p.x - centre.x, vy = p.y - centre.y;
    return {centre.x + std::cos(theta) * vx - std::sin(theta) * vy,
            centre.y + std::sin(theta) * vx + std::cos(theta) * vy};
}

} // namespace testsupport
