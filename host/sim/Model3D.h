// The simulated host's 3D model: the bodies of every element that has one,
// read one component at a time, and the solid links between elements.
//
// A mesh has one body: its surface triangulated from its outline, level
// points and level lines (Triangulation.h), a vertical skirt down from its
// border, and a bottom face at the lowest z of the model. Coordinates are
// absolute: story level + mesh level + height. The bottom ring's vertices
// come last in the body.
//
// Solid links change the model of their target: a mesh's surface is graded
// by the cut ('SSUU') and fill ('SADD') links of the add-on's earthwork
// objects (PartBodies.h, GradedSurface.h); a slab with holes linked with
// 'SSUD' leaves of the target only the column under each hole (one body per
// hole). Other links are only recorded, unless a test gives their operator
// an effect.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GradedSurface.h"
#include "HostModelTable.h"
#include "Triangulation.h"

namespace sim {

class HostSim;
class BoxCells;
class SurfaceCells;

// The box grown to hold v.
inline void GrowBox(API_Box3D& box, const API_Coord3D& v)
{
    box.xMin = std::min(box.xMin, v.x);
    box.yMin = std::min(box.yMin, v.y);
    box.zMin = std::min(box.zMin, v.z);
    box.xMax = std::max(box.xMax, v.x);
    box.yMax = std::max(box.yMax, v.y);
    box.zMax = std::max(box.zMax, v.z);
}

struct Body3D {
    struct Polygon {
        Int32 firstPedge;
        Int32 lastPedge;
        Int32 normalIndex;  // negative: the vector reversed
    };
    // A mesh's body begins with its surface, read where the surface keeps
    // it rather than copied (a million points' surface is some hundred MB):
    // the surface's vertices raised by topBase, its edges, and per triangle
    // a face of its three edges. The lists below hold what follows the top,
    // with indices that count the top's.
    std::shared_ptr<const MeshSurface> top;
    double topBase = 0.0;
    std::vector<API_Coord3D> vertices;
    std::vector<std::array<Int32, 2>> edges;  // vertex indices from 1
    // A vector of vectorFaces is numbered here as if the top had none.
    std::vector<Polygon> polygons;
    std::vector<Int32> pedges;  // signed edge indices from 1; 0 between rings
    // The vectors listed come first. A top triangle that faces straight up
    // has vector 1; every other top triangle, and each face vectorFaces
    // names (a polygon from 0), has a vector of its own, which takes room
    // like a vertex: the top's in triangle order, then vectorFaces' in
    // their order. Such a vector is worked out from its face's vertices
    // when read.
    std::vector<API_Coord3D> vectors;
    std::vector<Int32> vectorFaces;

    Int32 VertexCount() const { return TopVertexCount() + Int32(vertices.size()); }
    Int32 EdgeCount() const { return TopEdgeCount() + Int32(edges.size()); }
    Int32 PolygonCount() const { return TopFaceCount() + Int32(polygons.size()); }
    Int32 PedgeCount() const { return 3 * TopFaceCount() + Int32(pedges.size()); }
    Int32 VectorCount() const
    {
        return Int32(vectors.size() + vectorFaces.size()) + TopVectorCount();
    }
    // The component of that index (from 1, in range).
    API_Coord3D Vertex(Int32 index) const
    {
        if (index <= TopVertexCount()) {
            const API_Coord3D v = top->Vertex(size_t(index - 1));
            return {v.x, v.y, topBase + v.z};
        }
        return vertices[size_t(index - 1 - TopVertexCount())];
    }
    std::array<Int32, 2> Edge(Int32 index) const
    {
        if (index <= TopEdgeCount()) {
            const std::array<Int32, 2> e = top->Edge(size_t(index - 1));
            return {e[0] + 1, e[1] + 1};
        }
        return edges[size_t(index - 1 - TopEdgeCount())];
    }
    Polygon Face(Int32 index) const
    {
        if (index <= TopFaceCount()) return {3 * index - 2, 3 * index, TopNormal(index - 1)};
        Polygon face = polygons[size_t(index - 1 - TopFaceCount())];
        if (face.normalIndex > Int32(vectors.size())) face.normalIndex += TopVectorCount();
        return face;
    }
    // The face's first and last pedge: its shape without its vector.
    std::array<Int32, 2> FacePedges(Int32 index) const
    {
        if (index <= TopFaceCount()) return {3 * index - 2, 3 * index};
        const Polygon& face = polygons[size_t(index - 1 - TopFaceCount())];
        return {face.firstPedge, face.lastPedge};
    }
    Int32 Pedge(Int32 index) const
    {
        if (index <= 3 * TopFaceCount())
            return top->TriangleEdges(size_t(index - 1) / 3)[size_t(index - 1) % 3];
        return pedges[size_t(index - 1 - 3 * TopFaceCount())];
    }
    API_Coord3D Vector(Int32 index) const;
    // Every component listed: before the vertices change under them.
    void ListAll();
    // The top triangles that face straight up, ascending, as worked out
    // with the top (UpTriangles): a body need not read its whole top for it.
    void KnowTopUp(std::shared_ptr<const std::vector<Int32>> up) { topUp = std::move(up); }

private:
    Int32 TopVertexCount() const { return top ? Int32(top->VertexCount()) : 0; }
    Int32 TopEdgeCount() const { return top ? Int32(top->EdgeCount()) : 0; }
    Int32 TopFaceCount() const { return top ? Int32(top->TriangleCount()) : 0; }
    Int32 TopVectorCount() const { return top ? TopFaceCount() - Int32(TopUp().size()) : 0; }
    // The top triangles that face straight up, ascending: as known, else
    // worked out when a vector is first asked for.
    const std::vector<Int32>& TopUp() const;
    // The vector index of top triangle t (from 0).
    Int32 TopNormal(Int32 t) const;
    // The top triangle (from 0) that has the k-th (from 0) of the top's own vectors.
    Int32 TopVectorFace(Int32 k) const;

