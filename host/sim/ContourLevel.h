// Where a terrain height stands against a contour level. A height a
// rounding away from a level (a platform's corner worked out a hair below
// it) is on the level: taken as it comes, each such corner would draw a
// ring a few hundredths of a nanometre across, a dot in the plan.
#pragma once

#include <cmath>

namespace sim {

// Heights nearer a level than this are on it, metres.
inline constexpr double kOnContourLevel = 1e-9;

// The height a contour at the level reads for z.
inline double ContourHeight(double z, double level)
{
    return std::fabs(z - level) <= kOnContourLevel ? level : z;
}

}  // namespace sim
