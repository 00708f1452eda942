/*
 * Changes the host's default settings for an element tool and lets the user edit them in the
 * host's dialogs. The dialog calls share one path: keep the present defaults, lay a preset over
 * them, save and clear the selection, open the dialog, take the result, then put back the
 * selection and, where required, the defaults. Masks tell the host which fields of a record to
 * take. Parameter lists change hands on the way, so each handle needs exactly one owner when a
 * memo is disposed of. The last functions follow a library part's ancestry and select elements
 * from saved heads.
 */
#include "shell/HostSettingsDialogs.h"

#include <cstring>

#include "APIErrors.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "foundation/LibPartSections.h"
#include "foundation/Selection.h"
#include "foundation/TQ_ParamList.h"
#include "terrain/ElementCollection.h"

namespace {

// Only the first byte is set, whatever the field's width; that byte is what flags a field in the
// host's element masks.
void MarkField(void* maskField)
{
    *static_cast<unsigned char*>(maskField) = 0xFF;
}

API_Element ClearedRecord(Int32 type, Int32 variation)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = type;
    element.header.variation = variation;
    return element;
}

API_Element FullMask()
{
    API_Element mask;
    std::memset(&mask, 0xFF, sizeof mask);
    return mask;
}

// A scalar number parameter of that name (any letter case, first match);
// anything else gives 0.
double SizeParam(API_AddParType** params, const char* name)
{
    if (params == nullptr) return 0.0;
    TQ_ParamList list;
    list.handle = params;
    // The count comes from the handle's size in bytes: a handle the size of 12 records gives 12.
    list.count = UInt32(BMGetHandleSize(reinterpret_cast<GSHandle>(params)) /
                        GSSize(sizeof(API_AddParType)));
    list.caseSensitive = false;
    const Int32 index = ParamListFindIndex(list, TQ_String(name));
    const API_AddParType* param = ParamListRecord(list, index);
    if (param == nullptr || param->typeID == APIParT_CString) return 0.0;
    // Two nonzero dimensions mean an array, which has no single number to give.
    if (param->dim1 != 0 && param->dim2 != 0) return 0.0;
    return param->value.real;
}

// The library-part field of an element of that type (of a mask, whose type
// word is marked, with the type given apart); null for types without one.
// A twin of the simulated host's own (PartIndexOf, host/sim/ElementFields.cpp),
// kept on purpose: the add-on shares only the service table's records with
// its host.
Int32* LibPartField(API_Element& element, Int32 type)
{
    switch (type) {
        case API_WindowID:
        case API_DoorID:
            return &element.window.libPartIndex;
        case API_ObjectID:
        case API_LampID:
            return &element.object.libPartIndex;
        case API_ZoneID:
            return &element.zone.libPartIndex;
        default:
            return nullptr;
    }
}

void WriteLibPartIndex(API_Element& element, API_Element& mask, Int32 type, Int32 libPartIndex)
{
    // Index and mask are written together, since the host takes only marked fields; a type without
    // a library part leaves both records untouched.
    Int32* field = LibPartField(element, type);
    if (field == nullptr) return;
    *field = libPartIndex;
    MarkField(LibPartField(mask, type));
}

// Objects and lamps also take their sizes from the parameters "A" and "B".
void WriteLibPartFields(API_Element& element, API_Element& mask, Int32 type, Int32 libPartIndex,
                        API_AddParType** params)
{
    WriteLibPartIndex(element, mask, type, libPartIndex);
    if (type != API_ObjectID && type != API_LampID) return;
    element.object.sizeA = SizeParam(params, "A");
    element.object.sizeB = SizeParam(params, "B");
    MarkField(&mask.object.sizeA);
    MarkField(&mask.object.sizeB);
}

// Leaves *libPartIndex as it is for types without a library part.
void ReadLibPartIndex(const API_Element& element, Int32 type, Int32* libPartIndex)
{
    const Int32* field = LibPartField(const_cast<API_Element&>(element), type);
    if (field != nullptr && libPartIndex != nullptr) *libPartIndex = *field;
}

// Leaves the handle null, so a second call on the same variable frees nothing twice; params itself
// must not be null.
void DisposeParams(API_AddParType*** params)
{
    if (*params != nullptr) HostDisposeLibPartParams(params);
    *params = nullptr;
}

