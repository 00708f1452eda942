// Boolean operations on polygons with holes.
#pragma once

#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"

// Operation codes of PolyBoolean.
constexpr int PolyBooleanDifference = 0;  // subject minus clip
constexpr int PolyBooleanIntersection = 1;
constexpr int PolyBooleanExclusiveOr = 2;
constexpr int PolyBooleanUnion = 3;

// Combines subject and clip and replaces result with the regions found: each
// an outer contour followed by the holes it contains. Every contour of the
// inputs counts as a closed ring of its vertices (arc edges as their chords),
// and a point is inside an input when it is enclosed by an odd number of its
// contours, so which contour is listed first plays no part. Result polygons
// have straight edges only and keep the orientation they come out with.
// An unknown operation code, or a lack of working memory, gives no regions.
// Working memory stays with the module between calls, so a series of calls
// takes fresh memory from the host only when one needs more than before.
void PolyBoolean(const TQ_HPoly& subject, int operation, const TQ_HPoly& clip,
                 TQ_List<TQ_HPoly>& result);

// The working memory of PolyBoolean, kept by a caller that combines polygons
// again and again: each call takes fresh memory from the host only when it
// needs more than the calls before it. Holds nothing of a call's result.
class PolyBooleanWorkspace {
public:
    PolyBooleanWorkspace() = default;
    PolyBooleanWorkspace(const PolyBooleanWorkspace&) = delete;
    PolyBooleanWorkspace& operator=(const PolyBooleanWorkspace&) = delete;
    ~PolyBooleanWorkspace() { Release(); }

    // Gives all of it back to the host.
    void Release();

    struct Data;
    // Null when the host refuses the memory.
    Data* Get();

private:
    GSHandle handle = nullptr;
};

// The same, with the working memory of workspace.
void PolyBoolean(const TQ_HPoly& subject, int operation, const TQ_HPoly& clip,
                 TQ_List<TQ_HPoly>& result, PolyBooleanWorkspace& workspace);

// The plain call keeps one workspace for the module's lifetime; this gives it
// back (when the host withdraws, or to see what a caller still holds).
void ReleasePolyBooleanMemory();
