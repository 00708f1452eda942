// The project-wide offset of imported survey coordinates, in metres: the
// imports set it, the project keeps it in its data, and the point markers
// receive it negated. 0.0 at load.
#pragma once

extern double gProjectOffsetX;
extern double gProjectOffsetY;
