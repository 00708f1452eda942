// Vector helpers of the host geometry library, linked into the add-on like
// the real library.

#include "Vector3D.h"

#include <algorithm>
#include <cmath>

namespace Geometry {

// The unit cross product of b - a and c - a, so swapping b and c flips it: (0,0,0), (1,0,0),
// (0,1,0) gives (0,0,1). Points on one line give the zero vector.
API_Coord3D NormVector3D(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    const API_Coord3D u{b.x - a.x, b.y - a.y, b.z - a.z};
    const API_Coord3D v{c.x - a.x, c.y - a.y, c.z - a.z};
    const API_Coord3D n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(length > 0.0)) return {0, 0, 0};
    return {n.x / length, n.y / length, n.z / length};
}

// In radians from 0 to pi, without a sign; 0 when either vector has no length.
double GetVectors3DAngle(const API_Coord3D& u, const API_Coord3D& v)
{
    const double lu = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    const double lv = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(lu > 0.0) || !(lv > 0.0)) return 0.0;
    const double cosine = (u.x * v.x + u.y * v.y + u.z * v.z) / (lu * lv);
    // Rounding can push the cosine just past 1, where acos would give NaN.
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

}  // namespace Geometry
