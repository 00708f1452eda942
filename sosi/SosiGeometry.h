// The curves of a SOSI import made drawable: arcs and circles as arc records
// and point lists, Bézier curves as nodes with directions or points, and the
// extents of what was interpreted.
#pragma once

#include "APIElements.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "import/sosi/SosiImport.h"

// The arc of a BUE or BUEP object, counter-clockwise from start to end. An
// all-zero record when start and end meet. False, with the all-zero record,
// when the points have no finite centre (three points on a line, a chord
// longer than twice the radius, too few points): the caller draws the chord.
bool ComputeSosiArc(const SOSIData& object, TQ_Arc& arc);
// SIRKEL: centre and radius; SIRKELP: the circle through the first three
// points. False as above.
bool ComputeSosiCircle(const SOSIData& object, TQ_Arc& arc);
bool IsZeroArc(const TQ_Arc& arc);

// n equal angular steps from start to end: n + 1 points.
void DiscretiseArc(const TQ_Arc& arc, TQ_List<API_Coord>& points, Int32 n);
void ArcToPoints3D(const TQ_Arc& arc, TQ_List<API_Coord3D>& points, Int32 n);
// Steps of the largest π/2^k not above the sweep over the count (countLarge
// above the threshold radius, countSmall else), on multiples of the step, so
// that neighbouring arcs of one circle share their points; the ends added.
// Nothing unless every argument is above 0.
void DiscretiseArcAdaptive(const TQ_Arc& arc, TQ_List<API_Coord>& points, Int32 countLarge,
                           Int32 countSmall, double thresholdRadius);
void ArcToPoints3DAdaptive(const TQ_Arc& arc, TQ_List<API_Coord3D>& points, Int32 countLarge,
                           Int32 countSmall, double thresholdRadius);

// Points node, handle, handle, node ...: the nodes (0, 3, 6 ...) and one
// direction per node.
void BuildSosiBezierNodes(const SOSIData& object, TQ_List<API_Coord>& nodes,
                          TQ_List<API_SplineDir>& directions);
// The curve in pieces of equal length, about n of them, its ends included;
// z is 0.
void DiscretiseSosiBezier(const SOSIData& object, Int32 n, TQ_List<API_Coord3D>& points);

// The plan box of what the objects cover, the level KURVE objects (count and
// box) and the altitude filter's range from them.
void ComputeSosiExtents(SOSIFileCls& import);

// A KURVE whose neighbouring points differ in height by less than 1e-7.
bool IsLevelSosiCurve(const SOSIData& object);

// Leaves out level KURVE objects whose height the filter does not keep.
void FilterSosiContoursByAltitude(SOSIFileCls& import);
