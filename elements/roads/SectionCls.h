// Road cross-sections: section objects of "LV_ROAD" whose "sezione" is on.
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

constexpr UInt16 kSectionChangeFlagCount = SectionSettings::kFieldCount;

// The road the next placed cross-section belongs to: the road's result
// object, from the moment the command prepared the object tool.
extern API_Guid gLastRoadSectionGuid;

class SectionCls : public BaseCls {
public:
    SectionCls();
    ~SectionCls() override;

    Int32 CreateForRoad(const API_Element& roadObject);
    Int32 EditSelected(TQ_List<API_Element>& sections);
    void EditDefaultSettings();
    // Pushes the heights edited in the cross-section into its road and
    // regenerates the road. A cross-section whose road cannot be told is
    // kept and reported (43).
    Int32 SyncWithRoad(const API_Element& sectionObject);

    // The cross section dialog on the settings: 0 when confirmed (the
    // settings and change flags are taken over), 1 when cancelled.
    Int32 ShowSettingsDialog();

    SectionSettings settings;
    UInt8 changeFlags[kSectionChangeFlagCount];
};

// The settings of the first cross-section: its parameters and layer.
bool ReadFirstSectionSettings(SectionCls& section, const TQ_List<API_Element>& selected);
// Writes the changed fields into every cross-section; nothing at all when
// no field changed.
bool RewriteSelectedSections(SectionCls& section, TQ_List<API_Element>& selected);
void MergeChangedSectionFields(const UInt8* flags, SectionSettings& into,
                               const SectionSettings& from);

// The road of a cross-section from its tag; the null GUID when the text is
// no GUID. False when the tag cannot be read.
bool ReadSectionRoadGuid(const API_Guid& section, API_Guid& roadGuid);
// Tags the new cross-sections among the heads with gLastRoadSectionGuid;
// those that carry a tag already keep their road.
bool TagNewRoadSections(void* context, TQ_List<API_Elem_Head>* heads);

// Keep only the road sections among the elements; roadLibPartIndex is the
// index of "LV_ROAD".
bool FilterRoadSections(TQ_List<API_Element>& elements, Int32 roadLibPartIndex);
bool FilterRoadSectionGuids(GS::Array<API_Guid>& guids, Int32 roadLibPartIndex);
bool IsRoadSection(const API_Element& element, Int32 roadLibPartIndex);

// The road cross-sections' hook in the notification chain; false ends the
// chain of the batch.
bool HandleRoadSectionNotification(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
