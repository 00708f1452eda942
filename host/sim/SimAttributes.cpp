/*
 * Keeps a project's attributes in one table, by type and then by index, and answers the add-on's
 * requests from it. A reader usually needs two steps: Get fills a fixed-size record, found by
 * index or name, and GetDefs hands out the lists of varying length as handles in the host's
 * memory. The setters, the lookups and the replacement of the whole table work on the same
 * entries, which start as the defaults. Check changes no entries, so a table from outside can be
 * examined before Restore puts it in place.
 */
#include "SimAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>

#include "APIErrors.h"
#include "HostSim.h"
#include "SimBasinBuilder.h"

namespace sim {

namespace {

// Without a current host the call reports APIERR_GENERAL instead of reaching for an attribute
// table.
GSErrCode TableGetAttributeDefs(Int32 typeID, Int32 index, API_AttributeDef* defs)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Attrs().GetDefs(typeID, index, defs) : APIERR_GENERAL;
}

// Copies the items as raw bytes, so Item must be a plain structure without pointers of its own to
// manage. An empty list still asks for a handle, of size 0, and skips the copy. Null means the
// allocation failed, which the callers turn into APIERR_MEMFULL.
template <typename Item>
GSHandle CopyToHandle(Memory& memory, const std::vector<Item>& items)
{
    GSHandle handle = memory.AllocateHandle(GSSize(items.size() * sizeof(Item)), ALLOCATE_CLEAR);
    if (handle != nullptr && !items.empty())
        std::memcpy(*handle, items.data(), items.size() * sizeof(Item));
    return handle;
}

// The host's pens are numbered from 1 to this.
constexpr Int32 kPenCount = 255;

// Like the other Put functions, works on a table passed in, so that Defaults can use it before any
// object exists. An entry not there yet is created; an existing one gets a new name and colour.
void PutPen(Attributes::Kept& table, Int32 index, double red, double green, double blue)
{
    Attributes::Entry& pen = table[API_PenAttrID][index];
    pen.name = "Pen " + std::to_string(index);
    pen.rgb = {red, green, blue};
}

void PutLineType(Attributes::Kept& table, Int32 index, Attributes::LineType lineType)
{
    Attributes::Entry& entry = table[API_LinetypeAttrID][index];
    // The name must be copied first, because the next statement moves lineType away.
    entry.name = lineType.name;
    entry.lineType = std::move(lineType);
}

void PutFill(Attributes::Kept& table, Int32 index, const std::string& name,
             const std::array<UInt8, 8>& pattern, Int32 kind)
{
    // The kind and pattern are stored as given; Check does not examine them either.
    Attributes::Entry& fill = table[API_FilltypeAttrID][index];
    fill.name = name;
    fill.pattern = pattern;
    fill.fillKind = kind;
}

void PutMaterial(Attributes::Kept& table, Int32 index, const std::string& name, double red,
                 double green, double blue)
{
    Attributes::Entry& material = table[API_MaterialAttrID][index];
    material.name = name;
    material.rgb = {red, green, blue};
}

}  // namespace

Attributes::Attributes(HostSim& owner) : host(owner), entries(Defaults()) {}

// Leaves out profiles, so a new project has none and the first one drawn gets index 1.
Attributes::Kept Attributes::Defaults()
{
    Kept table;
    // A palette that tells pens apart: pen 1 black, each next pen's hue a
    // golden angle on from the last one's, in three shades, so that pens
    // close in number are far apart in colour.
    PutPen(table, 1, 0, 0, 0);
    for (Int32 pen = 2; pen <= kPenCount; ++pen) {
        // The fraction of pen times the golden ratio's 0.618 picks a point on the colour circle,
        // scaled to 0 up to 6. Pen 2 gives 1.236, fraction 0.236, hue 1.416: sector 1 with f
        // 0.416.
        const double hue = std::fmod(pen * 0.6180339887498949, 1.0) * 6.0;
        // The brightness repeats every three pens: 0.95, 0.70 and 0.45 for remainders 0, 1 and 2.
        const double value = 0.95 - 0.25 * double(pen % 3);
        const double saturation = 0.85;
        const int sector = int(hue);
        const double f = hue - sector;
        const double p = value * (1 - saturation), q = value * (1 - saturation * f),
                     u = value * (1 - saturation * (1 - f));
        // One row for each sixth of the circle, as in the usual conversion from hue, saturation
        // and value. Pen 2 takes row 1, {q, value, p}, about 0.29, 0.45, 0.07: a dark green.
        const double rgb[6][3] = {{value, u, p}, {q, value, p}, {p, value, u},
                                  {p, q, value}, {u, p, value}, {value, p, q}};
        // The clamp keeps the row inside the table whatever the rounding of hue.
        const double* c = rgb[std::clamp(sector, 0, 5)];
        PutPen(table, pen, c[0], c[1], c[2]);
    }
    LineType solid;
    solid.name = "Solid Line";
    PutLineType(table, 1, solid);
    PutFill(table, 1, "Solid Fill", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
            APIFill_Solid);
    PutMaterial(table, 1, "Generic", 0.7, 0.7, 0.7);
    return table;
}

