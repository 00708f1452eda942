/*
 * Plays the user's own drawing and picking from a scenario line: the words are parsed and checked
 * first, and a bad line is refused before the project changes. Draw and its object-tool branch
 * build an element on the tool's defaults, create it inside a named user command and send the
 * new-element notice in that same command. All paths then end alike: the selection is changed
 * through an API_Neig, the add-on's selection handler is called, and the result is printed. The
 * selection must be set before the handler runs, because the handler is given the host's current
 * list.
 */
#include "DrawActions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <vector>

#include "APIElements.h"
#include "ElementDatabase.h"
#include "ScenarioCommands.h"
#include "SimApplication.h"
#include "SimNotify.h"
#include "SimSelection.h"

namespace lvhost {

namespace {

// Copies the items byte for byte into a new host handle, so T must be trivially copyable. The
// caller owns the handle and has to release it; the result is null when the allocation fails.
template <typename T>
T** HandleOf(sim::HostSim& host, const std::vector<T>& items)
{
    GSHandle handle = host.Mem().AllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR);
    // An empty list still yields a handle, of zero bytes, with nothing to copy.
    if (handle != nullptr && !items.empty())
        std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

// Passes the add-on the selection as it stands now, so it belongs after SelectElements. Without a
// registered handler it does nothing, and an empty selection is passed as null.
void TellSelection(sim::HostSim& host)
{
    const std::vector<API_Neig>& selected = host.Elements().Selected();
    if (APISelectionChangeHandlerProc handler = host.App().SelectionHandler())
        handler(selected.empty() ? nullptr : selected.data());
}

// With the object tool: one click places the tool's default object there.
bool PlaceObject(sim::HostSim& host, std::istringstream& in,
                 const std::function<bool(const char*)>& refuse)
{
    double x = 0.0, y = 0.0;
    std::string rest;
    // The second read must fail: "1 2" is accepted, while "1 2 3" leaves a word over and is
    // refused.
    if (!(in >> x >> y) || (in >> rest)) return refuse("with the object tool needs one point");
    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (host.Elements().GetElementDefaults(&object, &memo) != NoError)
        return refuse("finds no object tool defaults");
    // Set after the defaults are read, so that they cannot overwrite the clicked point.
    object.object.position = {x, y};
    // The placement and what the add-on does in answer are one undo step.
    GSErrCode err = NoError;
    host.Elements().UserCommand("place object", [&] {
        err = host.Elements().CreateElement(&object, &memo);
        // The guid is read after CreateElement, as the record was zeroed and has none before; a
        // failed creation sends no notice.
        if (err == NoError) host.Notify().SendNew({object.header.guid});
    });
    // Released before the error is looked at, so a refused placement frees the memo too.
    host.Elements().DisposeElementMemo(&memo);
    if (err != NoError) return refuse("cannot place the object");
    API_Neig neig{};
    neig.kind = 13;
    neig.guid = object.header.guid;
    neig.inIndex = true;
    host.Elements().SelectElements(&neig, 1, false);
    TellSelection(host);
    std::cout << "Object placed and selected\n";
    return true;
}

}  // namespace

// draw X Y X Y ...: the user draws a polyline through the points with the
// host's polyline tool, or a fill round them with its fill tool, whichever
// is the current tool; with the object tool one point places its object.
// The new element becomes the selection.
bool Draw(ActionLine& line)
{
    sim::HostSim& host = line.host;
    std::istringstream& in = line.in;
    const auto refuse = [&line](const char* what) { return line.Refuse(what); };
    const Int32 tool = host.Tools().Current().typeID;
    if (tool == API_ObjectID) return PlaceObject(host, in, refuse);
    const bool fill = tool == API_HatchID;
    if (tool != API_PolyLineID && !fill)
        return refuse(
            "needs the polyline, the fill or the object tool (the palette's Poly or Hatch button "
            "chooses the first two)");
    // Index 0 is a filler, as the host counts polygon coordinates from 1; the user's first point
    // is coords[1].
    std::vector<API_Coord> coords{{0, 0}};
    std::string x, y;
    while (in >> x) {
        char* endX = nullptr;
        char* endY = nullptr;
        if (!(in >> y)) return refuse("needs pairs of coordinates");
        const double px = std::strtod(x.c_str(), &endX);
        const double py = std::strtod(y.c_str(), &endY);
        // The whole word has to be a number: "12a" stops at the a, and "inf" or "nan" parse but
        // are not finite.
        if (*endX != '\0' || *endY != '\0' || !std::isfinite(px) || !std::isfinite(py))
            return refuse("needs numbers");
        coords.push_back({px, py});
    }
    // The filler is not counted, and the closing point of a fill is not there yet.
    if (coords.size() - 1 < (fill ? 3u : 2u))
        return refuse(fill ? "needs at least three points" : "needs at least two points");
    // A fill's outline ends on its first point.
    if (fill) coords.push_back(coords[1]);
    // Counts the closing point but not the filler: a fill of three points has five entries in
    // coords and a count of 4.
    const Int32 count = Int32(coords.size() - 1);

    API_Element drawn;
    std::memset(&drawn, 0, sizeof drawn);
    drawn.header.type = fill ? API_HatchID : API_PolyLineID;
    host.Elements().GetElementDefaults(&drawn, nullptr);
    (fill ? drawn.hatch.poly : drawn.polyLine.poly) = {count, 1, 0};
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = HandleOf(host, coords);
    // The ends also start with a filler; the one contour ends at index count, so a triangle gives
    // {0, 4}.
    memo.contourEnds = HandleOf(host, std::vector<Int32>{0, count});
    memo.arcs = HandleOf(host, std::vector<API_PolyArc>{});
    // The drawing and what the add-on does in answer are one undo step of
    // their own.
    GSErrCode err = NoError;
    host.Elements().UserCommand(fill ? "draw fill" : "draw polyline", [&] {
        err = host.Elements().CreateElement(&drawn, &memo);
        if (err == NoError) host.Notify().SendNew({drawn.header.guid});
    });
    // Draw built these handles itself and frees them here, whether or not the creation succeeded;
    // one that was never allocated is skipped.
    for (GSHandle handle :
         {reinterpret_cast<GSHandle>(memo.coords), reinterpret_cast<GSHandle>(memo.contourEnds),
          reinterpret_cast<GSHandle>(memo.arcs)})
        if (handle != nullptr) host.Mem().KillHandle(handle);
    if (err != NoError) return refuse(fill ? "cannot place the fill" : "cannot place the polyline");
    API_Neig neig{};
    neig.kind = fill ? 38 : 42;
    neig.guid = drawn.header.guid;
    neig.inIndex = true;
    // The last argument false replaces the selection; ShiftClick passes true to add to it.
    host.Elements().SelectElements(&neig, 1, false);
    TellSelection(host);
    if (fill)
        std::cout << "Fill of " << count - 1 << " corners drawn and selected\n";
    else
        std::cout << "Polyline of " << count << " points drawn and selected\n";
    return true;
}

// shift-click KIND N: the user adds the Nth element of KIND (in creation
// order) to the selection.
bool ShiftClick(ActionLine& line)
{
    sim::HostSim& host = line.host;
    std::istringstream& in = line.in;
    const auto refuse = [&line](const char* what) { return line.Refuse(what); };
    struct Kind {
        const char* name;
        Int32 type;
        Int32 neig;
    };
    // The last number is the selection's kind, which is separate from the element type. Those for
    // object, fill and polyline are also written out in PlaceObject and Draw and must agree with
    // them.
    static const Kind kinds[] = {{"mesh", API_MeshID, 21},       {"polyline", API_PolyLineID, 42},
                                 {"fill", API_HatchID, 38},      {"object", API_ObjectID, 13},
                                 {"hotspot", API_HotspotID, 50}, {"line", API_LineID, 40}};
    std::string name;
    Int32 n = 0;
    // Zero has to be stopped here: it would pass the size test below, and n - 1 would then wrap to
    // a huge index.
    if (!(in >> name >> n) || n < 1) return refuse("needs a kind and a number from 1");
    const Kind* kind = nullptr;
    for (const Kind& k : kinds)
        if (name == k.name) kind = &k;
    if (kind == nullptr) return refuse("knows mesh, polyline, fill, object, hotspot and line");
    GS::Array<API_Guid> guids;
    host.Elements().GetElementList(kind->type, &guids);
    if (UInt32(n) > guids.GetSize()) return refuse("names an element the project does not have");
    API_Neig neig{};
    neig.kind = kind->neig;
    // The user counts from 1 and the array from 0, so "mesh 2" takes guids[1].
    neig.guid = guids[UInt32(n - 1)];
    neig.inIndex = true;
    if (host.Elements().SelectElements(&neig, 1, true) != NoError)
        return refuse("cannot select it");
    TellSelection(host);
    std::cout << "Added " << name << " " << n << " to the selection ("
              << host.Elements().Selected().size() << " selected)\n";
    return true;
}

}  // namespace lvhost
