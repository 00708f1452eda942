// The object-type dialog of the SOSI terrain-survey import: which object
// types become terrain data, with which pen, line flag, line type and own
// filter distance, the two filter distances, the default pen and line type,
// and the grouping, show-all and skip-heights options.
//
// The terrain types are listed unless "Show ALL Object Types" is ticked; a
// terrain type has a row in both lists and every edit of it reaches both.
// Nothing reaches the file data, the remembered choices or the general
// settings before OK.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "import/sosi/SosiImport.h"
#include "import/sosi/SosiObjectType.h"

constexpr Int32 kSosiTerrainTypeDialogId = 32543;

struct SosiTerrainImportDialogData {
    SosiTerrainImportDialogData() = default;
    ~SosiTerrainImportDialogData();
    SosiTerrainImportDialogData(const SosiTerrainImportDialogData&) = delete;
    SosiTerrainImportDialogData& operator=(const SosiTerrainImportDialogData&) = delete;

    // In: the local picture beside the list (set by the command for the
    // host flavours that have one).
    UInt8 localPicture = 0;

    UInt16 dialogId = 0;
    SOSIFileCls* file = nullptr;
    TQ_List<SOSIOType>* memory = nullptr;
    TQ_List<SOSIOType> allTypes;
    TQ_List<SOSIOType> terrainTypes;  // partnerIndex links the two lists
    // What each column header applied last.
    UInt8 importAll = 0;
    UInt8 ownPenAll = 0;
    UInt8 ownDistanceAll = 0;
    UInt8 lineAll = 0;
    UInt8 ownLineTypeAll = 0;
    // The two options as the dialog shows them; the file takes them at OK.
    UInt8 showAll = 0;
    UInt8 skipHeights = 0;
    // The list's tab fields, {left, right}, as a resize left them.
    Int16 tabs[12][2] = {};
};

void ResetSosiTerrainImportDialogData(SosiTerrainImportDialogData& data);

// True on OK, when the file's types, filter distances, grouping, show-all
// and skip-heights flags, the memory and general settings 12 and 13 carry
// the choices. Without "Show ALL Object Types" only terrain types stay
// imported.
bool RunSosiTerrainImportDialog(SosiTerrainImportDialogData& data, SOSIFileCls* file,
                                TQ_List<SOSIOType>& memory);

Int16 SosiTerrainImportDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                      DGUserData userData, DGMessageData messageData);
