/*
 * Carries the host's element events for terrain meshes over to the add-on objects that name those
 * terrains in their parameters. The entry point drops other event codes, makes the floor plan the
 * current database and lets RunHandler choose the handler for the event. The handlers re-read the
 * elements by GUID, pick the tagged terrains, collect the linked objects by kind and compare the
 * terrain GUID each object holds with the terrains at hand. Layers are opened before linked
 * objects are changed and restored when the scope ends. A false from a step goes straight up to
 * the caller, and what was done before it stays.
 */
#include "surface/TerrainNotifications.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "APIOperations.h"
#include "APIProject.h"
#include "GSArray.h"
#include "foundation/Selection.h"
#include "params/BaseLP.h"
#include "params/ElementLPs.h"
#include "params/PlacedObjectParams.h"
#include "surface/TerrainMesh.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/LayerHelpers.h"
#include "terrain/OperatorEngine.h"
#include "terrain/OperatorObjects.h"

namespace {

// The objects whose look follows a terrain's change.
constexpr TagKind kChangeKinds[] = {
    TagKind::Digging,  TagKind::Kind19, TagKind::Road,     TagKind::ContourLine, TagKind::Paint,
    TagKind::Building, TagKind::Wall,   TagKind::Obstacle, TagKind::Basin,       TagKind::Sidewalk};
// The objects that move with an edited terrain.
constexpr TagKind kMoveKinds[] = {TagKind::Digging,     TagKind::Kind19,     TagKind::Road,
                                  TagKind::ContourLine, TagKind::Paint,      TagKind::Building,
                                  TagKind::Wall,        TagKind::Obstacle,   TagKind::Basin,
                                  TagKind::Sidewalk,    TagKind::SlopeRange, TagKind::Gradient};
// The objects that go with their terrain.
constexpr TagKind kOrphanKinds[] = {TagKind::Road,     TagKind::Digging, TagKind::Kind19,
                                    TagKind::Sidewalk, TagKind::Paint,   TagKind::ContourLine,
                                    TagKind::Building, TagKind::Wall,    TagKind::Obstacle,
                                    TagKind::Basin,    TagKind::Gradient};

// These kinds carry an operator name. MoveLinkedObjectsWithTerrain reads it to move just the
// result object, and brings the partners after it in a second pass.
bool IsOperatorKind(TagKind kind)
{
    return kind == TagKind::Road || kind == TagKind::Digging || kind == TagKind::Sidewalk ||
           kind == TagKind::Kind19;
}

// The type test comes first, so the tag is read for meshes alone; a mesh without the terrain tag
// is not a terrain here.
bool IsTerrain(const API_Element& element)
{
    ElementTag tag;
    return element.header.type == API_MeshID &&
           HasElementTag(tag, TagKind::TerrainMesh, element, true);
}

// The record is zeroed and only the GUID is filled in, so the host looks the element up by GUID
// alone. On false the contents of element must not be used; the handlers skip such a head instead
// of failing the batch.
bool ReadElement(const API_Guid& guid, API_Element& element)
{
    std::memset(&element, 0, sizeof element);
    element.header.guid = guid;
    return HostGetElement(&element) == NoError;
}

// Linear search by GUID; other fields may differ between two reads of the same element, so they
// are not compared.
bool Contains(const TQ_List<API_Element>& list, const API_Guid& guid)
{
    for (Int32 i = 0; i < list.Count(); ++i)
        if (list[i].header.guid == guid) return true;
    return false;
}

// The terrain its tag names; null when it names none.
bool TerrainOf(const ElemData& object, API_Guid& terrain)
{
    BaseIDLP view(object.kind);
    return OpenParamsOnElement(view, TagKind(object.kind), object.element, terrain, true);
}

// The mask has the same layout as the element, so the distance of the field from the start of mesh
// is also its place in the mask. The bytes set to 0xFF there tell the host to take over this one
// field. field must therefore point into mesh itself, not at a copy of the value.
bool ChangeMeshField(API_Element& mesh, void* field, size_t size)
{
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    const size_t offset =
        static_cast<unsigned char*>(field) - reinterpret_cast<unsigned char*>(&mesh);
    std::memset(reinterpret_cast<unsigned char*>(&mask) + offset, 0xFF, size);
    return HostChangeElement(&mesh, &mask, nullptr, 0, true) == NoError;
}

bool ChangeSkirtLevel(API_Element& mesh)
{
    return ChangeMeshField(mesh, &mesh.mesh.skirtLevel, sizeof mesh.mesh.skirtLevel);
}

// Compares bytes, not single members, so a difference anywhere in the override counts as a change
// of material.
bool SameMaterial(const API_OverriddenMaterial& a, const API_OverriddenMaterial& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Moves the object vertically by dz, a difference and not a target height; a negative dz lowers
// it. An object for which no neig can be made counts as a failure here, while
// MoveLinkedObjectsWithTerrain passes over such an object.
bool Raise(const API_Element& object, double dz)
{
    API_Neig neig;
    if (!MakeNeigForElement(neig, object.header)) return false;
    GS::Array<API_Neig> neigs;
    neigs.Push(neig);
    API_EditPars edit;
    std::memset(&edit, 0, sizeof edit);
    edit.operation = APIEdit_Elevate;
    edit.offsetZ = dz;
    return HostEditElements(neigs, edit, true) == NoError;
}

// Opens the layers of the objects for as long as it lives.
class OpenedLayers {
public:
    explicit OpenedLayers(const TQ_List<ElemData>& objects)
    {
        SaveAndOpenLayers(names, objects, states, true);
    }
    // Runs on each way out of the owning scope, so a handler that returns false halfway still puts
    // the layer states back.
    ~OpenedLayers() { RestoreLayerStates(names, states); }
    OpenedLayers(const OpenedLayers&) = delete;
    OpenedLayers& operator=(const OpenedLayers&) = delete;

private:
    TQ_List<TQ_String> names;  // not used by the layer helpers
    TQ_List<LayerState> states;
};

// N is deduced from the table passed in, so a kind can be added to a table without a count to keep
// in step. Each entry keeps its kind, which the handlers read back from object.kind.
template <size_t N>
TQ_List<ElemData> CollectObjects(const TagKind (&kinds)[N])
{
    TQ_List<ElemData> objects;
    for (TagKind kind : kinds) CollectTaggedElementData(kind, API_ObjectID, true, objects);
    return objects;
}

// Without a list of earlier elements a change runs with an empty one, so no difference is seen and
// just the terrain's own skirt is looked after. An edit without the block has no transform to pass
// on and counts as done.
bool RunHandler(void* context, Int32 code, TQ_List<API_Elem_Head>& heads,
                TQ_List<API_Element>* before)
{
    auto* pending = static_cast<PendingElementEvents*>(context);
    switch (code) {
        case APINotifyElement_New:
            return gOwnElementCreation || AdoptNewTerrains(heads);
        case APINotifyElement_Copy:
            return AdoptNewTerrains(heads);
        case APINotifyElement_Change:
            return OnTerrainChanged(pending, heads, before ? *before : TQ_List<API_Element>());
        case APINotifyElement_Edit:
            return pending == nullptr || OnTerrainEdited(*pending, heads);
        case APINotifyElement_Delete:
            return OnTerrainDeleted(heads);
        default:
            return true;
    }
}

}  // namespace

bool TerrainNotifyHandler(void* context, Int32 code, TQ_List<API_Elem_Head>* heads,
                          TQ_List<API_Element>* before)
{
    if (heads == nullptr) return true;
    // Events that need no work leave before the floor plan scope is made, so they cause no switch
    // of the database.
    if (code < APINotifyElement_New || code > APINotifyElement_Delete) return true;
    if (code == APINotifyElement_New && gOwnElementCreation) return true;
    FloorPlanDatabaseScope floorPlan;
    if (floorPlan.Failed()) return false;
    return RunHandler(context, code, *heads, before);
}

bool AdoptNewTerrains(const TQ_List<API_Elem_Head>& heads)
{
    for (Int32 i = 0; i < heads.Count(); ++i) {
        const API_Guid guid = heads[i].guid;
        if (!HostFilterElement(guid, 1, 0, APINULLGuid)) continue;
        API_Element mesh;
        if (!ReadElement(guid, mesh) || !IsTerrain(mesh)) continue;
        // A copy is recognised by the tag it brought along, so it passes IsTerrain before this
        // point. WriteTerrainTag then gives it a tag with its own GUID, without which objects and
        // terrains could not be matched one to one.
        HostAttachElementObserver(guid, 0);
        if (!WriteTerrainTag(mesh)) return false;
    }
    return true;
}

bool OnTerrainChanged(PendingElementEvents* pending, const TQ_List<API_Elem_Head>& heads,
                      const TQ_List<API_Element>& before)
{
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> earlier;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        API_Element mesh;
        if (!ReadElement(heads[i].guid, mesh) || !IsTerrain(mesh)) continue;
        // Found by GUID: the list need not run beside the heads once foreign
        // elements have left the batch.
        API_Element was;
        // A zeroed record stands for an earlier state that was not found; its null GUID is what
        // known tests further down.
        std::memset(&was, 0, sizeof was);
        for (Int32 k = 0; k < before.Count(); ++k)
            if (before[k].header.guid == mesh.header.guid) was = before[k];
        // Both lists grow in the same pass, so index t means the same terrain in terrains and in
        // earlier. An insertion into just one of them would compare a mesh with another one's
        // past.
        terrains.Insert(mesh, -1);
        earlier.Insert(was, -1);
    }
    // Leaves before objects are collected and layers opened, which a batch without terrains does
    // not need.
    if (terrains.Count() == 0) return true;

