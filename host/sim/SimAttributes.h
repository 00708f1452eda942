// The project's pens, line types with their definitions, fills,
// materials and profiles with their shapes, as the host's attribute services
// hand them out. They belong to the project: a project file keeps them, and
// a new or closed project has the host's defaults. Layers and fonts live
// with the element database.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "APIAttributes.h"

namespace sim {

class HostSim;

class Attributes {
public:
    explicit Attributes(HostSim& host);

    static const HostAttributeTable& Table();
    // Whether HostGetAttribute of that type is answered here.
    static bool Holds(Int32 typeID);

    struct LineType {
        std::string name;
        Int32 kind = APILine_SolidLine;
        bool toScale = false;
        double defineScale = 100.0;
        double period = 0.0;
        double height = 0.0;
        std::vector<API_DashItems> dashes;
        std::vector<API_LineItems> items;
    };

    // What a test sets up. Pens 1 to 255, line type 1 (solid), fill 1
    // (solid) and material 1 exist from the start.
    void SetPen(Int32 index, double red, double green, double blue);
    void SetLineType(Int32 index, LineType lineType);
    void SetFill(Int32 index, const std::string& name, const std::array<UInt8, 8>& pattern,
                 Int32 kind = 0);
    // The highest index of the type, 0 for none.
    Int32 HighestIndex(Int32 typeID);
    void SetMaterial(Int32 index, const std::string& name, double red, double green, double blue);
    // A profile given by its hatches' boxes: each box is that hatch.
    void SetProfile(Int32 index, const std::string& name, std::vector<API_ProfileShape> shapes);
    // A profile the user draws in the profile manager: one hatch, a polygon
    // in the profile's plane (x across, y up). Its index, the next free one;
    // 0 when a profile of that name exists or the polygon has no area.
    Int32 AddProfile(const std::string& name, const std::vector<API_Coord>& polygon);
    // The profile's name and its hatches as polygons; null when there is
    // no profile of that index.
    const std::string* ProfileName(Int32 index);
    const std::vector<std::vector<API_Coord>>* ProfileHatches(Int32 index);
    // The attribute is deleted.
    void Remove(Int32 typeID, Int32 index);

    // Host side.
    GSErrCode Get(API_Attribute* attribute);
    GSErrCode GetDefs(Int32 typeID, Int32 index, API_AttributeDef* defs);

    // One attribute; of its fields, those of its type are used: a pen's and
    // a material's colour, a fill's pattern and kind, a line type's
    // definition, a profile's shapes and hatches.
    struct Entry {
        std::string name;
        API_RGBColor rgb{};
        std::array<UInt8, 8> pattern{};
        Int32 fillKind = 0;
        LineType lineType;
        std::vector<API_ProfileShape> shapes;  // one box per hatch
        std::vector<std::vector<API_Coord>> hatches;
    };
    // The attributes by type, then index, as a project file keeps them.
    using Kept = std::map<Int32, std::map<Int32, Entry>>;
    // What a new project has.
    static Kept Defaults();
    const Kept& Saved() const { return entries; }
    // Replaces the attributes by the table, which Check accepted.
    void Restore(Kept table) { entries = std::move(table); }
    // Whether a table from outside holds attributes the host could have
    // made: known types, indexes from 1 (pens up to 255), finite numbers,
    // colours from 0 to 1, line types of a known kind, profiles of unique
    // names whose hatches have an area. Else false with the reason.
    static bool Check(const Kept& table, std::string* fault);

private:
    const Entry* Profile(Int32 index);

    std::map<Int32, Entry>* Of(Int32 typeID);

    HostSim& host;
    Kept entries;  // by type, then index
};

}  // namespace sim
