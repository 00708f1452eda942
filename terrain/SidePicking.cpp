#include "terrain/SidePicking.h"

#include <cmath>
#include <vector>

#include "APIInput.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Input.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "terrain/ElementAccess.h"

namespace {

// The neig field after the segment number that marks a click on an inner
// contour of the fill.
constexpr Int32 kNeigNotOutermost = 1;

bool Same(double a, double b)
{
    return std::fabs(a - b) < kCoincide;
}

bool SameGuid(const API_Guid& a, const API_Guid& b)
{
    return a == b;
}

// The side number the click names on the fill, or 0 after its message.
Int32 SideFromNeig(const BaseRSWCls& owner, const API_Neig& neig, bool last)
{
    if (neig.subIndex == kNeigNotOutermost) {
        ShowErrorAlert(TQ_ErrSideNotOutermost);
        return 0;
    }
    const Int32 k = neig.index;
    // The host numbers every edge of the fill, the sides hold only the
    // outer contour's edges with length.
    if (k < 1 || k > owner.pathSides.Count()) {
        ShowErrorAlert(TQ_ErrSideNotOnFill);
        return 0;
    }
    if (last && k == owner.firstSide) {
        ShowErrorAlert(TQ_ErrSideSameAsFirst);
        return 0;
    }
    if (!owner.pathSides[k - 1].straight) {
        ShowErrorAlert(TQ_ErrSideIsArc);
        return 0;
    }
    return k;
}

// The first side the click lies on, or 0 after message 23.
Int32 SideAtPoint(const BaseRSWCls& owner, const API_Coord& point)
{
    for (Int32 k = 1; k <= owner.pathSides.Count(); ++k)
        if (PointOnSide(owner.pathSides[k - 1], point)) return k;
    ShowErrorAlert(TQ_ErrSideNotOnFill);
    return 0;
}

// Asks for a click with the prompt; false when the user cancelled.
bool AskClick(Int32 prompt, API_Coord3D& point, API_Neig& neig)
{
    point = {};
    neig = {};
    const TQ_String text = LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), prompt);
    return GetPointWithPrompt(point, neig, text, nullptr, nullptr, nullptr, nullptr,
                              TQ_NoSnapFilter, nullptr, nullptr, true) == NoError;
}

// The pathPrims number of pathSides entry k; false when none matches.
bool PrimNumberOfSide(const BaseRSWCls& owner, Int32 k, Int32& number)
{
    const PrimSeg& side = owner.pathSides[k - 1];
    const TQ_Segment2D segment{side.start.x, side.start.y, side.end.x, side.end.y};
    return FindPrimIndexBySegment(owner, segment, &number);
}

}  // namespace

bool PointOnSide(const PrimSeg& side, const API_Coord& p)
{
    const API_Coord& s = side.start;
    const API_Coord& e = side.end;
    if (Same(p.x, s.x) && Same(p.y, s.y)) return true;
    if (Same(p.x, e.x) && Same(p.y, e.y)) return false;
    if (Same(s.x, e.x) && Same(s.y, e.y)) return false;
    double t, off;
    if (std::fabs(s.x - e.x) > std::fabs(s.y - e.y)) {
        t = (p.x - e.x) / (s.x - e.x);
        off = p.y - (s.y * t + e.y * (1 - t));
    } else {
        t = (p.y - e.y) / (s.y - e.y);
        off = p.x - (s.x * t + e.x * (1 - t));
    }
    return std::fabs(off) < kCoincide && t >= 0 && t <= 1;
}

bool BaseRSWCls::FirstSideAtPoint(const API_Coord& point)
{
    const Int32 k = SideAtPoint(*this, point);
    if (k == 0) return false;
    firstSide = k;
    return true;
}

bool BaseRSWCls::FirstSideFromNeig(const API_Neig& neig)
{
    const Int32 k = SideFromNeig(*this, neig, false);
    if (k == 0) return false;
    firstSide = k;
    return true;
}

bool BaseRSWCls::LastSideAtPoint(const API_Coord& point)
{
    const Int32 k = SideAtPoint(*this, point);
    if (k == 0) return false;
    if (k == firstSide) {
        ShowErrorAlert(TQ_ErrSideSameAsFirst);
        return false;
    }
    lastSide = k;
    return true;
}

bool BaseRSWCls::LastSideFromNeig(const API_Neig& neig)
{
    const Int32 k = SideFromNeig(*this, neig, true);
    if (k == 0) return false;
    lastSide = k;
    return true;
}

bool BaseRSWCls::PickFirstAndLastSide()
{
    API_Coord3D point;
    API_Neig neig;
    for (bool found = false; !found;) {
        if (!AskClick(kPromptFirstSide, point, neig)) return false;
        found = SameGuid(neig.guid, inputHead.guid) ? FirstSideFromNeig(neig)
                                                    : FirstSideAtPoint({point.x, point.y});
    }
    const Int32 n = pathSides.Count();
    const Int32 previous = firstSide == 1 ? n : firstSide - 1;
    const Int32 next = firstSide == n ? 1 : firstSide + 1;
    for (bool found = false; !found;) {
        if (!AskClick(kPromptLastSide, point, neig)) return false;
        found = SameGuid(neig.guid, inputHead.guid) ? LastSideFromNeig(neig)
                                                    : LastSideAtPoint({point.x, point.y});
        if (found && (lastSide == previous || lastSide == next)) {
            ShowErrorAlert(TQ_ErrSideAdjacent);
            found = false;
        }
    }
    Int32 first = 0, last = 0;
    if (!PrimNumberOfSide(*this, firstSide, first)) return false;
    firstSide = first;
    if (!PrimNumberOfSide(*this, lastSide, last)) return false;
    lastSide = last;
    return true;
}

bool BaseRSWCls::SplitPrimsAtSides()
{
    const Int32 count = pathPrims.Count();
    if (firstSide < 1 || firstSide > count || lastSide < 1 || lastSide > count) return false;
    // Prims are addressed by their step round from the first side; the same
    // side picked twice takes the one before it as the last.
    Int32 lastStep = (lastSide - firstSide + count) % count;
    if (lastStep == 0) lastStep = count - 1;
    auto prim = [&](Int32 step) -> const Prim& {
        return pathPrims[(firstSide - 1 + step) % count];
    };
    // An edge starts where its first prim starts and passes each prim's
    // middle point (arcs) and end.
    auto edge = [&](Int32 from, Int32 to) {
        std::vector<TQ_Coord3DLong> points;
        if (from >= count) return points;
        points.push_back(prim(from).p1);
        for (Int32 step = from; step < to; ++step) {
            if (!prim(step).straight) points.push_back(prim(step).p3);
            points.push_back(prim(step).p2);
        }
        return points;
    };
    const std::vector<TQ_Coord3DLong> a = edge(1, lastStep);
    const std::vector<TQ_Coord3DLong> b = edge(lastStep + 1, count);
    // What follows the last side is all that stays of the path.
    std::vector<Prim> rest;
    for (Int32 step = lastStep + 1; step < count; ++step) rest.push_back(prim(step));
    pathPrims.Clear();
    firstSide = 1;
    lastSide = lastStep;
    return pathPrims.Append(rest.data(), Int32(rest.size())) &&
           edgePointsA.Append(a.data(), Int32(a.size())) &&
           edgePointsB.Append(b.data(), Int32(b.size()));
}
