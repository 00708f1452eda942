// Parametric trees: the random branch hierarchy each tree object keeps in
// its parameters, the placement of new trees and the editing of placed ones.
#pragma once

#include "APIElements.h"
#include "foundation/ModuleGlobal.h"
#include "foundation/TQ_List.h"
#include "params/BaseLP.h"
#include "params/TreeSettings.h"

// The last confirmed tree settings and the fields the last dialog changed.
extern ModuleGlobal<TreeSettings> gTreeSettings;
extern UInt8 gTreeChangeMarks[kTreeFieldCount];
// Set at start-up: the first placement reads the tree part's defaults.
extern bool gTreeFirstUse;
// Built and released with the module's other globals.
void StartTrees();
void StopTrees();

// The most rows one hierarchy may hold.
constexpr Int64 kMaxTreeRows = 1000000;

// A branch frame: rows of four, applied to column vectors.
struct TreeFrame {
    double m[4][4];
    static TreeFrame Identity();
};

// Greatest x, smallest x, greatest y, smallest y, greatest z of the tips.
struct TreeTipBox {
    double maxX = 0.0, minX = 0.0, maxY = 0.0, minY = 0.0, maxZ = 0.0;
};

// The 15-bit random sequence the trees draw from; seeded once at start-up,
// continued from tree to tree.
void SeedTreeRandom(UInt32 seed);
Int32 NextTreeRandom();

double IntPower(double base, Int32 exponent);
// 1 + n + n^2 + ... + n^c; 0 for n or c below 1.
Int64 TreeRowCount(Int32 n, Int32 c);
void ChainBranchFrame(double offset, double azimuth, double elevation, double length,
                      const TreeFrame& parent, TreeFrame& out, TreeTipBox& box);
void GenerateTreeBranches(bool negative, double parentLength, Int32 level, Int32 lastLevel,
                          BaseLP& list, Int32& counter, Int32 n, double azimuthStep, double angle,
                          const TreeFrame& parent, TreeTipBox& box);
// Writes the hierarchy of n branches a node and c levels into the object's
// parameters. False, writing nothing, for n or c below 1 or a hierarchy
// beyond kMaxTreeRows.
bool FillTreeBranchArrays(BaseLP& list, Int32 n, Int32 c, double angleDegrees);
// Whether the branch counts lie within the dialog's bounds.
bool TreeCountsUsable(Int32 n, Int32 c);

// The settings a tree object holds (fields 1 and 3 are left alone; field 7
// is the element's layer).
void ReadTreeSettingsFromParams(BaseLP& list, TreeSettings& record, const API_Element& element);
// The tree settings dialog on gTreeSettings: 0 to go on, 1 when cancelled.
Int32 RunTreeCommandDialog();

// Trees of "VT_TREE" at input points; terrain null when there is none.
// Reports its own failures.
void PlaceTrees(const API_Element* terrain);
void RegenerateTrees(TQ_List<API_Element>& selected);
