// The simulated host's 3D model: the bodies of every element that has one,
// read one component at a time, and the solid links between elements.
//
// A mesh has one body: its surface triangulated from its outline, level
// points and level lines (Triangulation.h), a vertical skirt down from its
// border, and a bottom face at the lowest z of the model. Coordinates are
// absolute: story level + mesh level + height. The bottom ring's vertices
// come last in the body.
//
// Solid links change the model of their target: a slab with holes linked
// with 'SSUD' leaves of the target only the column under each hole (one
// body per hole). Other links are only recorded, unless a test gives their
// operator an effect.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostModelTable.h"
#include "Triangulation.h"

namespace sim {

class HostSim;

struct Body3D {
    struct Polygon {
        Int32 firstPedge;
        Int32 lastPedge;
        Int32 normalIndex;  // negative: the vector reversed
    };
    std::vector<API_Coord3D> vertices;
    std::vector<std::array<Int32, 2>> edges;  // vertex indices from 1
    std::vector<Polygon> polygons;
    std::vector<Int32> pedges;  // signed edge indices from 1; 0 between rings
    std::vector<API_Coord3D> vectors;
};

struct ElementModel {
    std::vector<Body3D> bodies;
};

class Model3D {
public:
    explicit Model3D(HostSim& host) : host(host) {}

    // The sub-table that forwards to the current host's model.
    static const HostModelTable& Table();

    // Operations behind the table (see API3D.h).
    GSErrCode GetElement3DInfo(const API_Elem_Head* head, API_ElemInfo3D* info);
    GSErrCode Get3DComponent(API_Component3D* component);
    GSErrCode CreateSolidLink(const API_Guid* target, const API_Guid* operatorGuid,
                              UInt32 operation, UInt32 flags);
    GSErrCode GetSolidLinkedElements(const API_Guid* guid, GS::Array<API_Guid>* linked);
    GSErrCode RemoveSolidLink(const API_Guid* element, const API_Guid* other);
    // A link's time is its creation count; its sub-time 0.
    GSErrCode GetSolidLinkInfo(const API_Guid* target, const API_Guid* operatorGuid,
                               API_SolidLinkInfo* info);
    // A mesh's volume between its surface and its bottom. A plateau's
    // operator ("perimetro_base" and "livello") cuts the surface down to its
    // level inside its outline ('SSUU') or fills it up to it ('SADD'); each
    // operator is measured against the mesh's own surface, so the figures
    // are exact for operators that do not overlap (and for one plateau's cut
    // and fill, which share their outline). Other operators change nothing
    // (MeshVolumes.cpp).
    GSErrCode GetElementVolume(const API_Guid* guid, double minOpening, double* volume);
    // 'CABO' of HostDatabase: the box of the element's model.
    GSErrCode CalcBounds(const API_Elem_Head* head, API_Box3D* box);

    struct Link {
        API_Guid target;
        API_Guid operatorGuid;
        UInt32 operation;
        UInt32 flags;
    };

    // The body of that index (from 1), as Get3DComponent reads it; null when
    // there is none. The host's own readers read it in place.
    const Body3D* BodyAt(Int32 index) const;

    // What tests set up or look at.
    // The links whose elements both exist, in creation order.
    std::vector<Link> Links() const;
    // A project's links replace these; every model is built anew.
    void RestoreLinks(std::vector<Link> restored);
    // A mesh's surface, heights above the mesh's base; null for anything else.
    std::shared_ptr<const MeshSurface> SurfaceOf(const API_Guid& guid);
    // While linked to a target, the operator changes the target's model.
    void SetOperatorEffect(const API_Guid& operatorGuid,
                           std::function<void(ElementModel& target)> effect);

private:
    struct TriangleGrid;
    struct TriangleFinder;
    struct Cached {
        UInt64 surfaceStamp = 0;
        std::shared_ptr<const MeshSurface> surface;
        std::string plainKey;  // what the unlinked model was built from
        std::shared_ptr<const ElementModel> plain;
        std::string key;  // what the current model was built from
        std::shared_ptr<const ElementModel> model;
        Int32 firstBody = 0;
        bool boxKnown = false;
        API_Box3D box{};
        // The unlinked model's box, kept while probes come and go.
        bool plainBoxKnown = false;
        API_Box3D plainBox{};
        // Finds the surface's triangles under a cut.
        std::shared_ptr<TriangleFinder> finder;
        // The surface's lowest height, above the mesh's base.
        const MeshSurface* lowestOf = nullptr;
        double lowest = 0.0;
    };
    struct BodySlot {
        std::shared_ptr<const ElementModel> model;  // null once replaced
        Int32 body;
    };

    GSErrCode Log(const std::string& line, GSErrCode code);
    bool Exists(const API_Guid& guid) const;
    // The model and its cache entry, built anew when the element or its links changed.
    Cached* Current(const API_Guid& guid);
    std::shared_ptr<const MeshSurface> Surface(const API_Guid& guid, Cached& cached);

    // Moves the links of deleted elements aside, and back after an undo,
    // so that probes that come and go leave no links to scan.
    void SortOutLinks() const;

    struct StoredLink {
        Link link;
        UInt64 order;  // creation order
    };

    HostSim& host;
    // The links whose elements existed when last sorted out, and the others.
    mutable std::vector<StoredLink> links;
    mutable std::vector<StoredLink> dormant;
    mutable UInt64 restorationsSeen = 0;
    UInt64 linkCount = 0;
    std::map<std::string, std::function<void(ElementModel&)>> effects;  // by operator GUID text
    UInt64 effectsVersion = 0;
    std::map<std::string, Cached> cache;  // by GUID text
    std::vector<BodySlot> bodies;         // body index - 1
    std::shared_ptr<const ElementModel> currentModel;
    const Body3D* currentBody = nullptr;
    MeshWorkspace meshWorkspace;
    // The user cancelled the surface the last model read needed.
    bool surfaceCancelled = false;
};

}  // namespace sim
