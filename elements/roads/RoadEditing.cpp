// Editing the defaults and the selected objects of a road.

#include <cstring>

#include "APIOperations.h"
#include "dialogs/settings/DialogFramework.h"
#include "elements/roads/FlaggedFields.h"
#include "elements/roads/RoadCls.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ElementLPs.h"
#include "params/PlacedObjectParams.h"
#include "params/RoadTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/OperatorObjects.h"

namespace {

enum : UInt16 { kFieldLayer = 0, kFieldName = 5, kFieldPen = 12 };

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

bool ChangeDatabase(Int32 windowType)
{
    API_DatabaseInfo database;
    std::memset(&database, 0, sizeof database);
    database.typeID = windowType;
    return HostDatabase(APIDb_ChangeDatabase, &database) == NoError;
}

}  // namespace

void MergeChangedRoadFields(const UInt8* flags, RoadSettings& into, const RoadSettings& from)
{
    CopyFlaggedFields(flags, into, from,
                      {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19});
}

bool ReadFirstRoadSettings(RoadCls& road, const TQ_List<API_Element>& selected)
{
    road.settings.Clear();
    if (selected.Count() == 0) return false;
    const API_Element& first = selected[0];
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    bool read = HostGetElementMemo(first.header.guid, &memo, APIMemoMask_Params) == NoError;
    if (read) {
        RoadLP view;
        view.Bind(memo.params);
        read = TransferRoadSettings(view, road.settings, 0);
        view.SetUnbound();
    }
    DisposeElementMemo(memo);
    if (!read) return false;
    road.settings.layer = first.header.layer;
    road.settings.name = GetElementInfoString(first);
    if (road.settings.name.IsNull()) road.settings.name.AssignAnsi("");
    road.settings.pen3D = first.object.pen;
    return true;
}

bool RewriteSelectedRoads(RoadCls& road, TQ_List<API_Element>& selected)
{
    if (!AnyFlagSet(road.changeFlags, kRoadChangeFlagCount)) return true;
    HostDeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (road.changeFlags[kFieldLayer] != 0)
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    if (road.changeFlags[kFieldPen] != 0)
        std::memset(&mask.object.pen, 0xFF, sizeof mask.object.pen);
    for (Int32 i = 0; i < selected.Count(); ++i) {
        API_Element object = selected[i];
        object.header.layer = road.settings.layer;
        object.object.pen = road.settings.pen3D;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        bool done = GetElementMemo(&memo, object) == NoError;
        if (done) {
            RoadLP view;
            view.Bind(memo.params);
            // Each road keeps its own name unless the dialog changed it.
            if (road.changeFlags[kFieldName] != 0) done = SetMemoInfoText(memo, road.settings.name);
            RoadSettings own;
            done = done && TransferRoadSettings(view, own, 0);
            if (done) {
                MergeChangedRoadFields(road.changeFlags, own, road.settings);
                done = TransferRoadSettings(view, own, 1) &&
                       view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
            }
            view.SetUnbound();
        }
        if (done) {
            GS::Array<API_Guid> one;
            one.Push(object.header.guid);
            done = HostChangeElementParameters(one, &object, &memo, &mask) == NoError;
        }
        DisposeElementMemo(memo);
        if (!done) return false;
        selected[i] = object;
        if (!SyncLinkedResultObjects(object, TagKind::Road, true)) return false;
    }
    return true;
}

void RoadCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    settings = gAppData->roadSettings;
    gSettingsMode = SettingsMode::Default;
    if (ShowSettingsDialog(true, false, false) != 0) return;
    gAppData->roadSettings = settings;
    gAppData->SetObstacleDisplay(settings.obstacleShow2D, settings.obstaclePen,
                                 settings.obstacleLineType);
}

Int32 RoadCls::EditSelected(TQ_List<API_Element>& selected)
{
    const bool started3D = IsCurrentWindow3D();
    HostDeselectAll();
    if (started3D) {
        if (!ChangeDatabase(APIWind_FloorPlan)) return 0;
        HostDeselectAll();
    }
    if (!ReadFirstRoadSettings(*this, selected)) {
        if (started3D) ChangeDatabase(APIWind_3DModel);
        return TQ_ErrObject;
    }
    gSettingsMode = SettingsMode::Edit;
    if (ShowSettingsDialog(false, false, true) != 0) {
        SwitchTo3DAndRebuild(started3D, true, 0);
        return 0;
    }
    bool rewritten = false;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        rewritten = RewriteSelectedRoads(*this, selected);
        return NoError;
    });
    SwitchTo3DAndRebuild(started3D, rewritten, 0);
    return rewritten ? 0 : TQ_ErrObject;
}
