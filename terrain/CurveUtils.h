// Plane curve helpers: the cut-outline band around a terrain outline, and
// the intersections of segments, lines and circles.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"

// A double with no value yet: the start of minimum and maximum searches, an
// empty box, a height not yet known. Just below the largest double.
constexpr double kNoValue = 1.79769313486231e308;

// The box that holds nothing: every minimum at +kNoValue, every maximum at
// -kNoValue.
API_Box3D NoBoundsBox();

// The angle of point about centre in [0, 2pi). A point straight above or
// below the centre (x within 1e-7) gets exactly pi/2 or 3pi/2; the centre
// itself gets 0.
double AngleAboutCentre(const API_Coord& centre, const API_Coord& point);

// Tags of the arc-tagged contours the band works on.
constexpr Int32 kBandVertex = 15;
constexpr Int32 kBandCentre = 900;
constexpr Int32 kBandArcPoint = 3015;  // an arc's middle point or end vertex
constexpr Int32 kBandMiddle = 0;       // an outline arc's middle point, a possible cut
constexpr Int32 kBandContourEnd = -1;

// The work record of BuildCutOutlineBand.
struct CutOutlineBand {
    CutOutlineBand() { Clear(); }

    // Margin 0, the box at the no-bounds values, every contour empty.
    void Clear();

    double margin;
    API_Box3D box;  // x and y widened by the margin once the band is built
    TQ_List<TQ_CoordLong> rectangle;
    TQ_List<TQ_CoordLong> outline;
    TQ_List<TQ_CoordLong> partA;  // along the left and top of the box
    TQ_List<TQ_CoordLong> partB;  // along the right and bottom
};

// Fills part A and part B with two closed contours that together cover the
// band between the outline and its plan box grown by margin on every side.
// The outline is walked clockwise whichever way it runs. The cuts join the
// outline point nearest to each of the box's low and high corners; a cut on
// an arc's middle point splits that arc into two half arcs. False when no
// two cut points can be found or memory runs out.
bool BuildCutOutlineBand(CutOutlineBand& band, const API_Box3D& box, const TQ_Poly& outline,
                         double margin);
// Walks the band's outline from one cut to the other into each part;
// cutLow is the entry nearest to the low corner, cutHigh to the high corner.
// False when memory runs out.
bool SplitBandAtCutPoints(CutOutlineBand& band, Int32 cutLow, Int32 cutHigh);
// At a walk that starts on an arc's middle point: the cut point and the
// half arc back to the arc's start (its centre and middle point).
bool AppendArcFromCut(CutOutlineBand& band, TQ_List<TQ_CoordLong>& target, Int32 cut);
// At a walk that ends on an arc's middle point, after the arc's end: the
// half arc from there (its centre and middle point) and the cut point.
bool AppendArcToCut(CutOutlineBand& band, TQ_List<TQ_CoordLong>& target, Int32 cut);
// Gives the part the tags of a closed contour and repeats its first point.
bool FinishBandPolygon(TQ_List<TQ_CoordLong>& part);

// Whether segments a and b cross or touch (end points count); the point is
// written only then. Near-parallel segments (cross product below 1e-5) do
// not meet.
bool SegmentIntersection(const TQ_Segment2D& a, const TQ_Segment2D& b, API_Coord& point);
// Whether segment crosses one of the list that shares no end point with it.
bool SegmentCrossesAny(const TQ_Segment2D& segment, const TQ_List<TQ_Segment2D>& segments);
// The points where the line through p and q meets the circle (equal for a
// tangent). False, with the outputs untouched, when they miss or when p and
// q coincide within 1e-5 and so give no line.
bool LineCircleIntersection(const API_Coord& p, const API_Coord& q, const API_Coord& centre,
                            double radius, API_Coord& first, API_Coord& second);
// The points where two circles meet; circles that miss by less than 0.003
// touch. False, with the outputs untouched, when they are apart, one lies
// inside the other, or they share their centre.
bool CircleCircleIntersection(const API_Coord& centre1, const API_Coord& centre2, double radius1,
                              double radius2, API_Coord& first, API_Coord& second);

// The angle step that cuts an arc of that radius into chords of that length,
// 2 asin(length / 2 radius): pi for a chord as long as the diameter or
// longer, and 0 for a length or radius of 0 or below or not a number, a step
// that never advances: such an arc cannot be cut by length.
double ChordStepAngle(double chordLength, double radius);