    const TQ_List<ElemData> objects = CollectObjects(kChangeKinds);
    OpenedLayers layers(objects);
    for (Int32 t = 0; t < terrains.Count(); ++t) {
        API_Element mesh = terrains[t];
        const API_Element& was = earlier[t];
        if (mesh.mesh.skirtDisplay != 1) {
            mesh.mesh.skirtDisplay = 1;
            if (!ChangeMeshField(mesh, &mesh.mesh.skirtDisplay, sizeof mesh.mesh.skirtDisplay))
                return false;
            // Set only once the host has accepted the change, so the flag never reports a skirt
            // that stayed hidden.
            if (pending != nullptr) pending->skirtChanged = 1;
        }
        // An earlier state the host could not give counts as no change.
        const bool known = !(was.header.guid == APINULLGuid);
        // The flags compare the mesh as it was read with its earlier state. The tolerance of 1e-9
        // keeps rounding noise in the levels from moving or rewriting linked objects.
        const bool material = known && !SameMaterial(was.mesh.sideMaterial, mesh.mesh.sideMaterial);
        const bool level = known && std::abs(was.mesh.level - mesh.mesh.level) > 1e-9;
        const bool skirt = known && std::abs(was.mesh.skirtLevel - mesh.mesh.skirtLevel) > 1e-9;
        bool adjusted = false;
        // The adjustment works on the local copy and ChangeSkirtLevel writes it to the host. It
        // comes before the object loop, so the parameters written there are taken from the
        // adjusted mesh.
        if (!AdjustMeshSkirtLevel(mesh, nullptr, adjusted)) return false;
        if (adjusted && !ChangeSkirtLevel(mesh)) return false;
        if (!material && !level && !skirt) continue;

        for (Int32 o = 0; o < objects.Count(); ++o) {
            const ElemData& object = objects[o];
            API_Guid terrain = APINULLGuid;
            // False means the parameters could not be opened and ends the handler. An object that
            // merely names no terrain comes back with a null GUID and drops out at the next test.
            if (!TerrainOf(object, terrain)) return false;
            if (!(terrain == mesh.header.guid)) continue;
            const TagKind kind = TagKind(object.kind);
            // These kinds get no skirt parameters from a change but are still raised below. An
            // obstacle does get them, though without the material.
            if (kind != TagKind::ContourLine && kind != TagKind::Building &&
                kind != TagKind::Wall && kind != TagKind::Basin) {
                BaseIDLP view(object.kind);
                if (!WriteMeshSkirtParams(view, object.element, mesh,
                                          material && kind != TagKind::Obstacle, skirt))
                    return false;
            }
            // The objects are raised by the difference: a terrain that went from level 2.0 to 3.5
            // lifts each of them by 1.5, which keeps their height relative to it.
            if (level && !Raise(object.element, mesh.mesh.level - was.mesh.level)) return false;
        }
    }
    return true;
}

