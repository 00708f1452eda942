// The project as a whole: what the host tells a notification handler about
// the event it reports (the element before the change, the edit), the
// add-on's own data stored in the project, identifiers of older projects,
// attribute deletion, and the codes of the project events. Every operation
// answers a host error code (NoError on success); without a service table
// each one answers APIERR_GENERAL.
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "GSString.h"
#include "HostTable.h"

// Project events (HostCatchProjectEvents); the mask APINotify_All takes all.
constexpr Int32 APINotify_New = 0x00000001;
constexpr Int32 APINotify_NewAndReset = 0x00000002;
constexpr Int32 APINotify_Open = 0x00000004;
constexpr Int32 APINotify_PreSave = 0x00000008;
constexpr Int32 APINotify_Save = 0x00000010;
constexpr Int32 APINotify_Close = 0x00000020;
constexpr Int32 APINotify_ConvertElementIds = 0x00000100;
constexpr Int32 APINotify_ChangeWindow = 0x00080000;
constexpr Int32 APINotify_ChangeUnits = 0x00800000;

// Operation codes of an edit (the four characters as HostRequestCode makes
// them).
constexpr UInt32 APIEdit_Drag = HostRequestCode("DRAG");
constexpr UInt32 APIEdit_Rotate = HostRequestCode("ROTZ");
constexpr UInt32 APIEdit_Mirror = HostRequestCode("MIRR");
constexpr UInt32 APIEdit_Elevate = HostRequestCode("ELEV");
constexpr UInt32 APIEdit_Stretch = HostRequestCode("STRE");
constexpr UInt32 APIEdit_VerticalStretch = HostRequestCode("VSTR");
constexpr UInt32 APIEdit_Resize = HostRequestCode("RSIZ");

// The edit the user made, as the host describes it during an edit
// notification. Which values mean something depends on the operation.
struct API_EditPars {
    UInt32 operation;
    API_Coord origin;  // rotation centre, mirror point, stretch and resize origin
    API_Coord offset;  // drag and stretch vector
    API_Coord axis;    // mirror axis direction
    double offsetZ;    // elevation and vertical stretch
    double angle;      // rotation, radians
    double ratio;      // resize
};

// Applies the edit to the elements of the neigs (their GUIDs count); with
// withDelete the elements themselves move, otherwise edited copies are made.
// The add-on's own edit sends no notification.
GSErrCode HostEditElements(const GS::Array<API_Neig>& neigs, const API_EditPars& edit,
                           bool withDelete);

// During an element notification (codes 3 and 4): the element as it was
// before the operation. An error outside such a notification.
GSErrCode HostGetEventParentElement(API_Element* element);
// During an edit notification (code 4): the edit. An error otherwise.
GSErrCode HostGetEditTransform(API_EditPars* edit);

// The add-on's data in the project, one entry per name: a version, a
// platform mark and the bytes in a handle.
struct API_ProjectData {
    Int32 dataVersion;
    Int32 platformSign;
    GSHandle dataHdl;
};

// The project holds no entry of that name.
constexpr GSErrCode APIERR_NOPROJECTDATA = GSErrCode(0x81060195);

// Get hands out a new handle that the caller frees; Store copies the
// caller's handle and replaces an entry of the same name.
GSErrCode HostGetProjectData(API_ProjectData* data, const GS::UniString& name);
GSErrCode HostStoreProjectData(const API_ProjectData* data, const GS::UniString& name);
GSErrCode HostClearProjectData(const GS::UniString& name);

// The GUID that the host gave the element an older project numbered oldId,
// in the database of databaseGuid.
GSErrCode HostConvertOldElemIdToGuid(const API_Guid& databaseGuid, Int32 oldId, API_Guid* guid);

// Deletes the attributes of the type at these indices; with a layer go the
// elements on it.
GSErrCode HostDeleteAttributes(Int32 typeID, const GS::Array<Int32>& indices);

struct HostProjectTable {
    GSErrCode (*getEventParentElement)(API_Element* element);
    GSErrCode (*getEditTransform)(API_EditPars* edit);
    GSErrCode (*getProjectData)(API_ProjectData* data, const GS::UniString* name);
    GSErrCode (*storeProjectData)(const API_ProjectData* data, const GS::UniString* name);
    GSErrCode (*clearProjectData)(const GS::UniString* name);
    GSErrCode (*convertOldElemIdToGuid)(const API_Guid* databaseGuid, Int32 oldId, API_Guid* guid);
    GSErrCode (*deleteAttributes)(Int32 typeID, const Int32* indices, UInt32 count);
    GSErrCode (*editElements)(const API_Neig* neigs, UInt32 count, const API_EditPars* edit,
                              bool withDelete);
};
