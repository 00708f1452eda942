// The project handler: keeps the palette in step with the project, brings
// opened and new projects up to date, and keeps the import offset of survey
// data (gProjectOffsetX, gProjectOffsetY, gShapeHeight) in the project
// itself, as the text
//   "OFFSET DATA   X: x Y: y   SHAPE HEIGHT    H: h"
// with three decimals, h "*****" when there is no shape height.
#pragma once

#include "APIAddon.h"
#include "foundation/TQ_String.h"

// Installed for every project event. Answers 0; when the offset cannot be
// stored before a save, the user is told and the save goes on.
GSErrCode ProjectEventHandler(Int32 eventCode, Int32 param);

// Installed for selection changes: the palette's readout starts afresh.
GSErrCode SelectionChangeHandler(const API_Neig* selected);

// The add-on's project data as text; false when the project has none.
bool ReadProjectText(TQ_String& text);

// Sets the offset and the shape height from the project: 1 when the project
// has add-on data (a text without all four markers resets them), 0 when it
// has none (also reset). Data that is not a whole offset (a marker missing
// or out of order, a value that is no finite number) is reported to the
// user; the values it lacks read as 0 and no height.
Int32 ReadProjectOffset();

// Stores the offset and the shape height in the project, in place of what it
// held; removes the entry when all three have their defaults. The host's
// error when it refused.
GSErrCode WriteProjectOffset();
