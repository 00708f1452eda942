/*
 * Turns selected fills into coloured areas on a terrain and keeps them, with their settings, in
 * the parameters of a placed object that can be edited later. For a new paint the terrain is read
 * first, then the fills, then an object already tagged for that terrain is looked up and its areas
 * merged in. After that the dialog runs, and the result is either placed as a new object or
 * written into the found one. PaintCls carries the state through all these steps: areas, settings,
 * the flags of what the dialog changed and the terrain data. Editing follows the same path from a
 * selected object, switching from the 3D window to the floor plan and back. A notification handler
 * treats objects that were copied or came from elsewhere separately from those placed here.
 */
#include "surface/ColouredAreas.h"

#include <cmath>
#include <cstring>

#include "APIAddon.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "dialogs/settings/ColouredAreaDialog.h"
#include "dialogs/framework/DialogFramework.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/SurfaceTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/TerrainResultObject.h"

// Both entries start as null, so code using them tests the pointer first and does without the
// contour line update when none is set.
PaintContourServices gPaintContourServices = {nullptr, nullptr};

namespace {

// Parameter indices of the "LV_PAINTER" view.
constexpr Int32 kParamA = 0;
constexpr Int32 kParamB = 1;
constexpr Int32 kParamIdTerrain = 6;
constexpr Int32 kParamMinLevel = 28;
constexpr Int32 kParamMaxLevel = 29;
constexpr Int32 kParamMacroName = 30;

constexpr UInt16 kWrite = 1;
constexpr UInt16 kRead = 0;

// Asks the host for a full rebuild, as the flag passed along is true.
void Rebuild()
{
    bool rebuild = true;
    HostAutomate(APIDo_Rebuild, &rebuild);
}

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

// One command on the project; the body's own answer comes back.
template <typename Body>
bool RunUndoable(Body&& body)
{
    // The command itself reports NoError even when the body fails, so the outcome travels through
    // this variable. It stays false if the host does not run the body at all.
    bool done = false;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        done = body();
        return NoError;
    });
    return done;
}

// A placed object's memo with a paint view bound to its parameters; the
// memo is released with it.
class PaintMemo {
public:
    explicit PaintMemo(const API_Element& element)
    {
        // Zeroed before the fetch, so that the destructor has a defined memo to release when the
        // fetch fails.
        std::memset(&memo, 0, sizeof memo);
        fetched = GetElementMemo(&memo, element) == NoError;
        if (fetched) view.Bind(memo.params);
    }
    ~PaintMemo()
    {
        // The view's writes may have moved the parameter handle.
        memo.params = view.paramList.handle;
        DisposeElementMemo(memo);
    }
    PaintMemo(const PaintMemo&) = delete;
    PaintMemo& operator=(const PaintMemo&) = delete;

    bool Fetched() const { return fetched; }
    // Refreshes the handle on each call. After writing through the view, call this again rather
    // than keep an earlier reference, since the handle in it may be out of date.
    API_ElementMemo& Memo()
    {
        memo.params = view.paramList.handle;
        return memo;
    }

    // Reads and writes go through this view. It is usable when Fetched() answers true, since the
    // constructor binds it in that case alone.
    PaintLP view;

private:
    API_ElementMemo memo;
    bool fetched = false;
};

// The settings fields the dialog flagged, taken from the tool's settings.
void TakeChangedSettings(const PaintCls& paint, PaintSettings& current)
{
    // Fields without a flag keep the value read from the object. With several objects selected,
    // one at distance 0.1 and one at 0.3 both keep theirs when just the resolution was changed.
    // Layer and name are not handled here: the layer goes through LayerMask, the name through the
    // writeName argument of ChangePaintObject.
    const UInt8* flags = paint.changeFlags;
    if (flags[PaintSettings::kShow2D] != 0) current.show2D = paint.settings.show2D;
    if (flags[PaintSettings::kDistance] != 0) current.distance = paint.settings.distance;
    if (flags[PaintSettings::kResolution] != 0) current.resolution = paint.settings.resolution;
    if (flags[PaintSettings::kShowId] != 0) current.showId = paint.settings.showId;
}

