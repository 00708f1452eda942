/*
 * Looks through the project's independent worksheets for a placed locator object and turns the one
 * found into an import offset. The search stores the worksheets in the import record and the
 * reader takes an index into that list, so the search has to come first. Both make each sheet the
 * current database to look inside it and then switch back to the database they started from.
 * Parameters are reached by name through one table, whose order the record transfer relies on.
 */
#include "sosi/SosiLocator.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "params/BaseLP.h"

namespace {

// The first locator of the current database; false when there is none.
bool FirstLocator(API_Element& found)
{
    GS::Array<API_Guid> objects;
    if (HostGetElementList(API_ObjectID, &objects) != NoError) return false;
    for (UInt32 i = 0; i < objects.GetSize(); ++i) {
        API_Element element{};
        element.header.guid = objects[i];
        if (HostGetElement(&element) == NoError && IsSosiLocator(element)) {
            found = element;
            return true;
        }
    }
    return false;
}

bool Real(BaseLP& view, UInt32 index, double& value, UInt16 mode)
{
    TQ_String name(GetSosiLocatorParamName(index));
    return view.AccessDoubleByName(value, name, mode);
}

// A pen goes through a real variable preset with its own value, which is what mode 1 writes.
// Reading 3.9 gives pen 3; a failed read leaves the pen as it was.
bool Pen(BaseLP& view, UInt32 index, Int16& pen, UInt16 mode)
{
    double value = pen;
    if (!Real(view, index, value, mode)) return false;
    if (mode != 1) pen = Int16(std::trunc(value));
    return true;
}

bool Text(BaseLP& view, UInt32 index, TQ_String& text, UInt16 mode)
{
    return view.ExchangeStringByName(text, TQ_String(GetSosiLocatorParamName(index)), mode);
}

}  // namespace

bool IsSosiLocator(const API_Element& element)
{
    if (element.header.type != API_ObjectID || element.object.libPartIndex < 1) return false;
    API_LibPart part;
    std::memset(&part, 0, sizeof part);
    part.index = element.object.libPartIndex;
    if (HostGetLibPart(&part) != NoError) return false;
    // Released before the name is compared, so neither outcome leaks it.
    delete part.location;
    static const std::u16string kName = u"SOSI_COORDINATE_LOCATOR";
    return std::u16string(part.name) == kName;
}

const char* GetSosiLocatorParamName(UInt32 index)
{
    static const char* const kNames[] = {
        "X_origo_mondo", "Y_origo_mondo", "Z_origo_mondo", "used_by_Lomvand", "dim_marker",
        "font",          "gs_cont_pen",   "fontsize",      "text_pen",        "stile"};
    return index < 10 ? kNames[index] : "???";
}

bool TransferSosiLocatorParams(API_AddParType** params, SosiLocatorData& data, UInt16 mode)
{
    if (mode != 1) data = SosiLocatorData{};
    BaseLP view;
    view.Bind(params);
    // The chain stops at the first failure, so a record or parameter set can be left partly
    // transferred. Index 3 is not part of the record and is passed over.
    return Real(view, 0, data.x, mode) && Real(view, 1, data.y, mode) &&
           Real(view, 2, data.z, mode) && Real(view, 4, data.markerSize, mode) &&
           Text(view, 5, data.font, mode) && Pen(view, 6, data.markerPen, mode) &&
           Real(view, 7, data.fontSize, mode) && Pen(view, 8, data.textPen, mode) &&
           Text(view, 9, data.style, mode);
}

void FindSosiLocatorDatabases(SOSIFileCls& import)
{
    import.locatorWorksheets.Clear();
    // The list is already cleared here, so this mode ends with an empty one.
    if (import.mode == SosiMode_Worksheet) return;
    API_DatabaseInfo current{};
    if (HostDatabase(APIDb_GetDatabase, &current) != NoError) return;
    GS::Array<API_DatabaseInfo> sheets;
    if (HostDatabase(APIDb_GetWorksheetDatabases, &sheets) == NoError) {
        std::vector<API_DatabaseInfo> holding;
        for (UInt32 i = 0; i < sheets.GetSize(); ++i) {
            API_DatabaseInfo info = sheets[i];
            if (HostDatabase(APIDb_GetDatabaseInfo, &info) != NoError) continue;
            if (HostDatabase(APIDb_ChangeDatabase, &info) != NoError) continue;
            API_Element locator{};
            if (FirstLocator(locator)) holding.push_back(info);
        }
        if (!holding.empty())
            import.locatorWorksheets.Append(holding.data(), Int32(holding.size()));
    }
    HostDatabase(APIDb_ChangeDatabase, &current);
}

bool ReadSosiCoordinateLocator(const SOSIFileCls& import, Int32 worksheetIndex, API_Coord& offset)
{
    // Set before the first check, so that each return leaves a defined offset.
    offset = {0.0, 0.0};
    if (worksheetIndex < 0 || worksheetIndex >= import.locatorWorksheets.Count()) return false;
    API_DatabaseInfo current{};
    if (HostDatabase(APIDb_GetDatabase, &current) != NoError) return false;
    API_DatabaseInfo sheet = import.locatorWorksheets[worksheetIndex];
    if (HostDatabase(APIDb_ChangeDatabase, &sheet) != NoError) return false;
    API_Element locator{};
    if (FirstLocator(locator)) {
        API_ElementMemo memo{};
        if (HostGetElementMemo(locator.header.guid, &memo, APIMemoMask_Params) == NoError) {
            BaseLP view;
            view.Bind(memo.params);
            double x = 0.0;
            double y = 0.0;
            // Both coordinates must be readable, else the offset stays zero. A locator at (10, 20)
            // carrying 500010 and 6600020 gives (500000, 6600000).
            if (view.AccessDoubleByName(x, TQ_String(GetSosiLocatorParamName(0)), 0) &&
                view.AccessDoubleByName(y, TQ_String(GetSosiLocatorParamName(1)), 0))
                offset = {x - locator.object.position.x, y - locator.object.position.y};
        }
        HostDisposeElementMemo(&memo);
    }
    HostDatabase(APIDb_ChangeDatabase, &current);
    // True even without a locator or readable parameters: false is kept for a bad index or a sheet
    // that cannot be entered.
    return true;
}
