// The grid sample's terrain as the end-to-end tests of this folder play it:
// the grid file, a rectangular outline, the terrain and its contour lines
// every 5 m. The scenario's data folder needs hugo_site.asc.
#pragma once

namespace gridterrain {

inline constexpr char kLines[] = R"(host-version AUT
handover
register
initialize
choose lomvandor show-lomvandor-palette
click main-palette input
file C:\Scenario\data\hugo_site.asc
answer asc-import click ok
answer import-results click ok
click input-asc-palette asc-file-import
answer outline-settings click rectangular-search click ok
point 170 30
polygon 760 530
click input-asc-palette outline
answer terrain-settings click ok
click input-asc-palette terrain
answer contour-line-settings type equidistance 5 click ok
click input-asc-palette contour-lines
)";

}  // namespace gridterrain
