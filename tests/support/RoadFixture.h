// Roads, cross-sections and sidewalks laid on a tilted plane terrain,
// z = 100 + 0.1 x + 0.05 y over (0, 0)-(200, 200), so that every height can
// be worked out by hand.
#pragma once

#include <string>
#include <vector>

#include "APIElements.h"
#include "SiteFixture.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"

namespace roadfixture {

using sitefixture::PlaneZ;
using sitefixture::Reread;

// What one placed road-like object holds, in its own frame.
struct Stored {
    API_Element element;
    std::string operatorName;
    std::vector<TQ_Coord3DLong> edgeA;  // "perimetro_base_SX"
    std::vector<TQ_Coord3DLong> edgeB;  // "perimetro_base_DX"
    std::vector<API_Coord3D> left;      // "road_SX" (roads only)
    std::vector<API_Coord3D> right;     // "road_DX"
};

// The stored object, read through the road's or the sidewalk's view.
Stored Read(const API_Element& element, bool sidewalk);
// A point of the object's frame in the plan.
API_Coord ToPlan(const API_Element& object, double x, double y);

}  // namespace roadfixture

class RoadFixture : public SiteFixture {
protected:
    void SetUp() override;

    // A road of the width, centred on the line, through the dialog; its
    // result object.
    API_Element MakeRoad(const std::vector<API_Coord>& line, double width);
    // The cross-section command on the road, confirmed, then the user places
    // the object tool's object at (x, y); the new cross-section.
    API_Element PlaceSection(const API_Element& road, double x, double y);
    // The user places the object tool's object at (x, y); the cross-section
    // hook hears of it.
    API_Element PlaceToolObject(double x, double y);
    // The add-on's objects of the part and kind, with their operator.
    std::vector<roadfixture::Stored> Objects(Int32 tagKind, bool sidewalk);
    const roadfixture::Stored* Find(const std::vector<roadfixture::Stored>& objects,
                                    const char* operatorName);
};
