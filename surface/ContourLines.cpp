/*
 * Places, finds and updates the library-part objects that draw a terrain's contour lines. An
 * object belongs to a terrain when the contour tag it carries holds the terrain's meshRef;
 * FindLinkedObjects collects such objects and LoadLinkedSettings reads the first of them, or the
 * add-on's stored settings when there are none. The entry points at the end share one
 * ContourLineCls: they look up the part, fill the terrain data, gather the linked objects and load
 * the settings, in that order, since each step uses what the one before left in the class. The
 * dialog then changes the settings and sets change flags, and either a new object is placed or the
 * changed fields are written into the linked ones.
 */
#include "surface/ContourLines.h"

#include <cmath>
#include <cstring>

#include "APIAddon.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "dialogs/settings/ContourLineDialogs.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/SurfaceTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/TerrainResultObject.h"

namespace {

constexpr char kPartName[] = "LV_CONTOURLINES";
// ID text of a newly placed object; a replacement keeps the text of the object it replaces.
constexpr char kIdText[] = "Lomvand";

// Parameter indices of the contour-lines part.
enum : Int32 {
    // These are positions in the part's parameter list, so they have to follow any change in the
    // order of the part's parameters.
    kParamA = 0,
    kParamB = 1,
    kParamIdTerrain = 6,
    kParamMacroName = 30,
    kParamSlopes = 50,
    kParamContourLine = 51,
    kParamGradient = 52,
};

// Positions in changeFlags. MergeChangedContourSettings indexes the same array by field id, so
// these numbers must agree with the ids in ContourLineSettings.
enum : Int32 { kFlagStep = 2, kFlagLayer = 3, kFlagLineType = 4 };

GS::UniString UndoName()
{
    // Each interface language has its own string list, with consecutive resource ids: language
    // index 1 reads entry 2 of list TQ_StrUndoNames + 1.
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

void Rebuild(bool full)
{
    HostAutomate(APIDo_Rebuild, &full);
}

// Puts the part's index in *index. The callers here answer a false result with 0, so a part that
// is not found ends the command without an error code.
bool FindContourPart(Int32* index)
{
    return FindLibPartOrAskFolder(TQ_String(kPartName), index, false, TQ_String(""),
                                  APILib_ObjectID);
}

bool AnyFlagSet(const UInt8* flags, Int32 count)
{
    for (Int32 i = 0; i < count; ++i)
        if (flags[i] != 0) return true;
    return false;
}

// A memo that is released when it goes.
struct OwnedMemo {
    // Zeroed first, because Fetch and the destructor both hand the memo to DisposeElementMemo,
    // which must not meet uninitialised handles.
    OwnedMemo() { std::memset(&memo, 0, sizeof memo); }
    ~OwnedMemo() { DisposeElementMemo(memo); }
    // A copy would hold the same handles and release them a second time.
    OwnedMemo(const OwnedMemo&) = delete;
    OwnedMemo& operator=(const OwnedMemo&) = delete;
    bool Fetch(const API_Guid& guid, UInt64 mask = kPlacedObjectMemoMask)
    {
        // Lets one OwnedMemo be fetched again without leaking what it held before.
        DisposeElementMemo(memo);
        return HostGetElementMemo(guid, &memo, mask) == NoError;
    }
    API_ElementMemo memo;
};

// "language": the interface language of the object's texts, counted from 1.
bool WriteLanguage(ContourLineLP& view)
{
    // Language index 0 is written as 1. A negative answer from the lookup by name counts as a
    // failed write.
    return view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
}

// The settings fields whose change flag is set, from source into target; the
// layer and line type are the object's own record fields, not parameters.
void MergeChangedContourSettings(ContourLineSettings& target, const ContourLineSettings& source,
                                 const UInt8* flags)
{
    // The target keeps its own value for each field whose flag is 0, so several objects with
    // different settings can take the same edit without becoming alike.
    for (UInt16 id = 0; id < kContourLineFieldCount; ++id) {
        if (flags[id] == 0) continue;
        using C = ContourLineSettings;
        switch (id) {
            // UpdateLinkedObjects sets these two on the element itself, through the change mask.
            case C::kLayer:
            case C::kLineType:
                break;
            case C::kMainEvery:
                target.mainEvery = source.mainEvery;
                break;
            case C::kDepthColour1:
            case C::kDepthColour2:
            case C::kDepthColour3:
            case C::kDepthColour4:
                target.SetColor(id, source.GetColor(id));
                break;
            case C::kMinLevel:
            case C::kMaxLevel:
            case C::kStep:
            case C::kMinDepth:
            case C::kMeanLevel:
            case C::kMeanLevel2:
            case C::kMaxDepth:
                target.SetDouble(id, source.GetDouble(id));
                break;
            // Field ids not listed above are copied as integers, so a new field of another type
            // needs its own case.
            default:
                target.SetInt(id, source.GetInt(id));
                break;
        }
    }
}

// The floor plan as the current database while the 3D window is in front,
// for as long as this lives.
class FloorPlanDatabase {
public:
    // Outside the 3D window nothing is switched, and the destructor then has nothing to undo.
    FloorPlanDatabase() : wanted(IsCurrentWindow3D())
    {
        switched = wanted && Switch(APIWind_FloorPlan);
    }
    ~FloorPlanDatabase()
    {
        // Goes back to the 3D model only if the constructor's switch succeeded.
        if (switched) Switch(APIWind_3DModel);
    }
    FloorPlanDatabase(const FloorPlanDatabase&) = delete;
    FloorPlanDatabase& operator=(const FloorPlanDatabase&) = delete;
    // Tells a switch that was needed and refused from one that was not needed; both leave switched
    // false.
    bool Failed() const { return wanted && !switched; }

private:
    static bool Switch(Int32 windowType)
    {
        API_DatabaseInfo database{};
        database.typeID = windowType;
        return HostDatabase(APIDb_ChangeDatabase, &database) == NoError;
    }
    bool wanted;
    bool switched = false;
};

}  // namespace

// The null createdObjectGuid makes SetLanguageParam do nothing until an object has been placed.
ContourLineCls::ContourLineCls()
    : changeFlags{},
      contourAltitude(0.0),
      pointPen(0),
      constraintPen(0),
      constraintLineType(0),
      polylineLayer(0),
      altitudeChangeFlags{},
      contourChoice(0),
      contourChoiceLoaded(0),
      hasContourLineFlag(false),
      createdObjectGuid(APINULLGuid)
{
}

ContourLineCls::~ContourLineCls() = default;

// Builds the object from the host's object defaults and the part's own parameters, creates it and
// tags it for the terrain. With existingElement given, the new object takes over that element's
// fields, but its parameters still start from the part; AfterGeneratedObject carries the extra
// ones over. The list may be null; otherwise it must point to a TQ_List<CalculationVolume>, as it
// is cast unchecked.
bool ContourLineCls::PlaceGeneratedObject(const TQ_String& partName, Int16 mode, Int16 value,
                                          void* list, API_Element* existingElement)
{
    const API_Guid terrainGuid = terrainElement.header.guid;
    const TQ_String terrainText = GuidToTQString(terrainGuid);

    OwnedMemo defaults;
    std::memset(&objectElement, 0, sizeof objectElement);
    objectElement.header.type = API_ObjectID;
    objectElement.header.variation = 0;
    if (HostGetElementDefaults(&objectElement, &defaults.memo) != NoError) return false;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(libPartIndex, &params, nullptr, nullptr, nullptr)) return false;
    // The default parameters belong to whichever part the object tool last used. They are released
    // before the handle is replaced, or they would leak; from here the memo owns the new ones.
    if (defaults.memo.params != nullptr) HostDisposeLibPartParams(&defaults.memo.params);
    defaults.memo.params = params;