// The change mask tells the host which element fields to take over. It is all zero except for the
// layer, whose bits are all set when the user changed it.
API_Element LayerMask(const PaintCls& paint)
{
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (paint.changeFlags[PaintSettings::kLayer] != 0) mask.header.layer = -1;
    return mask;
}

// Writes the areas (with writeAreas) and the flagged settings into the
// object, its layer from the settings and, with writeName, its ID text.
bool ChangePaintObject(PaintCls& paint, API_Element& object, bool writeAreas, bool writeName)
{
    const API_Element mask = LayerMask(paint);
    // Set in every case, but the mask decides whether the host takes it, so an unflagged layer
    // leaves the object where it is.
    object.header.layer = paint.settings.layer;
    PaintMemo memo(object);
    if (!memo.Fetched()) return false;
    if (writeName && !SetMemoInfoText(memo.Memo(), paint.settings.name)) return false;
    // The object's own settings are read first, the flagged ones laid over them and the whole set
    // written back. Writing paint.settings directly would level out the differences between
    // several selected objects.
    PaintSettings current;
    if (!TransferPaintSettings(memo.view, current, kRead)) return false;
    TakeChangedSettings(paint, current);
    if (writeAreas && !TransferPaintArrays(memo.view, paint.areas, kWrite)) return false;
    if (!TransferPaintSettings(memo.view, current, kWrite)) return false;
    // The element is changed after all parameter writes have succeeded. An earlier return leaves
    // the project element as it was, because the writes so far went to the memo alone.
    return ChangeSingleElement(object, &memo.Memo(), &mask) == NoError;
}

// Into the frame of an object at position, turned by angle and mirrored:
// relative to its position, turned back, x negated when mirrored.
void ToObjectFrame(TQ_List<PaintInfo>& areas, const API_ObjectType& object)
{
    // The negative angle undoes the object's turn. For an object at (10, 5) turned by 90 degrees,
    // c is 0 and s is -1: the point (10, 8) becomes (0, 3) relative to the position, then (3, 0)
    // after turning, and (-3, 0) if the object is mirrored.
    const double c = std::cos(-object.angle);
    const double s = std::sin(-object.angle);
    for (Int32 i = 0; i < areas.Count(); ++i) {
        TQ_List<TQ_CoordLong>& points = areas[i].contour;
        for (Int32 p = 0; p < points.Count(); ++p) {
            double x = points[p].x - object.position.x;
            double y = points[p].y - object.position.y;
            if (object.angle != 0.0) {
                // Held apart from x because the next line still needs the unturned x.
                const double turned = x * c - y * s;
                y = x * s + y * c;
                x = turned;
            }
            // Mirroring comes after turning back; in the other order the points of an object that
            // is both turned and mirrored would land elsewhere.
            if (object.mirrored) x = -x;
            points[p].x = x;
            points[p].y = y;
        }
    }
}

void FillPaintDialogData(PaintDialogData& data, const TQ_List<PaintInfo>* areas,
                         const Int32* existingCount, bool editAreas)
{
    data.areasEditable = editAreas ? 1 : 0;
    if (areas != nullptr) data.areas = *areas;
    // Null when there is no merge. CreatePaint passes the number of areas that came from the
    // existing object.
    data.existingCount = existingCount;
    const Int32 n = data.areas.Count();
    // The last area seeds the material and offset shown in the dialog; an empty list falls back to
    // the general settings.
    if (n > 0) {
        data.lastMaterial = UInt16(data.areas[n - 1].material);
        data.lastOffset = data.areas[n - 1].levelDifference;
    } else {
        data.lastMaterial = UInt16(gAppData->generalSettings.paintMaterial);
        data.lastOffset = gAppData->generalSettings.paintDistance;
    }
    // One unset mark per area, so that marks and areas share their index.
    data.marks.Clear();
    for (Int32 i = 0; i < n; ++i) data.marks.Insert(false, -1);
}

}  // namespace

