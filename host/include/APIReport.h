// The host's report window, the performance counter of its timing lines, and
// the progress window.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"

// Appends one line, formatted as printf does, to the report window; with
// show (nonzero) the window comes to the front. Longer lines are cut at 1023
// bytes. The flag is an int: va_start may name no parameter that the default
// argument promotions change, as they change a bool.
GSErrCode HostWriteReport(const char* format, int show, ...) __attribute__((format(printf, 1, 3)));

// A steady clock in nanoseconds; 0 without a host.
UInt64 HostPerformanceCounter();

// Requests of HostInterface (APIInterface.h) for the progress window.
// Opens it (par1: const GS::UniString* title, par2: const Int16* phase count).
constexpr UInt32 APIIo_InitProcessWindow = HostRequestCode("IPWD");
// Starts a phase (par1: const GS::UniString* text, par2: const Int32* maximum).
constexpr UInt32 APIIo_SetNextProcessPhase = HostRequestCode("SPRP");
// Shows how far the phase has come (par1: const Int32* value).
constexpr UInt32 APIIo_SetProcessValue = HostRequestCode("SPRV");
constexpr UInt32 APIIo_CloseProcessWindow = HostRequestCode("CPWD");
// Answers APIERR_CANCEL once the user has cancelled in the progress window.
constexpr UInt32 APIIo_IsProcessCanceled = HostRequestCode("CANC");
