// Camera positions along a path over the terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

// The most steps one path may be divided into.
constexpr Int32 kMaxCameraSteps = 32767;

class CameraCls : public BaseCls {
public:
    CameraCls();
    ~CameraCls() override;

    // 45 for a closed polyline, 46 for one with arcs.
    Int32 CreateAlongPath(const API_Element& polyline, const API_Element& terrain);

    void ComputePathLength();
    // True when cancelled.
    bool ShowSettingsDialog();
    // The step count and the step that divides the path evenly; false, with
    // nothing changed, when the path holds no step or more than
    // kMaxCameraSteps.
    bool AdjustStep();
    void ComputePositions();
    bool DropPositionsOnTerrain();
    void KeepStepPositions();
    bool PlaceCameras();

    double stepDistance;
    double pathLength;
    Int16 stepCount;
    TQ_List<API_Coord3D> positions;
    TQ_List<UInt8> corners;  // 1 for a corner of the path, 0 for a step position
};