// All change flags start at zero: until a dialog has reported changes, nothing is taken over as
// changed.
PaintCls::PaintCls() : changeFlags{} {}

PaintCls::~PaintCls() = default;

// Subtracts the offset, so that the given point becomes the origin: with offset (100, 50), the
// contour point (103, 54) becomes (3, 4). With alsoBase the same offset is passed on to
// ShiftByOffset.
void PaintCls::ShiftAreas(const API_Coord& offset, bool alsoBase)
{
    for (Int32 i = 0; i < areas.Count(); ++i) {
        TQ_List<TQ_CoordLong>& points = areas[i].contour;
        for (Int32 p = 0; p < points.Count(); ++p) {
            points[p].x -= offset.x;
            points[p].y -= offset.y;
        }
    }
    if (alsoBase) ShiftByOffset(offset);
}

// Places the object for the current areas and tags it. With existing, that element serves as the
// template in place of the tool defaults. False means that a parameter could not be written, the
// element not be created or its tag not be stored.
bool PaintCls::PlaceGeneratedObject(const TQ_String& partName, Int16, Int16, void*,
                                    API_Element* existing)
{
    const TQ_String terrainText = GuidToTQString(terrainElement.header.guid);

    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = API_ObjectID;
    element.header.variation = 0;
    if (HostGetElementDefaults(&element, nullptr) != NoError) return false;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(libPartIndex, &params, nullptr, nullptr, nullptr)) return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // From here on the memo holds the parameter handle, and each exit below has to dispose of the
    // memo to release it.
    memo.params = params;

    const API_Coord corner{terrainBox.xMin, terrainBox.yMin};
    double width = std::fabs(terrainBox.xMax - terrainBox.xMin);
    double depth = std::fabs(terrainBox.yMax - terrainBox.yMin);
    // The areas are stored relative to the lower left corner of the terrain box, and the object is
    // positioned at that same corner below. Both must use the same point or the areas shift
    // against the terrain.
    ShiftAreas(corner, true);

    if (existing != nullptr) {
        // Layer, pen, angle and mirroring come along with the copy; story, position, size and
        // level are overwritten below in both cases.
        element = *existing;
    } else {
        element.header.layer = settings.layer;
        element.object.pen = terrainElement.mesh.contourPen;
        element.object.libPartIndex = libPartIndex;
        // Its areas are written in the terrain's frame: not in the turn
        // the object tool's defaults last took.
        element.object.angle = 0.0;
        element.object.mirrored = false;
    }
    element.header.story = terrainElement.header.story;
    element.object.position = corner;
    element.object.sizeA = width;
    element.object.sizeB = depth;
    // The level counts from the story, so the story's own height is taken off: on a story at 3.0
    // the object gets -3.0 and its base lies at project zero.
    element.object.level = -GetStoryLevel(terrainElement.header.story);

    PaintLP view;
    view.Bind(memo.params);
    TQ_String name = partName;
    double minLevel = terrainBox.zMin;
    double maxLevel = terrainBox.zMax;
    // -1 marks an object without a terrain element, 0 one that has it.
    Int32 terrainId = terrainElement.header.guid == APINULLGuid ? -1 : 0;
    API_Coord origin = corner;
    // The writes stop at the first failure. Nothing has been placed by then, so disposing of the
    // memo is all the cleanup needed.
    const bool written =
        view.AccessDouble(width, kParamA, kWrite) && view.AccessDouble(depth, kParamB, kWrite) &&
        view.AccessDouble(minLevel, kParamMinLevel, kWrite) &&
        view.AccessDouble(maxLevel, kParamMaxLevel, kWrite) &&
        view.AccessString(name, kParamMacroName, kWrite) &&
        TransferPaintArrays(view, areas, kWrite) &&
        view.AccessLong(terrainId, kParamIdTerrain, kWrite) &&
        TransferPaintOrigin(view, origin, kWrite) &&
        TransferPaintSettings(view, settings, kWrite) && WriteMeshParams(*this, view, 8);
    // Writing through the view may have moved the handle, so the memo gets the current one before
    // it is disposed of or used for creation.
    memo.params = view.paramList.handle;
    // The ID text is written for a new object alone; one based on an existing element does not get
    // it here.
    if (!written || (existing == nullptr && !SetMemoInfoText(memo, settings.name))) {
        DisposeElementMemo(memo);
        return false;
    }

    // Raised before the creation, because PaintNotifyHandler checks it on the New event. Without
    // it the object just placed would be handled like a foreign copy.
    gOwnElementCreation = true;
    if (CreateElementAndSelect(&element, &memo, false) != NoError) {
        gOwnElementCreation = false;
        DisposeElementMemo(memo);
        return false;
    }
    DisposeElementMemo(memo);
    objectElement = element;
    RegisterCreatedElement(element);
    ElementTag tag;
    // The tag links the object to its terrain twice: by the terrain's element id and by its mesh
    // reference. FindTerrainPaintObject uses the mesh reference to find the object again.
    tag.terrainRef = terrainText;
    tag.paintSourceRef = terrainTag.meshRef;
    return tag.Write(TagKind::Paint, element);
}

