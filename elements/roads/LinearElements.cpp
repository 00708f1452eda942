/*
 * Holds the steps that road and line objects share: preparing an object, asking the terrain for
 * edge heights, placing a linked cut, fill and result set, and running an edit. The two edit flows
 * take the object-specific work as callbacks in a fixed order: read the first object, ask for
 * settings, rewrite inside one undoable command. Placement writes nearly the same parameters three
 * times, then a second pass records the members' identifiers, which are known only once all three
 * exist. The arrow functions at the end draw input feedback sized to the zoomed view.
 */
#include "elements/roads/LinearElements.h"

#include <cmath>
#include <cstring>

#include "APIInput.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/framework/DialogFramework.h"
#include "elements/roads/RoadGeometry.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/HeightEngine.h"

// Leaves the object ready for the caller to set layer, story and position, with its parameters and
// info text in defaults.memo. That memo has to stay alive until the element is created.
bool PrepareLinearObject(Int32 libPartIndex, const TQ_String& infoText, API_Element& object,
                         OperatorObjectDefaults& defaults)
{
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    object.header.variation = 0;
    if (!GetObjectDefaultsOfPart(libPartIndex, object, defaults.memo)) return false;
    // Set after the defaults are fetched, so the requested part stands whatever they put there.
    object.object.libPartIndex = libPartIndex;
    return SetMemoInfoText(defaults.memo, infoText);
}

Int32 EditSelectedLinearObjects(const TQ_List<API_Element>& selected,
                                const std::function<bool()>& readFirst,
                                const std::function<bool()>& askSettings,
                                const std::function<bool()>& rewrite)
{
    if (selected.Count() == 0) return 0;
    // Noted before the switch to the floor plan below, since afterwards the starting window could
    // no longer be told.
    const bool in3D = IsCurrentWindow3D();
    HostDeselectAll();
    if (!EnsureFloorPlanWindow(true)) return 0;
    // Runs before the dialog, which needs the first object's values to show. A failed read is an
    // error, while a cancelled dialog returns 0.
    if (!readFirst()) {
        if (in3D) SwitchTo3DAndRebuild(true, false, 0);
        return TQ_ErrObject;
    }
    gSettingsMode = SettingsMode::Edit;
    if (!askSettings()) {
        SwitchTo3DAndRebuild(in3D, in3D, 0);
        return 0;
    }
    bool failed = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // The outcome leaves through the captured flag, because the command's function itself
        // reports NoError either way.
        failed = !rewrite();
        return NoError;
    });
    SwitchTo3DAndRebuild(in3D, in3D && !failed, 0);
    return failed ? TQ_ErrObject : 0;
}

// A null infoText leaves the text alone. When a text is given and cannot be set, transfer is not
// called and the rewrite fails.
bool RewriteObjectParams(API_Element& object, const API_Element& mask, const TQ_String* infoText,
                         const std::function<bool(API_AddParType** params)>& transfer)
{
    return RewriteElementMemo(object, mask, [&](API_ElementMemo& memo) {
        return (infoText == nullptr || SetMemoInfoText(memo, *infoText)) && transfer(memo.params);
    });
}

bool SetDensifiedEdgeHeights(BaseRSWCls& element, TQ_List<API_Coord3D>& leftEdge,
                             TQ_List<API_Coord3D>& rightEdge, Int32& offTerrain)
{
    offTerrain = 0;
    // Works on the element's two outlines and fills leftEdge and rightEdge with the denser points,
    // whose heights are set only at the end. A false return can therefore leave points without
    // terrain heights.
    if (!DensifyEdgePoints(element.edgePointsA, leftEdge) ||
        !DensifyEdgePoints(element.edgePointsB, rightEdge))
        return false;
    const Int32 left = leftEdge.Count();
    const Int32 right = rightEdge.Count();
    // Both edges go into one list so the terrain is asked once. The right edge follows the left:
    // with 3 left and 2 right points, the right ones sit at 3 and 4, and are read back from there.
    TQ_List<TQ_Coord3DLong> gathered;
    if (!gathered.Resize(left + right, false)) return false;
    for (Int32 i = 0; i < left; ++i)
        gathered[i] = TQ_Coord3DLong{leftEdge[i].x, leftEdge[i].y, 0.0, 0};
    for (Int32 i = 0; i < right; ++i)
        gathered[left + i] = TQ_Coord3DLong{rightEdge[i].x, rightEdge[i].y, 0.0, 0};
    const TerrainHeights heights = CalcZOnTriangles(element.terrainElement, gathered);
    if (!heights.ok) return false;
    // Points the terrain did not answer are handled here and counted for the caller; they do not
    // make the function fail.
    offTerrain = KeepOutlineHeights(gathered, heights);
    for (Int32 i = 0; i < left; ++i) leftEdge[i].z = gathered[i].z;
    for (Int32 i = 0; i < right; ++i) rightEdge[i].z = gathered[left + i].z;
    return true;
}