// The caller's list when it holds one, otherwise the part's own.
bool PresetParams(Int32 libPartIndex, API_AddParType*** callerParams, API_AddParType*** params)
{
    if (callerParams != nullptr && *callerParams != nullptr) {
        *params = *callerParams;
        return true;
    }
    // This is reached only when the caller handed in no list, so a failure here leaves none of the
    // caller's to free.
    return ReadLibPartParams(libPartIndex, params);
}

// The preset list is gone after a dialog, whether it was the caller's or not.
void ConsumePreset(API_AddParType*** params, API_AddParType*** callerParams)
{
    // Both variables may hold the same handle, so it is freed through one and only cleared in the
    // other.
    DisposeParams(params);
    if (callerParams != nullptr) *callerParams = nullptr;
}

bool SaveSelection(TQ_List<API_Elem_Head>& heads)
{
    // Callers must have a true answer before they deselect, or there would be nothing to bring the
    // selection back from.
    return CollectSelectedElementHeads(heads, true, 0, false, true, 0);
}

// Parent and subtype identifiers name the same part (in any revision).
bool SameMainId(const char* a, const char* b)
{
    const GSErrCode err =
        HostUtility(APIAny_CompareLibPartUnIdsID, const_cast<char*>(a), const_cast<char*>(b));
    return err == NoError || err == APIERR_SAMEMAINID;
}

struct UniqueIdText {
    char text[sizeof(API_LibPart::ownId)];
};

bool Seen(const TQ_List<UniqueIdText>& seen, const char* id)
{
    for (Int32 i = 0; i < seen.Count(); ++i)
        if (std::strncmp(seen[i].text, id, sizeof(UniqueIdText::text)) == 0) return true;
    return false;
}

bool Remember(TQ_List<UniqueIdText>& seen, const char* id)
{
    // The zeroed entry and a copy of one byte less than its size keep the text terminated, even
    // when id fills the buffer.
    UniqueIdText entry{};
    std::strncpy(entry.text, id, sizeof entry.text - 1);
    return seen.Insert(entry, -1);
}

}  // namespace

// Makes the given tool active, then writes its defaults. With an element, its marked fields are
// written, or all of them when mask is null; with a part index, that part and, for objects and
// lamps, its sizes are written over them. With neither, only the tool is switched. params is lent
// for the call and stays the caller's. The first host error ends the work and is returned.
GSErrCode SetLibPartToolDefaults(Int32 libPartIndex, API_AddParType** params,
                                 const API_Element* element, const API_Element* mask, Int32 type,
                                 Int32 variation)
{
    API_ToolBoxItem tool{};
    if (GSErrCode err = HostEnvironment(APIEnv_GetToolBoxMode, &tool)) return err;
    if (tool.typeID != type || tool.variation != variation) {
        API_ToolBoxItem wanted{};
        wanted.typeID = type;
        wanted.variation = variation;
        if (GSErrCode err = HostEnvironment(APIEnv_SetToolBoxMode, &wanted)) return err;
    }
    if (libPartIndex < 0 && element == nullptr) return NoError;

    API_Element defaults = ClearedRecord(type, variation);
    API_ElementMemo memo{};
    if (GSErrCode err = HostGetElementDefaults(&defaults, &memo)) {
        HostDisposeElementMemo(&memo);
        return err;
    }
    API_Element work = defaults;
    // The mask starts at zero, so without an element only the fields that WriteLibPartFields marks
    // are taken from the record.
    API_Element workMask;
    std::memset(&workMask, 0, sizeof workMask);
    if (element != nullptr) {
        workMask = mask != nullptr ? *mask : FullMask();
        work = *element;
        work.header.type = type;
        work.header.variation = variation;
    }
    if (libPartIndex < 0) {
        const GSErrCode err = HostChangeElementDefaults(&work, &memo, &workMask);
        HostDisposeElementMemo(&memo);
        return err;
    }
    if (params != nullptr) {
        // The list read with the defaults is freed before its slot is lent to the caller's; if
        // merely overwritten, it would leak.
        DisposeParams(&memo.params);
        memo.params = params;
    }
    WriteLibPartFields(work, workMask, type, libPartIndex, memo.params);
    const GSErrCode err = HostChangeElementDefaults(&work, &memo, &workMask);
    // The caller's list stays the caller's.
    if (params != nullptr) memo.params = nullptr;
    HostDisposeElementMemo(&memo);
    return err;
}

