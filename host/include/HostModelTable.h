// The service sub-table of the 3D model and the solid links between elements.
#pragma once

#include "API3D.h"
#include "HostTable.h"

// Reads the 3D model by element, component or box, and manages the solid links that join a target
// element to an operator element.
struct HostModelTable {
    GSErrCode (*getElement3DInfo)(const API_Elem_Head* head, API_ElemInfo3D* info);
    GSErrCode (*get3DComponent)(API_Component3D* component);
    // The roles differ but both are API_Guid pointers, so swapped arguments still compile;
    // getSolidLinkInfo takes them in the same order.
    GSErrCode (*createSolidLink)(const API_Guid* target, const API_Guid* operatorGuid,
                                 UInt32 operation, UInt32 flags);
    GSErrCode (*getSolidLinkedElements)(const API_Guid* guid, GS::Array<API_Guid>* linked);
    GSErrCode (*removeSolidLink)(const API_Guid* element, const API_Guid* other);
    GSErrCode (*getSolidLinkInfo)(const API_Guid* target, const API_Guid* operatorGuid,
                                  API_SolidLinkInfo* info);
    GSErrCode (*getElementVolume)(const API_Guid* guid, double minOpening, double* volume);
    GSErrCode (*get3DPolygonsIn)(Int32 body, const API_Box3D* box, GS::Array<Int32>* polygons,
                                 Int32* polygonCount);
};