bool OnTerrainEdited(const PendingElementEvents& pending, TQ_List<API_Elem_Head>& heads)
{
    if (heads.Count() == 0 || PendingTransform(pending).operation == kTransformGeneric) return true;
    TQ_List<API_Element> elements;
    TQ_List<API_Element> terrains;
    std::vector<bool> changed;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        API_Element element;
        if (!ReadElement(heads[i].guid, element)) continue;
        if (IsTerrain(element)) {
            bool skirt = false;
            // The skirt is put right before linked objects are moved, and the caller's head is
            // replaced so that it matches the changed mesh.
            if (!AdjustMeshSkirtLevel(element, nullptr, skirt)) return false;
            if (skirt) {
                if (!ChangeSkirtLevel(element)) return false;
                heads[i] = element.header;
            }
            terrains.Insert(element, -1);
            // changed runs beside terrains, one flag for each, because SyncLinkedSkirtParams reads
            // the two by the same index.
            changed.push_back(skirt);
        }
        // Elements that are not terrains go in too: the move needs them to tell which linked
        // objects the user has already edited.
        elements.Insert(element, -1);
    }
    if (!MoveLinkedObjectsWithTerrain(pending, elements)) return false;
    if (terrains.Count() == 0) return true;
    return SyncPaintOriginsToTerrain(terrains) && SyncLinkedSkirtParams(terrains, changed);
}