// Opens the host's settings dialog for the tool and hands out what the user confirmed. On success
// the caller owns the handles in *outMemo and must dispose of them; on an error both outputs are
// left as they were. The presets are optional, and restore asks for the former defaults to come
// back even after a confirmed dialog.
GSErrCode EditElementDefaultsInDialog(API_Element* outElement, API_ElementMemo* outMemo, Int32 type,
                                      Int32 variation, const API_Element* presetElement,
                                      const API_ElementMemo* presetMemo,
                                      const API_Element* presetMask, bool restore)
{
    TQ_List<API_Elem_Head> heads;
    API_Element saved = ClearedRecord(type, variation);
    API_ElementMemo savedMemo{};
    if (GSErrCode err = HostGetElementDefaults(&saved, &savedMemo)) {
        HostDisposeElementMemo(&savedMemo);
        return err;
    }

    const bool preset = presetElement != nullptr || presetMemo != nullptr;
    if (preset) {
        API_Element work = presetElement != nullptr ? *presetElement : saved;
        work.header.type = type;
        work.header.variation = variation;
        // Only read by the host: the preset's handles stay their owner's.
        API_ElementMemo workMemo = presetMemo != nullptr ? *presetMemo : savedMemo;
        // A mask counts only together with the element it describes; a memo alone goes out over
        // the saved defaults with everything marked.
        API_Element mask =
            presetMask != nullptr && presetElement != nullptr ? *presetMask : FullMask();
        if (GSErrCode err = HostChangeElementDefaults(&work, &workMemo, &mask)) {
            HostDisposeElementMemo(&savedMemo);
            return err;
        }
    }

    // Every way out puts back what this call changed; a preset that the user
    // did not confirm never stays in force.
    auto finish = [&](GSErrCode result, bool reselect) {
        // Three cases: after a failure or cancel without a preset nothing was changed, so nothing
        // is written back even with restore; after one with a preset the saved defaults return
        // whatever restore says; after a confirmed dialog they return only with restore.
        if (preset || result == NoError) {
            if (restore || (preset && result != NoError)) {
                API_Element all = FullMask();
                HostChangeElementDefaults(&saved, &savedMemo, &all);
            }
        }
        HostDisposeElementMemo(&savedMemo);
        if (reselect) SelectElementHeads(heads, true);
        return result;
    };

    // The selection has not been cleared yet, so finish is told not to reselect.
    if (!SaveSelection(heads)) return finish(TQ_ErrUnreadable, false);
    HostDeselectAll();

    API_ToolBoxItem tool{};
    tool.typeID = type;
    tool.variation = variation;
    if (GSErrCode err = HostInterface(APIIo_SettingsDialogID, &tool)) return finish(err, true);

    API_Element chosen = ClearedRecord(type, variation);
    API_ElementMemo chosenMemo{};
    // The choice is read before finish runs, because with restore finish overwrites the very
    // defaults it is read from.
    if (GSErrCode err = HostGetElementDefaults(&chosen, &chosenMemo)) {
        HostDisposeElementMemo(&chosenMemo);
        return finish(err, true);
    }
    finish(NoError, true);
    if (outElement != nullptr) *outElement = chosen;
    if (outMemo != nullptr)
        *outMemo = chosenMemo;
    else
        HostDisposeElementMemo(&chosenMemo);
    return NoError;
}