    mutable std::shared_ptr<const std::vector<Int32>> topUp;
};

// The triangles of the surface from the first on that face straight up with
// its heights raised by base, ascending: a mesh body's TopUp.
std::vector<Int32> UpTriangles(const MeshSurface& surface, double base, size_t first = 0);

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
    // A mesh body's top triangles by plan (TopTrianglesIn); its other faces
    // are all listed.
    GSErrCode Get3DPolygonsIn(Int32 body, const API_Box3D* box, GS::Array<Int32>* polygons,
                              Int32* polygonCount);
    GSErrCode CreateSolidLink(const API_Guid* target, const API_Guid* operatorGuid,
                              UInt32 operation, UInt32 flags);
    GSErrCode GetSolidLinkedElements(const API_Guid* guid, GS::Array<API_Guid>* linked);
    GSErrCode RemoveSolidLink(const API_Guid* element, const API_Guid* other);
    // A link's time is its creation count; its sub-time 0.
    GSErrCode GetSolidLinkInfo(const API_Guid* target, const API_Guid* operatorGuid,
                               API_SolidLinkInfo* info);
    // A mesh's volume between its graded surface and its bottom: the ground's
    // own triangles, each with the graded difference integrated over it
    // (MeshVolumes.cpp).
    GSErrCode GetElementVolume(const API_Guid* guid, double minOpening, double* volume);
    // What its links add to a mesh's volume (less what they take away).
    double GradedChange(const API_Guid& guid);
    // That change as last measured with the mesh's ground, base, links and
    // their operators as they stand now (true; 0 without links), without
    // measuring. False when it was not measured so; *groundMeasured then
    // tells whether it was with other links or operators on the same ground.
    bool MeasuredChange(const API_Guid& guid, double* change, bool* groundMeasured);
    // Whether a mesh's model now has, vertex for vertex, the vertices of a
    // model saved from the 3D window (its bodies, each with the model that
    // holds it), told from what both were made from without grading: Same
    // where the model now is built from the saved one's surface and
    // bodies, Differs where a ground vertex the links reach stands neither
    // at its ground nor at its graded height now where the saved model has
    // it. Unknown where only the vertices compared tell.
    enum class SavedMatch { Same, Differs, Unknown };
    SavedMatch MatchSaved(
        const API_Guid& guid,
        const std::vector<std::pair<std::shared_ptr<const ElementModel>, const Body3D*>>& saved);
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
    // The model that holds it, kept by whoever holds it.
    std::shared_ptr<const ElementModel> ModelAt(Int32 index) const;

