// What the building and the wall share about the path they store in their
// object's frame ("perimetro_base").
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "params/BaseLP.h"

// The object's frame to the plan: x negated when the object is mirrored,
// turned by its angle about the origin, moved by its position; z and tags
// stay.
void SitePathToPlan(const API_Element& object, TQ_List<TQ_Coord3DLong>& points);

// Writes "original_mesh_level": the terrain mesh's level plus its story's
// level. False, with nothing written, when the story cannot be found.
bool WriteSiteMeshLevel(BaseIDLP& view, double meshLevel, Int16 story);
