// Road cross-sections: section objects of "LV_ROAD" whose "sezione" is on.
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class SectionCls : public BaseCls {
public:
    SectionCls();
    ~SectionCls() override;

    Int32 CreateForRoad(const API_Element& roadObject);
    Int32 EditSelected(TQ_List<API_Element>& sections);
    void EditDefaultSettings();
    // Re-reads the section's road and updates the section object.
    Int32 SyncWithRoad(const API_Element& sectionObject);
};

// Keep only the road sections among the elements; roadLibPartIndex is the
// index of "LV_ROAD".
bool FilterRoadSections(TQ_List<API_Element>& elements, Int32 roadLibPartIndex);
bool FilterRoadSectionGuids(GS::Array<API_Guid>& guids, Int32 roadLibPartIndex);
bool IsRoadSection(const API_Element& element, Int32 roadLibPartIndex);

// The road cross-sections' hook in the notification chain; false ends the
// chain of the batch.
bool HandleRoadSectionNotification(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
