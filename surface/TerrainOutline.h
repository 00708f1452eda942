// The terrain outline tool: drawing a new outline, taking one from a fill,
// editing the add-on's outline.
#pragma once

#include <array>
#include <vector>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/ModuleGlobal.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"

struct SurveyHotspot;

struct OutlineToolData {
    OutlineToolData();
    ~OutlineToolData();
    OutlineToolData(const OutlineToolData&) = delete;
    OutlineToolData& operator=(const OutlineToolData&) = delete;

    OutlineSettings settings;
    API_Elem_Head source{};  // the selected fill or outline; zero for a drawn one
    UInt8 searchType = 1;    // 1 along the guide, 0 around the points in a rectangle
    double corridorHalfWidth = 0.0;
    double searchAngle = 0.5235987755982988;  // full opening of the search cone
    TQ_List<API_Coord> guide;                 // closed
    // The build's working lists: the corridor's two sides with the 1-based
    // guide vertex of each point, the points found and the result.
    TQ_List<API_Coord> outer;
    TQ_List<API_Coord> inner;
    TQ_List<Int16> outerVertex;
    TQ_List<Int16> innerVertex;
    TQ_List<API_Coord> candidates;
    TQ_List<API_Coord> vertices;
};

Int32 DrawNewOutline(OutlineToolData& tool);
Int32 CreateOutlineFromElement(OutlineToolData& tool, const API_Elem_Head& selectedFill);
Int32 EditSelectedOutline(OutlineToolData& tool, const API_Elem_Head& selectedOutline);

// The guide made usable: false (result 15) on a repeated vertex or on
// crossing or overlapping edges; otherwise it runs clockwise, closed.
bool CheckOutlineGuide(OutlineToolData& tool);
// Corridor half width 2.0, or a 25th of the survey points' box diagonal;
// the second form takes the hotspots as ReadSurveyHotspots gave them.
void SetDefaultCorridorWidth(OutlineToolData& tool);
void SetDefaultCorridorWidth(OutlineToolData& tool, const std::vector<SurveyHotspot>& hotspots);
// The outline fill from the tool's vertices, tagged: 0, or 43.
Int32 CreateOutlineElement(OutlineToolData& tool);
GSErrCode DeleteElementByHead(const API_Elem_Head& head);

// Shared with the host's input callbacks while the guide is drawn: the
// nodes so far (or the points found in the rectangle), the left and the
// right preview line.
// Built with the shell's globals.
extern ModuleGlobal<std::array<TQ_List<API_Coord>, 3>> gOutlineFeedbackLists;
extern double gOutlineCorridorHalfWidth;
extern API_Coord gOutlineFirstPoint;

void CorridorRubberFeedback(const struct API_CursorPos* cursor);
void CorridorNodeAdded(const API_Coord3D* node);
void RectangleCorridorFeedback(const struct API_CursorPos* cursor);
