// The host's 3D model of elements, read one component at a time, and the
// solid links between elements that change it.
//
// The model is a list of bodies shared by all elements; an element owns the
// bodies firstBody to lastBody. Reading a body makes it the current one: the
// polygons, polygon edges, edges, vertices and normal vectors of a body are
// read by their index within the current body, counted from 1.
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"

// Kinds of 3D components.
constexpr Int32 API_BodyID = 1;
constexpr Int32 API_PgonID = 2;  // polygon
constexpr Int32 API_PedgID = 3;  // polygon edge
constexpr Int32 API_EdgeID = 4;
constexpr Int32 API_VertID = 5;
constexpr Int32 API_VectID = 6;  // normal vector

// The element's bodies; firstBody > lastBody when it has no model.
struct API_ElemInfo3D {
    Int32 firstBody;
    Int32 lastBody;
};

struct API_3D_Head {
    Int32 typeID;
    Int32 index;
};

struct API_BodyType {
    API_3D_Head head;
    Int32 polygonCount;
    Int32 edgeCount;
    Int32 vertexCount;
    Int32 vectorCount;
};

// A face: its polygon edges firstPedge..lastPedge and its normal vector; a
// negative normalIndex means the reversed vector.
struct API_PgonType {
    API_3D_Head head;
    Int32 firstPedge;
    Int32 lastPedge;
    Int32 normalIndex;
};

// One step round a face: the edge it runs along, negative when it runs from
// the edge's second vertex to its first; 0 ends one ring of the face and
// starts the next.
struct API_PedgType {
    API_3D_Head head;
    Int32 edgeIndex;
};

struct API_EdgeType {
    API_3D_Head head;
    Int32 vertex1;
    Int32 vertex2;
};

struct API_VertType {
    API_3D_Head head;
    double x;
    double y;
    double z;
};

struct API_VectType {
    API_3D_Head head;
    double x;
    double y;
    double z;
};

union API_Component3D {
    API_3D_Head header;
    API_BodyType body;
    API_PgonType pgon;
    API_PedgType pedg;
    API_EdgeType edge;
    API_VertType vert;
    API_VectType vect;
};

// The bodies of the element named by head->guid.
GSErrCode HostGetElement3DInfo(const API_Elem_Head& head, API_ElemInfo3D* info);
// The component of kind component->header.typeID and index header.index;
// APIERR_BADINDEX for an index out of range (edge 0 included).
GSErrCode HostGet3DComponent(API_Component3D* component);
// The body's polygons that may meet the plan box (its x and y), ascending:
// every polygon whose plan meets it is listed, others may be. polygonCount
// receives the body's count of polygons.
GSErrCode HostGet3DPolygonsIn(Int32 body, const API_Box3D& box, GS::Array<Int32>* polygons,
                              Int32* polygonCount);

// Solid operations: the operator subtracts from or adds to the target.
constexpr UInt32 APISolid_Substract = HostRequestCode("SSUU");
constexpr UInt32 APISolid_Add = HostRequestCode("SADD");
constexpr UInt32 APISolid_SubstDown = HostRequestCode("SSUD");  // the operator extruded downward

// Links the operator to the target; APIERR_LINKEXISTS when that link is there.
GSErrCode HostCreateSolidLink(const API_Guid& target, const API_Guid& operatorGuid,
                              UInt32 operation, UInt32 flags);
// The elements linked with the element, in either role, in link order.
GSErrCode HostGetSolidLinkedElements(const API_Guid& guid, GS::Array<API_Guid>* linked);
// Removes the link between the two elements, whichever of them is the target;
// APIERR_LINKNOTEXISTS when there is none.
GSErrCode HostRemoveSolidLink(const API_Guid& element, const API_Guid& other);

// What the host keeps of one link: when it was made (time, and the order
// within one time), its operation and its flags.
struct API_SolidLinkInfo {
    Int32 time;
    UInt32 subTime;
    UInt32 operation;
    UInt32 flags;
};
// The link of the operator to the target; APIERR_LINKNOTEXISTS when there is none.
GSErrCode HostGetSolidLinkInfo(const API_Guid& target, const API_Guid& operatorGuid,
                               API_SolidLinkInfo* info);
// The volume of the element's body with its operators applied, openings
// below minOpening left out (the element quantities, volume only).
GSErrCode HostGetElementVolume(const API_Guid& guid, double minOpening, double* volume);

// The 3D window's projection: HostEnvironment 'GP3D' reads it, 'CP3D' sets it
// (API_3DProjectionInfo*). A parallel view is given by three angles, a
// projection mode and the view transformation with its inverse (3 rows of 4).
struct API_3DProjectionInfo {
    bool isPersp;
    double angles[3];
    Int16 projectionMode;
    double transform[3][4];
    double inverse[3][4];
};
constexpr UInt32 APIEnv_Get3DProjectionID = HostRequestCode("GP3D");
constexpr UInt32 APIEnv_Change3DProjectionID = HostRequestCode("CP3D");

// The 3D window's walk-through settings: HostEnvironment 'GDOP' reads them,
// 'CDOP' sets them (API_WalkSettings*). The walk follows the free view
// (APIWalk_Free) or the camera sets' paths (APIWalk_CameraPath).
struct API_WalkSettings {
    UInt8 walkMode;
    UInt8 filler[3];
    Int32 framesPerSecond;
};
constexpr UInt8 APIWalk_Free = 0;
constexpr UInt8 APIWalk_CameraPath = 2;
constexpr UInt32 APIEnv_GetWalkSettingsID = HostRequestCode("GDOP");
constexpr UInt32 APIEnv_ChangeWalkSettingsID = HostRequestCode("CDOP");

// HostAutomate: the 3D window shows the selected elements, or all again.
constexpr UInt32 APIDo_ShowSelectionIn3D = HostRequestCode("SS3D");
constexpr UInt32 APIDo_ShowAllIn3D = HostRequestCode("SA3D");

// HostAutomate 'SAVE' (API_FileSavePars*, API_SavePars*): saves the 3D
// window's content as the library part file named by the location.
constexpr UInt32 APIDo_SaveID = HostRequestCode("SAVE");
constexpr Int32 APIFType_ObjectFile = 17;
namespace IO {
class Location;
}
struct API_FileSavePars {
    Int32 fileTypeID;
    IO::Location* file;
};
// The options of a library-part save; the module sets both.
struct API_SavePars_Object {
    bool option1;
    bool option2;
};
// kind (from 1) names the block that carries the options; 3: a library part.
constexpr Int16 APISave_Object = 3;
struct API_SavePars {
    Int16 kind;
    union Block {
        char bytes[40];
        API_SavePars_Object object;
    } blocks[4];
};
static_assert(sizeof(API_SavePars::Block) == 40);
