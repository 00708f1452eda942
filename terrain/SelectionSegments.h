// Drawn lines, arcs, circles, polylines and splines as straight plan
// segments, and the ordering of segments into connected runs: the input of
// the contour survey.
#pragma once

#include <vector>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"

// How curves are cut into chords: into segmentCount pieces when
// divideByCount is set, else into pieces of segmentLength.
struct CurveDivision {
    bool divideByCount;
    double segmentLength;
    Int32 segmentCount;
};

// Asks the user how to cut the curves of a selection, editing the division;
// false when the user cancels. The caller hands it in (the dialog stands on
// a higher floor); null takes the division as it is.
using CurveDivisionQuestion = bool (*)(CurveDivision& division);

// The selected lines, arcs, circles, polylines and splines (selection read
// with the two flags) appended to segments, with the heads of the elements
// they came from appended to sources. A segment that would cross a kept one
// (sharing no end point with it) is left out. Curves are cut under division,
// which ask may edit first when the selection holds a curve. 1 on success
// (also when nothing was selected or ask was cancelled); 0 when the
// selection or a memo cannot be read, the segments of the elements before
// kept.
Int32 ConvertSelectionToPolylines(bool onlyEditable, bool leave3D, CurveDivision& division,
                                  CurveDivisionQuestion ask, TQ_List<TQ_Segment2D>& segments,
                                  TQ_List<API_Elem_Head>& sources);

// The converters below append their segments to a candidate list without
// the crossing test; AppendUncrossedSegments then keeps them in order.

// The chords of the arc. By count: segmentCount chords (none below 1). By
// length: chords of segmentLength, the last one shorter, none when the arc
// is shorter than one chord; a length not above 0 cuts nothing, one longer
// than the diameter is taken as the diameter.
void SegmentArc(const TQ_Arc& arc, const CurveDivision& division,
                std::vector<TQ_Segment2D>& candidates);
// The polyline's edges, arcs cut into chords, no segment between contours.
// False when its memo cannot be read; the head is listed otherwise.
bool PolylineToSegments(const API_Element& polyline, const CurveDivision& division,
                        std::vector<TQ_Segment2D>& candidates, TQ_List<API_Elem_Head>& sources);
// The spline cut into chords of equal length along the curve. False when its
// memo cannot be read; the head is listed otherwise.
bool SplineToSegments(const API_Element& spline, const CurveDivision& division,
                      std::vector<TQ_Segment2D>& candidates, TQ_List<API_Elem_Head>& sources);

// Appends each candidate, in order, that crosses none of the segments
// already in the list (the earlier kept candidates included); segments that
// share an end point (within 1e-7) are not tested. A grid over the segments
// finds the few that can meet, so the answer equals testing every pair.
void AppendUncrossedSegments(const std::vector<TQ_Segment2D>& candidates,
                             TQ_List<TQ_Segment2D>& segments);

// Orders the segments into connected runs, in place: each run head to tail,
// each segment turned to start where the one before ends. Segments whose
// start or end touches two or more later segments (points within 5e-5) go
// to the front unchained, in their order. A hash of end points finds the
// partners, so the answer equals the pairwise scan.
void ChainSegments(TQ_List<TQ_Segment2D>& segments);
