// Stand-ins for services whose own code comes with later work; each is
// replaced when its tool is built:
// - the selection helpers (GetSelectionElements, SelectElementByGuid). They
//   follow the host's answers without the neig kinds the real ones add.

#include "terrain/NotYetBuilt.h"

#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "GSArray.h"

bool GetSelectionElements(SelectionLists& selection, bool clear, Int32 typeFilter,
                          bool onlyEditable, bool leave3D, Int32 libPartFilter)
{
    if (clear) {
        selection.heads.Clear();
        selection.elements.Clear();
    }
    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    const GSErrCode err = HostGetSelection(&info, &neigs, onlyEditable);
    if (info.marquee != nullptr) BMKillHandle(&info.marquee);
    if (err == APIERR_NOSELECTION || (err == NoError && info.typeID == 0)) return true;
    if (err != NoError) return false;

    API_WindowInfo window{};
    const bool in3D =
        HostDatabase(APIDb_GetWindow, &window) == NoError && window.typeID == APIWind_3DModel;
    API_DatabaseInfo database{};
    database.typeID = APIWind_FloorPlan;
    if (leave3D && in3D && HostDatabase(APIDb_ChangeDatabase, &database) != NoError) return false;
    for (const API_Neig& neig : neigs) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = neig.guid;
        if (HostGetElement(&element) != NoError) continue;
        if (typeFilter != 0 && element.header.type != typeFilter) continue;
        if (libPartFilter > 0 &&
            (element.header.type != API_ObjectID || element.object.libPartIndex != libPartFilter))
            continue;
        selection.heads.Insert(element.header, -1);
        selection.elements.Insert(element, -1);
    }
    if (leave3D && in3D) {
        database.typeID = APIWind_3DModel;
        HostDatabase(APIDb_ChangeDatabase, &database);
    }
    return true;
}

bool SelectElementByGuid(const API_Elem_Head& head, bool add)
{
    GS::Array<API_Neig> neigs;
    API_Neig neig{};
    neig.guid = head.guid;
    neigs.Push(neig);
    return HostSelectElements(neigs, add) == NoError;
}