void PaintCls::AfterGeneratedObject(bool flag, bool)
{
    if (!flag || existingObjects.Count() == 0) return;
    {
        // The replaced object has to exist still while its extra parameters are copied, so the
        // deletion comes last. The inner block releases both memos before it.
        PaintMemo before(existingObjects[0]);
        PaintMemo after(objectElement);
        if (before.Fetched() && after.Fetched() && CopyPaintExtraParams(before.view, after.view))
            ChangeElementParameters(objectElement, &after.Memo());
    }
    DeleteElementList(existingObjects);
}

bool ReadPaintAreasFromFills(PaintCls& paint)
{
    const GeneralSettings& general = gAppData->generalSettings;
    for (Int32 i = 0; i < paint.fills.Count(); ++i) {
        const API_Element& fill = paint.fills[i];
        // ReadElementPrims is given its element through inputHead and leaves the outline in
        // pathPoints, so the head must be set anew for each fill.
        paint.inputHead = fill.header;
        if (!paint.ReadElementPrims(false, false, true, true, true)) return false;
        PaintInfo area;
        area.contour = paint.pathPoints;
        area.fill = fill.hatch.fillType;
        area.pen = fill.hatch.contourPen;
        area.fillPen = fill.hatch.fillPen;
        area.fillBackgroundPen = fill.hatch.fillBackgroundPen;
        // A fill carries no material or level difference, so new areas start with the values last
        // used in the dialog.
        area.material = general.paintMaterial;
        area.levelDifference = general.paintDistance;
        // Comparing the counts reveals a contour that was not copied in full; such an area ends
        // the reading.
        if (area.contour.Count() != paint.pathPoints.Count() || !paint.areas.Insert(area, -1))
            return false;
    }
    return true;
}

// Adds at most one object to existingObjects and reports nothing when there is none; the caller
// looks at the count.
void FindTerrainPaintObject(PaintCls& paint)
{
    GS::Array<API_Guid> guids;
    if (!CollectElementsByType(guids, API_ObjectID, nullptr)) return;
    for (const API_Guid& guid : guids) {
        API_Element object;
        std::memset(&object, 0, sizeof object);
        object.header.guid = guid;
        if (HostGetElement(&object) != NoError) continue;
        ElementTag tag;
        if (!tag.Read(TagKind::Paint, object)) continue;
        PaintLP view;
        API_Guid terrainGuid = APINULLGuid;
        // Objects whose parameters do not open or name no terrain are passed over, even when their
        // tag can be read.
        if (!OpenParamsOnElement(view, TagKind::Paint, object, terrainGuid, false) ||
            terrainGuid == APINULLGuid)
            continue;
        if (tag.paintSourceRef.Compare(paint.terrainTag.meshRef) != 0) continue;
        paint.existingObjects.Insert(object, -1);
        return;
    }
}

