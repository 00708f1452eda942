/*
 * Turns a mesh the host already holds into a terrain once the user confirms a dialog. The element
 * gets the terrain tag and an adjusted skirt level, and a level that changed goes to the host and
 * then to the linked parameters. All steps work on one copy of the element, either directly or
 * inside one undoable command. A declined dialog answers 0, just as success does.
 */
#include "surface/MeshConversion.h"

#include <cstring>

#include "APIOperations.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "foundation/ErrorAlert.h"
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

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

// The conversion proper: 0 or 43.
Int32 ConvertMesh(API_Element& mesh, const API_Element& skirtMask)
{
    if (!WriteTerrainTag(mesh)) return TQ_ErrObject;
    bool changed = false;
    if (!AdjustMeshSkirtLevel(mesh, nullptr, changed)) return TQ_ErrObject;
    if (changed && ChangeSingleElement(mesh, nullptr, &skirtMask) != NoError) return TQ_ErrObject;
    if (changed) {
        TQ_List<API_Element> terrains;
        terrains.Insert(mesh, -1);
        if (!SyncLinkedSkirtParams(terrains, {true})) return TQ_ErrObject;
    }
    return 0;
}

}  // namespace

Int32 ConvertTerrainToMesh(TerrainSettings&, const API_Element& mesh, bool otherWording,
                           bool undoable)
{
    API_Element skirtMask;
    std::memset(static_cast<void*>(&skirtMask), 0, sizeof skirtMask);
    // A non-zero field in a mask selects it for the change; the rest stay zero, so the mesh's
    // other attributes are left alone.
    skirtMask.mesh.skirtLevel = 1.0;

    MeshConversionDialogData dialog;
    dialog.otherWording = otherWording ? 1 : 0;
    if (!RunMeshConversionDialog(dialog)) return 0;

    RegisterCreatedElement(mesh);
    API_Element work = mesh;
    if (!undoable) return ConvertMesh(work, skirtMask);

    // Starts as an error, so a command the host never runs is reported as failed and selects
    // nothing.
    Int32 result = TQ_ErrObject;
    // A failure answers an error, so that the host undoes the part done.
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        result = ConvertMesh(work, skirtMask);
        return result == 0 ? NoError : GSErrCode(kErrNotDone);
    });
    if (result == 0) SelectElementByGuid(work.header, true);
    return result;
}
