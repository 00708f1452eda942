// Small operations on the parameters of objects the add-on has placed, and
// the few host helpers the same callers share.
//
// The operations that take a view and an element record bind the view to the
// object's parameters for the length of the call only: the memo, and the
// parameter handle with it, is released before they return, so the view must
// be bound again before any further access. Failures are reported by the
// result alone; nothing shows a message.
#pragma once

#include "APIElements.h"
#include "APIParams.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "foundation/TQ_String.h"
#include "params/BaseLP.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"

// The memo parts fetched with a placed object's parameters.
constexpr UInt64 kPlacedObjectMemoMask = 0x3FFFFFFFBFFFFFFFULL;

// The level GetStoryLevel answers for a story it cannot find.
constexpr double kNoStoryLevel = 1.79769313486231e308;

// Reads the element's tag for the kind; meshGuid becomes the GUID of its
// terrain-mesh text (null when the memo cannot be fetched or the text is no
// GUID). False when the tag cannot be read.
bool OpenParamsOnElement(BaseLP& view, TagKind kind, const API_Element& element, API_Guid& meshGuid,
                         bool onFloorPlan);

// The GUIDs of the objects an operator object is linked to, from its tag;
// null pointers are not wanted. With operatorName, "operatore" is read first.
bool ReadOperatorIds(BaseIDLP& view, const API_Element& element, API_Guid* resultGuid,
                     API_Guid* cutGuid, API_Guid* fillGuid, TQ_String* operatorName, TagKind kind,
                     bool onFloorPlan);
// The result and cut GUIDs of the tag.
bool ReadObjectIdPair(BaseIDLP& view, const API_Element& element, API_Guid* firstGuid,
                      API_Guid* secondGuid, TagKind kind, bool onFloorPlan);
// The operator of an operator object (view.kind says which kind it is);
// other kinds answer true with the empty text.
bool ReadOperatorName(BaseIDLP& view, const API_Element& element, TQ_String& name);
// "livello" of a digging object.
bool ReadDiggingLevel(DiggingLP& view, const API_Element& element, double& level);
// "resol_arco"; resolution is left alone on failure.
bool ReadArcResolution(BaseIDLP& view, const API_Element& element, Int16& resolution);

// The writers apply the changed parameters to the element; a failing write
// leaves the element as it was.
bool ClearMacroName(BaseIDLP& view, const API_Element& element);
// "change_level" becomes 0 with the flag and 1 without; previous, when
// given, receives the value it held.
bool SetChangeLevelFlag(BaseIDLP& view, const API_Element& element, bool flag,
                        Int16* previous = nullptr);
// "change_level"; value is left alone on failure.
bool ReadChangeLevel(BaseIDLP& view, const API_Element& element, Int16& value);
// Takes the skirt material and level of the mesh into the object; with both
// flags false nothing is done.
bool WriteMeshSkirtParams(BaseIDLP& view, const API_Element& element, const API_Element& mesh,
                          bool material, bool skirt);
bool WritePaintOrigin(PaintLP& view, const API_Element& element, double x, double y, bool apply);
// Cuts the object loose from the objects it was linked to: the id
// parameters become -1 and the tag's links the null GUID.
bool WriteElementIdParams(BaseIDLP& view, const API_Element& element, TagKind kind);
// Unlinks the object from its terrain.
bool WriteTerrainIdParam(BaseIDLP& view, TagKind kind, const API_Element& element);

// A library part's default sizes, parameter count and parameters; every out
// pointer may be null. The handle belongs to the caller, who frees it with
// HostDisposeLibPartParams.
bool GetLibPartParams(Int32& libPartIndex, API_AddParType*** params, double* a, double* b,
                      Int32* paramCount);

// Whether gFontList holds a font of this name (without case) in the text
// tool's character set.
bool FontListHasFont(const TQ_String& name);
// The font of the text tool's defaults; font may be null.
bool GetDefaultTextFont(API_FontType* font);
// The name of that font; the empty text when the host cannot give it.
void GetDefaultFontName(TQ_String& name);

// Releases the memo's handles; the host's result.
GSErrCode DisposeElementMemo(API_ElementMemo& memo);
bool StoryExists(Int16 storyIndex);
// The story's level, or kNoStoryLevel.
double GetStoryLevel(Int16 storyIndex);
// Counter-clockwise about the centre, in place.
void RotatePoint(double& x, double& y, const double& centreX, const double& centreY,
                 const double& angle);
// With switchWindow, makes the 3D window current and, with rebuild,
// rebuilds it.
void SwitchTo3DAndRebuild(bool switchWindow, bool rebuild, unsigned char rebuildOption);

// A placed object's frame to the plan: x negated when the object is
// mirrored, then turned by its angle about the origin, then moved by its
// position. The third value is left alone. FromPlacement is the inverse.
void TransformCoordsToPlacement(const API_Element& object, TQ_List<API_Coord3D>& points);
void TransformCoordsFromPlacement(const API_Element& object, TQ_List<API_Coord3D>& points);
void TransformPointsToPlacement(const API_Element& object, TQ_List<TQ_Coord3DLong>& points);
void TransformPointsFromPlacement(const API_Element& object, TQ_List<TQ_Coord3DLong>& points);
void TransformPointsToPlacement(const API_Element& object, TQ_List<TQ_CoordLong>& points);
void TransformPointsFromPlacement(const API_Element& object, TQ_List<TQ_CoordLong>& points);

// Writes "original_mesh_level" (index 38): level plus the level of the
// story. False, with nothing written, when the story cannot be found.
bool SetOriginalMeshLevel(BaseIDLP& view, const double& level, Int16 story, UInt16 mode);