    const bool isNew = existingElement == nullptr;
    if (!isNew) objectElement = *existingElement;
    const double storyLevel = GetStoryLevel(terrainElement.header.story);
    if (storyLevel == kNoStoryLevel) return false;
    API_ObjectType& object = objectElement.object;
    object.head.story = terrainElement.header.story;
    if (isNew) {
        // Its model stands where the terrain does: the object tool's last
        // place and turn (a cross-section's, which takes its road's) would
        // move and turn the lines off the terrain.
        object.position = {0.0, 0.0};
        object.angle = 0.0;
        object.mirrored = false;
        object.head.layer = settings.layer;
        object.pen = terrainElement.mesh.contourPen;
        object.lineType = settings.lineType;
        object.libPartIndex = libPartIndex;
    }
    // A replacement keeps the ID text of the object it replaces.
    const TQ_String idText = isNew ? TQ_String(kIdText) : GetElementInfoString(*existingElement);
    if (!SetMemoInfoText(defaults.memo, idText)) return false;
    // An object's level counts from its home story, so the negated story level puts its base at
    // project zero: on a story at 3.0 the level becomes -3.0.
    object.level = -storyLevel;
    // The terrain's extent goes both into the element's size and into the parameters A and B,
    // which must agree.
    double a = std::fabs(terrainBox.xMax - terrainBox.xMin);
    double b = std::fabs(terrainBox.yMax - terrainBox.yMin);
    object.sizeA = a;
    object.sizeB = b;

