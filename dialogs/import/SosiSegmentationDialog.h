// How finely the SOSI object import divides arcs, circles and Bézier curves.
#pragma once

#include "DG.h"
#include "GSRoot.h"

constexpr Int32 kSosiSegmentationDialogId = 32744;

struct SosiArcSegmentationData {
    UInt16 dialogId = 0;
    Int32 segments = 12;       // along an arc
    double smallRadius = 0.1;  // metres
    Int32 smallSegments = 3;   // along an arc of at most the small radius
    UInt8 useForAll = 0;       // not shown
    UInt8 useForAllShown = 0;
};

// True on OK, with the three values read back.
bool RunSosiArcSegmentationDialog(SosiArcSegmentationData& data);

Int16 SosiArcSegmentationDlgCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                     DGMessageData messageData);
