#include "surface/MeshConversion.h"

#include <cstring>

#include "APIOperations.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "foundation/Localization.h"
#include "foundation/Selection.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/LayerHelpers.h"

namespace {

constexpr Int32 kResultObject = 43;

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

// The terrain tag with the mesh's identity, the project offset and its level.
bool WriteConvertedTerrainTag(const API_Element& mesh)
{
    ElementTag tag;
    tag.Clear();
    tag.meshGuid = mesh.header.guid;
    tag.meshStamp = mesh.header.stamp;
    tag.meshNumber1 = gProjectOffsetX;
    tag.meshNumber2 = gProjectOffsetY;
    tag.meshNumber3 = mesh.mesh.level;
    return tag.Write(TagKind::TerrainMesh, mesh);
}

// The objects that name the mesh as their terrain take its new skirt level.
bool SyncLinkedSkirt(const API_Element& mesh)
{
    TQ_List<ElemData> objects;
    for (TagKind kind : {TagKind::Digging, TagKind::Road, TagKind::Paint, TagKind::Obstacle,
                         TagKind::Sidewalk, TagKind::Kind19})
        CollectTaggedElementData(kind, API_ObjectID, true, objects);
    if (objects.Count() == 0) return true;
    TQ_List<TQ_String> names;
    TQ_List<LayerState> states;
    SaveAndOpenLayers(names, objects, states, true);
    bool ok = true;
    for (Int32 o = 0; ok && o < objects.Count(); ++o) {
        BaseIDLP view(objects[o].kind);
        API_Guid terrainGuid{};
        ok = OpenParamsOnElement(view, TagKind(objects[o].kind), objects[o].element, terrainGuid,
                                 true);
        if (ok && terrainGuid == mesh.header.guid)
            ok = WriteMeshSkirtParams(view, objects[o].element, mesh, false, true);
    }
    RestoreLayerStates(names, states);
    return ok;
}

// The conversion proper: 0 or 43.
Int32 ConvertMesh(API_Element& mesh, const API_Element& skirtMask)
{
    if (!WriteConvertedTerrainTag(mesh)) return kResultObject;
    bool changed = false;
    if (!AdjustMeshSkirtLevel(mesh, nullptr, changed)) return kResultObject;
    if (changed && ChangeSingleElement(mesh, nullptr, &skirtMask) != NoError) return kResultObject;
    if (changed && !SyncLinkedSkirt(mesh)) return kResultObject;
    return 0;
}

}  // namespace

Int32 ConvertTerrainToMesh(TerrainSettings&, const API_Element& mesh, bool otherWording,
                           bool undoable)
{
    API_Element skirtMask;
    std::memset(static_cast<void*>(&skirtMask), 0, sizeof skirtMask);
    skirtMask.mesh.skirtLevel = 1.0;

    MeshConversionDialogData dialog;
    dialog.otherWording = otherWording ? 1 : 0;
    if (!RunMeshConversionDialog(dialog)) return 0;

    RegisterCreatedElement(mesh);
    API_Element work = mesh;
    if (!undoable) return ConvertMesh(work, skirtMask);

    Int32 result = kResultObject;
    // A failure answers an error, so that the host undoes the part done.
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        result = ConvertMesh(work, skirtMask);
        return result == 0 ? NoError : GSErrCode(kErrNotDone);
    });
    if (result == 0) SelectElementByGuid(work.header, true);
    return result;
}
