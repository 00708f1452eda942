/*
 * Places, edits and sets defaults for library objects that show the slopes of terrains. Creation
 * takes the stored defaults through the settings dialog, then fills one object per terrain with
 * those settings and the face data of its 3D model. Editing reads the first selected object, shows
 * the same dialog and writes only the changed fields to every selected object. Settings and change
 * flags travel in the SlopeRangeCls, and the mode is set before the dialog opens. The library part
 * must be located before an object is placed.
 */
#include "surface/SlopeRanges.h"

#include <cstring>

#include "APIOperations.h"
#include "dialogs/settings/SlopeAnalysisDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/SurfaceTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/Model3D.h"

// Filled by the part lookup in CreateSlopeRange and read by PlaceSlopeRangeObject; -1 until then.
Int32 gSlopeRangeLibIndex = -1;

namespace {

constexpr UInt16 kWrite = 1;
constexpr UInt16 kRead = 0;

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

// The defaults of the slope-range tool in the application data.
SlopeRangeSettings* Defaults()
{
    return gAppData != nullptr ? &gAppData->slopeRangeSettings : nullptr;
}

// Without application data the settings keep the values they came with.
void LoadDefaults(SlopeRangeSettings& settings)
{
    if (const SlopeRangeSettings* defaults = Defaults()) settings = *defaults;
}

void StoreSlopeRangeDefaults(const SlopeRangeSettings& settings)
{
    if (SlopeRangeSettings* defaults = Defaults()) *defaults = settings;
}

// Disposes of the memo and answers result.
bool DisposeMemoWithResult(API_ElementMemo& memo, bool result)
{
    DisposeElementMemo(memo);
    return result;
}

// Stops at the first transfer that fails, so a false answer can leave the parameters partly
// filled; the caller then drops the memo.
bool WriteFaceData(SlopeRangeLP& view, ElementBody3D& model)
{
    return TransferSlopeRangeMask(view, model.polygons) &&
           TransferSlopeRangeIndices(view, model.polygonPointCounts) &&
           TransferSlopeRangeSlopes(view, model.slopes);
}

}  // namespace

// Flags start at zero, so an update before any confirmed dialog changes nothing.
SlopeRangeCls::SlopeRangeCls() : changeFlags{} {}
SlopeRangeCls::~SlopeRangeCls() = default;

bool PlaceSlopeRangeObject(SlopeRangeCls& slope, const API_Element& terrain)
{
    API_Element object;
    std::memset(static_cast<void*>(&object), 0, sizeof object);
    object.header.type = API_ObjectID;
    object.header.variation = 0;
    API_ElementMemo memo;
    std::memset(static_cast<void*>(&memo), 0, sizeof memo);
    if (HostGetElementDefaults(&object, &memo) != NoError) return false;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(gSlopeRangeLibIndex, &params, nullptr, nullptr, nullptr))
        return DisposeMemoWithResult(memo, false);
    // The part's defaults take the place of the tool's parameters; the memo
    // owns them from here on.
    if (memo.params != nullptr) HostDisposeLibPartParams(&memo.params);
    memo.params = params;

    object.header.layer = slope.settings.layer;
    object.object.libPartIndex = gSlopeRangeLibIndex;
    object.object.level = 0.0;
    object.object.sizeA = 1.0;
    object.object.sizeB = 1.0;

    ElementBody3D model;
    if (!model.ReadTerrainModel(terrain)) return DisposeMemoWithResult(memo, false);
    // Needs the model just read, and must precede WriteFaceData, which passes the slopes on.
    model.ComputeFaceSlopes();

    SlopeRangeLP view;
    // The view is bound to the memo's parameters, so whatever is transferred through it reaches
    // the host with the memo.
    view.Bind(memo.params);
    if (!TransferSlopeRangeSettings(view, slope.settings, kWrite) || !WriteFaceData(view, model))
        return DisposeMemoWithResult(memo, false);
    model.Clear();

    // The own-creation mark is raised before the host makes the element; the tag can only follow
    // afterwards, on the created object. If writing the tag fails, the answer is false although
    // the object exists.
    gOwnElementCreation = true;
    if (CreateElementAndSelect(&object, &memo, false) != NoError)
        return DisposeMemoWithResult(memo, false);
    RegisterCreatedElement(object);
    ElementTag tag;
    tag.Clear();
    return DisposeMemoWithResult(memo, tag.Write(TagKind::SlopeRange, object));
}

// The dialog edits a copy, so the class's settings and change flags are replaced only when it
// answers true. 0 means go on, 1 cancelled.
Int32 RunSlopeRangeSettingsStep(SlopeRangeCls& slope)
{
    SlopeAnalysisDialogData data;
    data.working.Clear();
    SlopeRangeSettings edited = slope.settings;
    if (!RunSlopeAnalysisDialog(data, &edited)) return data.header.resultFlag == 0 ? 1 : 0;
    slope.settings = edited;
    TakeChangeFlags(slope.changeFlags, data.changed);
    return 0;
}

Int32 CreateSlopeRange(SlopeRangeCls& slope, TQ_List<API_Element>& terrains)
{
    HostDeselectAll();
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    // A part that is not found ends the command with 0, as a cancelled dialog does; neither is
    // reported as an error.
    if (!FindLibPartOrAskFolder(TQ_String("LV_SLOPE_RANGE"), &gSlopeRangeLibIndex, true,
                                TQ_String(""), APILib_ObjectID))
        return 0;
    gSettingsMode = SettingsMode::Create;
    LoadDefaults(slope.settings);
    if (RunSlopeRangeSettingsStep(slope) != 0) return 0;
    // Stored before anything is placed, so the confirmed values become the defaults even if a
    // placement fails.
    StoreSlopeRangeDefaults(slope.settings);

    Int32 result = 0;
    // The objects placed before a failure stay in the step.
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        for (Int32 i = 0; i < terrains.Count(); ++i) {
            if (!PlaceSlopeRangeObject(slope, terrains[i])) {
                result = TQ_ErrObject;
                break;
            }
        }
        return NoError;
    });
    return result;
}

