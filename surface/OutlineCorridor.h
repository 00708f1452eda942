// The search corridor of the terrain outline: a band on both sides of a
// guide polygon that collects the survey points and chains them, edge by
// edge, into the outline's vertices; and the two preview lines shown while
// the guide is drawn.
#pragma once

#include <functional>
#include <vector>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/ProgressWindow.h"
#include "foundation/TQ_List.h"

struct OutlineToolData;
struct SurveyHotspot;

enum class CorridorSide : Int32 { Left = 0, Right = 1 };

// The line a·x + b·y + c = 0.
struct CorridorLine {
    double a;
    double b;
    double c;
};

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
// False when the user cancelled in the progress window, asked at every edge.
bool ChainSashPoints(OutlineToolData& tool, ProgressWindow* progress = nullptr);

// Hands visit() the position of every survey point on the current story, in
// a new progress phase that steps once per hotspot; the second form takes
// the hotspots as ReadSurveyHotspots gave them. False when the user
// cancelled in the progress window, asked every kItemsBetweenCancelAsks
// hotspots.
bool ForEachSurveyPointOnStory(ProgressWindow& progress,
                               const std::function<void(const API_Coord&)>& visit);
bool ForEachSurveyPointOnStory(ProgressWindow& progress, const std::vector<SurveyHotspot>& hotspots,
                               const std::function<void(const API_Coord&)>& visit);

// The result of an outline build the user cancelled: nothing was made.
constexpr Int32 kOutlineBuildCancelled = -1;

// The outline from the corridor around the tool's clockwise guide: 0, 16
// (fewer than 3 points found, or no vertex chained), 43 (the fill could not
// be made) or kOutlineBuildCancelled. The source, when given, is deleted
// once the outline exists. hotspots, when given, are those the command read
// before (else they are read here).
Int32 BuildOutlineFromCorridor(OutlineToolData& tool, const API_Elem_Head* source,
                               const std::vector<SurveyHotspot>* hotspots = nullptr);

// The bisector of the angle between two segments that share an end point;
// false when they share none.
bool CornerBisector(const API_Coord& s1, const API_Coord& s2, const API_Coord& t1,
                    const API_Coord& t2, CorridorLine& out);
// The point of the line at distance d from cur (measured along x as the
// line's slope allows), on the side of cur away from prev and next.
API_Coord PointOnLineAtDistance(const API_Coord& prev, const API_Coord& cur, const API_Coord& next,
                                const CorridorLine& line, double d);
// Appends the preview point(s) of node cur: the corridor vertex, or, on the
// outer side of a clockwise turn sharper than 60 degrees, two points that
// square the corner off at the half width beyond the node.
void OffsetPreviewCorner(const API_Coord& prev, const API_Coord& cur, const API_Coord& next,
                         double halfWidth, CorridorSide side, TQ_List<API_Coord>& out);

// The preview line of the open node chain on one side.
void BuildCorridorPreviewSide(const TQ_List<API_Coord>& nodes, double halfWidth, CorridorSide side,
                              TQ_List<API_Coord>& out);
