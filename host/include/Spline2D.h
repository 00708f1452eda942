// Plan splines of the host geometry library: cubic Bézier spans through the
// nodes, span i running from node i to node i + 1 over the parameters i to
// i + 1 (a closed spline has a last span back to node 0).
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"

namespace Geometry {

constexpr GSErrCode ErrBadSplineStep = GSErrCode(0x80020003);

// The control points of the spans. The directions give, at each node, the
// tangent angle and the control distances before and after it.
struct BezierDetails {
    BezierDetails() = default;
    BezierDetails(Int32 count, const API_Coord* nodes, const API_SplineDir* dirs, bool closed);

    Int32 SpanCount() const { return Int32(controls.GetSize() / 4); }

    GS::Array<API_Coord> controls;  // four per span: start, two handles, end
};

// The point at parameter t, clamped to the spline's range; (0, 0) for a
// spline without spans.
API_Coord GetSplineVal(const BezierDetails& details, double t);

// The length of the curve between two parameters.
double SplineLen(const BezierDetails& details, double from, double to);

// The parameters after from at which the length along the curve reaches
// step, 2 step, ... strictly before to. ErrBadSplineStep for a step that is
// not above 0 or would give more than ten million spans.
GSErrCode DivSplinePart(const BezierDetails& details, double from, double to, double step,
                        GS::Array<double>& parameters);

}  // namespace Geometry
