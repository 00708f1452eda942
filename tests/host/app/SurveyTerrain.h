// The survey job's terrain as the end-to-end tests of this folder play it:
// the point file, the outline along a corridor round the points, the terrain
// and its contour lines every 5 m. The scenario's data folder needs data.txt.
#pragma once

#include <string>

namespace surveyterrain {

// Up to the terrain, without its contour lines.
inline constexpr char kTerrain[] = R"(handover
register
initialize
choose lomvandor show-lomvandor-palette
click main-palette input
file C:\Scenario\data\data.txt
answer text-import click ok
answer import-results click ok
click input-palette txt-file-import
answer outline-settings click polygonal-search type corridor-width 20 click ok
point 440750 3750150
polygon 440750 3751290 441890 3751290 441890 3750150 440750 3750150
click input-palette outline
answer terrain-settings click ok
click input-palette terrain
)";

inline const std::string kLines =
    std::string(kTerrain) + R"(answer contour-line-settings type equidistance 5 click ok
click input-palette contour-lines
)";

}  // namespace surveyterrain