namespace {

enum : Int32 {
    kParamIdTerrain = 6,
    kParamOperator = 7,
};

// Creates one member of the set. The members share the parameters in defaults.memo, so each call
// writes over the previous member's values; only the operator name and the layer are passed in
// separately.
bool PlaceSetMember(BaseRSWCls& owner, TQ_List<API_Coord3D>& leftEdge,
                    TQ_List<API_Coord3D>& rightEdge, BaseIDLP& view,
                    const CutFillResultPlacement& placement, API_Element& object,
                    OperatorObjectDefaults& defaults, Int32 layer, const char* operatorName)
{
    object.header.layer = layer;
    view.Bind(defaults.memo.params);
    TQ_String name(operatorName);
    Int32 idTerrain = owner.terrainElement.header.guid == APINULLGuid ? -1 : 0;
    // The chain stops at the first write that fails, and then no element is created. writeOwn
    // belongs inside it because the view is bound only here. The language is stored counting from
    // 1, so index 0 is written as 1.
    const bool written = TransferLeftPerimeter(view, owner.edgePointsA, 1) &&
                         TransferRightPerimeter(view, owner.edgePointsB, 1) &&
                         TransferRoadLeftEdge(view, leftEdge, 1) &&
                         TransferRoadRightEdge(view, rightEdge, 1) &&
                         view.AccessString(name, kParamOperator, 1) &&
                         view.AccessLong(idTerrain, kParamIdTerrain, 1) && placement.writeOwn() &&
                         SetOriginalMeshLevel(view, owner.terrainElement.mesh.level,
                                              owner.terrainElement.header.story, 1) &&
                         view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0 &&
                         WriteMeshParams(owner, view, Int16(placement.kind));
    view.SetUnbound();
    if (!written) return false;
    return CreateOwnElement(object, defaults.memo);
}

// All three members carry the same tag, so any one of them leads to the other two and to the
// terrain.
bool TagSetMembers(const CutFillResultPlacement& placement, const API_Element& cut,
                   const API_Element& fill, const API_Element& result, const API_Element& terrain,
                   const TQ_String& resultText)
{
    ElementTag tag;
    tag.Clear();
    tag.resultRef = resultText;
    tag.fillRef = GuidToTQString(fill.header.guid);
    tag.cutRef = GuidToTQString(cut.header.guid);
    tag.terrainRef = GuidToTQString(terrain.header.guid);
    // A pointer to member: the caller's placement chooses which further tag field repeats the
    // result's reference.
    tag.*placement.resultCopy = resultText;
    for (const API_Element* object : {&cut, &fill, &result})
        if (!tag.Write(placement.kind, *object)) return false;
    return true;
}

}  // namespace

