#include "elements/roads/LinearElements.h"

#include <cstring>

#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/DialogFramework.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"

GS::UniString LinearUndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

bool AnyChangeFlag(const UInt8* flags, UInt16 count)
{
    for (UInt16 i = 0; i < count; ++i)
        if (flags[i] != 0) return true;
    return false;
}

bool PrepareLinearObject(Int32 libPartIndex, const TQ_String& infoText, API_Element& object,
                         OperatorObjectDefaults& defaults)
{
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    object.header.variation = 0;
    if (HostGetElementDefaults(&object, &defaults.memo) != NoError) return false;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(libPartIndex, &params, nullptr, nullptr, nullptr)) return false;
    if (defaults.memo.params != nullptr) HostDisposeLibPartParams(&defaults.memo.params);
    defaults.memo.params = params;
    object.object.libPartIndex = libPartIndex;
    return SetMemoInfoText(defaults.memo, infoText);
}

void DeletePlacedObject(const API_Element& object)
{
    GS::Array<API_Guid> guids;
    guids.Push(object.header.guid);
    HostDeleteElements(guids);
}

Int32 EditSelectedLinearObjects(const TQ_List<API_Element>& selected,
                                const std::function<bool()>& readFirst,
                                const std::function<bool()>& askSettings,
                                const std::function<bool()>& rewrite)
{
    if (selected.Count() == 0) return 0;
    const bool in3D = IsCurrentWindow3D();
    HostDeselectAll();
    if (!EnsureFloorPlanWindow(true)) return 0;
    if (!readFirst()) {
        if (in3D) SwitchTo3DAndRebuild(true, false, 0);
        return TQ_ErrObject;
    }
    gSettingsMode = SettingsMode::Edit;
    if (!askSettings()) {
        SwitchTo3DAndRebuild(in3D, in3D, 0);
        return 0;
    }
    bool failed = false;
    HostUndoableCommand(LinearUndoName(), [&]() -> GSErrCode {
        failed = !rewrite();
        return NoError;
    });
    SwitchTo3DAndRebuild(in3D, in3D && !failed, 0);
    return failed ? TQ_ErrObject : 0;
}

bool RewriteObjectParams(API_Element& object, const API_Element& mask, const TQ_String& infoText,
                         const std::function<bool(API_AddParType** params)>& transfer)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    bool done = GetElementMemo(&memo, object) == NoError && SetMemoInfoText(memo, infoText) &&
                transfer(memo.params);
    if (done) {
        GS::Array<API_Guid> one;
        one.Push(object.header.guid);
        done = HostChangeElementParameters(one, &object, &memo, &mask) == NoError;
    }
    DisposeElementMemo(memo);
    return done;
}