    ContourLineLP view;
    view.Bind(defaults.memo.params);
    // The part gets 0 when there is a terrain and -1 when its GUID is null.
    Int32 idTerrain = terrainGuid == APINULLGuid ? -1 : 0;
    TQ_String macroName(partName);
    // The last argument 1 writes and 0 reads, here and in the other transfers. The chain stops at
    // the first write that fails, and then no object is created.
    bool written = TransferContourLineSettings(view, settings, 1) &&
                   view.AccessInt(idTerrain, kParamIdTerrain, 1) &&
                   view.AccessString(macroName, kParamMacroName, 1) &&
                   view.AccessDouble(a, kParamA, 1) && view.AccessDouble(b, kParamB, 1) &&
                   WriteMeshParams(*this, view, Int32(TagKind::ContourLine)) && WriteLanguage(view);
    if (written && list != nullptr)
        written = TransferVolumeLists(view, *static_cast<TQ_List<CalculationVolume>*>(list), 1);
    if (written) {
        Int16 one = 1;
        // The mode decides which one of three parameters is switched on. Gradient stores the
        // caller's value, the other two store 1, and an unlisted mode leaves all three as the part
        // has them.
        switch (mode) {
            case ContourPlaceMode::ContourLine:
                written = view.AccessShort(one, kParamContourLine, 1);
                break;
            case ContourPlaceMode::Gradient:
                written = view.AccessShort(value, kParamGradient, 1);
                break;
            case ContourPlaceMode::Slopes:
                written = view.AccessShort(one, kParamSlopes, 1);
                break;
            default:
                break;
        }
    }
    if (!written) return false;

    // Raised before the host is asked to create the element, and taken back at once when the
    // creation fails.
    gOwnElementCreation = true;
    if (CreateElementAndSelect(&objectElement, &defaults.memo, false) != NoError) {
        gOwnElementCreation = false;
        return false;
    }
    // AfterGeneratedObject and SetLanguageParam reach the new object through this GUID.
    createdObjectGuid = objectElement.header.guid;
    DisposeElementMemo(defaults.memo);
    RegisterCreatedElement(objectElement);

    ElementTag tag;
    // This is the reference FindLinkedObjects compares; without it the object would not be found
    // again for its terrain.
    tag.contourSourceRef = terrainTag.meshRef;
    tag.terrainRef = terrainText;
    return tag.Write(TagKind::ContourLine, objectElement);
}

// Finishes a replacement: the extra parameters of the first old object go into the new one, then
// all the old objects are deleted. The copy has to come first, since it reads the old object from
// the project.
void ContourLineCls::AfterGeneratedObject(bool flag, bool listGiven)
{
    if (!flag) return;
    if (linkedObjects.Count() > 0) {
        OwnedMemo oldMemo;
        OwnedMemo newMemo;
        if (oldMemo.Fetch(linkedObjects[0].header.guid) && newMemo.Fetch(createdObjectGuid)) {
            ContourLineLP oldView;
            ContourLineLP newView;
            oldView.Bind(oldMemo.memo.params);
            newView.Bind(newMemo.memo.params);
            if (CopyContourLineExtraParams(oldView, newView, listGiven ? 1 : 0)) {
                API_Element created;
                std::memset(&created, 0, sizeof created);
                created.header.guid = createdObjectGuid;
                ChangeElementParameters(created, &newMemo.memo);
            }
        }
    }
    DeleteElementList(linkedObjects);
}