    // What tests set up or look at.
    // The links whose elements both exist, in creation order.
    std::vector<Link> Links() const;
    // A project's links replace these; every model is built anew.
    void RestoreLinks(std::vector<Link> restored);
    // A mesh's surface as its model shows it (graded by its links), heights
    // above the mesh's base, with its lists written out; null for anything
    // else.
    std::shared_ptr<const MeshSurface> SurfaceOf(const API_Guid& guid);
    // The same, a graded one as the layer over its ground it is kept as,
    // read through its walks: for a reader of a few figures, which need not
    // write out a million points' surface.
    std::shared_ptr<const MeshSurface> LayeredSurfaceOf(const API_Guid& guid);
    // The lowest and highest heights of a mesh's surface as its model shows
    // it (graded by its links), above the mesh's base: without grading
    // where the grading keeps the ground's box. False for anything but a
    // mesh with a surface.
    bool SurfaceHeights(const API_Guid& guid, double* low, double* high);
    // A mesh's ground: its surface without its links.
    std::shared_ptr<const MeshSurface> GroundOf(const API_Guid& guid);
    // How many elements' models are kept.
    size_t CachedModels() const { return cache.size(); }

    // While linked to a target, the operator changes the target's model.
    void SetOperatorEffect(const API_Guid& operatorGuid,
                           std::function<void(ElementModel& target)> effect);

private:
    struct TriangleGrid;
    struct TriangleFinder;
    // The graded difference over a surface's triangles at one base
    // (MeshVolumes.cpp).
    struct Differences {
        const MeshSurface* of = nullptr;
        double base = 0.0;
        // The graded difference over a ground triangle with the operations
        // that reach it (their identities hashed): those taken since the
        // last search for the triangles reached, and those of before it,
        // kept while they are asked for again (a calculation's reads remove
        // the links in the same order each time).
        struct Integrated {
            UInt32 triangle;
            UInt64 key;
            bool operator==(const Integrated&) const = default;
        };
        struct IntegratedHash {
            size_t operator()(const Integrated& i) const
            {
                return size_t(i.key ^ (UInt64(i.triangle) * 0x9e3779b97f4a7c15ull));
            }
        };
        std::unordered_map<Integrated, double, IntegratedHash> kept, before;
        // The operations of the last read that looked for the triangles
        // reached, and those triangles in the surface's order: which of
        // those operations meet each, which of them its difference was last
        // taken with and that difference (0 with none), and its difference
        // with all that meet it; and per operation the triangles it meets.
        // A read with some of those operations (a calculation's next read,
        // one link fewer) takes up only the triangles of those removed or
        // back rather than looking for the reached ones again.
        struct Operation {
            UInt64 identity;
            bool cut;
            PlanBox reach;
        };
        std::vector<Operation> operations;
        struct Reached {
            UInt32 triangle;
            UInt64 met, with;
            double whole;
        };
        std::vector<Reached> reached;
        std::vector<double> values;
        std::vector<std::vector<UInt32>> byOperation;
        // Which of those operations the last read over these had, and its sum.
        UInt64 summedWith = 0;
        double sum = 0.0;
    };
    struct Cached {
        API_Guid guid{};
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
        // The surface's box, heights above the mesh's base.
        const MeshSurface* boxOf = nullptr;
        API_Box3D surfaceBox{};
        // The surface's triangles that face straight up, at a base.
        std::shared_ptr<const std::vector<Int32>> up;
        const MeshSurface* upOf = nullptr;
        double upBase = 0.0;
        // How many of the surface's vertices lie at its box's lowest and highest.
        size_t atLowest = 0, atHighest = 0;
        // The graded surface and what it was built from, what it changed of
        // the surface, its box and its triangles that face straight up.
        std::string gradedKey;
        std::shared_ptr<const MeshSurface> graded;
        GradedChanges changes;
        API_Box3D gradedBox{};
        std::shared_ptr<const std::vector<Int32>> gradedUp;
        // The graded surface with its lists written out, for readers that
        // read them in place, and the graded surface it is of.
        std::weak_ptr<const MeshSurface> whole, wholeOf;
        // The graded differences of its surface: the shared surface's when
        // it is that one.
        std::shared_ptr<Differences> differences;
        // The ground's prisms down to a bottom, summed once per surface.
        const MeshSurface* prismsOf = nullptr;
        double prismsBottom = 0.0, prisms = 0.0;
        // The cells over the ground's triangles.
        std::shared_ptr<const SurfaceCells> cells;
    };
    struct CachedBody {
        API_Guid guid{};
        UInt64 stamp = 0;
        std::shared_ptr<const PartBody> body;
    };
    struct BodySlot {
        std::shared_ptr<const ElementModel> model;  // null once replaced
        Int32 body;
    };