// The first object speaks for the whole selection. The settings are cleared beforehand, so after a
// failure they no longer hold earlier values.
bool ReadSlopeRangeSettings(SlopeRangeCls& slope, TQ_List<API_Element>& objects)
{
    slope.settings.Clear();
    if (objects.Count() < 1) return false;
    API_ElementMemo memo;
    std::memset(static_cast<void*>(&memo), 0, sizeof memo);
    if (HostGetElementMemo(objects[0].header.guid, &memo, APIMemoMask_Params) != NoError)
        return DisposeMemoWithResult(memo, false);
    SlopeRangeLP view;
    view.Bind(memo.params);
    const bool read = TransferSlopeRangeSettings(view, slope.settings, kRead);
    // The layer belongs to the element's header and not to its parameters, so it is fetched
    // separately.
    if (read) slope.settings.layer = objects[0].header.layer;
    return DisposeMemoWithResult(memo, read);
}

// The flags are indexed by field id. If only the raise is flagged, two objects with fonts 3 and 5
// take the new raise and keep their own fonts.
void MergeChangedSlopeRangeSettings(const UInt8 (&flags)[SlopeRangeSettings::kFieldCount],
                                    SlopeRangeSettings& target, const SlopeRangeSettings& source)
{
    for (UInt16 id = 0; id < kSlopeRangeFieldCount; ++id) {
        if (flags[id] == 0) continue;
        using S = SlopeRangeSettings;
        switch (id) {
            case S::kRaise:
                target.raise = source.raise;
                break;
            case S::kTextA:
                target.textA = source.textA;
                break;
            case S::kTextB:
                target.textB = source.textB;
                break;
            case S::kTextC:
                target.textC = source.textC;
                break;
            case S::kFont:
                target.font = source.font;
                break;
            case S::kTextSize:
                target.textSize = source.textSize;
                break;
            // Applied through the element header and its mask in UpdateSlopeRangeObjects, not
            // through the parameters.
            case S::kLayer:
                break;
            default:
                target.SetShort(id, Int16(source.GetShort(id)));
                break;
        }
    }
}

bool UpdateSlopeRangeObjects(SlopeRangeCls& slope, TQ_List<API_Element>& objects)
{
    bool any = false;
    for (unsigned char flag : slope.changeFlags) any = any || flag != 0;
    if (!any) return true;
    HostDeselectAll();
    API_Element mask;
    std::memset(static_cast<void*>(&mask), 0, sizeof mask);
    // Without this mark the host ignores the layer written into each header below, and the objects
    // stay on their own layers.
    if (slope.changeFlags[SlopeRangeSettings::kLayer] != 0) mask.header.layer = 1;

    for (Int32 i = 0; i < objects.Count(); ++i) {
        API_Element object = objects[i];
        object.header.layer = slope.settings.layer;
        API_ElementMemo memo;
        std::memset(static_cast<void*>(&memo), 0, sizeof memo);
        if (HostGetElementMemo(object.header.guid, &memo, kPlacedObjectMemoMask) != NoError)
            return DisposeMemoWithResult(memo, false);
        SlopeRangeLP view;
        view.Bind(memo.params);
        SlopeRangeSettings own;
        // Each object's own values are read, merged with the flagged fields and written back
        // whole, so differences between the objects survive the edit.
        if (!TransferSlopeRangeSettings(view, own, kRead))
            return DisposeMemoWithResult(memo, false);
        MergeChangedSlopeRangeSettings(slope.changeFlags, own, slope.settings);
        if (!TransferSlopeRangeSettings(view, own, kWrite))
            return DisposeMemoWithResult(memo, false);
        GS::Array<API_Guid> guids;
        guids.Push(object.header.guid);
        // A failure ends the loop at this object; those before it have already been changed.
        if (HostChangeElementParameters(guids, &object, &memo, &mask) != NoError)
            return DisposeMemoWithResult(memo, false);
        DisposeElementMemo(memo);
    }
    return true;
}

Int32 EditSelectedSlopeRanges(SlopeRangeCls& slope, TQ_List<API_Element>& objects)
{
    const bool was3D = IsCurrentWindow3D();
    // Without the floor plan's database the objects cannot be changed.
    if (was3D && MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return TQ_ErrDatabase;
    gSettingsMode = SettingsMode::Edit;
    // Stays an error when the settings cannot be read or an update fails; a cancelled dialog turns
    // it into 0.
    Int32 result = TQ_ErrObject;
    // The dialog is shown inside the step, so that its changes and the
    // objects' are undone together.
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        if (!ReadSlopeRangeSettings(slope, objects)) return NoError;
        if (RunSlopeRangeSettingsStep(slope) != 0) {
            result = 0;
            return NoError;
        }
        if (UpdateSlopeRangeObjects(slope, objects)) result = 0;
        return NoError;
    });
    // Runs after a failure or a cancel as well, so the user gets back the 3D window the command
    // started from.
    if (was3D) SwitchTo3DAndRebuild(true, result == 0, 0);
    return result;
}

// Touches no element: the confirmed settings only replace the stored defaults, and a cancel leaves
// those as they were.
void EditSlopeRangeDefaults(SlopeRangeCls& slope)
{
    gSettingsMode = SettingsMode::Default;
    LoadDefaults(slope.settings);
    if (RunSlopeRangeSettingsStep(slope) == 0) StoreSlopeRangeDefaults(slope.settings);
}
