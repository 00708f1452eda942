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
    unsigned char changeFlags[6];
    double lastX;
    double lastY;
    double lastZ;
};

Int32 PlacePointsLoop(PointToolData& tool);
Int32 EditSelectedPoints(PointToolData& tool, TQ_List<API_Element>& selected);
