#include "ElementActions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <numbers>
#include <vector>

#include "ElementDatabase.h"
#include "GuidIndex.h"
#include "HostAPI.h"
#include "HostSim.h"
#include "ProjectElements.h"
#include "ScenarioCommands.h"
#include "ScenarioText.h"
#include "SimLibraries.h"
#include "SimUserEdits.h"

namespace {

constexpr ElementKind kElementKinds[] = {
    {"object", API_ObjectID, 13},   {"mesh", API_MeshID, 21},     {"text", API_TextID, 32},
    {"fill", API_HatchID, 38},      {"line", API_LineID, 40},     {"polyline", API_PolyLineID, 42},
    {"arc", API_ArcID, 44},         {"circle", API_CircleID, 46}, {"spline", API_SplineID, 48},
    {"hotspot", API_HotspotID, 50},
};

const ElementKind* KindOfType(Int32 type)
{
    for (const ElementKind& kind : kElementKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

std::vector<API_Guid> ElementsOfKind(sim::HostSim& host, const ElementKind& kind)
{
    GS::Array<API_Guid> list;
    host.Elements().GetElementList(kind.type, &list);
    return std::vector<API_Guid>(list.begin(), list.end());
}

// "x y" with the plan's three decimals.
std::string At(double x, double y)
{
    return lvhost::Fixed(x) + " " + lvhost::Fixed(y);
}

std::string Number(double value)
{
    return lvhost::Fixed(value);
}

// Each element's place, from 1, in the creation order of its kind. The
// first few places are found by the host without a list, as a drag or a
// pick prints one element among a hundred thousand; once a whole selection
// is printed, the kind is listed and an index over the list pays.
class ElementNumbers {
public:
    explicit ElementNumbers(sim::HostSim& host) : host(host) {}
    size_t Of(const ElementKind& kind, const API_Guid& guid)
    {
        Listed& listed = kinds[kind.type];
        if (listed.scans < kScansBeforeIndex) {
            ++listed.scans;
            return host.Elements().PlaceInList(kind.type, guid);
        }
        if (!listed.read) {
            listed.guids = ElementsOfKind(host, kind);
            listed.read = true;
        }
        const std::vector<API_Guid>& all = listed.guids;
        if (listed.index.Empty() && !all.empty()) {
            listed.index.Reserve(all.size());
            for (size_t i = 0; i < all.size(); ++i) listed.index.Insert(all[i], UInt32(i));
        }
        const UInt32 at =
            listed.index.Find(guid, [&all](UInt32 i) -> const API_Guid& { return all[i]; });
        return at != sim::GuidIndex::kNone ? size_t(at) + 1 : 0;
    }

private:
    static constexpr int kScansBeforeIndex = 8;
    struct Listed {
        bool read = false;
        int scans = 0;
        std::vector<API_Guid> guids;
        sim::GuidIndex index;
    };
    sim::HostSim& host;
    std::map<Int32, Listed> kinds;
};

// A survey point's height: the add-on keeps it in the point's tag (its user
// data: the kind '1', then the height as text in a field of 26 bytes), not in
// the hotspot's own height, which stays 0. False for another hotspot.
bool SurveyHeight(sim::HostSim& host, const API_Guid& guid, double* height)
{
    std::string bytes;
    if (!host.Elements().StoredUserData(guid, &bytes) || bytes.empty() || bytes[0] != '1')
        return false;
    std::string text = bytes.substr(1, 26);
    text = text.substr(0, text.find('\0'));
    char* end = nullptr;
    *height = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(*height);
}

// An object's library part, and its ID as the info box shows it.
std::string PartAndId(sim::HostSim& host, const API_Element& object)
{
    sim::Libraries::PartRef part;
    std::string text = host.Libs().PartOfIndex(object.object.libPartIndex, &part) && !part.missing
                           ? part.name
                           : "part " + std::to_string(object.object.libPartIndex);
    std::u16string id;
    if (const std::vector<char>* bytes =
            host.Elements().StoredPart(object.header.guid, sim::ElementDatabase::InfoString)) {
        for (size_t i = 0; i + 1 < bytes->size(); i += 2) {
            char16_t unit = 0;
            std::memcpy(&unit, bytes->data() + i, 2);
            if (unit == 0) break;
            id += unit;
        }
    }
    text +=
        id.empty() ? ", no ID" : ", ID \"" + GS::UniString(id.data(), id.size()).ToUtf8() + "\"";
    // A plateau, road or railway is three objects alike but for their role:
    // the result object is the one to select and edit, the cut and fill
    // objects shape the terrain from the operator layer.
    const lvhost::ObjectParams params(host, object.header.guid);
    std::string role = params.Text("operatore");
    // A ditch is two objects, told apart by the cut alone the second makes.
    if (role.empty() && part.name == "LV_DITCH")
        role = params.Number("onlyCut", 0) != 0 ? "cut" : "result";
    if (role == "result") return text + ", result object (the one to select and edit)";
    if (role == "cut" || role == "fill") return text + ", " + role + " object";
    return text;
}

// Where an object stands and its level as the user reads them. The add-on's
// objects keep theirs in their parameters: a basin stands where its outline
// lies, at the level of its water; a plateau's level is its platform's; a
// road or railway has the heights of its edges. Any other object has its
// own position and level.
std::string PlaceAndLevel(sim::HostSim& host, const API_Element& object)
{
    const lvhost::ObjectParams params(host, object.header.guid);
    const std::string part = lvhost::PartName(host, object.object.libPartIndex);
    std::string at = " at " + At(object.object.position.x, object.object.position.y);
    std::string level = " level " + Number(object.object.level);
    API_Coord middle{};
    double low = 0.0, high = 0.0;
    if (part == "LV_BASIN" && lvhost::OutlineMiddle(object, params, &middle)) {
        at = " about " + At(middle.x, middle.y);
        level = " level " + Number(lvhost::TopLevel(params));
    } else if (part == "LV_PLATEAU" || part == "LV_SLOPED_PLATEAU") {
        level = " level " + Number(lvhost::PlateauLevel(host, object, params));
    } else if ((part == "LV_ROAD" || part == "LV_RAILWAY") &&
               lvhost::EdgeHeights(host, object, params, &low, &high)) {
        level = " heights " + Number(low) + " to " + Number(high);
    }
    return at + level;
}

// What the user reads of an element in the plan and the info box: its kind
// and place in the creation order of its kind, and where it lies; a survey
// point's height, an object's library part and ID.
std::string Describe(sim::HostSim& host, ElementNumbers& numbers, const API_Guid& guid)
{
    const auto element = host.Elements().StoredRecord(guid);
    if (!element) return "an element that is gone";
    const ElementKind* kind = KindOfType(element->header.type);
    if (kind == nullptr) return "an element of type " + std::to_string(element->header.type);
    std::string text = std::string(kind->name) + " " + std::to_string(numbers.Of(*kind, guid));
    const std::vector<API_Coord> coords =
        host.Elements().StoredItems<API_Coord>(guid, sim::ElementDatabase::Coords);
    switch (element->header.type) {
        case API_HotspotID: {
            double height = element->hotspot.height;
            SurveyHeight(host, guid, &height);
            return text + " at " + At(element->hotspot.position.x, element->hotspot.position.y) +
                   " height " + Number(height);
        }
        case API_LineID:
            return text + " from " + At(element->line.begin.x, element->line.begin.y) + " to " +
                   At(element->line.end.x, element->line.end.y);
        case API_ArcID:
        case API_CircleID:
            return text + " about " + At(element->arc.origin.x, element->arc.origin.y) +
                   " radius " + Number(element->arc.radius);
        case API_ObjectID:
            return text + PlaceAndLevel(host, *element) + ", " + PartAndId(host, *element);
        case API_TextID:
            return text + " at " + At(element->text.position.x, element->text.position.y);
        case API_MeshID: {
            // The outline's first vertex and the inner points' centre show
            // where the whole terrain went.
            const std::vector<API_MeshLevelCoord> levels =
                host.Elements().StoredItems<API_MeshLevelCoord>(guid,
                                                                sim::ElementDatabase::LevelCoords);
            const size_t inner = std::min(levels.size(), size_t(element->mesh.levelCoordCount));
            double x = 0.0, y = 0.0;
            for (size_t i = 0; i < inner; ++i) x += levels[i].c.x, y += levels[i].c.y;
            text += ": outline of " + std::to_string(element->mesh.poly.coordCount) + " points";
            if (coords.size() > 1) text += " from " + At(coords[1].x, coords[1].y);
            text += ", " + std::to_string(inner) + " inner points";
            if (inner > 0) text += " about " + At(x / double(inner), y / double(inner));
            return text + ", level " + Number(element->mesh.level);
        }
        default: {
            // Polylines and fills count their coordinates from 1, splines from 0.
            const size_t first = element->header.type == API_SplineID ? 0 : 1;
            if (coords.size() <= first) return text;
            return text + ": " + std::to_string(coords.size() - first) + " points from " +
                   At(coords[first].x, coords[first].y);
        }
    }
}

void PrintElements(sim::HostSim& host, const std::vector<API_Guid>& guids)
{
    ElementNumbers numbers(host);
    for (const API_Guid& guid : guids) std::cout << "  " << Describe(host, numbers, guid) << "\n";
}

std::vector<API_Guid> SelectedGuids(sim::HostSim& host)
{
    std::vector<API_Guid> guids;
    for (const API_Neig& neig : host.Elements().Selected()) guids.push_back(neig.guid);
    return guids;
}

std::string Elements(size_t count)
{
    return std::to_string(count) + (count == 1 ? " element" : " elements");
}

// The numbers of the rest of the line; false when a word is none.
bool ReadNumbers(std::istringstream& in, std::vector<double>& numbers)
{
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (*end != '\0' || !std::isfinite(value)) return false;
        numbers.push_back(value);
    }
    return true;
}

// select KIND N... or, with every set, select-all KIND.
bool SelectOfKind(lvhost::ActionLine& line, bool every)
{
    sim::HostSim& host = line.host;
    std::istringstream& in = line.in;
    const auto refuse = [&line](const std::string& what) { return line.Refuse(what); };
    std::string name;
    if (!(in >> name)) return refuse("needs a kind");
    const ElementKind* kind = FindElementKind(name);
    if (kind == nullptr) return refuse("knows " + ElementKindNames());
    const std::vector<API_Guid> all = ElementsOfKind(host, *kind);
    std::vector<API_Guid> chosen;
    if (every) {
        chosen = all;
        if (chosen.empty()) return refuse("finds none of the kind in the project");
    } else {
        std::string word;
        while (in >> word) {
            char* end = nullptr;
            const long n = std::strtol(word.c_str(), &end, 10);
            if (*end != '\0' || n < 1) return refuse("needs element numbers from 1");
            if (size_t(n) > all.size()) return refuse("names an element the project does not have");
            chosen.push_back(all[size_t(n - 1)]);
        }
        if (chosen.empty()) return refuse("needs element numbers from 1");
    }
    std::vector<API_Neig> neigs(chosen.size());
    for (size_t i = 0; i < chosen.size(); ++i) {
        std::memset(&neigs[i], 0, sizeof neigs[i]);
        neigs[i].kind = kind->neig;
        neigs[i].guid = chosen[i];
        neigs[i].inIndex = true;
    }
    if (sim::UserEdits(host).Select(neigs) != NoError) return refuse("cannot select them");
    std::cout << "Selected " << Elements(chosen.size()) << "\n";
    PrintElements(host, SelectedGuids(host));
    return true;
}

// The numbers an edit of the selection takes, as many as needed; false,
// with the line refused, when they are not.
bool EditNumbers(lvhost::ActionLine& line, size_t needed, std::vector<double>* v)
{
    if (!ReadNumbers(line.in, *v)) return line.Refuse("takes numbers");
    if (v->size() != needed) return line.Refuse("needs " + std::to_string(needed) + " numbers");
    return true;
}

bool HasSelection(lvhost::ActionLine& line)
{
    return !line.host.Elements().Selected().empty() || line.Refuse("needs a selection");
}

// What an edit of the selection did: taken elements changed, as done says;
// or the host's refusal, after which the user goes on.
bool EditDone(lvhost::ActionLine& line, const sim::UserEdits& edits, size_t taken,
              const std::string& done, const std::string& why = "")
{
    if (taken == 0 && !edits.Refusal().empty()) {
        // The host's message; nothing moved, and the user goes on.
        std::string name = line.action;
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        std::cout << name << " refused by the host: " << edits.Refusal() << "\n";
        return true;
    }
    if (taken == 0) return line.Refuse("finds nothing in the selection it can change");
    std::cout << done << "\n";
    PrintElements(line.host, SelectedGuids(line.host));
    std::cout << why;
    return true;
}

// The selected lines with their ends, to tell afterwards which stayed.
struct LineEnds {
    API_Guid guid;
    API_Coord begin, end;
};

std::vector<LineEnds> SelectedLines(sim::HostSim& host)
{
    std::vector<LineEnds> lines;
    for (const API_Guid& guid : SelectedGuids(host))
        if (const auto e = host.Elements().StoredRecord(guid))
            if (e->header.type == API_LineID) lines.push_back({guid, e->line.begin, e->line.end});
    return lines;
}

// Why a selected line did not move with the edit: the add-on keeps a
// constraint line on its survey points.
std::string StayedLines(sim::HostSim& host, const std::vector<LineEnds>& before)
{
    std::string why;
    ElementNumbers numbers(host);
    const ElementKind& line = *KindOfType(API_LineID);
    for (const LineEnds& was : before) {
        const auto e = host.Elements().StoredRecord(was.guid);
        if (!e || e->line.begin.x != was.begin.x || e->line.begin.y != was.begin.y ||
            e->line.end.x != was.end.x || e->line.end.y != was.end.y)
            continue;
        why += "  line " + std::to_string(numbers.Of(line, was.guid)) +
               " stays where it was: a constraint line lies on its survey points, and the add-on "
               "puts it back on them (move the points to move it)\n";
    }
    return why;
}

// The selected survey points: the add-on keeps their heights in their
// records, not in the hotspots' own elevation.
std::string SurveyHeightsKept(sim::HostSim& host)
{
    size_t kept = 0;
    double height = 0.0;
    for (const API_Guid& guid : SelectedGuids(host))
        if (SurveyHeight(host, guid, &height)) ++kept;
    if (kept == 0) return "";
    return "  a survey point's height lives in its record, not in the hotspot's elevation: " +
           std::to_string(kept) +
           (kept == 1 ? " survey point keeps its height" : " survey points keep their heights") +
           "\n";
}

// Why copies of survey points are gone once the add-on had its say: a copy
// that lands on a survey point already there is one point too many. The
// points there already are every hotspot but the copies kept, which are the
// selection.
std::string CopiesOnPoints(sim::HostSim& host, const std::vector<API_Guid>& originals, double dx,
                           double dy)
{
    const ElementKind& hotspot = *KindOfType(API_HotspotID);
    std::set<std::string> kept;
    for (const API_Guid& guid : SelectedGuids(host))
        kept.insert(std::string(reinterpret_cast<const char*>(&guid), sizeof guid));
    std::vector<std::pair<API_Coord, API_Guid>> there;
    for (const API_Guid& guid : ElementsOfKind(host, hotspot))
        if (!kept.count(std::string(reinterpret_cast<const char*>(&guid), sizeof guid)))
            if (const auto e = host.Elements().StoredRecord(guid))
                there.push_back({e->hotspot.position, guid});
    std::sort(there.begin(), there.end(),
              [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    ElementNumbers numbers(host);
    std::string why;
    for (const API_Guid& guid : originals) {
        const auto original = host.Elements().StoredRecord(guid);
        if (!original || original->header.type != API_HotspotID) continue;
        const double x = original->hotspot.position.x + dx, y = original->hotspot.position.y + dy;
        auto at = std::lower_bound(there.begin(), there.end(), x - 1e-6,
                                   [](const auto& p, double v) { return p.first.x < v; });
        for (; at != there.end() && at->first.x <= x + 1e-6; ++at) {
            if (std::fabs(at->first.y - y) > 1e-6) continue;
            why += "  the copy of hotspot " + std::to_string(numbers.Of(hotspot, guid)) +
                   " lands on hotspot " + std::to_string(numbers.Of(hotspot, at->second)) +
                   ", a survey point already there: the add-on keeps one point a place\n";
            break;
        }
    }
    return why;
}

// undo, or with back unset, redo: the step's name as the host lists it.
bool UndoOrRedo(lvhost::ActionLine& line, bool back)
{
    sim::HostSim& host = line.host;
    sim::UserEdits edits(host);
    const std::vector<std::string>& undo = host.Elements().UndoStepNames();
    const std::vector<std::string> redo = host.Elements().RedoStepNames();
    const std::vector<std::string>& steps = back ? undo : redo;
    const std::string name = steps.empty() ? "" : steps.back();
    if (!(back ? edits.Undo() : edits.Redo())) return line.Refuse("finds nothing to do");
    std::cout << (back ? "Undo" : "Redo") << " \"" << name << "\"\n";
    return true;
}

}  // namespace

const ElementKind* FindElementKind(const std::string& name)
{
    for (const ElementKind& kind : kElementKinds)
        if (name == kind.name) return &kind;
    return nullptr;
}

std::string ElementKindNames()
{
    std::string names;
    const size_t count = std::size(kElementKinds);
    for (size_t i = 0; i < count; ++i)
        names += std::string(i == 0 ? "" : i + 1 == count ? " and " : ", ") + kElementKinds[i].name;
    return names;
}

namespace lvhost {

bool Select(ActionLine& line)
{
    return SelectOfKind(line, false);
}

bool SelectAll(ActionLine& line)
{
    return SelectOfKind(line, true);
}

bool Deselect(ActionLine& line)
{
    sim::UserEdits(line.host).Deselect();
    std::cout << "Nothing selected\n";
    return true;
}

bool Drag(ActionLine& line)
{
    std::vector<double> v;
    if (!EditNumbers(line, 2, &v) || !HasSelection(line)) return false;
    sim::UserEdits edits(line.host);
    const std::vector<LineEnds> lines = SelectedLines(line.host);
    const size_t taken = edits.Drag(v[0], v[1]);
    return EditDone(line, edits, taken, "Drag " + Elements(taken) + " by " + At(v[0], v[1]),
                    StayedLines(line.host, lines));
}

bool Rotate(ActionLine& line)
{
    std::vector<double> v;
    if (!EditNumbers(line, 3, &v) || !HasSelection(line)) return false;
    sim::UserEdits edits(line.host);
    const std::vector<LineEnds> lines = SelectedLines(line.host);
    const size_t taken = edits.Rotate(v[0], v[1], v[2] * std::numbers::pi / 180.0);
    std::ostringstream done;
    done << "Rotate " << Elements(taken) << " about " << At(v[0], v[1]) << " by " << v[2]
         << " degrees";
    return EditDone(line, edits, taken, done.str(), StayedLines(line.host, lines));
}

bool Mirror(ActionLine& line)
{
    std::vector<double> v;
    if (!EditNumbers(line, 4, &v)) return false;
    if (v[0] == v[2] && v[1] == v[3]) return line.Refuse("needs an axis of two points apart");
    if (!HasSelection(line)) return false;
    sim::UserEdits edits(line.host);
    const std::vector<LineEnds> lines = SelectedLines(line.host);
    const size_t taken = edits.Mirror(v[0], v[1], v[2], v[3]);
    return EditDone(line, edits, taken,
                    "Mirror " + Elements(taken) + " on " + At(v[0], v[1]) + " to " + At(v[2], v[3]),
                    StayedLines(line.host, lines));
}

bool Copy(ActionLine& line)
{
    std::vector<double> v;
    if (!EditNumbers(line, 2, &v) || !HasSelection(line)) return false;
    sim::HostSim& host = line.host;
    sim::UserEdits edits(host);
    const std::vector<API_Guid> originals = SelectedGuids(host);
    const size_t taken = edits.Copy(v[0], v[1]);
    const size_t kept = host.Elements().Selected().size();
    return EditDone(
        line, edits, taken,
        "Copy " + Elements(taken) + " by " + At(v[0], v[1]) + ": " + Elements(kept) + " kept",
        kept < taken ? CopiesOnPoints(host, originals, v[0], v[1]) : "");
}

bool Delete(ActionLine& line)
{
    std::vector<double> v;
    if (!EditNumbers(line, 0, &v) || !HasSelection(line)) return false;
    sim::UserEdits edits(line.host);
    const size_t taken = edits.Delete();
    return EditDone(line, edits, taken, "Delete " + Elements(taken));
}

bool SetElevation(ActionLine& line)
{
    std::vector<double> v;
    if (!EditNumbers(line, 1, &v) || !HasSelection(line)) return false;
    sim::UserEdits edits(line.host);
    const size_t taken = edits.SetElevation(v[0]);
    return EditDone(line, edits, taken, "Elevation " + Number(v[0]) + " on " + Elements(taken),
                    SurveyHeightsKept(line.host));
}

bool Undo(ActionLine& line)
{
    return UndoOrRedo(line, true);
}

bool Redo(ActionLine& line)
{
    return UndoOrRedo(line, false);
}

}  // namespace lvhost
