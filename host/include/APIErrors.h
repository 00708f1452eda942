// Host error codes. The add-on tests some of them by value; the others only
// tell a caller that the host refused.
#pragma once

#include "GSRoot.h"
#include "HostTable.h"

// The user cancelled an input or a host dialog; ends an input without alert.
constexpr GSErrCode APIERR_CANCEL = GSErrCode(0x81060003);
// Polygon input is not possible in the current view.
constexpr GSErrCode APIERR_BADVIEW = GSErrCode(0x8106006e);
// The selection is empty.
constexpr GSErrCode APIERR_NOSELECTION = GSErrCode(0x810600ce);
// The solid link to create already exists (callers count it as success).
constexpr GSErrCode APIERR_LINKEXISTS = GSErrCode(0x810600de);
// The solid link to remove does not exist.
constexpr GSErrCode APIERR_LINKNOTEXISTS = GSErrCode(0x810600df);
// An attribute of that name already exists.
constexpr GSErrCode APIERR_NAMEEXISTS = GSErrCode(0x8106012d);
// A block read reached the end of the data; it carries the bytes read.
constexpr GSErrCode APIERR_ENDOFDATA = GSErrCode(0x81000100);

// Refusals of the element database.
constexpr GSErrCode APIERR_BADID = GSErrCode(0x81060010);          // no element with that GUID
constexpr GSErrCode APIERR_BADPARS = GSErrCode(0x81060011);        // malformed arguments
constexpr GSErrCode APIERR_BADINDEX = GSErrCode(0x81060012);       // unknown layer or story
constexpr GSErrCode APIERR_BADDATABASE = GSErrCode(0x81060013);    // not in the current database
constexpr GSErrCode APIERR_NOTEDITABLE = GSErrCode(0x81060014);    // on a hidden or locked layer
constexpr GSErrCode APIERR_NESTEDCOMMAND = GSErrCode(0x81060015);  // undoable command in another
constexpr GSErrCode APIERR_MEMFULL = GSErrCode(0x81060016);        // the host ran out of memory
constexpr GSErrCode APIERR_BADREQUEST = GSErrCode(0x81060017);     // unknown request code
