// The coordinate locator's record, shared by its dialog and the SOSI import.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"

// The coordinate locator's parameters, as its tool reads and writes them.
struct SosiLocatorData {
    double x = 0.0;  // real-world coordinates, metres
    double y = 0.0;
    double z = 0.0;
    double markerSize = 0.0;  // millimetres
    TQ_String font;
    Int16 markerPen = 0;
    double fontSize = 0.0;  // millimetres
    Int16 textPen = 0;
    // "normale", "grassetto", "corsivo" or "grassetto e corsivo".
    TQ_String style;
};