namespace {

// Wraps EditElementDefaultsInDialog for a part and its parameter list. *params goes in as a preset
// and comes out as a new list that the caller owns; once the dialog call has returned, the old
// list is freed, and after a cancel *params is null. An index below 0 or a null libPartIndex means
// that no part is preset.
GSErrCode EditLibPartDefaults(Int32* libPartIndex, API_AddParType*** params, Int32 type,
                              Int32 variation, bool restore, API_Element* outElement)
{
    const Int32 index = libPartIndex != nullptr ? *libPartIndex : -1;
    API_Element chosen = ClearedRecord(type, variation);
    API_ElementMemo chosenMemo{};
    GSErrCode result = NoError;
    if (index < 0) {
        // Not shown without a part, but consumed as with one: never dropped
        // unfreed when the choice is handed over in its place.
        if (params != nullptr) DisposeParams(params);
        result = EditElementDefaultsInDialog(&chosen, &chosenMemo, type, variation, nullptr,
                                             nullptr, nullptr, restore);
    } else {
        API_Element defaults = ClearedRecord(type, variation);
        API_ElementMemo memo{};
        if (GSErrCode err = HostGetElementDefaults(&defaults, &memo)) {
            HostDisposeElementMemo(&memo);
            return err;
        }
        API_AddParType** list = nullptr;
        if (!PresetParams(index, params, &list)) {
            HostDisposeElementMemo(&memo);
            return TQ_ErrUnreadable;
        }
        API_Element work = defaults;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        WriteLibPartFields(work, mask, type, index, list);
        // A shallow copy that differs from memo in params alone: memo still owns the defaults'
        // list and ConsumePreset frees the preset, so each is freed once.
        API_ElementMemo workMemo = memo;
        workMemo.params = list;
        result = EditElementDefaultsInDialog(&chosen, &chosenMemo, type, variation, &work,
                                             &workMemo, &mask, restore);
        ConsumePreset(&list, params);
        HostDisposeElementMemo(&memo);
    }
    if (result == NoError) {
        ReadLibPartIndex(chosen, type, libPartIndex);
        if (params != nullptr) {
            *params = chosenMemo.params;
            // The list now belongs to the caller; cleared here, it survives the disposal of the
            // memo below.
            chosenMemo.params = nullptr;
        }
        if (outElement != nullptr) *outElement = chosen;
    }
    HostDisposeElementMemo(&chosenMemo);
    return result;
}

}  // namespace

GSErrCode EditLibPartDefaultsInDialog(Int32* libPartIndex, API_AddParType*** params, Int32 type,
                                      Int32 variation, bool restore)
{
    return EditLibPartDefaults(libPartIndex, params, type, variation, restore, nullptr);
}

GSErrCode EditLibPartDefaultsInDialogWithElement(Int32* libPartIndex, API_AddParType*** params,
                                                 Int32 type, Int32 variation, bool restore,
                                                 API_Element* outElement)
{
    return EditLibPartDefaults(libPartIndex, params, type, variation, restore, outElement);
}

// Opens the host's object settings dialog, passing it subtypeId when one is given. Unlike in the
// calls above, the choice comes back in record and not through the defaults, so the defaults can
// be put back before it is read. On success the caller owns the list in *params; on an error from
// the dialog any list in the record is freed.
GSErrCode EditObjectSettingsInDialog(Int32* libPartIndex, API_AddParType*** params,
                                     const char* subtypeId, Int32 type, Int32 variation,
                                     bool restore)
{
    TQ_List<API_Elem_Head> heads;
    API_ObjectSettingsPars record;
    std::memset(&record, 0, sizeof record);
    record.elemDefaults.header.type = type;
    record.elemDefaults.header.variation = variation;
    MarkField(&record.elemMask.header.type);
    MarkField(&record.elemMask.header.variation);

    Int32 index = libPartIndex != nullptr ? *libPartIndex : -1;
    if (subtypeId != nullptr && index >= 0) {
        API_LibPart part;
        std::memset(static_cast<void*>(&part), 0, sizeof part);
        part.index = index;
        TQ_String name;
        name.AssignAnsi("");
        if (HostGetLibPart(&part) == NoError) {
            if (!part.missingDefinition) {
                UInt32 length = 0;
                while (length < 255 && part.name[length] != 0) ++length;
                name = TQ_String(GS::UniString(part.name, length));
            }
            delete part.location;
        }
        bool isSubtype = false;
        // A part of another subtype, or one whose ancestry could not be followed, is dropped as
        // preset: the dialog opens without it and the caller's index becomes -1.
        if (!IsLibPartOfSubtype(subtypeId, name, &isSubtype, false) || !isSubtype) {
            index = -1;
            if (libPartIndex != nullptr) *libPartIndex = -1;
        }
    }

    const bool preset = index >= 0;
    API_Element saved = ClearedRecord(type, variation);
    API_ElementMemo savedMemo{};
    if (preset) {
        if (GSErrCode err = HostGetElementDefaults(&saved, &savedMemo)) {
            HostDisposeElementMemo(&savedMemo);
            return err;
        }
        API_AddParType** list = nullptr;
        if (!PresetParams(index, params, &list)) {
            HostDisposeElementMemo(&savedMemo);
            return TQ_ErrUnreadable;
        }
        API_Element work = saved;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        WriteLibPartFields(work, mask, type, index, list);
        WriteLibPartIndex(record.elemDefaults, record.elemMask, type, index);
        API_ElementMemo workMemo = savedMemo;
        workMemo.params = list;
        HostChangeElementDefaults(&work, &workMemo, &mask);
        ConsumePreset(&list, params);
    }
    if (subtypeId != nullptr)
        std::strncpy(record.subtypeID, subtypeId, sizeof record.subtypeID - 1);

    auto putBack = [&]() {
        // Without a preset the defaults were neither read nor changed, so there is nothing to put
        // back or free.
        if (!preset) return;
        if (restore) {
            API_Element all = FullMask();
            HostChangeElementDefaults(&saved, &savedMemo, &all);
        }
        HostDisposeElementMemo(&savedMemo);
    };

    if (!SaveSelection(heads)) {
        putBack();
        return TQ_ErrUnreadable;
    }
    HostDeselectAll();
    const GSErrCode err = HostInterface(APIIo_ObjectSettingsID, &record);
    putBack();
    SelectElementHeads(heads, true);
    if (err != NoError) {
        DisposeParams(&record.addPars);
        return err;
    }
    ReadLibPartIndex(record.elemDefaults, type, libPartIndex);
    if (params != nullptr)
        *params = record.addPars;
    else
        DisposeParams(&record.addPars);
    return NoError;
}

