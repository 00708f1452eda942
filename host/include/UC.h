// The host's user controls: attribute pickers (pen, fill, material, layer,
// line type, profile) that a dialog registers on its user-control items with
// HostInterface (APIIo_SetUserControlCallbackID), and the pen sample control.
// A picker's value is the attribute index (DGSetItemValLong,
// DGGetItemValLong); the user's pick sends DG_MSG_TRACK, then DG_MSG_CHANGE.
#pragma once

#include "GSRoot.h"

// Control types of the registration record.
constexpr Int32 APIUserControlType_Pen = 0;
constexpr Int32 APIUserControlType_BackgroundPen = 1;
constexpr Int32 APIUserControlType_Fill = 2;
constexpr Int32 APIUserControlType_Material = 17;
constexpr Int32 APIUserControlType_Layer = 18;
constexpr Int32 APIUserControlType_TerrainLineType = 20;
constexpr Int32 APIUserControlType_LineType = 21;
constexpr Int32 APIUserControlType_Profile = 26;

struct API_UCCallbackType {
    Int32 type;
    Int16 dialogID;
    Int16 itemID;
};

// The three colours of the pen sample control: colour code 0 fill foreground,
// 1 fill background, 2 line; components 0 to 255.
void UC257SetColor(Int16 dialogId, Int16 item, Int16 colorCode, UInt16 red, UInt16 green,
                   UInt16 blue);
void UC257SetStyle(Int16 dialogId, Int16 item, Int32 style);
void UC261SetStyle(Int16 dialogId, Int16 item, Int32 style);