    GSErrCode Log(const std::string& line, GSErrCode code);
    bool Exists(const API_Guid& guid) const;
    // What an element's model is built from: the keys of its model, of its
    // model without probes and of its grading, and the links to it.
    struct Keys {
        double storyLevel = 0.0;
        std::string plainKey, key, gradedLinks, gradedKey;
        std::vector<Link> targeting;
    };
    Keys KeysOf(const API_Guid& guid, const API_Element& record);
    // Whether the links shape the model by grading alone: probes and
    // effects change it beyond the grading.
    bool GradedOnly(const Keys& keys) const;
    // A mesh's bottom: its skirt's, never above its surface's lowest.
    static double BottomOf(const API_Element& record, double base, double low);
    // The box of the model's vertices, a top whose box the entry knows not walked.
    static bool BoxOfModel(const Cached& cached, const ElementModel& model, API_Box3D* box);
    // A mesh's box without grading, where its links leave the ground's box
    // as it is: the box of its model over the ground. False where the model
    // or its grading is at hand, or the links may change the box.
    bool BoxBeforeGrading(const API_Guid& guid, API_Box3D* box);
    // Whether its links leave a mesh's ground's box as it is where neither
    // its model nor its grading is at hand, with its ground surface, base
    // and the ground's box (heights above base).
    bool GroundBoxKept(const API_Guid& guid, std::shared_ptr<const MeshSurface>* surface,
                       double* base, API_Box3D* ground);
    // The model and its cache entry, built anew when the element or its links changed.
    Cached* Current(const API_Guid& guid);
    // The cache entries of the element, added when missing; the entries of
    // deleted elements are dropped as the caches grow (an undo that brings
    // one back builds its model anew).
    Cached& CacheOf(const API_Guid& guid);
    CachedBody& BodyCacheOf(const API_Guid& guid);
    void DropDeleted();
    void SweepWhenGrown();
    std::shared_ptr<const MeshSurface> Surface(const API_Guid& guid, Cached& cached);
    // A mesh's volume as its ground's prisms down to the bottom and the
    // graded difference; false (both 0) for anything but a mesh with a surface.
    bool MeshVolume(const API_Guid& guid, double* prisms, double* graded);
    // What a mesh's volume is measured from: its ground surface, base,
    // bottom and cut and fill operations; false for anything but a mesh
    // with a surface.
    bool MeshGrading(const API_Guid& guid, std::shared_ptr<const MeshSurface>* surface,
                     double* base, double* bottom, std::vector<GradedOperation>* operations);
    MeshPlan PlanOf(const API_Guid& guid, const API_MeshType& mesh);
    // The cut and fill operations of these links on the mesh, with their
    // reaches over a ground between low and high (absolute).
    std::vector<GradedOperation> Operations(const std::vector<Link>& targeting, double low,
                                            double high);
    std::shared_ptr<const PartBody> BodyOf(const API_Guid& guid);
    // The link's operator as it stands and its operation: "GUID:stamp:op".
    std::string LinkIdentity(const Link& link) const;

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
    std::map<std::string, Cached> cache;          // by GUID text
    std::map<std::string, CachedBody> bodyCache;  // by GUID text
    // The caches' sizes after their last sweep.
    size_t keptAfterSweep = 0;
    std::vector<BodySlot> bodies;  // body index - 1
    std::shared_ptr<const ElementModel> currentModel;
    const Body3D* currentBody = nullptr;
    MeshWorkspace meshWorkspace;
    // A plan kept beside the surface made from it, bit for bit: most of its
    // points are the surface's vertices as given, in order, and only the
    // others are kept (a million points' plan is 24 MB).
    struct KeptPlan {
        KeptPlan() = default;
        KeptPlan(const MeshPlan& plan, const MeshSurface& surface);
        bool Is(const MeshPlan& plan, const MeshSurface& surface) const;

