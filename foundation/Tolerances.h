// The tolerances and caps the module shares, each defined once.
#pragma once

#include "GSRoot.h"

// Two coordinates, levels, lengths or angles closer than this are the same:
// what the host's double arithmetic leaves of an exact match.
inline constexpr double kCoincide = 1e-7;

// Survey point numbers count up to 99999 and then start again at 0.
inline constexpr Int32 kPointNumberModulus = 100000;

// The largest survey file read: rows, lines and positions are counted in 32
// bits, so a file beyond 2 GiB is refused as a read failure rather than read
// in part.
inline constexpr UInt64 kMaxSurveyFileBytes = 0x7FFFFF00u;