bool MoveLinkedObjectsWithTerrain(const PendingElementEvents& pending,
                                  const TQ_List<API_Element>& elements)
{
    TQ_List<API_Element> terrains;
    for (Int32 i = 0; i < elements.Count(); ++i)
        if (IsTerrain(elements[i])) terrains.Insert(elements[i], -1);
    if (terrains.Count() == 0) return true;
    const TQ_List<ElemData> objects = CollectObjects(kMoveKinds);
    if (objects.Count() == 0) return true;

    // Slope ranges carry no terrain reference: with one terrain in the
    // project they can only be its.
    TQ_List<API_Element> allTerrains;
    // Counts the terrains of the project, not those of the batch: an unnamed object can be
    // assigned only if no other terrain could own it.
    if (!CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, allTerrains)) return false;
    const bool soleTerrain = allTerrains.Count() == 1;

    OpenedLayers layers(objects);
    GS::Array<API_Neig> neigs;
    TQ_List<ElemData> moved;
    for (Int32 o = 0; o < objects.Count(); ++o) {
        const ElemData& object = objects[o];
        // An object in the batch has already had the edit from the user; applying it again would
        // move it twice.
        if (Contains(elements, object.element.header.guid)) continue;
        API_Guid terrain = APINULLGuid;
        if (!TerrainOf(object, terrain)) return false;
        const TagKind kind = TagKind(object.kind);
        const bool unnamed =
            terrain == APINULLGuid && (kind == TagKind::SlopeRange || kind == TagKind::ContourLine);
        // With one terrain in the project an unnamed slope range or contour line goes along. With
        // two, its null GUID matches none of the edited terrains and it stays where it is.
        if (!(unnamed && soleTerrain) && !Contains(terrains, terrain)) continue;
        if (IsOperatorKind(kind)) {
            BaseIDLP view(object.kind);
            TQ_String name;
            if (!ReadOperatorName(view, object.element, name)) return false;
            TQ_String result;
            result.AssignAnsi("result");
            // Operator objects not named "result" are left out here; SyncLinkedResultObjects sees
            // to them once their result has moved.
            if (name.Compare(result) != 0) continue;
        }
        API_Neig neig;
        if (!MakeNeigForElement(neig, object.element.header)) continue;
        neigs.Push(neig);
        moved.Insert(object, -1);
    }
    if (neigs.GetSize() == 0) return true;
    // One call with the block's own edit gives the objects the same transform as the terrain.
    if (HostEditElements(neigs, PendingEdit(pending), true) != NoError) return false;
    // Must follow the host's edit, because the partners are brought after a result that has
    // already moved.
    for (Int32 m = 0; m < moved.Count(); ++m) {
        const TagKind kind = TagKind(moved[m].kind);
        if (IsOperatorKind(kind) && !SyncLinkedResultObjects(moved[m].element, kind, true))
            return false;
    }
    return true;
}

