// Spline spans are measured by sampling: each span is cut into a fixed
// number of chords, fine enough for the lengths the add-on divides by.

#include "Spline2D.h"

#include <algorithm>
#include <cmath>

namespace Geometry {

namespace {

// Chords cut corners, so a measured length is never above the true one beyond rounding.
constexpr Int32 SamplesPerSpan = 64;
constexpr double MaxSpans = 1e7;

// The four weights sum to 1; u = 0 gives c[0] and u = 1 gives c[3].
API_Coord Cubic(const API_Coord* c, double u)
{
    const double v = 1 - u;
    const double a = v * v * v, b = 3 * v * v * u, d = 3 * v * u * u, e = u * u * u;
    return API_Coord{a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
                     a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

// The negated test also turns NaN into 0.
double Clamp(const BezierDetails& details, double t)
{
    if (!(t > 0)) return 0;
    return std::min(t, double(details.SpanCount()));
}

// Walks the curve from `from` to `to` in small chords; visit(t0, t1, length)
// answers false to stop.
template <typename Visit>
void Walk(const BezierDetails& details, double from, double to, Visit visit)
{
    from = Clamp(details, from);
    to = Clamp(details, to);
    if (!(to > from)) return;
    const double h = 1.0 / SamplesPerSpan;
    double t0 = from;
    API_Coord p0 = GetSplineVal(details, t0);
    while (t0 < to) {
        // Steps to the next multiple of 1/64, so chords end at span joints: from 0.01 to 0.015625.
        // The small addend stops a t0 rounded just below a multiple from yielding a step of almost
        // nothing.
        const double t1 = std::min(to, (std::floor(t0 / h + 1e-9) + 1) * h);
        const API_Coord p1 = GetSplineVal(details, t1);
        if (!visit(t0, t1, std::hypot(p1.x - p0.x, p1.y - p0.y))) return;
        t0 = t1;
        p0 = p1;
    }
}

}  // namespace

// Each span stores four controls of its own, so span i starts at 4 * i and inner nodes appear
// twice. A closed curve has one more span, from the last node to the first. Bad input leaves no
// spans.
BezierDetails::BezierDetails(Int32 count, const API_Coord* nodes, const API_SplineDir* dirs,
                             bool closed)
{
    if (count < 2 || nodes == nullptr || dirs == nullptr) return;
    const Int32 spans = closed ? count : count - 1;
    for (Int32 i = 0; i < spans; ++i) {
        const Int32 j = (i + 1) % count;
        const API_Coord& p = nodes[i];
        const API_Coord& q = nodes[j];
        controls.Push(p);
        controls.Push(API_Coord{p.x + dirs[i].lenNext * std::cos(dirs[i].dirAngle),
                                p.y + dirs[i].lenNext * std::sin(dirs[i].dirAngle)});
        controls.Push(API_Coord{q.x - dirs[j].lenPrev * std::cos(dirs[j].dirAngle),
                                q.y - dirs[j].lenPrev * std::sin(dirs[j].dirAngle)});
        controls.Push(q);
    }
}

API_Coord GetSplineVal(const BezierDetails& details, double t)
{
    const Int32 spans = details.SpanCount();
    if (spans == 0) return API_Coord{0, 0};
    t = Clamp(details, t);
    // The whole part of t picks the span and the rest is the place in it: 2.25 is span 2 at 0.25.
    // At the curve's end the limit keeps the last span, at 1.
    const Int32 span = std::min(Int32(t), spans - 1);
    return Cubic(&details.controls[UInt32(span) * 4], t - span);
}

double SplineLen(const BezierDetails& details, double from, double to)
{
    double length = 0;
    Walk(details, from, to, [&](double, double, double chord) {
        length += chord;
        return true;
    });
    return length;
}

// Appends the parameters at each multiple of step along the curve, without clearing the array. An
// empty or reversed range adds none.
GSErrCode DivSplinePart(const BezierDetails& details, double from, double to, double step,
                        GS::Array<double>& parameters)
{
    if (!(step > 0) || !std::isfinite(step)) return ErrBadSplineStep;
    // Bounds the number of points before any is added.
    if (SplineLen(details, from, to) / step > MaxSpans) return ErrBadSplineStep;
    double walked = 0;
    double next = step;
    Walk(details, from, to, [&](double t0, double t1, double chord) {
        // One chord may hold several marks. With step 1 and chords of 0.6, the first mark lies (1
        // - 0.6) / 0.6, about 0.67, of the way along the second chord.
        while (walked + chord >= next && chord > 0) {
            const double t = t0 + (t1 - t0) * (next - walked) / chord;
            if (t >= to) return false;
            parameters.Push(t);
            next += step;
        }
        walked += chord;
        return true;
    });
    return NoError;
}

}  // namespace Geometry