// Stops at the first fault found. The text is written only on refusal, so fault must point to a
// string and keeps its old content when the table is accepted.
bool Attributes::Check(const Kept& table, std::string* fault)
{
    auto refuse = [fault](std::string why) {
        *fault = std::move(why);
        return false;
    };
    auto finite = [](std::initializer_list<double> numbers) {
        return std::all_of(numbers.begin(), numbers.end(),
                           [](double n) { return std::isfinite(n); });
    };
    auto colour = [](const API_RGBColor& rgb) {
        const std::initializer_list<double> parts{rgb.f_red, rgb.f_green, rgb.f_blue};
        // A NaN fails both comparisons, so colours need no separate test for finite numbers.
        return std::all_of(parts.begin(), parts.end(), [](double c) { return c >= 0 && c <= 1; });
    };
    for (const auto& [type, list] : table) {
        if (!Holds(type))
            return refuse("an attribute is of an unknown type " + std::to_string(type));
        std::set<std::string> profileNames;
        for (const auto& [index, entry] : list) {
            const std::string which =
                "the attribute " + std::to_string(index) + " of type " + std::to_string(type);
            // The upper limit holds for pens only: index 256 is refused for a pen and accepted for
            // a fill.
            if (index < 1 || (type == API_PenAttrID && index > kPenCount))
                return refuse(which + " has no index of the host's");
            if ((type == API_PenAttrID || type == API_MaterialAttrID) && !colour(entry.rgb))
                return refuse(which + " has no colour");
            const LineType& line = entry.lineType;
            if (type == API_LinetypeAttrID &&
                (line.kind < APILine_SolidLine || line.kind > APILine_SymbolLine ||
                 !finite({line.defineScale, line.period, line.height})))
                return refuse(which + " is no line type");
            // This loop and those after it run for every type, not only the one that uses the
            // list. A broken number in an unused list thus refuses the table too.
            for (const API_DashItems& dash : line.dashes)
                if (!finite({dash.dash, dash.gap})) return refuse(which + " has a broken dash");
            for (const API_LineItems& item : line.items)
                if (!finite({item.itemBegPos, item.itemLength, item.begPos.x, item.begPos.y,
                             item.endPos.x, item.endPos.y, item.radius, item.begAngle,
                             item.endAngle}))
                    return refuse(which + " has a broken symbol item");
            for (const API_ProfileShape& shape : entry.shapes)
                if (!finite({shape.xMin, shape.yMin, shape.xMax, shape.yMax}))
                    return refuse(which + " has a broken shape");
            for (const std::vector<API_Coord>& hatch : entry.hatches) {
                // Only an area of zero is refused, not a negative one, so the corners may run in
                // either direction. A coordinate that is not finite shows up in the area.
                const double area = SignedArea(hatch);
                if (hatch.size() < 3 || !std::isfinite(area) || area == 0)
                    return refuse(which + " has a hatch without an area");
            }
            // The insertion reports false when the name is already in the set. Other types may
            // repeat names.
            if (type == API_ProfileAttrID && !profileNames.insert(entry.name).second)
                return refuse("two profiles are named \"" + entry.name + "\"");
        }
    }
    return true;
}

const HostAttributeTable& Attributes::Table()
{
    static const HostAttributeTable table = {TableGetAttributeDefs};
    return table;
}

bool Attributes::Holds(Int32 typeID)
{
    return typeID == API_PenAttrID || typeID == API_LinetypeAttrID ||
           typeID == API_FilltypeAttrID || typeID == API_MaterialAttrID ||
           typeID == API_ProfileAttrID;
}

// Looking up a known type creates its list when there is none yet, which is why even reading
// methods are not const and Saved may show empty lists. Holds is asked first, so an unknown type
// adds nothing and gives null.
std::map<Int32, Attributes::Entry>* Attributes::Of(Int32 typeID)
{
    return Holds(typeID) ? &entries[typeID] : nullptr;
}

// The index is taken as given. A pen 0 or 256 set here would make a table that Check refuses.
void Attributes::SetPen(Int32 index, double red, double green, double blue)
{
    PutPen(entries, index, red, green, blue);
}

void Attributes::SetLineType(Int32 index, LineType lineType)
{
    PutLineType(entries, index, std::move(lineType));
}