// Fills existingAreas and settings, and puts the existing areas in front of the new ones. Without
// an existing object, the stored defaults supply the settings and the areas stay as they are.
bool MergeWithExistingPaint(PaintCls& paint)
{
    paint.existingAreas.Clear();
    paint.settings.Clear();
    if (paint.existingObjects.Count() == 0) {
        paint.settings = gAppData->paintSettings;
        return true;
    }
    const API_Element& object = paint.existingObjects[0];
    {
        PaintMemo memo(object);
        if (!memo.Fetched() || !TransferPaintArrays(memo.view, paint.existingAreas, kRead) ||
            !TransferPaintSettings(memo.view, paint.settings, kRead))
            return false;
    }
    paint.settings.layer = object.header.layer;
    paint.settings.name = GetElementInfoString(object);

    // This must come before the merge. The existing areas were read from the object and are in its
    // frame already; converting them too would move them.
    ToObjectFrame(paint.areas, object.object);
    // Inserting at i keeps the order: existing E1, E2 and new N1, N2 give E1, E2, N1, N2. The
    // first existingAreas.Count() entries are thus the old ones, and the dialog takes its starting
    // material from a new one.
    for (Int32 i = 0; i < paint.existingAreas.Count(); ++i)
        if (!paint.areas.Insert(paint.existingAreas[i], i)) return false;
    return true;
}

// Needs at least one entry in existingObjects. CreatePaint runs it inside an undoable command, so
// the change and the rebuild belong to one step.
bool UpdateExistingPaintObject(PaintCls& paint)
{
    HostDeselectAll();
    API_Element object = paint.existingObjects[0];
    const bool changed = ChangePaintObject(paint, object, true, true);
    Rebuild();
    return changed;
}

// The answer is turned round: true tells the caller to stop, false follows an accepted dialog. The
// output arguments are written on acceptance alone, while paint.settings is handed to the dialog
// directly.
bool RunPaintDialog(PaintCls& paint, TQ_List<PaintInfo>* areas, const Int32* existingCount,
                    bool editAreas, Int16& material, double& level, TQ_List<bool>& marks)
{
    PaintDialogData data;
    FillPaintDialogData(data, areas, existingCount, editAreas);
    if (RunPaintSettingsDialog(data, &paint.settings)) {
        TakeChangeFlags(paint.changeFlags, data.changed);
        material = Int16(data.lastMaterial);
        level = data.lastOffset;
        marks = data.marks;
        if (areas != nullptr) *areas = data.areas;
        return false;
    }
    return data.header.resultFlag == 0;
}

// The areas the user marked for deletion in the dialog leave the list.
bool DropMarkedAreas(TQ_List<PaintInfo>& areas, const TQ_List<bool>& marks)
{
    // Survivors are counted first, so the list is not copied when nothing is marked. An area
    // without a mark of its own counts as kept: four areas with the marks false, true, false leave
    // the first, third and fourth.
    Int32 kept = 0;
    for (Int32 i = 0; i < areas.Count(); ++i) kept += i < marks.Count() && marks[i] ? 0 : 1;
    if (kept == areas.Count()) return true;
    TQ_List<PaintInfo> rest;
    // The result is built aside and swapped in at the end, so a failed resize leaves the areas
    // unchanged.
    if (!rest.Resize(kept, false)) return false;
    for (Int32 i = 0, k = 0; i < areas.Count(); ++i)
        if (!(i < marks.Count() && marks[i])) rest[k++] = areas[i];
    areas.Swap(rest);
    return true;
}

void StorePaintDefaults(const PaintCls& paint)
{
    gAppData->paintSettings = paint.settings;
}

