// What the road, railway, sidewalk, section, ditch, gradient marker and curb
// commands share: the object record with the part's defaults, the placing
// of a cut, fill and result set, and the editing of selected objects (floor
// plan, dialog, one undoable rewrite, back to 3D).
#pragma once

#include <functional>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "params/ElementTag.h"
#include "terrain/BaseCls.h"
#include "terrain/OperatorObjects.h"

class BaseIDLP;

// An object record of the part with the host's object defaults, the part's
// default parameters in the memo and its info text. False when any of them
// cannot be had.
bool PrepareLinearObject(Int32 libPartIndex, const TQ_String& infoText, API_Element& object,
                         OperatorObjectDefaults& defaults);

// Edits the selected objects: readFirst fills the working record (43 when it
// cannot), askSettings shows the dialog (false when cancelled), rewrite
// writes the flagged fields in one undoable step (43 when it fails). The
// floor plan is made current for the edit and the 3D window comes back
// after it when it was current.
Int32 EditSelectedLinearObjects(const TQ_List<API_Element>& selected,
                                const std::function<bool()>& readFirst,
                                const std::function<bool()>& askSettings,
                                const std::function<bool()>& rewrite);

// Reads the object's memo with its parameters, hands them to transfer and,
// when write is set, writes memo and record back with the mask. A null
// infoText leaves the object's own ID as it is.
bool RewriteObjectParams(API_Element& object, const API_Element& mask, const TQ_String* infoText,
                         const std::function<bool(API_AddParType** params)>& transfer);

// The densified left and right edges of a road-like element from its edges
// A and B, with the terrain's heights; a point on the terrain's outline takes
// the height of the face it bounds. offTerrain counts the points no face
// answers: they stay at 0.
bool SetDensifiedEdgeHeights(BaseRSWCls& element, TQ_List<API_Coord3D>& leftEdge,
                             TQ_List<API_Coord3D>& rightEdge, Int32& offTerrain);

// What a kind placing a cut, a fill and a result object (road, railway)
// brings to the placement.
struct CutFillResultPlacement {
    Int32 libPartIndex = -1;
    TQ_String infoText;
    Int16 pen = 0;
    Int32 resultLayer = 1;
    TagKind kind = TagKind::Road;
    // The tag's reference that names the result once more.
    TQ_String ElementTag::*resultCopy = nullptr;
    // The parameters of the kind's own, written between the terrain
    // reference and the mesh level into the view bound by the placement.
    std::function<bool()> writeOwn;
};

// Places the cut and fill objects on the operator layer and the result on
// its own, at the first point of edge A (the owner and its edges are shifted
// there; edge B is turned round first), then writes their identifiers, tags
// them and links cut and fill to the terrain. A failed placement deletes
// what was placed before it. view is the kind's parameter view.
bool PlaceCutFillResult(BaseRSWCls& owner, TQ_List<API_Coord3D>& leftEdge,
                        TQ_List<API_Coord3D>& rightEdge, BaseIDLP& view,
                        const CutFillResultPlacement& placement);

// Edits the selected road, sidewalk or section objects: from the 3D window
// the floor plan becomes the database for the edit and the 3D window comes
// back after it. readFirst fills the working record (43 when it cannot),
// askSettings shows the dialog (false when cancelled), rewrite writes the
// flagged fields in one undoable step (43 when it fails).
Int32 EditSelectedRoadObjects(const std::function<bool()>& readFirst,
                              const std::function<bool()>& askSettings,
                              const std::function<bool()>& rewrite);

// Hands the parameters of the first selected object to read; false when
// there is none or its memo cannot be had.
bool ReadFirstObjectParams(const TQ_List<API_Element>& selected,
                           const std::function<bool(API_AddParType** params)>& read);

// Gives each selected object the layer (and the pen, when one is given),
// hands its memo to transfer and writes record and memo back with the mask;
// the selection then holds the rewritten records and, with a sync kind, the
// partners of each follow it. The first failure stops.
bool RewriteSelectedMemos(TQ_List<API_Element>& selected, const API_Element& mask, Int32 layer,
                          const Int16* pen,
                          const std::function<bool(API_ElementMemo& memo)>& transfer,
                          const TagKind* syncKind);

// The side arrow drawn while the user points at a side of a line: from p0,
// the start of the line's first segment p0-p1, square to that segment
// towards the cursor's side (a cursor on the line counts as the right), a
// shaft of 1.1 size and a head of half-width 0.2 size with its tip at 1.5
// size, as the host's rubber lines.
void DrawSideArrow(const API_Coord& p0, const API_Coord& p1, const API_Coord& cursor, double size);
// The size of the side arrow: 0.025 times the width of what the current
// window shows (its height for a sidewalk), 0 when the host cannot tell.
double SideArrowSize(bool byHeight = false);
