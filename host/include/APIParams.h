// Library-part parameters as the host keeps them: a handle of fixed-size
// parameter records, one per parameter in index order. Callers count the
// records by dividing the handle size by sizeof (API_AddParType), so the
// record size is part of the interface. Every operation answers a host error
// code (NoError on success); without a service table each one answers
// APIERR_GENERAL.
#pragma once

#include <cstddef>
#include <type_traits>

#include "APIAddon.h"
#include "APIElements.h"
#include "GSRoot.h"
#include "HostTable.h"

// Parameter type codes. Only the text code changes how the value is stored;
// every other type keeps a double.
constexpr Int32 APIParT_Integer = 1;
constexpr Int32 APIParT_Length = 2;
constexpr Int32 APIParT_Angle = 3;
constexpr Int32 APIParT_RealNum = 4;
constexpr Int32 APIParT_LineTyp = 8;
constexpr Int32 APIParT_Mater = 9;
constexpr Int32 APIParT_FillPat = 10;
constexpr Int32 APIParT_PenCol = 11;
constexpr Int32 APIParT_CString = 12;
constexpr Int32 APIParT_Boolean = 13;
constexpr Int32 APIParT_Title = 15;

// UTF-16 units of a text value, the terminating 0 included.
constexpr Int32 API_ParamTextUnits = 256;

// One parameter. An array has both dimensions non-zero; its cells live in
// value.array: rows * columns doubles in row-major order, or for a text array
// rows * columns 0-terminated UTF-16 texts one after another. A scalar keeps
// its double or text in value itself.
struct API_AddParType {
    Int32 typeID;
    Int16 index;
    UInt16 flags;
    char name[32];             // 8-bit, 0-terminated
    GSUniChar uDescname[512];  // shown in the settings dialog
    Int32 dim1;                // rows; 0 for a scalar
    Int32 dim2;                // columns; 0 for a scalar
    Int32 reserved[4];
    union {
        double real;
        GSUniChar uStr[API_ParamTextUnits];
        GSHandle array;
    } value;
};

static_assert(sizeof(API_AddParType) == 1600, "counts are taken as handle size / 1600");
static_assert(offsetof(API_AddParType, name) == 8);
static_assert(offsetof(API_AddParType, dim1) == 1064);
static_assert(offsetof(API_AddParType, dim2) == 1068);
static_assert(offsetof(API_AddParType, value) == 1088);
static_assert(std::is_trivially_copyable_v<API_AddParType>);

// What HostGetLibPartParams answers; the parameter handle belongs to the
// caller, who frees it with HostDisposeLibPartParams.
struct API_LibPartParams {
    double a;
    double b;
    Int32 paramCount;
    API_AddParType** params;
};

// The library part whose parameter list 'OPAR' opens.
struct API_ParamOwnerType {
    Int32 reserved1[4];
    Int32 libInd;
    Int32 reserved2[7];
};

// 'GPAR' answers a copy of the opened list; the caller owns the handle.
struct API_GetParamsType {
    Int32 reserved1[4];
    API_AddParType** params;
    Int32 reserved2[2];
};

static_assert(sizeof(API_ParamOwnerType) == 48 && offsetof(API_ParamOwnerType, libInd) == 16);
static_assert(sizeof(API_GetParamsType) == 32 && offsetof(API_GetParamsType, params) == 16);

// HostUtility: open the parameter list of a library part (API_ParamOwnerType*),
// read it (API_GetParamsType*), close it (no arguments).
constexpr UInt32 APIAny_OpenParametersID = HostRequestCode("OPAR");
constexpr UInt32 APIAny_GetActParametersID = HostRequestCode("GPAR");
constexpr UInt32 APIAny_CloseParametersID = HostRequestCode("CPAR");

// HostUtility: compare two library-part unique identifiers (par1, par2:
// const char*, "{main GUID}-{revision GUID}"): NoError for the same part,
// APIERR_SAMEMAINID for another revision of it, another code otherwise.
constexpr UInt32 APIAny_CompareLibPartUnIdsID = HostRequestCode("COMP");
constexpr GSErrCode APIERR_SAMEMAINID = GSErrCode(0x810600d2);

GSErrCode HostUtility(UInt32 code, void* par1 = nullptr, void* par2 = nullptr);
// The part's default sizes and parameters; the library part index is from 1.
GSErrCode HostGetLibPartParams(Int32 libPartIndex, API_LibPartParams* params);
// Frees the record handle and every array handle inside it.
GSErrCode HostDisposeLibPartParams(API_AddParType*** params);