// Answers 0 on success and also when the user leaves the dialog; other values are error codes.
Int32 CreatePaint(PaintCls& paint, TQ_List<API_Element>& fills, const API_Element& terrain)
{
    paint.fills = fills;
    paint.existingObjects.Clear();
    if (!EnsureFloorPlanWindow(false) || !StoryExists(terrain.header.story)) return TQ_ErrDatabase;
    // Has to precede the search for an existing object, which compares against the mesh reference
    // in the terrain's tag.
    if (!paint.FillTerrainData(terrain, true)) return TQ_ErrObject;
    if (!ReadPaintAreasFromFills(paint)) return TQ_ErrObject;
    FindTerrainPaintObject(paint);
    if (!MergeWithExistingPaint(paint)) return TQ_ErrObject;

    gSettingsMode = SettingsMode::Create;
    const Int32 existingCount = paint.existingAreas.Count();
    Int16 material = 0;
    double level = 0.0;
    TQ_List<bool> marks;
    if (RunPaintDialog(paint, &paint.areas, &existingCount, true, material, level, marks)) return 0;
    if (!DropMarkedAreas(paint.areas, marks)) return TQ_ErrObject;
    // Settings, material and level become the next defaults once the dialog is accepted, even if
    // the placing below fails.
    StorePaintDefaults(paint);
    gAppData->generalSettings.paintMaterial = material;
    gAppData->generalSettings.paintDistance = level;

    if (paint.existingObjects.Count() == 0) {
        if (!PlaceTerrainObject(paint, Int32(TagKind::Paint), false, -1, 0, nullptr, nullptr))
            return TQ_ErrObject;
        // Contour lines are produced for a newly placed object when both services are set and the
        // terrain has none yet; existing lines are left alone.
        const PaintContourServices& contour = gPaintContourServices;
        if (contour.hasContourLines != nullptr && contour.updateContourLines != nullptr &&
            !contour.hasContourLines(terrain))
            contour.updateContourLines(terrain);
    } else if (!RunUndoable([&] { return UpdateExistingPaintObject(paint); })) {
        return TQ_ErrObject;
    }
    Rebuild();
    return 0;
}

// Replaces areas and settings with those of the object. Layer and name are not among the
// parameters read, so they come from the element itself.
bool LoadPaintFromElement(PaintCls& paint, const API_Element& object)
{
    paint.areas.Clear();
    paint.settings.Clear();
    {
        PaintMemo memo(object);
        if (!memo.Fetched() || !TransferPaintArrays(memo.view, paint.areas, kRead) ||
            !TransferPaintSettings(memo.view, paint.settings, kRead))
            return false;
    }
    paint.settings.layer = object.header.layer;
    paint.settings.name = GetElementInfoString(object);
    return true;
}

// With one object selected its areas are written too. With several, each keeps its own areas and
// receives the flagged settings alone; the name is written when it was flagged.
bool ApplyPaintChanges(PaintCls& paint, TQ_List<API_Element>& selected)
{
    HostDeselectAll();
    const bool one = selected.Count() == 1;
    for (Int32 i = 0; i < selected.Count(); ++i) {
        API_Element object = selected[i];
        if (!ChangePaintObject(paint, object, one, paint.changeFlags[PaintSettings::kName] != 0))
            return false;
        selected[i] = object;
    }
    return true;
}

