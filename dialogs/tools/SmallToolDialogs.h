// Small modal dialogs of the tools: the camera distance, the update prompt,
// the mesh conversion offer, the curve segmentation and the settings
// capture.
#pragma once

#include "GSRoot.h"
#include "dialogs/framework/DialogFramework.h"

constexpr Int32 kCameraSettingsDialogId = 32558;
constexpr Int32 kUpdateProjectDialogId = 32574;
constexpr Int32 kMeshConversionDialogId = 32527;
constexpr Int32 kCurveSegmentationDialogId = 32536;
constexpr Int32 kCaptureSettingsDialogId = 32557;

// The shortest camera distance the distance edit accepts.
constexpr double kCameraMinimumDistance = 0.1;
// The shortest segment length the curve segmentation accepts.
constexpr double kMinimumSegmentLength = 0.001;

struct CameraDialogData {
    DialogDataHeader header;
    double distance = 0;  // metres between camera positions
    double maximum = 0;   // the largest distance allowed, the path length
};

// Edits data.distance, at most *maximum (the path length), never below the
// edit's minimum: a path shorter than that still offers the minimum. A
// distance above the maximum is cut to it before the dialog opens. True for OK.
bool RunCameraSettingsDialog(CameraDialogData& data, const double* maximum);

struct UpdateProjectDialogData {
    DialogDataHeader header;
    UInt8 dontAskAgain = 0;  // 1: the user ticked "Don't show this dialog again"
};

// "We are going to apply an update to project. Continue?": true for Yes.
// The box is stored into data with Yes and with No.
bool RunUpdateProjectDialog(UpdateProjectDialogData& data);

struct MeshConversionDialogData {
    UInt16 dialogId = 0;
    UInt8 otherWording = 0;  // not 0: the second and third lines of the other wording
};

// The offer to take a plain mesh over as the terrain; true for "Convert".
bool RunMeshConversionDialog(MeshConversionDialogData& data);

// How arcs are cut into chords.
struct CurveSegmentationSettings {
    UInt8 segmentsAlongArc = 1;  // 1: a fixed number per arc, 0: chords of a fixed length
    double segmentLength = 1.0;  // metres
    Int32 segmentsPerArc = 36;
};

struct CurveSegmentationDialogData {
    DialogDataHeader header;
    CurveSegmentationSettings* settings = nullptr;
};

// Edits *settings; OK stores the rule and both values, whichever rule is
// chosen. True for OK.
bool RunCurveSegmentationDialog(CurveSegmentationDialogData& data,
                                CurveSegmentationSettings* settings);

// "Capture settings" saves the settings of every kind as the defaults,
// "Restore settings" reloads them; either closes the dialog.
bool RunCaptureSettingsDialog(DialogDataHeader& data);