void Attributes::SetFill(Int32 index, const std::string& name, const std::array<UInt8, 8>& pattern,
                         Int32 kind)
{
    PutFill(entries, index, name, pattern, kind);
}

Int32 Attributes::HighestIndex(Int32 typeID)
{
    std::map<Int32, Entry>* list = Of(typeID);
    // The map is sorted by index, so its last key is the highest. Gaps don't matter: indexes 1 and
    // 7 give 7.
    return list != nullptr && !list->empty() ? list->rbegin()->first : 0;
}

void Attributes::SetMaterial(Int32 index, const std::string& name, double red, double green,
                             double blue)
{
    PutMaterial(entries, index, name, red, green, blue);
}

void Attributes::SetProfile(Int32 index, const std::string& name,
                            std::vector<API_ProfileShape> shapes)
{
    Entry& profile = entries[API_ProfileAttrID][index];
    profile.name = name;
    // The index may hold an earlier profile, whose polygons must not stay beside the new ones.
    profile.hatches.clear();
    // Only hatch shapes become polygons; other records are kept in shapes alone. A box from (0, 0)
    // to (2, 1) gives the corners (0, 0), (2, 0), (2, 1), (0, 1).
    for (const API_ProfileShape& shape : shapes)
        if (shape.recordType == APIProfile_Hatch)
            profile.hatches.push_back({{shape.xMin, shape.yMin},
                                       {shape.xMax, shape.yMin},
                                       {shape.xMax, shape.yMax},
                                       {shape.xMin, shape.yMax}});
    // Must come after the loop, which still reads the shapes.
    profile.shapes = std::move(shapes);
}

// The checks all come before the new entry is made, so a refused polygon leaves the profiles as
// they were.
Int32 Attributes::AddProfile(const std::string& name, const std::vector<API_Coord>& polygon)
{
    std::map<Int32, Entry>& profiles = entries[API_ProfileAttrID];
    for (const auto& [index, profile] : profiles)
        if (profile.name == name) return 0;
    const double area = SignedArea(polygon);
    API_ProfileShape box{APIProfile_Hatch, 0, 0, 0, 0};
    for (size_t i = 0; i < polygon.size(); ++i) {
        const API_Coord& a = polygon[i];
        // The first corner sets the box and later ones widen it. Starting from the zeros instead
        // would stretch a polygon lying between x 5 and 8 back to 0.
        box.xMin = i == 0 ? a.x : std::min(box.xMin, a.x);
        box.xMax = i == 0 ? a.x : std::max(box.xMax, a.x);
        box.yMin = i == 0 ? a.y : std::min(box.yMin, a.y);
        box.yMax = i == 0 ? a.y : std::max(box.yMax, a.y);
    }
    if (polygon.size() < 3 || !std::isfinite(area) || area == 0) return 0;
    // One past the highest index, so gaps are not filled: after 1 and 4 comes 5. If the highest
    // profile is removed, its index is given out again.
    const Int32 index = profiles.empty() ? 1 : profiles.rbegin()->first + 1;
    Entry& profile = profiles[index];
    profile.name = name;
    profile.shapes = {box};
    profile.hatches = {polygon};
    return index;
}

// Searches without inserting, so asking for a missing index creates no profile. The pointer leads
// into the table and holds until that profile is removed or the table is replaced.
const Attributes::Entry* Attributes::Profile(Int32 index)
{
    const std::map<Int32, Entry>& profiles = entries[API_ProfileAttrID];
    const auto found = profiles.find(index);
    return found == profiles.end() ? nullptr : &found->second;
}

const std::string* Attributes::ProfileName(Int32 index)
{
    const Entry* profile = Profile(index);
    return profile != nullptr ? &profile->name : nullptr;
}

// The polygons are not copied: a later SetProfile on the same index changes what the pointer
// shows.
const std::vector<std::vector<API_Coord>>* Attributes::ProfileHatches(Int32 index)
{
    const Entry* profile = Profile(index);
    return profile != nullptr ? &profile->hatches : nullptr;
}

// An unknown type or an index not in use is passed over silently.
void Attributes::Remove(Int32 typeID, Int32 index)
{
    if (std::map<Int32, Entry>* list = Of(typeID)) list->erase(index);
}

