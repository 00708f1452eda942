// Meshes built in the simulated host's project as the terrain tool builds
// them: a closed outline (holes after it) with one height per vertex, and
// level lines (a line of one point is a loose level point).
#pragma once

#include <vector>

#include "APIElements.h"

struct MeshShape {
    // The outline first, then its holes; z is the height; no closing vertex.
    std::vector<std::vector<API_Coord3D>> contours;
    std::vector<std::vector<API_Coord3D>> levelLines;
    double level = 0.0;
    double skirtLevel = 1.0;  // the bottom lies this far below the mesh's base
    Int16 story = 0;
};

// The created mesh's record; its header type is 0 when the host refused it.
API_Element CreateMesh(const MeshShape& shape);

// Changes the mesh's level as the user does in its settings; the host's
// answer.
GSErrCode ChangeMeshLevel(const API_Element& mesh, double level);

// The mesh created and tagged as a terrain as the terrain tool tags it (its
// GUID and stamp).
API_Element CreateTaggedTerrain(const MeshShape& shape);

// The square (x0, y0)-(x1, y1), counter-clockwise, every height z.
std::vector<API_Coord3D> Square(double x0, double y0, double x1, double y1, double z = 0.0);
