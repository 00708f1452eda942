// What the contour tools give selected points and lines, which the altitude
// dialog edits: the altitude, and the pens, line type and layer of the
// survey points and constraint lines they create.
#pragma once

#include "GSRoot.h"

struct ContourInputSettings {
    double altitude = 0.0;
    Int16 pointPen = 0;
    Int16 constraintPen = 0;
    Int32 constraintLineType = 0;
    Int32 layer = 0;
};

// Change flags of the altitude dialog, one a field above.
enum : UInt16 {
    kContourInputAltitude = 0,
    kContourInputPointPen = 1,
    kContourInputConstraintPen = 2,
    kContourInputLineType = 3,
    kContourInputLayer = 4,
    kContourInputFlagCount = 5,
};
