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

std::vector<const API_Element*> ElementsOf(sim::HostSim& host, Int32 type);

std::string PartName(sim::HostSim& host, Int32 index);

struct Terrain {
    const API_Element* record;
    // As its model shows it: graded by its earthworks.
    std::shared_ptr<const sim::MeshSurface> surface;
    double base;  // story level + mesh level
    // Its own points, before any earthwork.
    std::shared_ptr<const sim::MeshSurface> ground;
};

std::vector<Terrain> Terrains(sim::HostSim& host);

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

}  // namespace lvhost