// Changes its arguments: the owner's right outline is reversed, and the outlines and both edges
// end up relative to the origin. A caller that needs plan coordinates afterwards has to keep its
// own copy.
bool PlaceCutFillResult(BaseRSWCls& owner, TQ_List<API_Coord3D>& leftEdge,
                        TQ_List<API_Coord3D>& rightEdge, BaseIDLP& view,
                        const CutFillResultPlacement& placement)
{
    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    object.header.variation = 0;
    OperatorObjectDefaults defaults;
    if (!GetObjectDefaultsOfPart(placement.libPartIndex, object, defaults.memo)) return false;

    // Lives until the function returns, so it covers the placing of the cut and the fill on its
    // layer as well as the later identifier, tag and link steps.
    const OpenOperatorLayer operatorLayer;
    object.object.libPartIndex = placement.libPartIndex;
    object.object.pen = placement.pen;
    if (!SetMemoInfoText(defaults.memo, placement.infoText)) return false;

    ReversePoints(owner.edgePointsB);
    if (owner.edgePointsA.Count() == 0) return false;
    // The first left point becomes the objects' position. It is copied before the shift, which
    // would otherwise change the value being subtracted.
    const API_Coord origin{owner.edgePointsA[0].x, owner.edgePointsA[0].y};
    // The qualified call runs the base class's shift even if the owner's class has its own.
    owner.BaseRSWCls::ShiftByOffset(origin);
    // The edge lists are passed separately from the owner, so they are shifted here by the same
    // origin: with (100,50), a point at (103,54) becomes (3,4). Heights stay as they are.
    for (TQ_List<API_Coord3D>* edge : {&leftEdge, &rightEdge}) {
        for (Int32 i = 0; i < edge->Count(); ++i) {
            (*edge)[i].x -= origin.x;
            (*edge)[i].y -= origin.y;
        }
    }

    const Int16 story = owner.terrainElement.header.story;
    const double storyLevel = GetStoryLevel(story);
    if (storyLevel == kNoStoryLevel) return false;
    object.header.story = story;
    object.object.position = origin;
    // The level counts from the story, so its negative brings the base to height 0: a story at 3.0
    // gives -3.0.
    object.object.level = 0.0 - storyLevel;  // +0 on a story at 0
    // Three copies of one prepared element, so position, story, level and pen agree and only layer
    // and identity come to differ.
    API_Element cut = object;
    API_Element fill = object;
    API_Element result = object;

    gOwnElementCreation = true;
    const auto place = [&](API_Element& member, Int32 layer, const char* operatorName) {
        return PlaceSetMember(owner, leftEdge, rightEdge, view, placement, member, defaults, layer,
                              operatorName);
    };
    if (!place(cut, operatorLayer.index, "cut")) {
        gOwnElementCreation = false;
        return false;
    }
    // Each failed placement deletes the members placed before it, so a partial set does not
    // remain.
    if (!place(fill, operatorLayer.index, "fill")) {
        gOwnElementCreation = false;
        DeletePlacedObject(cut);
        return false;
    }
    if (!place(result, placement.resultLayer, "result")) {
        gOwnElementCreation = false;
        DeletePlacedObject(cut);
        DeletePlacedObject(fill);
        return false;
    }

    const API_Guid resultGuid = result.header.guid;
    const TQ_String resultText = GuidToTQString(resultGuid);
    // A second pass, because the parameters of each member name the guids of all three, and the
    // result is created last.
    for (const API_Element* placed : {&cut, &fill, &result})
        if (!WriteOperatorIdParams(owner, *placed, resultGuid, cut.header.guid, fill.header.guid,
                                   Int16(placement.kind)))
            return false;
    if (!TagSetMembers(placement, cut, fill, result, owner.terrainElement, resultText))
        return false;
    return LinkCutAndFillToTerrain(owner, cut.header.guid, fill.header.guid);
}

namespace {

// Changes the current database by window type alone; the other fields of the request stay zero.
bool ChangeDatabase(Int32 windowType)
{
    API_DatabaseInfo database;
    std::memset(&database, 0, sizeof database);
    database.typeID = windowType;
    return HostDatabase(APIDb_ChangeDatabase, &database) == NoError;
}

}  // namespace

// Unlike EditSelectedLinearObjects it takes no list, so readFirst has to reject an empty selection
// itself, as ReadFirstObjectParams does.
Int32 EditSelectedRoadObjects(const std::function<bool()>& readFirst,
                              const std::function<bool()>& askSettings,
                              const std::function<bool()>& rewrite)
{
    const bool started3D = IsCurrentWindow3D();
    HostDeselectAll();
    if (started3D) {
        if (!ChangeDatabase(APIWind_FloorPlan)) return 0;
        // Repeated because the first call ran while the 3D database was current.
        HostDeselectAll();
    }
    if (!readFirst()) {
        // Undoes the change of database made above; nothing has been edited yet, so no rebuild is
        // asked for.
        if (started3D) ChangeDatabase(APIWind_3DModel);
        return TQ_ErrObject;
    }
    gSettingsMode = SettingsMode::Edit;
    if (!askSettings()) {
        SwitchTo3DAndRebuild(started3D, true, 0);
        return 0;
    }
    // Starts as false, so a command that never gets to run its function counts as a failure.
    bool rewritten = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        rewritten = rewrite();
        return NoError;
    });
    SwitchTo3DAndRebuild(started3D, rewritten, 0);
    return rewritten ? 0 : TQ_ErrObject;
}

