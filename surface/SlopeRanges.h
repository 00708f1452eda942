// Slope ranges: the slope analysis object placed on a terrain. It receives
// the terrain's faces and their slopes once, when it is placed; editing
// changes only its settings.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

class SlopeRangeCls : public BaseCls {
public:
    SlopeRangeCls();
    ~SlopeRangeCls() override;

    SlopeRangeSettings settings;
    UInt8 changeFlags[SlopeRangeSettings::kFieldCount];  // one per field id, set by the dialog
};

// The index of "LV_SLOPE_RANGE" as last looked up.
extern Int32 gSlopeRangeLibIndex;

// One slope-range object per terrain mesh of the list, after the settings
// dialog: 0, 42 (the floor plan cannot be made current) or 43 (an object
// cannot be placed; those placed before stay).
Int32 CreateSlopeRange(SlopeRangeCls& slope, TQ_List<API_Element>& terrains);
// Every object of the list takes the fields the user changed, the first
// object's settings shown: 0, 42 or 43.
Int32 EditSelectedSlopeRanges(SlopeRangeCls& slope, TQ_List<API_Element>& objects);
void EditSlopeRangeDefaults(SlopeRangeCls& slope);

// Steps.
bool PlaceSlopeRangeObject(SlopeRangeCls& slope, const API_Element& terrain);
// 0 confirmed (settings and change flags taken), 1 cancelled.
Int32 RunSlopeRangeSettingsStep(SlopeRangeCls& slope);
// The settings of the first object, with its layer.
bool ReadSlopeRangeSettings(SlopeRangeCls& slope, TQ_List<API_Element>& objects);
bool UpdateSlopeRangeObjects(SlopeRangeCls& slope, TQ_List<API_Element>& objects);
// Copies into target each field of source whose flag is set; flag 23 (the
// layer) is left to the element's record.
void MergeChangedSlopeRangeSettings(const UInt8 (&flags)[SlopeRangeSettings::kFieldCount],
                                    SlopeRangeSettings& target, const SlopeRangeSettings& source);
