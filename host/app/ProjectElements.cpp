/*
 * Turns what the host stores about elements into plain values. ElementsOf takes the guids of a
 * type once, and each record is fetched from the element database only on access, so the host must
 * outlive the list. ObjectParams unpacks an object's parameters in its constructor, and its
 * lookups then work on that copy. The geometry helpers combine those parameters with the object's
 * record and, for heights, its story. Absent data gives an empty value, a fallback or false rather
 * than an error.
 */
#include "ProjectElements.h"

#include <algorithm>

#include "ElementDatabase.h"
#include "PartBodies.h"
#include "SimLibraries.h"

namespace lvhost {

using sim::ElementDatabase;

ElementRecords ElementsOf(sim::HostSim& host, Int32 type)
{
    // A failed listing leaves this empty, so callers see it as a project without such elements.
    std::vector<API_Guid> listed;
    GS::Array<API_Guid> guids;
    if (host.Elements().GetElementList(type, &guids) == NoError) {
        listed.reserve(guids.GetSize());
        for (UInt32 i = 0; i < guids.GetSize(); ++i) listed.push_back(guids[i]);
    }
    return {host.Elements(), std::move(listed)};
}

API_Element ElementRecords::operator[](size_t i) const
{
    // A guid with no stored record yields a zeroed element, so a loop still makes size() steps.
    API_Element record{};
    if (const auto stored = db->StoredRecord(guids[i])) record = *stored;
    return record;
}

std::string PartName(sim::HostSim& host, Int32 index)
{
    // An unresolved or missing part 12 becomes "part 12", which matches none of the names callers
    // compare with.
    sim::Libraries::PartRef part;
    if (host.Libs().PartOfIndex(index, &part) && !part.missing) return part.name;
    return "part " + std::to_string(index);
}

std::vector<Terrain> Terrains(sim::HostSim& host, bool surfaces)
{
    std::vector<Terrain> terrains;
    for (const API_Element& mesh : ElementsOf(host, API_MeshID)) {
        double story = 0.0;
        host.Elements().StoryLevel(mesh.header.story, &story);
        // Surface heights are relative to this base: story 3.0 and mesh level 0.5 give 3.5.
        terrains.push_back({mesh, surfaces ? host.Models().SurfaceOf(mesh.header.guid) : nullptr,
                            story + mesh.mesh.level, host.Models().GroundOf(mesh.header.guid)});
    }
    return terrains;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        UInt32 c = text[i];
        // A surrogate pair is one character, and ++i consumes its second half: D83D DE00 gives
        // 1F600. An unpaired half falls through to the three-byte form.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

ObjectParams::ObjectParams(sim::HostSim& host, const API_Guid& guid)
{
    const std::vector<char>* bytes = host.Elements().StoredPart(guid, ElementDatabase::Params);
    if (bytes == nullptr || bytes->empty()) return;
    GSHandle handle = sim::UnpackParamHandle(host.Mem(), *bytes);
    if (handle == nullptr) return;
    params = sim::ReadParamHandle(host.Mem(), handle);
    // The handle is freed here, so it must be read first; the early returns leave no parameters.
    sim::KillParamHandle(host.Mem(), handle);
}

double ObjectParams::Number(const char* name, double fallback) const
{
    const sim::PartParam* p = Find(name);
    if (p == nullptr) return fallback;
    // Zero rows and columns mark a scalar; an array answers with its first cell.
    if (p->rows == 0 && p->columns == 0) return p->number;
    return p->numbers.empty() ? fallback : p->numbers[0];
}

std::vector<double> ObjectParams::Cells(const char* name, size_t* columns) const
{
    *columns = 1;
    const sim::PartParam* p = Find(name);
    if (p == nullptr) return {};
    if (p->rows == 0 && p->columns == 0) return {p->number};
    *columns = size_t(std::max(p->columns, Int32(1)));
    // The column count is at least 1 on every path, so callers can divide by it.
    return p->numbers;
}

std::string ObjectParams::Text(const char* name) const
{
    const sim::PartParam* p = Find(name);
    return p == nullptr ? std::string() : Utf8(p->text);
}

std::vector<std::string> ObjectParams::Texts(const char* name, size_t* columns) const
{
    *columns = 1;
    const sim::PartParam* p = Find(name);
    if (p == nullptr) return {};
    *columns = size_t(std::max(p->columns, Int32(1)));
    std::vector<std::string> texts;
    for (const std::u16string& text : p->texts) texts.push_back(Utf8(text));
    return texts;
}

const sim::PartParam* ObjectParams::Find(const char* name) const
{
    for (const sim::PartParam& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

double TopLevel(const ObjectParams& params)
{
    return params.Number("ZZYZX", 0.0) + params.Number("negative_level", 0.0);
}

// The level the platform has: its "livello" above the object's own, which
// goes up with the terrain.
double PlateauLevel(sim::HostSim& host, const API_Element& object, const ObjectParams& params)
{
    return sim::PlacedHeight(host, object, params.Number("livello", 0.0));
}

bool OutlineMiddle(const API_Element& object, const ObjectParams& params, API_Coord* middle)
{
    size_t columns = 1;
    const std::vector<double> cells = params.Cells("perimetro_base", &columns);
    // The tag is read from the third column, so narrower rows cannot be used.
    if (columns < 3) return false;
    double x = 0.0, y = 0.0;
    size_t corners = 0;
    for (size_t row = 0; row + 1 <= cells.size() / columns; ++row) {
        const double* cell = &cells[row * columns];
        const API_Coord at = sim::PlacedPoint(object, cell[0], cell[1]);
        x += at.x, y += at.y, ++corners;
        // The closing corner is already counted; stopping here keeps later contours out of the
        // mean. Without a -1, all full rows count.
        if (cell[2] == -1.0) break;
    }
    if (corners == 0) return false;
    *middle = {x / double(corners), y / double(corners)};
    return true;
}

bool EdgeHeights(sim::HostSim& host, const API_Element& object, const ObjectParams& params,
                 double* low, double* high)
{
    double base = 0.0;
    host.Elements().StoryLevel(object.header.story, &base);
    base += object.object.level;
    bool any = false;
    for (const char* edge : {"road_SX", "road_DX"}) {
        size_t columns = 1;
        const std::vector<double> cells = params.Cells(edge, &columns);
        if (columns < 3) continue;
        // Starts at z and steps a row at a time: cells 2, 5, 8 for three columns.
        for (size_t k = 2; k < cells.size(); k += columns) {
            const double z = base + cells[k];
            *low = any ? std::min(*low, z) : z;
            *high = any ? std::max(*high, z) : z;
            // The first height sets both limits, so their incoming values never matter. With base
            // 10, cells 0.5 and -1.2 give 8.8 to 10.5.
            any = true;
        }
    }
    return any;
}

}  // namespace lvhost
