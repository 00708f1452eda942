// The constraint line tool and the reset of the palette's input readout.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"

class CToolsPlt;

// The tool's copy of the constraint settings with the dialog's change flags.
struct ConstraintToolData {
    ConstraintToolData();
    ~ConstraintToolData();
    ConstraintToolData(const ConstraintToolData&) = delete;
    ConstraintToolData& operator=(const ConstraintToolData&) = delete;

    ConstraintSettings settings;
    unsigned char changeFlags[3];  // pen, line type, layer
};

Int32 CreateConstraint(ConstraintToolData& tool);
Int32 EditSelectedConstraint(ConstraintToolData& tool, TQ_List<API_Element>& selected);

// Empties the palette's readout and, when the palette is visible, cancels
// the host's input.
void ResetInputInfoWindow(CToolsPlt& palette);