Int32 ModifySelectedPaint(PaintCls& paint, TQ_List<API_Element>& selected)
{
    if (selected.Count() == 0) return TQ_ErrObject;
    HostDeselectAll();
    // Remembered before the switch, since the window to return to cannot be told afterwards.
    const bool was3D = IsCurrentWindow3D();
    // Without the floor plan the tags cannot be read: say so rather than
    // end as if nothing were wrong.
    if (was3D) {
        if (MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return TQ_ErrDatabase;
        HostDeselectAll();
    }
    // Each exit after the switch must call this, or the user's 3D database would not be current
    // again.
    const auto back = [was3D] {
        if (was3D) MakeDatabaseCurrent(APIWind_3DModel);
    };
    // With several objects selected, the first one supplies the values the dialog shows.
    if (!LoadPaintFromElement(paint, selected[0])) {
        back();
        return TQ_ErrObject;
    }
    gSettingsMode = SettingsMode::Edit;
    const bool one = selected.Count() == 1;
    Int16 material = 0;
    double level = 0.0;
    TQ_List<bool> marks;
    // Areas are shown and editable for a single object alone. For several, a null list is passed,
    // so paint.areas keeps what was read from the first object.
    if (RunPaintDialog(paint, one ? &paint.areas : nullptr, nullptr, one, material, level, marks)) {
        back();
        if (was3D) Rebuild();
        return 0;
    }
    if (one && !DropMarkedAreas(paint.areas, marks)) {
        back();
        return TQ_ErrObject;
    }
    // With every area marked, the object itself goes.
    const bool applied = RunUndoable([&] {
        // The test for a single object matters: with several selected, paint.areas belongs to the
        // first one, and an empty list there must not delete them all.
        if (one && paint.areas.Count() == 0) return DeleteElementList(selected) == NoError;
        return ApplyPaintChanges(paint, selected);
    });
    back();
    if (!applied) return TQ_ErrObject;
    Rebuild();
    return 0;
}

// No object is touched: the dialog works on a copy of the stored defaults, which is written back
// unless it was left.
void EditPaintDefaults(PaintCls& paint)
{
    gSettingsMode = SettingsMode::Default;
    paint.settings = gAppData->paintSettings;
    Int16 material = 0;
    double level = 0.0;
    TQ_List<bool> marks;
    if (!RunPaintDialog(paint, nullptr, nullptr, false, material, level, marks))
        StorePaintDefaults(paint);
}

Int32 EditSelectedPaint(PaintCls& paint, const API_Element& paintObject)
{
    const bool was3D = IsCurrentWindow3D();
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    // Failure is assumed until the terrain has been found, its story exists and its data is read,
    // so every other path ends in the same error code.
    Int32 result = TQ_ErrObject;
    PaintLP view;
    API_Guid terrainGuid = APINULLGuid;
    if (OpenParamsOnElement(view, TagKind::Paint, paintObject, terrainGuid, false)) {
        API_Element terrain;
        std::memset(&terrain, 0, sizeof terrain);
        terrain.header.guid = terrainGuid;
        if (HostGetElement(&terrain) == NoError && StoryExists(terrain.header.story) &&
            paint.FillTerrainData(terrain, false)) {
            if (gPaintContourServices.updateContourLines != nullptr)
                gPaintContourServices.updateContourLines(terrain);
            result = 0;
        }
    }
    // Runs after failure as well, so that a user who started in 3D ends there.
    if (was3D) EnsureWindow3D(false);
    return result;
}

// Works in two passes: the paint objects among the heads are collected first and changed
// afterwards. A list without any gives true.
bool DetachCopiedPaintObjects(TQ_List<API_Elem_Head>& heads)
{
    const bool was3D = IsCurrentWindow3D();
    if (was3D && MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return false;
    TQ_List<API_Element> copies;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        // Elements that cannot be edited are passed over, as writing their parameters would fail.
        if (!HostFilterElement(heads[i].guid, API_Filter_Editable)) continue;
        API_Element object;
        std::memset(&object, 0, sizeof object);
        object.header.guid = heads[i].guid;
        ElementTag tag;
        if (HostGetElement(&object) != NoError || object.header.type != API_ObjectID ||
            !tag.Read(TagKind::Paint, object))
            continue;
        copies.Insert(object, -1);
    }
    bool done = true;
    for (Int32 i = 0; i < copies.Count() && done; ++i) {
        const API_Element& copy = copies[i];
        PaintLP view;
        RegisterCreatedElement(copy);
        // The first failed write ends the loop, but the 3D database is still restored below.
        done = WriteTerrainIdParam(view, TagKind::Paint, copy) && ClearMacroName(view, copy);
    }
    if (was3D) MakeDatabaseCurrent(APIWind_3DModel);
    return done;
}

bool PaintNotifyHandler(void*, Int32 eventCode, TQ_List<API_Elem_Head>* heads)
{
    if (heads == nullptr) return true;
    // Own placements pass untouched. A Copy event is not exempted by the flag.
    if (eventCode == APINotifyElement_New && gOwnElementCreation) return true;
    if (eventCode == APINotifyElement_New || eventCode == APINotifyElement_Copy)
        return DetachCopiedPaintObjects(*heads);
    return true;
}