void ContourLineCls::FindLinkedObjects(bool* found)
{
    // Starts empty, so that a repeated search does not list the same objects twice.
    linkedObjects.Clear();
    GS::Array<API_Guid> objects;
    // A terrain without its reference cannot own an object; detached
    // objects carry no reference either.
    if (!terrainTag.meshRef.IsNull() && terrainTag.meshRef.Length() > 0 &&
        CollectElementsByType(objects, API_ObjectID, nullptr)) {
        for (UInt32 i = 0; i < objects.GetSize(); ++i) {
            API_Element element;
            std::memset(&element, 0, sizeof element);
            element.header.guid = objects[i];
            if (HostGetElement(&element) != NoError) continue;
            ElementTag tag;
            // Other objects in the project carry no contour tag and are passed over here.
            if (!tag.Read(TagKind::ContourLine, element)) continue;
            if (tag.contourSourceRef.Compare(terrainTag.meshRef, 0, 0, 0) != 0) continue;
            linkedObjects.Insert(element, -1);
        }
    }
    if (found != nullptr) *found = linkedObjects.Count() > 0;
}

// Fills settings from the first linked object, which stands for all of them, or from the stored
// settings when there is none. Both output pointers may be null.
bool ContourLineCls::LoadLinkedSettings(bool* hasContourLine, bool readChoice, Int16* choice)
{
    if (hasContourLine != nullptr) *hasContourLine = false;
    // The value for a terrain without an object: asked for the choice, it answers 1. With a linked
    // object the gradient parameter replaces it below.
    if (choice != nullptr) *choice = readChoice ? 1 : 0;
    if (linkedObjects.Count() == 0) {
        if (gAppData == nullptr) return false;
        CopyContourLineSettings(settings, gAppData->contourLineSettings);
        return true;
    }
    settings.Clear();
    const API_Element& object = linkedObjects[0];
    OwnedMemo memo;
    if (!memo.Fetch(object.header.guid, APIMemoMask_Params)) return false;
    ContourLineLP view;
    view.Bind(memo.memo.params);
    Int16 contourLine = 0;
    if (!view.AccessShort(contourLine, kParamContourLine, 0)) return false;
    if (readChoice) {
        Int16 gradient = 0;
        if (!view.AccessShort(gradient, kParamGradient, 0)) return false;
        if (choice != nullptr) *choice = gradient;
    }
    if (!TransferContourLineSettings(view, settings, 0)) return false;
    // Layer and line type live in the element record, so the parameter transfer above does not
    // bring them.
    settings.layer = object.header.layer;
    settings.lineType = object.object.lineType;
    if (hasContourLine != nullptr) *hasContourLine = contourLine == 1;
    return true;
}

void ContourLineCls::SetLanguageParam()
{
    if (createdObjectGuid == APINULLGuid) return;
    OwnedMemo memo;
    if (!memo.Fetch(createdObjectGuid)) return;
    ContourLineLP view;
    view.Bind(memo.memo.params);
    if (!WriteLanguage(view)) return;
    API_Element created;
    std::memset(&created, 0, sizeof created);
    created.header.guid = createdObjectGuid;
    ChangeElementParameters(created, &memo.memo);
}

// Prepares the class for a terrain's settings. A part that is not found gives 0, like success, but
// leaves the class unfilled.
Int32 ContourLineCls::LoadTerrain(const API_Element& mesh)
{
    if (!FindContourPart(&libPartIndex)) return 0;
    if (!FillTerrainData(mesh, true)) return TQ_ErrObject;
    FindLinkedObjects(nullptr);
    Int16 choice = 0;
    if (!LoadLinkedSettings(&hasContourLineFlag, true, &choice)) return TQ_ErrObject;
    // The loaded value is kept beside the editable one so that UpdateLinkedContourObjects can tell
    // a change: loaded 1 and now 2 means the gradient is written.
    contourChoice = contourChoiceLoaded = choice;
    return 0;
}

