// Survey data for contour lines when the project has no terrain yet: from
// the selected survey points and constraint lines, or from drawn contour
// lines.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "surface/ContourLines.h"

// Edits the altitude, pens, line type and layer of the selected survey
// points and constraint lines; 0, or 43 when a point's tag or a change
// fails (nothing then changes).
Int32 CreateContourLinesFromSelection(ContourLineCls& contour, TQ_List<API_Element>& points,
                                      TQ_List<API_Element>& lines);
// Turns the segments (the converted selection, reordered into runs) into
// constraint lines and survey points at the altitude the user gives, grouped,
// and deletes the drawing they came from (sources), all in one undoable
// step; 0, or 43 with nothing changed.
Int32 ModifyContourLines(ContourLineCls& contour, TQ_List<TQ_Segment2D>& segments,
                         TQ_List<API_Elem_Head>& sources);

// Steps of the two.

// The altitude dialog on the class's record; 0 confirmed (record and change
// flags taken), 1 cancelled.
Int32 RunContourAltitudeStep(ContourLineCls& contour);
// A constraint line for every segment, and a survey point at the start of
// every segment and at the end of every run (one per place); all grouped.
// 0, or 43 at the first failure (what was made stays for the caller's undo
// step to drop).
Int32 BuildSurveyFromSegments(ContourLineCls& contour, const TQ_List<TQ_Segment2D>& segments);
// The survey point at the point, from the hotspot template, tagged with the
// point settings' code and next number and the contour altitude; true when
// the tag was written (the number then advances, after 99999 to 0).
bool CreateSurveyPointAt(ContourLineCls& contour, API_Element& hotspot, const API_Coord& point);
// Clears the own-creation mark when nothing was created; answers code.
Int32 FinishSurveyCreation(bool createdAny, Int32 code);
// Applies the flagged changes to the points and lines; false at the first
// failure.
bool ApplyContourSurveyEdit(ContourLineCls& contour, TQ_List<API_Element>& points,
                            TQ_List<API_Element>& lines);
// The masked fields of values on every element of the list; the host's
// answer.
GSErrCode ChangeElementsWithMask(const TQ_List<API_Element>& elements, const API_Element& values,
                                 const API_Element& mask);
