// The add-on's side of the 3D model, the solid links and the report window:
// each call forwards through its sub-table; without one the answer is
// APIERR_GENERAL.

#include <cstdarg>
#include <cstdio>

#include "API3D.h"
#include "APIReport.h"
#include "HostModelTable.h"
#include "HostReportTable.h"

namespace {

// Passes model, solid-link and report calls to two sub-tables of the host's service table, looked
// up anew on each call so that a withdrawn table is noticed at once. References become addresses
// on the way, while pointer arguments go through unchecked, so their null rules are the host's.
// Only the report writer does work of its own, formatting the text before handing it over.
const HostModelTable* Model()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->model : nullptr;
}

const HostReportTable* Report()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->report : nullptr;
}

}  // namespace

GSErrCode HostGetElement3DInfo(const API_Elem_Head& head, API_ElemInfo3D* info)
{
    const HostModelTable* t = Model();
    return t != nullptr ? t->getElement3DInfo(&head, info) : APIERR_GENERAL;
}

GSErrCode HostGet3DComponent(API_Component3D* component)
{
    const HostModelTable* t = Model();
    return t != nullptr ? t->get3DComponent(component) : APIERR_GENERAL;
}

// When no table is there, neither polygons nor polygonCount is written, so callers must look at
// the result before reading them.
GSErrCode HostGet3DPolygonsIn(Int32 body, const API_Box3D& box, GS::Array<Int32>* polygons,
                              Int32* polygonCount)
{
    const HostModelTable* t = Model();
    return t != nullptr ? t->get3DPolygonsIn(body, &box, polygons, polygonCount) : APIERR_GENERAL;
}

GSErrCode HostCreateSolidLink(const API_Guid& target, const API_Guid& operatorGuid,
                              UInt32 operation, UInt32 flags)
{
    const HostModelTable* t = Model();
    return t != nullptr ? t->createSolidLink(&target, &operatorGuid, operation, flags)
                        : APIERR_GENERAL;
}

GSErrCode HostGetSolidLinkedElements(const API_Guid& guid, GS::Array<API_Guid>* linked)
{
    const HostModelTable* t = Model();
    return t != nullptr ? t->getSolidLinkedElements(&guid, linked) : APIERR_GENERAL;
}

GSErrCode HostRemoveSolidLink(const API_Guid& element, const API_Guid& other)
{
    const HostModelTable* t = Model();
    return t != nullptr ? t->removeSolidLink(&element, &other) : APIERR_GENERAL;
}

// Formats in the printf manner, so the arguments must match the format. Without a table it returns
// before touching either.
GSErrCode HostWriteReport(const char* format, int show, ...)
{
    const HostReportTable* t = Report();
    if (t == nullptr) return APIERR_GENERAL;
    // On the stack: the add-on's heap is the host's, and a report line is short.
    char line[1024];
    va_list args;
    // va_start needs the last named parameter, and its type must be one that default promotion
    // leaves alone; show therefore has to stay an int, not a bool.
    va_start(args, show);
    // Text beyond 1023 characters is cut, since the last byte of the buffer is kept for the
    // terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return t->writeReport(line, show != 0);
}

// Gives 0 without a table, so the difference of two such readings is 0 as well.
UInt64 HostPerformanceCounter()
{
    const HostReportTable* t = Report();
    return t != nullptr ? t->performanceCounter() : 0;
}

GSErrCode HostGetSolidLinkInfo(const API_Guid& target, const API_Guid& operatorGuid,
                               API_SolidLinkInfo* info)
{
    const HostModelTable* t = Model();
    return t != nullptr ? t->getSolidLinkInfo(&target, &operatorGuid, info) : APIERR_GENERAL;
}

// *volume stays unwritten when there is no table; the error code is the only sign of it.
GSErrCode HostGetElementVolume(const API_Guid& guid, double minOpening, double* volume)
{
    const HostModelTable* t = Model();
    return t != nullptr ? t->getElementVolume(&guid, minOpening, volume) : APIERR_GENERAL;
}
