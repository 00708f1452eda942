// Small modal dialogs of the tools: the update prompt and the settings
// capture.
#pragma once

#include "GSRoot.h"
#include "dialogs/settings/DialogFramework.h"

struct UpdateProjectDialogData {
    DialogDataHeader header;
    UInt8 dontAskAgain = 0;  // 1: the user ticked "Don't show this dialog again"
};

// "We are going to apply an update to project. Continue?": true for Yes.
// The box is stored into data with Yes and with No.
bool RunUpdateProjectDialog(UpdateProjectDialogData& data);

// "Capture settings" saves the settings of every kind as the defaults,
// "Restore settings" reloads them; either closes the dialog.
bool RunCaptureSettingsDialog(DialogDataHeader& data);
