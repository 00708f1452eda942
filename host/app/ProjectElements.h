// What the plan and the report read of the project: elements by type, the
// terrains with their surfaces, library part names and a placed object's
// parameters by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HostSim.h"
#include "Model3D.h"
#include "SimParams.h"

namespace lvhost {

// The records of a type's elements in creation order, each read when it is
// asked for: the host keeps a survey's points and lines packed, and a copy
// of a million records would cost more than the survey.
class ElementRecords {
public:
    ElementRecords(const sim::ElementDatabase& db, std::vector<API_Guid> guids)
        : db(&db), guids(std::move(guids))
    {
    }
    size_t size() const { return guids.size(); }
    bool empty() const { return guids.empty(); }
    API_Element operator[](size_t i) const;

    class Iterator {
    public:
        API_Element operator*() const { return (*list)[at]; }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }

    private:
        friend class ElementRecords;
        Iterator(const ElementRecords* list, size_t at) : list(list), at(at) {}
        const ElementRecords* list;
        size_t at;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, guids.size()}; }

private:
    const sim::ElementDatabase* db;
    std::vector<API_Guid> guids;
};

ElementRecords ElementsOf(sim::HostSim& host, Int32 type);

std::string PartName(sim::HostSim& host, Int32 index);

struct Terrain {
    API_Element record;
    // As its model shows it: graded by its earthworks.
    std::shared_ptr<const sim::MeshSurface> surface;
    double base;  // story level + mesh level
    // Its own points, before any earthwork.
    std::shared_ptr<const sim::MeshSurface> ground;
};

// Without surfaces, a terrain's surface is left null, for a reader that
// asks the model for what it needs of it (a graded one is graded for it).
std::vector<Terrain> Terrains(sim::HostSim& host, bool surfaces = true);

std::string Utf8(const std::u16string& text);

// A placed object's parameters, by name.
class ObjectParams {
public:
    ObjectParams(sim::HostSim& host, const API_Guid& guid);
    double Number(const char* name, double fallback) const;
    // An array's cells in row-major order, with its column count; a scalar
    // is one cell.
    std::vector<double> Cells(const char* name, size_t* columns) const;
    std::string Text(const char* name) const;
    // An array's texts in row-major order, with its column count.
    std::vector<std::string> Texts(const char* name, size_t* columns) const;

private:
    const sim::PartParam* Find(const char* name) const;
    std::vector<sim::PartParam> params;
};

// The level of a basin's water or a building's top: its height above its
// base ("ZZYZX") plus the base's level.
double TopLevel(const ObjectParams& params);

// A plateau's level: its "livello" above the object's own level, which goes
// up with the terrain, and its story's.
double PlateauLevel(sim::HostSim& host, const API_Element& object, const ObjectParams& params);

// Where an object with an outline ("perimetro_base": rows of x, y, tag in
// its frame, -1 closing each contour, the outer one first) stands: the mean
// of its outer contour's corners, placed; false when it has none.
bool OutlineMiddle(const API_Element& object, const ObjectParams& params, API_Coord* middle);

// The lowest and highest heights of a road's or railway's edges ("road_SX",
// "road_DX": rows of x, y, z in its frame); false when it has none.
bool EdgeHeights(sim::HostSim& host, const API_Element& object, const ObjectParams& params,
                 double* low, double* high);

}  // namespace lvhost