// Writes the flagged settings into every linked object, up to the first failure. Both callers run
// it inside an undoable command. Coming from the terrain, contour lines stay on or off as
// hasContourLine says; otherwise they are switched on.
Int32 ContourLineCls::UpdateLinkedObjects(bool hasContourLine, bool fromTerrain, Int16 choice,
                                          bool choiceChanged)
{
    Int16 contourLine = (!fromTerrain || hasContourLine) ? 1 : 0;
    const bool writeChoice = fromTerrain && choiceChanged;
    // With no flag set and no new choice there is nothing to write, and a rebuild is enough.
    if (!AnyFlagSet(changeFlags, kContourLineFieldCount) && !writeChoice) {
        Rebuild(true);
        return 0;
    }
    HostDeselectAll();
    // The host changes the element fields whose mask bytes are set. Layer and line type are
    // assigned to every object below, but reach it only when their flags marked them here.
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (changeFlags[kFlagLayer] != 0)
        std::memset(&mask.header.layer, 0xff, sizeof mask.header.layer);
    if (changeFlags[kFlagLineType] != 0)
        std::memset(&mask.object.lineType, 0xff, sizeof mask.object.lineType);

    Int32 result = 0;
    for (Int32 i = 0; i < linkedObjects.Count() && result == 0; ++i) {
        API_Element object = linkedObjects[i];
        OwnedMemo memo;
        if (!memo.Fetch(object.header.guid)) {
            result = TQ_ErrObject;
            break;
        }
        object.header.layer = settings.layer;
        object.object.lineType = settings.lineType;
        ContourLineLP view;
        view.Bind(memo.memo.params);
        // Holds the object's own settings; the changed fields are merged in and the whole set is
        // written back.
        ContourLineSettings working;
        Int16 gradient = choice;
        bool written = TransferContourLineSettings(view, working, 0);
        if (written) {
            MergeChangedContourSettings(working, settings, changeFlags);
            written = view.AccessShort(contourLine, kParamContourLine, 1) &&
                      (!writeChoice || view.AccessShort(gradient, kParamGradient, 1)) &&
                      TransferContourLineSettings(view, working, 1) && WriteLanguage(view);
        }
        if (!written) {
            result = TQ_ErrObject;
            break;
        }
        GS::Array<API_Guid> guids;
        guids.Push(object.header.guid);
        if (HostChangeElementParameters(guids, &object, &memo.memo, &mask) != NoError)
            result = TQ_ErrObject;
    }
    // Runs after a failure too, since objects earlier in the list may already have been changed.
    Rebuild(true);
    return result;
}

// Needs contourChoice and linkedObjects to be set already, because it neither loads the settings
// nor searches for objects.
Int32 CreateTerrainContourObject(ContourLineCls& contour, const API_Element& mesh)
{
    if (!FindContourPart(&contour.libPartIndex)) return 0;
    if (!contour.FillTerrainData(mesh, true)) return TQ_ErrObject;
    return PlaceTerrainContourObject(contour);
}

Int32 PlaceTerrainContourObject(ContourLineCls& contour)
{
    // A terrain keeps its existing object, and a choice of 0 means that none is wanted.
    if (contour.linkedObjects.Count() > 0 || contour.contourChoice == 0) return 0;
    if (!PlaceTerrainObject(contour, Int32(TagKind::ContourLine), false, ContourPlaceMode::Gradient,
                            contour.contourChoice, nullptr, nullptr))
        return TQ_ErrObject;
    Rebuild(true);
    return 0;
}

Int32 UpdateLinkedContourObjects(ContourLineCls& contour)
{
    if (contour.linkedObjects.Count() == 0) return 0;
    Int32 result = 0;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        // The command itself always reports NoError; a failed update comes back through the
        // captured result.
        result =
            contour.UpdateLinkedObjects(contour.hasContourLineFlag, true, contour.contourChoice,
                                        contour.contourChoice != contour.contourChoiceLoaded);
        return NoError;
    });
    return result;
}

