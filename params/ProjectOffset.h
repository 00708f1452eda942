// The project-wide offset of imported survey coordinates, in metres: the
// imports set it, the project keeps it in its data, and the point markers
// receive it negated. 0.0 at load.
#pragma once

extern double gProjectOffsetX;
extern double gProjectOffsetY;

// The lowest height of the survey points the shapefile import made; the
// project keeps it. kNoShapeHeight until a point is made: the 15-digit
// literal, not the largest double.
constexpr double kNoShapeHeight = 1.79769313486231e308;
extern double gShapeHeight;
