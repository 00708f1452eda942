// Vector helpers of the host geometry library.
#pragma once

#include "APIElements.h"

namespace Geometry {

// The unit normal of the plane through a, b and c, by the right-hand rule
// (a, b, c counter-clockwise seen from its tip); zero for points on a line.
API_Coord3D NormVector3D(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c);

// The angle between two vectors, 0 to pi; 0 when either has no length.
double GetVectors3DAngle(const API_Coord3D& u, const API_Coord3D& v);

}  // namespace Geometry
