// The service sub-table of the report window and of the performance counter
// its timing lines are measured with.
#pragma once

#include "HostTable.h"

struct HostReportTable {
    GSErrCode (*writeReport)(const char* text, bool show);
    UInt64 (*performanceCounter)();  // nanoseconds
};
