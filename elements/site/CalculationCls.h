// Cut and fill volumes of a terrain's operator objects.
//
// The host does the solid geometry; the volumes are measured by difference
// on a temporary copy of the terrain that takes all of the terrain's links
// in the order they were made, then loses them again newest first, its
// volume read after each removal. A plateau's cut and fill links, made one
// after the other from one part with different operations, are measured as
// one row.
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "params/ArrayTransfers.h"
#include "terrain/BaseCls.h"

// One element linked to the terrain.
struct CalculationData {
    API_Guid guid;
    Int32 linkTime;
    UInt32 linkSubTime;
    UInt32 operation;
    UInt32 flags;
    API_Element element;  // the matching operator object; zeroed when none
    TQ_String operatorName;
    // 0 no operator object, 1 plateau, 2 road, 3 sidewalk, 4 railway, 5 ditch
    Int16 source;
};

class CalculationCls : public BaseCls {
public:
    CalculationCls();
    ~CalculationCls() override;

    // 0, 41 or 42. On 0 the volumes hold the rows for the contour-lines
    // object's table.
    Int32 CalculateVolumes(const API_Element& terrain);

    // The steps, each false when it failed.
    bool RemoveStaleLinks();
    bool CollectLinkRecords();
    void SortByLinkTime();
    bool CopyTerrainWithLinks(bool& copyCreated);
    bool MeasureVolumes();
    // The copy's volume; 0 when the host cannot tell.
    double GetCopyVolume() const;

    GS::Array<API_Guid> linked;
    TQ_List<CalculationData> rows;
    TQ_List<CalculationVolume> volumes;
    API_Element copy;
    // The collected operator objects by source (index source - 1).
    TQ_List<API_Element> operatorObjects[5];
};
