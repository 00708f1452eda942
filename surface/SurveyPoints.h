// The survey point tool: placing points by input and editing selected ones.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"

struct PointToolData {
    PointToolData();
    ~PointToolData();
    PointToolData(const PointToolData&) = delete;
    PointToolData& operator=(const PointToolData&) = delete;

    PointSettings settings;
    // pen, layer, code, number, comment, elevation
    UInt8 changeFlags[PointSettings::kFieldCount];
    double lastX;
    double lastY;
    double lastZ;
};

Int32 PlacePointsLoop(PointToolData& tool);
Int32 EditSelectedPoints(PointToolData& tool, TQ_List<API_Element>& selected);

// Keeps the survey consistent after the user's operations: copies are
// renumbered (or deleted when they land on a point), points moved onto
// another are put back, moved points drag the constraint ends that sat on
// them, and deletions remove the constraint lines that lost an end. False
// ends the notification chain of the batch.
bool PointNotifyHandler(void* context, Int32 eventCode, TQ_List<API_Elem_Head>* heads,
                        TQ_List<API_Element>* before);
