// The search corridor of the terrain outline: a band on both sides of a
// guide polygon that collects the survey points and chains them, edge by
// edge, into the outline's vertices; and the two preview lines shown while
// the guide is drawn.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"

struct OutlineToolData;

enum class CorridorSide : Int32 { Left = 0, Right = 1 };

// The point of a corridor boundary that belongs to guide vertex cur: the
// two edges' offsets meet, capped at twice the half width from the vertex
// so that sharp corners do not spike out.
API_Coord OffsetCorridorVertex(const API_Coord& prev, const API_Coord& cur, const API_Coord& next,
                               double halfWidth, CorridorSide side);

// Whether the segments a1-a2 and b1-b2 cross (ends included).
bool SegmentIntersection(const API_Coord& a1, const API_Coord& a2, const API_Coord& b1,
                         const API_Coord& b2, API_Coord& out);

// One boundary point per guide vertex, closed; the guide stays closed.
void BuildCorridorSide(OutlineToolData& tool, CorridorSide side);
// Collapses the loops of a closed boundary onto their crossing point,
// keeping the number of points.
void RemoveOffsetLoops(TQ_List<API_Coord>& boundary);
void ChainSashPoints(OutlineToolData& tool);

// The outline from the corridor around the tool's clockwise guide: 0, 16
// (fewer than 3 points found, or no vertex chained) or 43 (the fill could
// not be made). The source, when given, is deleted once the outline exists.
Int32 BuildOutlineFromCorridor(OutlineToolData& tool, const API_Elem_Head* source);

// The preview line of the open node chain on one side.
void BuildCorridorPreviewSide(const TQ_List<API_Coord>& nodes, double halfWidth, CorridorSide side,
                              TQ_List<API_Coord>& out);