bool SyncPaintOriginsToTerrain(const TQ_List<API_Element>& terrains)
{
    TQ_List<ElemData> paints;
    if (!CollectTaggedElementData(TagKind::Paint, API_ObjectID, true, paints)) return false;
    if (paints.Count() == 0) return true;
    OpenedLayers layers(paints);
    for (Int32 t = 0; t < terrains.Count(); ++t) {
        // The bounds are read from the host for each terrain, after the edit, so the origins
        // follow its new position.
        API_Box3D box;
        std::memset(&box, 0, sizeof box);
        if (HostDatabase(APIDb_CalcBounds, const_cast<API_Elem_Head*>(&terrains[t].header), &box) !=
            NoError)
            return false;
        for (Int32 p = 0; p < paints.Count(); ++p) {
            API_Guid terrain = APINULLGuid;
            if (!TerrainOf(paints[p], terrain)) return false;
            // A coloured area that names another terrain, or none, keeps its origin.
            if (!(terrain == terrains[t].header.guid)) continue;
            PaintLP view;
            if (!WritePaintOrigin(view, paints[p].element, box.xMin, box.yMin, true)) return false;
        }
    }
    return true;
}

bool OnTerrainDeleted(const TQ_List<API_Elem_Head>& deleted)
{
    // A deleted element's head may come without its type: such a head may
    // have been a terrain.
    bool terrainDeleted = false;
    for (Int32 i = 0; i < deleted.Count(); ++i)
        terrainDeleted = terrainDeleted || deleted[i].type == API_MeshID || deleted[i].type == 0;
    if (!terrainDeleted) return true;
    TQ_List<API_Element> terrains;
    // The terrains that are left decide what is orphaned, not the deleted heads. A failed
    // collection must end here: taken as an empty list, it would doom each object that names a
    // terrain.
    if (!CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, terrains)) return false;
    return DeleteOrphanedTerrainObjects(terrains);
}

bool DeleteOrphanedTerrainObjects(const TQ_List<API_Element>& terrains)
{
    const TQ_List<ElemData> objects = CollectObjects(kOrphanKinds);
    if (objects.Count() == 0) return true;
    OpenedLayers layers(objects);
    GS::Array<API_Guid> doomed;
    for (Int32 o = 0; o < objects.Count(); ++o) {
        API_Guid terrain = APINULLGuid;
        if (!TerrainOf(objects[o], terrain)) return false;
        // A copy cut loose from its terrain names none; it is the user's.
        if (terrain == APINULLGuid || Contains(terrains, terrain)) continue;
        // The GUIDs are gathered first and deleted in one call, so the list of objects is not
        // disturbed while it is being walked.
        doomed.Push(objects[o].element.header.guid);
    }
    return doomed.GetSize() == 0 || HostDeleteElements(doomed) == NoError;
}
