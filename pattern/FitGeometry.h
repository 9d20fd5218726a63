// SPDX-License-Identifier: MIT
#pragma once

#include <array>

// The closed-form pieces the fits' exact inner problems are made of: where two or three
// weighted distances w |t - p| are equal, on the plane or on a circle. Shared by the best fit
// (BestFit.h) and the datum fit (DatumFit.h).
namespace holvane::pattern {

struct WeightedPoint
{
    double x = 0, y = 0;
    double w2 = 0; // the weight squared, > 0
};

struct PlanePoints
{
    std::array<double, 2> x{}, y{};
    int count = 0;
};

// The centres t from which the three weighted distances are equal (at most two; none when the
// points are collinear, where a pair fixes their optimum).
PlanePoints equal_distance_centres(const WeightedPoint &a, const WeightedPoint &b,
                                   const WeightedPoint &c);

// The points t on the circle |t - o| = radius where the two weighted distances are equal.
PlanePoints equal_distance_on_circle(const WeightedPoint &a, const WeightedPoint &b, double ox,
                                     double oy, double radius);

// The points t on the line n . t = h (n a unit vector) where the two weighted distances are
// equal.
PlanePoints equal_distance_on_line(const WeightedPoint &a, const WeightedPoint &b, double nx,
                                   double ny, double h);

} // namespace holvane::pattern
