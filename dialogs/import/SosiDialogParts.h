// What the SOSI dialogs share: their texts, check icons, row colours, list
// set-up and cell samples.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "foundation/TQ_String.h"
#include "import/sosi/SosiObjectType.h"

constexpr Int16 kSosiIconTicked = 32713;
constexpr Int16 kSosiIconEmpty = 32714;
constexpr Int16 kSosiIconGreyedTicked = 32715;
constexpr Int16 kSosiIconGreyedEmpty = 32716;

constexpr GS_RGBColor kSosiRowWhite = {65535, 65535, 65535};
constexpr GS_RGBColor kSosiRowRed = {65535, 0, 0};
constexpr GS_RGBColor kSosiRowGrey = {60000, 60000, 60000};

// An entry of the SOSI texts in the user's language.
TQ_String SosiText(Int32 entry);
// The one type the lists mark in red, by its exact name.
bool IsSosiWarningType(const TQ_String& name);
// Row height 22 and the tab fields, each {left, right}.
void SetSosiListTabs(Int16 dialogId, Int16 list, const Int16 (*tabs)[2], Int16 count);
// An attribute sample, width by 16 pixels, in the middle of the cell.
void DrawSosiCellSample(const DGListUpdateData* update, Int32 attributeIndex, Int32 attributeType,
                        Int16 width);

// The editors a type list places on the selected row's tab fields.
struct SosiRowEditors {
    Int16 list;
    Int16 penEdit;
    Int16 penPicker;
    Int16 distanceEdit;
    Int16 tabPen;
    Int16 tabPenPicker;
    Int16 tabDistance;
};
// The pen editors sit on a row that imports with its own pen, the distance
// editor on one that imports with its own distance; elsewhere they are off.
void PlaceSosiPenEditors(Int16 dialogId, const SosiRowEditors& editors, const SOSIOType& type);
void PlaceSosiDistanceEditor(Int16 dialogId, const SosiRowEditors& editors, const SOSIOType& type);
// Both.
void PlaceSosiRowEditors(Int16 dialogId, const SosiRowEditors& editors, const SOSIOType& type);
