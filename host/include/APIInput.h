// Interactive input in the plan: the records of the host's point, line and
// polygon input, its snap filter, the rubber lines drawn while the cursor
// moves, and the HostInterface requests (APIInterface.h) that run them.
// Zero-fill a record before use.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"

// The cursor position the host hands to an input's cursor callback while
// the cursor moves.
struct API_CursorPos {
    API_Coord3D position;
};

typedef void (*API_CursorCallback)(const API_CursorPos* cursor);
// A polygon input reports each node the user adds.
typedef void (*API_InputNodeCallback)(const API_Coord3D* node);

// Input options: fourteen words whose meaning is the host's.
struct API_InputOptions {
    Int32 words[14];
};

// The kinds of hit an input may snap to. 'INFI' sets it up from a starting
// value, 'SNFI' adds one neig kind at a time.
constexpr Int32 API_SnapFilterCapacity = 32;
struct API_SnapFilter {
    bool initialised;
    Int16 initValue;
    Int16 kindCount;
    Int32 kinds[API_SnapFilterCapacity];
};

// The plan's grid: its spacing and whether clicks snap to its nodes.
struct API_GridType {
    double spacingX;
    double spacingY;
    UInt8 snapToGrid;
    UInt8 reserved[7];
};
// HostDatabase: the grid settings of the current window (API_GridType*).
constexpr UInt32 APIDb_GetGridSettings = HostRequestCode("GGRI");

// One point ('IPOI').
struct API_PointInput {
    char prompt[256];  // system code page, NUL-terminated
    bool filterSet;
    bool optionsGiven;
    bool refPointsGiven;  // both reference points
    API_SnapFilter filter;
    API_InputOptions options;
    API_Coord3D refPoint1;
    API_Coord3D refPoint2;
    // Results.
    API_Coord3D point;
    API_Neig neig;
};

// The end of a line from a given start ('ILIN'), drawn as a rubber line.
struct API_LineInput {
    char prompt[256];
    bool filterSet;
    bool optionsGiven;
    bool refPointGiven;
    UInt8 option;
    API_SnapFilter filter;
    API_InputOptions options;
    API_Coord3D refPoint;
    API_Coord3D startPoint;
    // Results.
    API_Coord3D endPoint;
    API_Neig neig;
};

// The nodes of a polygon from a given start ('IPOL').
struct API_PolyInput {
    char prompt[256];
    bool optionsGiven;
    bool pointGiven;
    UInt8 option;
    Int32 method;
    API_InputOptions options;
    API_Coord3D point;
    API_Coord3D startPoint;
};

// A line drawn over the plan until the cursor moves again ('DRLI').
struct API_RubberLine {
    API_Coord3D start;
    API_Coord3D end;
    Int32 lineKind;
};

// Asks for a point (par1: API_PointInput*, par2: API_CursorCallback or null).
// APIERR_CANCEL when the user cancels.
constexpr UInt32 APIIo_PointInput = HostRequestCode("IPOI");
// Asks for the end of a line (par1: API_LineInput*, par2: API_CursorCallback).
constexpr UInt32 APIIo_LineInput = HostRequestCode("ILIN");
// Asks for a polygon (par1: API_PolyInput*, par2: API_CursorCallback,
// par3: API_InputNodeCallback).
constexpr UInt32 APIIo_PolyInput = HostRequestCode("IPOL");
// Draws a rubber line while the cursor moves (par1: const API_RubberLine*).
constexpr UInt32 APIIo_DrawRubberLine = HostRequestCode("DRLI");
// Sets up a snap filter (par1: API_SnapFilter*, par2: const Int16* value).
constexpr UInt32 APIIo_InitSnapFilter = HostRequestCode("INFI");
// Adds a neig kind to a snap filter (par1: API_SnapFilter*, par2: const Int32* kind).
constexpr UInt32 APIIo_AddSnapKind = HostRequestCode("SNFI");
// Cancels a running input (no parameters).
constexpr UInt32 APIIo_CancelInput = HostRequestCode("INCA");
