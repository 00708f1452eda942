// The side arrow a linear element's tool draws while the user points at the
// side, as worked out by hand for a first segment from (20, 100) running
// east in a view 400 m wide: size 10, the shaft to 11 m from the line, the
// head's base 4 m wide there and its tip at 15 m.
#pragma once

#include <vector>

#include "APIInput.h"

struct ArrowCase {
    const char* what;
    double cursorY;
    double sign;  // +1 north (left), -1 south
    bool zoomKnown;
};

// North, south, on the line (south) and without a zoom (collapsed on the
// first point).
extern const ArrowCase kArrowCases[4];

// size: the arrow's size where the zoom is known.
std::vector<API_RubberLine> ExpectedArrow(const ArrowCase& c, double size = 10.0);
void ExpectArrow(const std::vector<API_RubberLine>& drawn, const ArrowCase& c, double size = 10.0);
