// Buildings from one or several fills.
//
// A building is one "LV_BUILDING" object per fill: the fill's outline is its
// footprint (outer contour first, holes after it, each contour's last point
// tagged -1), the terrain under the outer contour gives its lowest ground
// point, and its top stands the height the user gives above that point.
// The object is tagged as a building and linked to the terrain, which cuts
// it ('SSUD').
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

// The part's index once looked up; -1 before.
extern Int32 gBuildingLibPartIndex;

constexpr UInt16 kBuildingChangeFlagCount = BuildingSettings::kFieldCount;

class BuildingCls : public BaseCls {
public:
    BuildingCls();
    ~BuildingCls() override;

    Int32 CreateFromFill(const API_Elem_Head& fillHead, const API_Element& terrain);
    Int32 CreateFromFills(TQ_List<API_Element>& fills, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();

    // The building dialog on the settings: 0 when confirmed (the settings
    // and change flags are taken over), 1 when cancelled. The heights may be
    // null.
    Int32 RunSettingsDialog(const double* lowest, const double* range, bool defaults, bool editing,
                            bool several, bool noTerrainData);
    // The terrain's heights under the footprint: with outerOnly only the
    // outer contour's points take them, the holes keep theirs.
    bool ComputeFootprintHeights(bool outerOnly);
    // Lowest, highest and their difference over the outer contour.
    void ComputeHeightRange();
    // Places, tags and links one building from the footprint read; with an
    // existing record that record is placed as it is. A building that is
    // created but cannot be tagged or linked is deleted again.
    bool PlaceBuildingObject(const API_Element* existing);
    // The settings of the first listed building; its footprint's heights
    // only when it is the one listed and is linked to a terrain.
    bool ReadSelectedSettings(const TQ_List<API_Element>& selected);
    // Writes the changed fields (by the change flags) into every listed
    // building; the first failure stops.
    bool ApplySettingsToSelected(TQ_List<API_Element>& selected);

    BuildingSettings settings;
    UInt8 changeFlags[kBuildingChangeFlagCount];
    double lowestHeight;
    double highestHeight;
    double heightRange;
    bool noTerrainData;  // several buildings edited, or one without a terrain
};

Int32 RegenerateBuildingObject(BuildingCls& building, const API_Element& buildingObject);

// The buildings' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshBuildingsOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
