// The largest plan or height coordinate, in metres, that a reader of outside
// data takes: no survey reaches it, so a value beyond it is a bad number, and
// the readers' cell lookups stay exact below it. It lies well inside what
// the host's surfaces take (1e9), so a terrain made of what was read can
// always be made.
#pragma once

#include <cmath>

constexpr double kLargestSurveyCoordinate = 1e8;

// False for a value beyond the bound and for one that is not a number.
inline bool WithinSurveyBound(double value)
{
    return std::fabs(value) <= kLargestSurveyCoordinate;
}
