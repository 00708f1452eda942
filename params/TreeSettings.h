// The tree settings: what the tree tool places, its dialogs edit and a preset
// tree part holds.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"

// The bounds of the branch counts the dialog offers and the generator is
// held to.
constexpr Int32 kTreeMinBranches = 3;
constexpr Int32 kTreeMaxBranches = 9;
constexpr Int32 kTreeMinLevels = 1;
constexpr Int32 kTreeMaxLevels = 5;

// Angles in degrees; the tree objects hold them in radians. The pairs 0/1,
// 2/3, 9/13, 10/14, 11/15, 12/16 and 19/20 hold one value shown by two
// items; only the first of each pair reaches an object.
struct TreeSettings {
    // The fields by number, as the dialogs' change flags and the tree
    // parameters' table reach them.
    enum FieldId : UInt16 {
        kBranches = 0,
        kBranches2 = 1,
        kLevels = 2,
        kLevels2 = 3,
        kTrunkMaterial = 4,
        kLeafMaterial = 5,
        kDoubled = 6,
        kLayer = 7,
        kSymbolType = 8,
        kCrownPen = 9,
        kBorderPen = 10,
        kShadowPen = 11,
        kShadowPen2 = 12,
        kCrownPen2 = 13,
        kBorderPen2 = 14,
        kShadowPenCopy = 15,
        kShadowPen2Copy = 16,
        kSun = 17,
        kShowText = 18,
        kTextPen = 19,
        kTextPen2 = 20,
        kResolution = 21,
        kTrunkStyle = 22,
        kLeafStyle = 23,
        kHeight = 24,
        kBranchAngle = 25,
        kTrunkDiameter = 26,
        kShadowDirection = 27,
        kTextSize = 28,
        kText = 29,
        kFont = 30,
        kCustomTrunk = 31,
        kCustomLeaf = 32,
        kFieldCount  // the length of the change flags
    };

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

constexpr UInt16 kTreeFieldCount = TreeSettings::kFieldCount;
