// Dropping objects and lamps onto the terrain, and placing objects on it.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class GravityCls : public BaseCls {
public:
    GravityCls();
    ~GravityCls() override;

    // Each selected object or lamp inside a terrain's outline stands on
    // that terrain afterwards; the others stay as they are. 0, 42 or 43.
    Int32 DropSelectedElements(TQ_List<API_Element>& selected);
    // terrain null: the project has no terrain.
    Int32 PlaceObjectsAtPoints(const API_Element* terrain);

    // The steps of the drop, each false when it failed.
    // The first terrain, in collection order, whose outline holds an
    // element's position is its terrain; -1 for none.
    bool AssignToTerrains(const TQ_List<API_Element>& selected);
    bool ComputeDropHeights(const TQ_List<API_Element>& selected);
    // Without a terrain 0 and true; else the terrain's height at the point.
    bool HeightAtPoint(const API_Coord& point, double& z, bool withTerrain);

    TQ_List<API_Element> terrains;
    TQ_List<Int32> terrainOf;  // per selected element
    TQ_List<double> heights;   // per selected element; 0 without a terrain
};
