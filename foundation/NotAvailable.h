// The answer of a tool whose own code is not written yet. Such a stand-in
// never pretends to have done its work: the user is told that the tool is
// not available, and a line in the host's report window names the tool, so
// that a stand-in reached from a built command is seen.
#pragma once

#include "GSRoot.h"

// The result code of a stand-in: a failure for which the error alert shows
// nothing more, since the user has been told already.
constexpr Int32 TQ_ResultNotAvailable = -1;

// Tells the user that the tool is not available and notes its name;
// returns TQ_ResultNotAvailable.
Int32 ToolNotAvailable(const char* toolName);

// Notes the name only. For the stand-ins a built command calls as one of its
// steps (a filter, a collection, a layer service, an event handler): they
// answer "none found" or "nothing to do" and the command goes on.
void NoteStandIn(const char* toolName);
