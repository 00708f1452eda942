// Work on a handle of the host's library-part parameter records: lookup by
// name, array cells, text-array cells, resizing, whole-list transfers to and
// from the module's lists, and value copies between two parameter lists.
//
// Every operation reports through its result and the list's status; a
// failure sets the status and leaves it, a success clears it only when the
// reset flag is set. A null name stands for the parameter selected last.
//
// The handle and every array handle in it may come from placed objects, so
// nothing here trusts a dimension or a text terminator: every walk stops at
// the end of its handle.
#pragma once

#include "APIParams.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

enum TQ_ParamStatus : Int32 {
    TQ_ParamOk = 0,
    TQ_ParamNotFound = 1,
    TQ_ParamCellOutOfRange = 3,
    TQ_ParamWrongType = 4,
    TQ_ParamNoText = 5,
    TQ_ParamMemoryError = 6,
    TQ_ParamLastIndexOutOfRange = 7,
    TQ_ParamBadDimensions = 8,
    TQ_ParamEmptyList = 9,
};

struct TQ_ParamList {
    API_AddParType** handle = nullptr;
    UInt32 count = 0;
    Int32 lastIndex = -1;
    bool caseSensitive = false;
    Int32 status = TQ_ParamOk;
    bool resetStatus = true;
};

// The record at index, or null when index lies outside the count or the
// handle. The pointer is valid until the record handle is reallocated.
API_AddParType* ParamListRecord(const TQ_ParamList& list, Int32 index);

// Index of the first parameter of that name, or -1 with status 9 (empty
// list), 7 (null name and last index out of range) or 1 (not found). Does not
// store the index.
Int32 ParamListFindIndex(TQ_ParamList& list, const TQ_String& name);

Int32 ParamListSelect(TQ_ParamList& list, const char* name);

double ParamListGetCell(TQ_ParamList& list, const char* name, Int32 row, Int32 column);
Int32 SetNumericArrayCell(TQ_ParamList& list, const char* name, Int32 row, Int32 column,
                          double value);
TQ_String ParamListGetTextCell(TQ_ParamList& list, const TQ_String& name, Int32 row, Int32 column);
Int32 ParamListSetTextCell(TQ_ParamList& list, const TQ_String& name, Int32 row, Int32 column,
                           const TQ_String& text);

Int32 ParamListResizeArray(TQ_ParamList& list, const TQ_String& name, Int32 rows, Int32 columns,
                           bool clear);
Int32 ParamListResizeArrayByName(TQ_ParamList& list, const char* name, Int32 rows, Int32 columns,
                                 bool clear);

// Direction 0 appends every cell to the list and answers the dimensions;
// direction 1 makes the parameter rows x columns and fills it from the first
// rows * columns elements of the list (an empty list gives a 1 x 1 array of 0
// or the empty text). A list shorter than rows * columns is refused (status 3)
// before anything changes.
bool ParamListSyncArrayDouble(TQ_ParamList& list, TQ_List<double>& values, Int32& rows,
                              Int32& columns, const TQ_String& name, UInt16 direction);
bool ParamListSyncArrayLong(TQ_ParamList& list, TQ_List<Int32>& values, Int32& rows, Int32& columns,
                            const char* name, UInt16 direction);
bool ParamListSyncArrayShort(TQ_ParamList& list, TQ_List<Int16>& values, Int32& rows,
                             Int32& columns, const char* name, UInt16 direction);
// Cells pass through 16 bits on reading.
bool ParamListSyncArrayInt16In32(TQ_ParamList& list, TQ_List<Int32>& values, Int32& rows,
                                 Int32& columns, const char* name, UInt16 direction);
bool ParamListSyncTextArray(TQ_ParamList& list, TQ_List<TQ_String>& values, Int32& rows,
                            Int32& columns, const TQ_String& name, UInt16 direction);

bool ParamListCopyValue(TQ_ParamList& source, TQ_ParamList& destination,
                        const TQ_String& sourceName, const TQ_String& destinationName,
                        bool sameDimensions, bool partial);

// Truncates toward zero into 32 bits; values beyond the range saturate and
// NaN gives 0, since the cast itself would be undefined there.
Int32 ParamTruncateToInt32(double value);