// Hands the first object's parameters to the callback. They are disposed of on return, so the
// callback must copy what it wants to keep.
bool ReadFirstObjectParams(const TQ_List<API_Element>& selected,
                           const std::function<bool(API_AddParType** params)>& read)
{
    if (selected.Count() == 0) return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // Only the parameters are requested; the memo is disposed of below even when this fails, which
    // the zeroing above prepares for.
    bool done = HostGetElementMemo(selected[0].header.guid, &memo, APIMemoMask_Params) == NoError;
    if (done) done = read(memo.params);
    DisposeElementMemo(memo);
    return done;
}

// Layer and pen are assigned to each object, but the mask tells RewriteElementMemo which header
// fields to change. A null pen or syncKind skips that step. The first failure ends the loop, with
// the earlier objects already rewritten.
bool RewriteSelectedMemos(TQ_List<API_Element>& selected, const API_Element& mask, Int32 layer,
                          const Int16* pen,
                          const std::function<bool(API_ElementMemo& memo)>& transfer,
                          const TagKind* syncKind)
{
    for (Int32 i = 0; i < selected.Count(); ++i) {
        // A copy is changed, so an entry whose rewrite fails keeps its old values in the list.
        API_Element object = selected[i];
        object.header.layer = layer;
        if (pen != nullptr) object.object.pen = *pen;
        if (!RewriteElementMemo(object, mask, transfer)) return false;
        selected[i] = object;
        // Comes after the object's own rewrite, since the linked objects are brought in line with
        // its new state.
        if (syncKind != nullptr && !SyncLinkedResultObjects(object, *syncKind, true)) return false;
    }
    return true;
}

// Draws an arrow at p0, square to the line and pointing to the cursor's side. For p0 (0,0), p1
// (10,0), cursor (3,2) and size 1, the shaft runs to (0,1.1), the head is 0.4 wide there and its
// tip is at (0,1.5).
void DrawSideArrow(const API_Coord& p0, const API_Coord& p1, const API_Coord& cursor, double size)
{
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double length = std::hypot(dx, dy);
    // Written as a negation so that a length that is not a number is turned away along with zero;
    // both would spoil the divisions below.
    if (!(length > 0.0)) return;
    const double cross = dx * (cursor.y - p0.y) - dy * (cursor.x - p0.x);
    // A positive cross product puts the cursor to the left of the direction from p0 to p1. A
    // cursor exactly on the line counts as right.
    const double sign = cross > 0.0 ? 1.0 : -1.0;
    // The unit normal towards the cursor's side and the unit direction.
    const double nx = -dy / length * sign, ny = dx / length * sign;
    const double ux = dx / length, uy = dy / length;
    const API_Coord base{p0.x + nx * 1.1 * size, p0.y + ny * 1.1 * size};
    const API_Coord tip{p0.x + nx * 1.5 * size, p0.y + ny * 1.5 * size};
    const API_Coord left{base.x - ux * 0.2 * size, base.y - uy * 0.2 * size};
    const API_Coord right{base.x + ux * 0.2 * size, base.y + uy * 0.2 * size};
    const auto draw = [](const API_Coord& a, const API_Coord& b, Int32 kind) {
        API_RubberLine line;
        std::memset(&line, 0, sizeof line);
        line.start = {a.x, a.y, 0.0};
        line.end = {b.x, b.y, 0.0};
        line.lineKind = kind;
        HostInterface(APIIo_DrawRubberLine, &line);
    };
    // The shaft is drawn in another line kind than the three sides of the head.
    draw(p0, base, 2);
    draw(left, right, 1);
    draw(left, tip, 1);
    draw(right, tip, 1);
}

// 2.5 percent of the visible height or width, so the arrow looks equally large at any zoom: a view
// 40 wide gives 1.0. If the zoom cannot be read, 0 makes DrawSideArrow collapse to a point at p0.
double SideArrowSize(bool byHeight)
{
    API_Box3D box{};
    if (HostDatabase(APIDb_GetZoom, &box, nullptr) != NoError) return 0.0;
    return 0.025 * (byHeight ? box.yMax - box.yMin : box.xMax - box.xMin);
}