Int32 CreateContourLines(ContourLineCls& contour, const API_Element& terrain)
{
    if (!FindContourPart(&contour.libPartIndex)) return 0;
    if (!contour.FillTerrainData(terrain, true)) return TQ_ErrObject;
    contour.FindLinkedObjects(nullptr);
    bool hasContourLine = false;
    Int16 choice = 0;
    // The choice is not read here and stays 0; the update below passes choiceChanged as false, so
    // it is never written.
    if (!contour.LoadLinkedSettings(&hasContourLine, false, &choice)) return TQ_ErrObject;

    const Int32 linked = contour.linkedObjects.Count();
    if (gAppData != nullptr) {
        gAppData->gEditedElementCount = linked;
        gAppData->selectedObjectCount = linked;
    }
    gSettingsMode = linked == 0 ? SettingsMode::Create : SettingsMode::Edit;
    // The terrain's height range is asked for when there is no object yet, or when the existing
    // one does not show contour lines. A nonzero answer ends the command without an error.
    if (RunContourLineSettingsStep(contour, linked == 0 || !hasContourLine) != 0) return 0;
    // The accepted settings become the starting values for the next terrain without an object.
    if (gAppData != nullptr)
        CopyContourLineSettings(gAppData->contourLineSettings, contour.settings);

    if (linked == 0) {
        if (!PlaceTerrainObject(contour, Int32(TagKind::ContourLine), false,
                                ContourPlaceMode::ContourLine, 0, nullptr, nullptr))
            return TQ_ErrObject;
        Rebuild(false);
        return 0;
    }
    Int32 result = 0;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        result = contour.UpdateLinkedObjects(hasContourLine, false, choice, false);
        return NoError;
    });
    if (result != 0) return TQ_ErrObject;
    if (contour.changeFlags[kFlagStep] != 0) Rebuild(true);
    return 0;
}

void EditContourLineDefaults(ContourLineCls& contour)
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    // The class serves as a working copy; the stored settings change only when the step below
    // answers 0.
    CopyContourLineSettings(contour.settings, gAppData->contourLineSettings);
    if (RunContourLineSettingsStep(contour, false) == 0)
        CopyContourLineSettings(gAppData->contourLineSettings, contour.settings);
}

Int32 RunContourLineSettingsStep(ContourLineCls& contour, bool useRange)
{
    ContourLineDialogData dialog;
    ContourLineSettings edited;
    // The dialog edits a copy, so leaving it without accepting keeps the settings of contour
    // intact.
    CopyContourLineSettings(edited, contour.settings);
    if (RunContourLineSettingsDialog(dialog, &edited, &contour.terrainMinZ, &contour.terrainMaxZ,
                                     useRange ? 1 : 0)) {
        CopyContourLineSettings(contour.settings, edited);
        // UpdateLinkedObjects reads these flags to decide which fields to write.
        TakeChangeFlags(contour.changeFlags, dialog.changed);
        return 0;
    }
    // Not accepted gives 1 when resultFlag is 0. With a nonzero flag the answer is 0, and the
    // caller goes on with its settings and change flags as they were.
    return dialog.header.resultFlag == 0 ? 1 : 0;
}

// Deletes the editable objects in the list that carry a contour tag, after clearing their macro
// name. A null list counts as nothing to do; false is returned when the floor plan cannot be made
// current or a macro name cannot be cleared.
bool CheckNewContourObjects(void*, TQ_List<API_Elem_Head>* list)
{
    if (list == nullptr) return true;
    TQ_List<API_Elem_Head>& heads = *list;
    // Must stay a named local: it keeps the floor plan current through the deletion and switches
    // back on return.
    const FloorPlanDatabase floorPlan;
    if (floorPlan.Failed()) return false;
    GS::Array<API_Guid> copies;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        if (!HostFilterElement(heads[i].guid, API_Filter_Editable)) continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = heads[i].guid;
        if (HostGetElement(&element) != NoError || element.header.type != API_ObjectID) continue;
        ElementTag tag;
        if (!tag.Read(TagKind::ContourLine, element)) continue;
        ContourLineLP view;
        if (!ClearMacroName(view, element)) return false;
        copies.Push(element.header.guid);
    }
    // The GUIDs are gathered first and deleted in one call, so an early return in the loop deletes
    // nothing.
    if (copies.GetSize() > 0) HostDeleteElements(copies);
    return true;
}