// A section of a library part as the host lists it: its type, a
// four-character code ('PARD' the parameters, 'GIFF' the preview picture),
// and its sub-identifier; the other bytes are 0.
struct API_LibPartSection {
    UInt32 sectType;
    Int16 subIdent;
    char reserved[6];
};
static_assert(sizeof(API_LibPartSection) == 12);

constexpr UInt32 API_SectParamDef = HostRequestCode("PARD");
constexpr UInt32 API_SectPreview = HostRequestCode("GIFF");

// The part with libPart->index: the rest of the record is filled in, with a
// location the caller deletes.
GSErrCode HostGetLibPart(API_LibPart* libPart);
// How many library parts the loaded libraries hold: indexes 1 to count.
GSErrCode HostGetLibPartCount(Int32* count);
// The headers of the part's sections in its order, in a new handle of count
// records that the caller frees; null with count 0 for a part without any.
GSErrCode HostGetLibPartSectionList(Int32 libPartIndex, Int32* count,
                                    API_LibPartSection*** sections);
// The first section of that type and sub-identifier: its bytes in a new
// handle the caller frees and, when text is given, its text when the host
// keeps it as text (empty otherwise).
GSErrCode HostGetLibPartSection(Int32 libPartIndex, const API_LibPartSection* section,
                                GSHandle* data, GS::UniString* text);
// Replaces that section of the part by the text when one is given, else by
// a copy of data.
GSErrCode HostUpdateLibPartSection(Int32 libPartIndex, const API_LibPartSection* section,
                                   GSHandle data, const GS::UniString* text);
// The content of a parameter section ('PARD') made of a parameter list and
// the part's A and B, in a new handle the caller frees.
GSErrCode HostSetUpLibPartParamSection(const API_LibPart* libPart, API_AddParType** params,
                                       double a, double b, GSHandle* section);

// Creating a library part: HostCreateLibPart starts the part named
// libPart->name, of libPart->typeId, in the folder libPart->location; it
// fails with APIERR_NAMEEXISTS when that folder holds the part already and
// the overwrite mode is off. HostAddLibPartSection adds one section (its text
// when given, else a copy of data; for 'PARD' the content made by
// HostSetUpLibPartParamSection). HostSaveLibPart writes the part as
// "<name>.gsm" and fills in libPart->index; a part started and not saved is
// dropped by the next start.
GSErrCode HostCreateLibPart(API_LibPart* libPart);
GSErrCode HostAddLibPartSection(const API_LibPartSection* section, GSHandle data,
                                const GS::UniString* text);
GSErrCode HostSaveLibPart(API_LibPart* libPart);
// Removes the library part file at the location from the loaded libraries
// and the disk; IOERR_NOT_FOUND when there is none.
GSErrCode HostDeleteLibPart(const IO::Location& location);

// HostEnvironment: the library-part overwrite mode (const bool*): when on,
// HostCreateLibPart replaces a part of the same name in the folder.
constexpr UInt32 APIEnv_OverwriteLibPartID = HostRequestCode("OWLP");

// The service sub-table behind the operations above.
struct HostParamTable {
    GSErrCode (*utility)(UInt32 code, void* par1, void* par2);
    GSErrCode (*getLibPartParams)(Int32 libPartIndex, API_LibPartParams* params);
    GSErrCode (*disposeLibPartParams)(API_AddParType*** params);
    GSErrCode (*getLibPart)(API_LibPart* libPart) = nullptr;
    GSErrCode (*getLibPartSectionList)(Int32 libPartIndex, Int32* count,
                                       API_LibPartSection*** sections) = nullptr;
    GSErrCode (*getLibPartSection)(Int32 libPartIndex, const API_LibPartSection* section,
                                   GSHandle* data, GS::UniString* text) = nullptr;
    GSErrCode (*updateLibPartSection)(Int32 libPartIndex, const API_LibPartSection* section,
                                      GSHandle data, const GS::UniString* text) = nullptr;
    GSErrCode (*setUpLibPartParamSection)(const API_LibPart* libPart, API_AddParType** params,
                                          double a, double b, GSHandle* section) = nullptr;
    GSErrCode (*createLibPart)(API_LibPart* libPart) = nullptr;
    GSErrCode (*addLibPartSection)(const API_LibPartSection* section, GSHandle data,
                                   const GS::UniString* text) = nullptr;
    GSErrCode (*saveLibPart)(API_LibPart* libPart) = nullptr;
    GSErrCode (*deleteLibPart)(const IO::Location& location) = nullptr;
    GSErrCode (*getLibPartCount)(Int32* count) = nullptr;
};
