// The tree settings dialogs: "Tree settings" (geometry, styles, materials,
// layer, loading and saving a preset part) and its "2D settings" (the 2D
// symbol, its pens, shadow and text), both on one TreeSettings record.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/TreeSettings.h"

constexpr Int32 kTreeSettingsDialogId = 32564;
constexpr Int32 kTree2DSettingsDialogId = 32565;

struct TreeDialogData {
    DialogDataHeader header;
    TreeSettings* settings = nullptr;
    UInt8 changed[kTreeFieldCount] = {};
    TreeSettings working;
    Int32 trunkPart = -1;
    Int32 leafPart = -1;
};

using Tree2DDialogData = SettingsDialogData<TreeSettings, kTreeFieldCount>;

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed.
bool RunTreeSettingsDialog(TreeDialogData& data, TreeSettings* settings);
// The 2D settings of settings (a working copy); after OK the caller's flags
// take the dialog's and 0 is answered, else 1 with the flags untouched.
Int32 EditTree2DSettings(TreeSettings& settings, UInt8 changed[kTreeFieldCount]);
bool RunTree2DSettingsDialog(Tree2DDialogData& data);
