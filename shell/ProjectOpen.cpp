/*
 * Brings a project's older content up to the present form. OnProjectNewOrOpen rescans the tagged
 * elements, copies the slopes of old road and railway objects into newer parameters, then removes
 * marked slabs and their layer. Each pass gathers its elements first and changes them afterwards
 * inside an undoable host command. Objects are reached through the operator layer, whose flags are
 * changed for the conversion and then restored.
 */
#include "shell/ProjectOpen.h"

#include <cstring>

#include "APIOperations.h"
#include "APIProject.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementCollection.h"
#include "shell/Globals.h"
#include "shell/ToolCommands.h"
#include "terrain/ElementAccess.h"
#include "params/ElementTag.h"
#include "terrain/LayerHelpers.h"

namespace {

// The same positions serve the road and the railway view; the two track entries are used for
// railways only.
constexpr Int32 kInputFill = 18;    // "slope_inc_fill"
constexpr Int32 kInputCut = 19;     // "slope_inc_cut"
constexpr Int32 kUseNewSlope = 69;  // "use_new_slope"
constexpr Int32 kDepthFill = 70;    // "slope_depth_fill"
constexpr Int32 kDepthCut = 71;     // "slope_depth_cut"
constexpr Int32 kTrackCount = 72;   // "et_num_track"
constexpr Int32 kTrackGauge = 73;   // "et_GaugeTrack"
constexpr UInt16 kRead = 0;
constexpr UInt16 kWrite = 1;

constexpr char kLegacySlabMark[] = "LV30 Slab";
constexpr char kLegacyLayerName[] = "Lomvand Hidden";

// The objects of the part whose tag is a road tag (railways of the older
// form carry it too).
TQ_List<API_Element> CollectRoadTagged(Int32 libPartIndex)
{
    TQ_List<API_Element> kept;
    ForEachElementByUserData(
        API_ObjectID,
        [libPartIndex](const API_Element& element, const API_ElementUserData& data) {
            // Both tests are needed: the tag alone would bring railways into the road pass, so the
            // object must also be placed from the part being converted.
            ElementTag tag;
            const bool road = tag.Parse(TagKind::Road, data);
            return road && element.object.libPartIndex == libPartIndex;
        },
        [&kept](const API_Element& element) { kept.Insert(element, -1); });
    return kept;
}

// The slopes of an old-form object go into the newer parameters; the
// railway's tracks keep their values.
template <class View>
void ConvertOldSlopes(const API_Element& object, bool railway)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (HostGetElementMemo(object.header.guid, &memo, APIMemoMask_All) != NoError) return;
    View view;
    view.Bind(memo.params);

    bool written = false;
    Int16 useNewSlope = 0;
    // The flag marks objects already converted. With flag 0, fill 1.5 and cut 2.0, the object ends
    // with flag 1, depth fill 1.5 and depth cut 2.0; on the next run the flag reads 1 and the
    // object is passed over. Each && chain stops at the first access that fails.
    if (view.AccessShort(useNewSlope, kUseNewSlope, kRead) && useNewSlope == 0) {
        double fill = 0.0, cut = 0.0;
        Int16 one = 1;
        bool ok = view.AccessDouble(fill, kInputFill, kRead) &&
                  view.AccessDouble(cut, kInputCut, kRead) &&
                  view.AccessShort(one, kUseNewSlope, kWrite);
        written = ok;
        ok = ok && view.AccessDouble(fill, kDepthFill, kWrite) &&
             view.AccessDouble(cut, kDepthCut, kWrite);
        if (ok && railway) {
            Int16 tracks = 0, gauge = 0;
            ok = view.AccessShort(tracks, kTrackCount, kRead) &&
                 view.AccessShort(tracks, kTrackCount, kWrite) &&
                 view.AccessShort(gauge, kTrackGauge, kRead) &&
                 view.AccessShort(gauge, kTrackGauge, kWrite);
        }
        if (ok) view.SetDoubleByName("language", double(gLanguageIndex + 1));
    }
    // Objects that needed no conversion are not sent back to the host.
    if (written) ChangeElementParameters(object, &memo);
    // The view lets go of the parameters before the memo that holds them is disposed of.
    view.SetUnbound();
    DisposeElementMemo(memo);
}

