// Editing the defaults and the selected objects of a road.

#include <cstring>

#include "APIOperations.h"
#include "dialogs/framework/DialogFramework.h"
#include "elements/roads/LinearElements.h"
#include "elements/roads/RoadCls.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ElementLPs.h"
#include "params/FlaggedFields.h"
#include "params/PlacedObjectParams.h"
#include "params/RoadTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/OperatorObjects.h"

// Carries road settings between the dialog, the program's defaults and the selected objects.
// EditSelected hands three steps to EditSelectedRoadObjects: reading the first road, showing the
// dialog and writing back. The change flags join the last two steps: the write back reads each
// road's own settings, lays only the flagged fields over them with MergeChangedRoadFields and
// stores the result, so roads with differing values keep what the user did not touch.
void MergeChangedRoadFields(const UInt8* flags, RoadSettings& into, const RoadSettings& from)
{
    using R = RoadSettings;
    CopyFlaggedFields(
        flags, into, from,
        {R::kLeftCutAngle, R::kRightCutAngle, R::kLeftFillAngle, R::kRightFillAngle,
         R::kSurfaceMaterial, R::kFillMaterial, R::kCutMaterial, R::kResolution, R::kShow2D,
         R::kPen2D, R::kObstacleShow2D, R::kObstaclePen, R::kObstacleLineType, R::kCutDepth,
         R::kFillDepth, R::kCutExtension, R::kFillExtension});
}

bool ReadFirstRoadSettings(RoadCls& road, const TQ_List<API_Element>& selected)
{
    // Cleared first so that no value from an earlier use of this object survives a partial read.
    road.settings.Clear();
    const bool read = ReadFirstObjectParams(selected, [&](API_AddParType** params) {
        RoadLP view;
        view.Bind(params);
        const bool done = TransferRoadSettings(view, road.settings, 0);
        view.SetUnbound();
        return done;
    });
    if (!read) return false;
    const API_Element& first = selected[0];
    road.settings.layer = first.header.layer;
    road.settings.name = GetElementInfoString(first);
    road.settings.pen3D = first.object.pen;
    return true;
}

bool RewriteSelectedRoads(RoadCls& road, TQ_List<API_Element>& selected)
{
    if (!AnyFlagSet(road.changeFlags, kRoadChangeFlagCount)) return true;
    HostDeselectAll();
    // Only a flagged layer or pen enters the mask; when just a cut angle changed, neither is
    // marked for change.
    const API_Element mask = LayerPenMask(road.changeFlags[RoadSettings::kLayer] != 0,
                                          road.changeFlags[RoadSettings::kPen3D] != 0);
    const TagKind sync = TagKind::Road;
    return RewriteSelectedMemos(
        selected, mask, road.settings.layer, &road.settings.pen3D,
        [&](API_ElementMemo& memo) {
            RoadLP view;
            view.Bind(memo.params);
            bool done = true;
            // Each road keeps its own name unless the dialog changed it.
            if (road.changeFlags[RoadSettings::kName] != 0)
                done = SetMemoInfoText(memo, road.settings.name);
            // own starts as this road's stored values and is written back whole after the merge.
            // Writing road.settings directly would give every road the first road's values in the
            // unflagged fields too.
            RoadSettings own;
            done = done && TransferRoadSettings(view, own, 0);
            if (done) {
                MergeChangedRoadFields(road.changeFlags, own, road.settings);
                done = TransferRoadSettings(view, own, 1) &&
                       view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
            }
            // Released on failure as well, before the memo goes back to the caller.
            view.SetUnbound();
            return done;
        },
        &sync);
}

void RoadCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    // The dialog works on a copy; cancelling returns before the copy is stored, which leaves the
    // defaults as they were.
    settings = gAppData->roadSettings;
    gSettingsMode = SettingsMode::Default;
    if (ShowSettingsDialog(true, false, false) != 0) return;
    gAppData->roadSettings = settings;
    gAppData->SetObstacleDisplay(settings.obstacleShow2D, settings.obstaclePen,
                                 settings.obstacleLineType);
}

Int32 RoadCls::EditSelected(TQ_List<API_Element>& selected)
{
    // The dialog answers 0 for confirmed, so the comparison turns that into the true the caller
    // expects.
    return EditSelectedRoadObjects([&] { return ReadFirstRoadSettings(*this, selected); },
                                   [&] { return ShowSettingsDialog(false, false, true) == 0; },
                                   [&] { return RewriteSelectedRoads(*this, selected); });
}
