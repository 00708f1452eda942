// The tree settings dialogs: "Tree settings" (geometry, styles, materials,
// layer, loading and saving a preset part) and its "2D settings" (the 2D
// symbol, its pens, shadow and text), both on one TreeSettings record.
#pragma once

#include "DG.h"
#include "dialogs/settings/DialogFramework.h"
#include "foundation/TQ_String.h"

constexpr Int32 kTreeSettingsDialogId = 32564;
constexpr Int32 kTree2DSettingsDialogId = 32565;
constexpr UInt16 kTreeFieldCount = 33;

// The dialog's bounds of the branch counts, which the generator is held to.
constexpr Int32 kTreeMinBranches = 3;
constexpr Int32 kTreeMaxBranches = 9;
constexpr Int32 kTreeMinLevels = 1;
constexpr Int32 kTreeMaxLevels = 5;

// Angles in degrees; the tree objects hold them in radians. The pairs 0/1,
// 2/3, 9/13, 10/14, 11/15, 12/16 and 19/20 hold one value shown by two
// items; only the first of each pair reaches an object.
struct TreeSettings {
    Int32 branches = 0;            // 0
    Int32 branches2 = 0;           // 1
    Int32 levels = 0;              // 2, the complexity
    Int32 levels2 = 0;             // 3
    Int32 trunkMaterial = 0;       // 4
    Int32 leafMaterial = 0;        // 5
    Int32 doubled = 0;             // 6
    Int32 layer = 0;               // 7
    Int32 symbolType = 0;          // 8
    Int32 crownPen = 0;            // 9
    Int32 borderPen = 0;           // 10
    Int32 shadowPen = 0;           // 11
    Int32 shadowPen2 = 0;          // 12
    Int32 crownPen2 = 0;           // 13
    Int32 borderPen2 = 0;          // 14
    Int32 shadowPenCopy = 0;       // 15
    Int32 shadowPen2Copy = 0;      // 16
    Int32 sun = 0;                 // 17
    Int32 showText = 0;            // 18
    Int32 textPen = 0;             // 19
    Int32 textPen2 = 0;            // 20
    Int32 resolution = 0;          // 21
    Int16 trunkStyle = 0;          // 22: 1-3, 4 custom
    Int16 leafStyle = 0;           // 23: 0-3, -1 custom
    double height = 0.0;           // 24
    double branchAngle = 0.0;      // 25
    double trunkDiameter = 0.0;    // 26
    double shadowDirection = 0.0;  // 27
    double textSize = 0.0;         // 28
    TQ_String text;                // 29
    TQ_String font;                // 30
    TQ_String customTrunk;         // 31
    TQ_String customLeaf;          // 32
};

// Copies every field; answers a copy of the result.
TreeSettings AssignTreeSettings(TreeSettings& destination, const TreeSettings& source);

struct TreeDialogData {
    DialogDataHeader header;
    TreeSettings* settings = nullptr;
    UInt8 changed[kTreeFieldCount] = {};
    TreeSettings working;
    Int32 trunkPart = -1;
    Int32 leafPart = -1;
};

struct Tree2DDialogData {
    DialogDataHeader header;
    TreeSettings* settings = nullptr;
    UInt8 changed[kTreeFieldCount] = {};
    TreeSettings working;
};

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed.
bool RunTreeSettingsDialog(TreeDialogData& data, TreeSettings* settings);
// The 2D settings of settings (a working copy); after OK the caller's flags
// take the dialog's and 0 is answered, else 1 with the flags untouched.
Int32 EditTree2DSettings(TreeSettings& settings, UInt8 changed[kTreeFieldCount]);
bool RunTree2DSettingsDialog(Tree2DDialogData& data);

Int16 TreeSettingsDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                 DGMessageData messageData);
Int16 Tree2DSettingsDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                   DGMessageData messageData);
