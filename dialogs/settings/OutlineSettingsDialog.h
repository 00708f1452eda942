// The settings dialog of the terrain outline: search type, corridor and
// angle, 2D pen, layer and ID text.
#pragma once

#include "DG.h"
#include "dialogs/settings/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr UInt16 kOutlineFieldCount = 7;

struct OutlineDialogData {
    DialogDataHeader header;
    UInt8 lockFlag = 0;     // with the choice flag clear: corridor and angle disabled
    UInt8 choiceFlag = 0;   // the search type may be chosen
    UInt8 searchType = 1;   // 1 polygonal, 0 rectangular
    double corridor = 0.0;  // the full corridor width, shown and read back as typed
    double angle = 0.0;     // radians when the dialog opens, degrees after the read-back
    OutlineSettings* settings = nullptr;
    UInt8 changed[kOutlineFieldCount] = {};
    OutlineSettings working;
};

// True when OK closed the dialog; the caller then takes the search type, the
// corridor and the angle (degrees) out of data.
bool RunOutlineSettingsDialog(OutlineDialogData& data, UInt8 choiceFlag, UInt8 lockFlag,
                              OutlineSettings* settings, const double* corridor,
                              const double* angle, UInt8 searchType);