// The view type supplies the parameter access and the part name selects the objects, so roads and
// railways share one procedure.
template <class View>
void UpdateOldFormObjects(const char* libPartName, bool railway)
{
    Int32 libPartIndex = -1;
    if (!FindLibPartOrAskFolderReAdd(TQ_String(libPartName), &libPartIndex, true, TQ_String(""),
                                     APILib_ObjectID))
        return;
    TQ_List<API_Element> objects = CollectRoadTagged(libPartIndex);
    // Without objects to convert, neither the layer nor the undo history is touched.
    if (objects.Count() == 0) return;

    // The operator layer is opened for the command and given back its flags.
    const Int32 layer = FindOrCreateOperatorLayer(*gOperatorLayerNames, 0);
    LayerFlags saved;
    if (layer != 1) {
        const bool off = false;
        saved = SwapLayerFlags(*gOperatorLayerNames, 0, &off, &off);
    }

    // One undoable command covers the whole list. It answers NoError throughout, so an object
    // whose memo cannot be read is skipped and the rest are still converted.
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        for (Int32 i = 0; i < objects.Count(); ++i) ConvertOldSlopes<View>(objects[i], railway);
        return NoError;
    });

    // Same test as above: saved holds flags only when the swap took place.
    if (layer != 1) SetLayerFlags(*gOperatorLayerNames, 0, saved);
}

}  // namespace

// Runs on project events and again when a closed palette is opened, so every step has to cope with
// a project that is already up to date.
void OnProjectNewOrOpen(AppData& appData)
{
    ScanTaggedElements();
    UpdateRoadObjects(appData);
    UpdateRailwayObjects(appData);
    RemoveLegacySlabs(appData);
}

void UpdateRoadObjects(AppData&)
{
    UpdateOldFormObjects<RoadLP>("LV_ROAD", false);
}

void UpdateRailwayObjects(AppData&)
{
    UpdateOldFormObjects<RailwayLP>("LV_RAILWAY", true);
}

// True also when there was nothing to remove; false when the host refused the command.
bool RemoveLegacySlabs(AppData&)
{
    GS::Array<API_Guid> slabs;
    const TQ_String mark(kLegacySlabMark);
    ForEachElement(API_SlabID, [&](const API_Element& slab) {
        if (GetElementInfoString(slab).Compare(mark) == 0) slabs.Push(slab.header.guid);
    });

    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    // Copying one byte less than the field holds keeps the last zero from the memset, so the name
    // is terminated.
    std::strncpy(layer.header.name, kLegacyLayerName, sizeof layer.header.name - 1);
    // A successful lookup also fills in the layer's index and flags, which the command below
    // relies on.
    const bool layerExists = HostGetAttribute(&layer) == NoError;

    if (slabs.IsEmpty() && !layerExists) return true;
    // All in one step: a refusal leaves the project as it was.
    const GSErrCode err = HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // The host deletes nothing on a hidden or locked layer; the old layer
        // goes anyway, so it is opened for its slabs first.
        constexpr Int32 closed = API_LayerFlag_Hidden | API_LayerFlag_Locked;
        // Clears just the hidden and locked bits, in a copy, and only when there are slabs to
        // delete; a layer without slabs goes straight to its removal.
        if (layerExists && !slabs.IsEmpty() && (layer.header.flags & closed) != 0) {
            API_Attribute opened = layer;
            opened.header.flags &= ~closed;
            if (GSErrCode err = HostModifyAttribute(&opened)) return err;
        }
        // Slabs go before their layer, and an error returned from either deletion ends the
        // command.
        if (!slabs.IsEmpty())
            if (GSErrCode deleted = HostDeleteElements(slabs)) return deleted;
        if (layerExists) {
            GS::Array<Int32> indices;
            indices.Push(layer.header.index);
            if (GSErrCode deleted = HostDeleteAttributes(API_LayerAttrID, indices)) return deleted;
        }
        return NoError;
    });
    return err == NoError;
}