// The return value tells whether the question could be answered, *isSubtype the answer itself. The
// part's own identifier is not compared; only its ancestors count. With the chain part, A, B and
// subtypeId naming B, the first test compares A and fails, then the loop looks up A, sees B as its
// parent and answers true. A part or ancestor that cannot be found, or a circle, gives false for
// both.
bool IsLibPartOfSubtype(const char* subtypeId, const TQ_String& name, bool* isSubtype,
                        bool directOnly)
{
    bool found = false;
    if (isSubtype == nullptr) isSubtype = &found;
    *isSubtype = false;
    if (subtypeId == nullptr) return false;
    API_LibPart part;
    if (SearchLibPartRecord(name, 0, &part) != NoError) return false;
    delete part.location;
    if (SameMainId(part.parentId, subtypeId)) {
        *isSubtype = true;
        return true;
    }
    // The direct parent did not match, which is a full answer here: true is returned with
    // *isSubtype false.
    if (directOnly) return true;

    // A library may be damaged: an ancestry that comes back to an identifier
    // already met would go round for ever.
    TQ_List<UniqueIdText> seen;
    if (!Remember(seen, part.ownId)) return false;
    char parentId[sizeof part.parentId];
    std::memcpy(parentId, part.parentId, sizeof parentId);
    // An end is forced on the copied bytes before Seen and Remember read them as text.
    parentId[sizeof parentId - 1] = 0;
    while (true) {
        if (Seen(seen, parentId) || !Remember(seen, parentId)) return false;
        API_LibPart parent;
        std::memset(static_cast<void*>(&parent), 0, sizeof parent);
        std::memcpy(parent.ownId, parentId, sizeof parent.ownId);
        if (HostSearchLibPart(&parent) != NoError) return false;
        delete parent.location;
        if (parent.missingDefinition) return false;
        parent.parentId[sizeof parent.parentId - 1] = 0;
        parent.ownId[sizeof parent.ownId - 1] = 0;
        if (SameMainId(parent.parentId, subtypeId)) {
            *isSubtype = true;
            return true;
        }
        // Reaching the root settles the answer as no. The test of the parent comes first, so
        // asking for the root subtype itself still finds it.
        if (SameMainId(parent.ownId, gRootSubtypeId)) return true;
        std::memcpy(parentId, parent.parentId, sizeof parentId);
    }
}

bool SelectElementHeads(const TQ_List<API_Elem_Head>& heads, bool add)
{
    GSHandle neigs = nullptr;
    if (!NeigListFromElementHeads(heads, &neigs) || neigs == nullptr) return false;
    // The host call takes an array, so the records are copied out of the handle, which is then
    // freed before the call and cannot leak if that fails.
    const GSSize count = BMGetHandleSize(neigs) / GSSize(sizeof(API_Neig));
    GS::Array<API_Neig> records;
    for (GSSize i = 0; i < count; ++i) records.Push(reinterpret_cast<const API_Neig*>(*neigs)[i]);
    BMKillHandle(&neigs);
    return HostSelectElements(records, add) == NoError;
}