        size_t rings = 0;
        std::vector<size_t> lengths;      // the rings', the lines', the loose points'
        std::vector<bool> fromVertex;     // per point: it is the next vertex
        std::vector<API_Coord3D> others;  // the points that are not, in order
    };
    // The plan triangulated last, its surface and the surface's cells: a
    // mesh of the same plan (a copy of the terrain) takes them as they are.
    struct SharedSurface {
        KeptPlan plan;
        std::shared_ptr<const MeshSurface> surface;
        std::shared_ptr<const SurfaceCells> cells;
        std::shared_ptr<TriangleFinder> finder;
        std::shared_ptr<const std::vector<Int32>> up;
        double upBase = 0.0;
        // Its box, as SurfaceBox keeps it, and its prisms down to a bottom.
        bool boxKnown = false;
        API_Box3D box{};
        size_t atLowest = 0, atHighest = 0;
        bool prismsKnown = false;
        double prismsBottom = 0.0, prisms = 0.0;
        std::shared_ptr<Differences> differences;
    };
    SharedSurface shared;
    // The changes measured last, with what they were measured from (the
    // calculation's copy of a terrain counts as the terrain: same ground,
    // same links), for MeasuredChange.
    struct Measured {
        std::weak_ptr<const MeshSurface> ground;
        double base = 0.0;
        std::vector<UInt64> operations;  // their identities, in link order
        double change = 0.0;
    };
    static constexpr size_t kMeasuredKept = 16;
    std::vector<Measured> measured;
    void RememberMeasured(const std::shared_ptr<const MeshSurface>& ground, double base,
                          const std::vector<GradedOperation>& operations, double change);
    // What lists a top's triangles by plan box, for the top asked about
    // last (not kept alive for it): a graded top's triangles that are its
    // ground's own, found through the ground's cells, and the boxes of the
    // others; a grid over any other top.
    struct TopRegions {
        std::weak_ptr<const MeshSurface> top;
        std::vector<PlanBox> others;  // the boxes of the triangles after the ground's
        std::shared_ptr<const BoxCells> otherCells;
        std::shared_ptr<const TriangleGrid> grid;
    };
    TopRegions regions;
    // The triangles of the owner's graded top whose box meets the box, ascending.
    std::vector<Int32> GradedTopIn(Cached& owner, const std::shared_ptr<const MeshSurface>& top,
                                   const PlanBox& box);
    // The triangles of the top that may meet the box, ascending.
    std::vector<Int32> TopTrianglesIn(const std::shared_ptr<const ElementModel>& model,
                                      const Body3D& body, const PlanBox& box);
    // The graded surface with its lists written out.
    std::shared_ptr<const MeshSurface> WholeOf(Cached& cached);
    // The cells over the ground surface's triangles, kept with it: indexed
    // for the many small searches of reading a graded top by plan, else a
    // pass over the triangles for each of the few searches of what links
    // reach, until an index is built.
    const SurfaceCells& CellsOf(Cached& cached, const std::shared_ptr<const MeshSurface>& surface,
                                bool indexed = false);
    // The ground surface's box (heights above the mesh's base), kept with it.
    const API_Box3D& SurfaceBox(Cached& cached, const MeshSurface& surface);
    // The ground surface's triangles that face straight up at base, kept with it.
    std::shared_ptr<const std::vector<Int32>> UpOf(
        Cached& cached, const std::shared_ptr<const MeshSurface>& surface, double base);
    // The graded surfaces made last, with what they were made from (the
    // ground, its base and the cut and fill links' operators as they stood):
    // a model read again after an undo and a redo, or a copy of the terrain
    // with its links, takes its surface rather than grading the ground again.
    struct KeptGrading {
        std::weak_ptr<const MeshSurface> ground;
        double base = 0.0;
        std::string links;
        // The links' bodies in order, each with whether it cuts: objects
        // placed anew as they stood (an update) grade alike.
        std::vector<std::pair<bool, std::shared_ptr<const PartBody>>> bodies;
        bool Grades(const std::vector<GradedOperation>& operations) const;
        std::shared_ptr<const MeshSurface> graded;
        GradedChanges changes;
        API_Box3D box{};
        std::shared_ptr<const std::vector<Int32>> up;
    };
    static constexpr size_t kKeptGradings = 8;
    static constexpr size_t kKeptGradedVertices = 500000;
    std::vector<KeptGrading> gradings;
    void TrimGradings();
    // A kept grading of the surface at base by these links, or null.
    const KeptGrading* KeptFor(const std::shared_ptr<const MeshSurface>& surface, double base,
                               const std::string& links,
                               const std::vector<GradedOperation>& operations) const;
    // The graded surface's box, its triangles that face straight up, from
    // the ground's and what the grading changed.
    void KnowGraded(Cached& cached, const std::shared_ptr<const MeshSurface>& surface, double base);
    // The user cancelled the surface the last model read needed.
    bool surfaceCancelled = false;
    // A grading's cancel query: after kGradingWindowAfter asks (about a
    // second's work) with no progress window open, the host opens its own,
    // closed when the grading ends.
    static constexpr Int32 kGradingWindowAfter = 192;
    std::function<bool(double)> GradingAsk();
    void CloseGradingWindow();
    Int32 gradingAsks = 0;
    bool gradingWindow = false;
};

}  // namespace sim
