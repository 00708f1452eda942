// Small services the terrain tools share to read, create, test and link host
// elements: fill outlines as point lists and back, outline vertices matched
// to survey points, the constraint crossing test, terrain links and the
// skirt repair, the object settings the operator engine keeps in step, and
// the five-digit number text of the point markers.
#pragma once

#include <functional>
#include <vector>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "foundation/TQ_String.h"
#include "params/BaseLP.h"
#include "params/ElementTag.h"
#include "terrain/BaseCls.h"

class ProgressWindow;

// What a new fill receives.
struct FillAttributes {
    Int16 story;
    Int32 layer;
    Int16 contourPen;
    Int16 fillPen;
    Int16 fillBackgroundPen;
    Int32 fillType;
    Int32 lineType;
    TQ_String elementId;
};

// Two plan points coincide when x and y each differ by less than the
// tolerance (taken by its absolute value).
bool PointsCoincide(const API_Coord& a, const API_Coord& b, double tolerance);

// The first contour of the element's polygon, closed exactly once (the last
// point repeats the first). False, with the list empty, when the element or
// its memo cannot be read. The 3D reader gives z 0.
bool ReadOutlinePoly(const API_Elem_Head& element, TQ_List<API_Coord>& out);
bool ReadOutlineCoords3D(const API_Elem_Head& element, TQ_List<API_Coord3D>& out);

// Creates and selects a fill through the points (x and y) with the
// attributes; 1 when it was created (the record then holds it), else 0.
Int32 CreateFillFromCoords(const TQ_List<API_Coord>& points, const FillAttributes& attributes,
                           API_Element& out);
Int32 CreateFillFromCoords3D(const TQ_List<API_Coord3D>& points, const FillAttributes& attributes,
                             API_Element& out);

// One hotspot of the project as one pass over them reads it.
struct SurveyHotspot {
    API_Coord3D point{};  // the plan position and the tag's value
    Int16 story = 0;
    bool surveyPoint = false;  // read, and tagged as a terrain point
    bool shown = false;        // passes the host's filters 2 and 4 as well
};

// Every hotspot the host lists and passes (filter 0), in the host's order,
// each element and tag read once; with withShown the filters 2 and 4 are
// asked too. progress, when given, starts a phase of their count, steps
// once per hotspot read and is asked every 1,024 whether the user
// cancelled. False, with out empty, when the hotspots cannot be listed or
// the user cancelled.
bool ReadSurveyHotspots(std::vector<SurveyHotspot>& out, bool withShown, ProgressWindow* progress);

// The survey points of the project (hotspots tagged as terrain points) in
// the host's order, as x, y and the tag's value. False when the hotspots
// cannot be listed.
bool CollectSurveyPointPositions(TQ_List<API_Coord3D>& out);

// Keeps only the outline vertices that coincide with a survey point (1e-7),
// each replaced by the first such point; the result is closed again. No
// survey point at all empties the outline. The 3D form takes the point's
// height. The forms with hotspots match against those already read.
void MatchOutlineToTerrainPoints(TQ_List<API_Coord>& outline);
void CollectOutlineTerrainPoints(TQ_List<API_Coord3D>& outline);
void CollectOutlineTerrainPoints(TQ_List<API_Coord3D>& outline,
                                 const std::vector<SurveyHotspot>& hotspots);

// Whether the segment p0-p1 crosses a constraint line of the project; a
// line with an end on p0 or p1 never counts. With switchToFloorPlan the
// tags are read on the floor plan while the 3D window is current.
bool ConstraintCrossesOthers(const API_Coord& p0, const API_Coord& p1, bool switchToFloorPlan);

// Whether an element of the project has the identifier.
bool ElementExists(const API_Guid& guid);

// Strictly inside (the boundary is outside); arcs count as chords.
bool TestPointInElementPolygon(const TQ_Poly& polygon, const API_Coord& point);
bool IsPointInElementPolygon(const TQ_Poly& polygon, API_Coord point);

// Links the object to the terrain ('SSUD'); an existing link is success.
bool LinkObjectToTerrain(const API_Element& terrain, const API_Element& object);
// Regenerates an object of the kind on the terrain its parameters name
// (read through view): the owner takes the terrain's data, the object's own
// cut is unlinked while regenerate runs, and it is linked again whatever
// regenerate gave. True when every step went.
bool RegenerateOnLinkedTerrain(BaseCls& owner, BaseLP& view, TagKind kind,
                               const API_Element& object, bool onFloorPlan,
                               const std::function<bool(const API_Element& terrain)>& regenerate);

// Lowers the mesh's skirt to 1.0 - zmin when -zmin is below it by more than
// 1e-7; without zmin the lowest mesh and level point of its memo is taken.
// The caller writes a changed mesh back. False only when the memo is needed
// and cannot be read.
bool AdjustMeshSkirtLevel(API_Element& mesh, const double* zmin, bool& changed);

// The place and look of an object that a linked result object follows.
void CopyObjectSettings(const API_Element& source, API_Element& target);
void CopyObjectSettingsToBoth(const API_Element& source, API_Element& target1,
                              API_Element& target2);
// The change mask of those fields.
void MarkObjectSettingsMask(API_Element& mask);

// n as decimal text, left-padded with zeros to five characters.
TQ_String& ZeroPaddedNumberText(TQ_String& out, Int32 n);