// A nonzero index in the header selects by index and the name is ignored; index 0 selects by name.
// When nothing is found, the record stays as the caller passed it, apart from the zero that ends
// the name.
GSErrCode Attributes::Get(API_Attribute* attribute)
{
    if (GSErrCode err = host.Failures().Check("HostGetAttribute")) {
        host.Log().Add("HostGetAttribute failed");
        return err;
    }
    std::map<Int32, Entry>* list = attribute != nullptr ? Of(attribute->header.typeID) : nullptr;
    if (list == nullptr) return APIERR_BADPARS;
    API_Attr_Head& head = attribute->header;
    // The name comes from the caller; ending it here keeps the comparison below inside the array.
    head.name[sizeof head.name - 1] = 0;
    auto found = list->end();
    if (head.index != 0) {
        found = list->find(head.index);
    } else {
        // Walks in ascending index order and stops at the first match, so of two fills with the
        // same name at 2 and 5, the one at 2 is returned.
        for (auto it = list->begin(); it != list->end() && found == list->end(); ++it)
            if (it->second.name == head.name) found = it;
    }
    // Journals the index as requested, 0 for a search by name, before the header is overwritten
    // with the one found.
    host.Log().Add("HostGetAttribute " + std::to_string(head.typeID) + " " +
                   std::to_string(head.index));
    if (found == list->end()) return APIERR_BADINDEX;

    // head refers into the record cleared below, so the type has to be saved first.
    const Int32 typeID = head.typeID;
    const Entry& entry = found->second;
    std::memset(attribute, 0, sizeof(API_Attribute));
    head.typeID = typeID;
    head.index = found->first;
    // A name longer than the header's field is cut to fit and still ends in a zero.
    std::snprintf(head.name, sizeof head.name, "%s", entry.name.c_str());
    // Profiles have no case here: only their header is filled, and their shapes come from GetDefs.
    switch (typeID) {
        case API_PenAttrID:
            attribute->pen.rgb = entry.rgb;
            // No width is stored with a pen, so each reports the same one.
            attribute->pen.width = 0.25;
            break;
        case API_LinetypeAttrID: {
            const LineType& line = entry.lineType;
            head.flags = line.toScale ? APILine_ScaleWithPlan : 0;
            attribute->linetype.defineScale = line.defineScale;
            attribute->linetype.period = line.period;
            attribute->linetype.height = line.height;
            attribute->linetype.type = line.kind;
            // Counts the list GetDefs hands out for the kind: dashes for a dashed line, items for
            // a symbol line. A solid line counts its items too, which are empty by default.
            attribute->linetype.nItems =
                Int32(line.kind == APILine_DashedLine ? line.dashes.size() : line.items.size());
            break;
        }
        case API_FilltypeAttrID:
            std::memcpy(attribute->filltype.bitPat, entry.pattern.data(), 8);
            attribute->filltype.kind = entry.fillKind;
            break;
        case API_MaterialAttrID:
            attribute->material.surfaceRGB = entry.rgb;
            break;
    }
    return NoError;
}

GSErrCode Attributes::GetDefs(Int32 typeID, Int32 index, API_AttributeDef* defs)
{
    const std::string line =
        "HostGetAttributeDefs " + std::to_string(typeID) + " " + std::to_string(index);
    // Journaled before the injector is asked, so a request that is made to fail still appears with
    // its type and index.
    host.Log().Add(line);
    if (GSErrCode err = host.Failures().Check("HostGetAttributeDefs")) return err;
    std::map<Int32, Entry>* list = Of(typeID);
    if (list == nullptr || defs == nullptr) return APIERR_BADPARS;
    auto found = list->find(index);
    if (found == list->end()) return APIERR_BADINDEX;
    // Cleared only once the attribute is found; earlier errors leave defs untouched. Handles not
    // set below stay null.
    std::memset(defs, 0, sizeof *defs);
    // A profile without shapes succeeds with a null handle, so the caller has to test it.
    if (typeID == API_ProfileAttrID && !found->second.shapes.empty()) {
        defs->profile_shapes =
            reinterpret_cast<API_ProfileShape**>(CopyToHandle(host.Mem(), found->second.shapes));
        if (defs->profile_shapes == nullptr) return APIERR_MEMFULL;
    }
    // Pens, fills, materials and profiles end here; the first three have no lists to give.
    if (typeID != API_LinetypeAttrID) return NoError;
    const LineType& lineType = found->second.lineType;
    // A solid line matches neither branch and returns NoError with both handles null. The lists
    // handed out are copies, so later changes to the line type don't reach them.
    if (lineType.kind == APILine_DashedLine) {
        defs->ltype_dashItems =
            reinterpret_cast<API_DashItems**>(CopyToHandle(host.Mem(), lineType.dashes));
        if (defs->ltype_dashItems == nullptr) return APIERR_MEMFULL;
    } else if (lineType.kind == APILine_SymbolLine) {
        defs->ltype_lineItems =
            reinterpret_cast<API_LineItems**>(CopyToHandle(host.Mem(), lineType.items));
        if (defs->ltype_lineItems == nullptr) return APIERR_MEMFULL;
    }
    return NoError;
}

}  // namespace sim
