/*
 * Tree settings move between a TreeSettings record and the named parameters of a library part, and
 * a new part can be built from them. Reading lets the user pick an object in the host's settings
 * dialog, then binds a BaseLP to that part's parameters. Creating loads the sections of an
 * existing tree part, edits the parameter section in memory and saves the result under a path the
 * user chooses. The BaseLP works on a handle that belongs to someone else, so each use is a Bind,
 * the accesses and a SetUnbound.
 */
#include "params/TreeLibraryPart.h"

#include <cstring>

#include "APIAddon.h"
#include "APIElements.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/SaveAsLibraryPart.h"
#include "foundation/TQ_ParamList.h"
#include "params/PlacedObjectParams.h"

namespace {

constexpr double kToRadians = 0.017453292519943295;
constexpr double kToDegrees = 57.29577951308232;
constexpr UInt16 kHiddenFlag = 0x80;

// The list hands out numbers as doubles, so counts, pens, materials and switches are narrowed to
// whole numbers here.
Int32 Whole(BaseLP& list, const char* name)
{
    return ParamTruncateToInt32(list.GetDoubleByName(name));
}

// A text that cannot be read becomes empty, so the record does not keep one from an earlier part.
void ReadText(BaseLP& list, const char* name, TQ_String& text)
{
    if (!list.ExchangeStringByName(text, TQ_String(name), 0)) text.AssignAnsi("");
}

}  // namespace

void ReadTreeSettingsFromList(BaseLP& list, TreeSettings& r)
{
    r.height = list.GetDoubleByName("ZZYZX");
    // The part holds angles in radians and the record in degrees: 0.5 is read as about 28.65.
    r.branchAngle = list.GetDoubleByName("angolo") * kToDegrees;
    r.trunkDiameter = list.GetDoubleByName("tronco");
    r.branches = Whole(list, "enne_rami");
    r.levels = Whole(list, "enne_cicli");
    r.trunkMaterial = Whole(list, "mat");
    r.leafMaterial = Whole(list, "mat_foglie");
    r.doubled = Whole(list, "doppio");
    r.symbolType = Whole(list, "tipo_simbolo");
    // The record keeps each of these pens in two fields, and a read sets both to the same value.
    // SetTreeLibPartParameters writes from the first of each pair only, so a change made just to
    // the second does not reach a part.
    r.crownPen = r.crownPen2 = Whole(list, "penna_chioma");
    r.borderPen = r.borderPen2 = Whole(list, "penna_bordo");
    r.shadowPen = r.shadowPenCopy = Whole(list, "penna_ombra");
    r.shadowPen2 = r.shadowPen2Copy = Whole(list, "penna_ombra_2");
    r.sun = Whole(list, "sole");
    r.shadowDirection = list.GetDoubleByName("verso_ombra") * kToDegrees;
    r.showText = Whole(list, "D");
    ReadText(list, "nome", r.text);
    r.textSize = list.GetDoubleByName("F");
    r.textPen = r.textPen2 = Whole(list, "penna_font");
    ReadText(list, "E", r.font);
    r.resolution = Whole(list, "risoluzione");
    r.trunkStyle = Int16(Whole(list, "stile"));
    ReadText(list, "ramo_custom", r.customTrunk);
    r.leafStyle = Int16(Whole(list, "tipo_foglia"));
    ReadText(list, "foglia_custom", r.customLeaf);
}

GSErrCode ChooseObjectPartInToolSettings(Int32 startIndex, UInt32 variation, Int32* chosen)
{
    API_ObjectSettingsPars pars;
    // The fields not set below must start at zero, among them the mask and addPars, which is
    // tested after the call.
    std::memset(static_cast<void*>(&pars), 0, sizeof pars);
    pars.elemDefaults.header.type = API_ObjectID;
    pars.elemDefaults.header.variation = Int32(variation);
    // Only a positive index presets a part. The mask has to be filled along with the field, as it
    // marks which of the defaults apply; with -1 both stay clear.
    if (startIndex > 0) {
        pars.elemDefaults.object.libPartIndex = startIndex;
        std::memset(&pars.elemMask.object.libPartIndex, 0xFF,
                    sizeof pars.elemMask.object.libPartIndex);
    }
    const GSErrCode err = HostInterface(APIIo_ObjectSettingsID, &pars);
    // Released before the result is looked at, so a cancelled or failed dialog does not leak the
    // list.
    if (pars.addPars != nullptr) HostDisposeLibPartParams(&pars.addPars);
    // On an error or a cancel the caller's variable keeps its value.
    if (err == NoError && chosen != nullptr) *chosen = pars.elemDefaults.object.libPartIndex;
    return err;
}

bool ReadTreeSettingsFromLibPart(TreeSettings& settings)
{
    Int32 index = -1;
    const GSErrCode err = ChooseObjectPartInToolSettings(-1, HostRequestCode("TRE2"), &index);
    // Cancelling is the user's choice, so it ends without the alert that real errors get.
    if (err == APIERR_CANCEL) return false;
    API_AddParType** params = nullptr;
    // The parameters are requested only when the dialog succeeded and the index is at least 1. An
    // index still at -1 therefore ends in the alert.
    if (err != NoError || index < 1 ||
        !GetLibPartParams(index, &params, nullptr, nullptr, nullptr)) {
        ShowErrorAlert(TQ_ErrObjectSettings);
        return false;
    }
    BaseLP list;
    list.Bind(params);
    ReadTreeSettingsFromList(list, settings);
    // The list lets go of the handle while it still exists; this function owns params and disposes
    // of it afterwards.
    list.SetUnbound();
    HostDisposeLibPartParams(&params);
    return true;
}

// Returns the index the list recorded for the parameter just written, or -1 when nothing was
// written.
Int32 SetStringParamByName(BaseLP& list, const char* name, const TQ_String& value)
{
    // A null text is reported through the list's status, and the parameter keeps its old value.
    if (value.IsNull()) {
        list.paramList.status = TQ_ParamNoText;
        return -1;
    }
    // The exchange works on a text it may change, so it gets a copy and the caller's value stays
    // constant.
    TQ_String text(value);
    if (!list.ExchangeStringByName(text, TQ_String(name), 1)) return -1;
    return list.paramList.lastIndex;
}

bool SetTreeLibPartParameters(const TreeSettings& settings, TQ_List<TQ_LibPartSection>& sections)
{
    TQ_LibPartSection* pard = nullptr;
    // The loop ends at the first section of this type. The pointer refers to an element of the
    // list, so sections must not grow or shrink while it is in use.
    for (Int32 i = 0; i < sections.Count() && pard == nullptr; ++i)
        if (sections[i].header.sectType == HostRequestCode("PARD")) pard = &sections[i];
    if (pard == nullptr) return false;
    BaseLP list;
    // The list is bound to the section's own data, so every value set below becomes part of the
    // sections the caller goes on to save.
    list.Bind(reinterpret_cast<API_AddParType**>(pard->data));
    const TreeSettings& r = settings;
    // One table can hold all the numbers because a double represents every Int32 exactly. The two
    // angles return to radians on the way: 30 degrees becomes about 0.5236.
    const struct {
        const char* name;
        double value;
    } numbers[] = {{"enne_rami", double(r.branches)},
                   {"enne_cicli", double(r.levels)},
                   {"penna_chioma", double(r.crownPen)},
                   {"penna_bordo", double(r.borderPen)},
                   {"penna_ombra", double(r.shadowPen)},
                   {"penna_ombra_2", double(r.shadowPen2)},
                   {"ZZYZX", r.height},
                   {"tronco", r.trunkDiameter},
                   {"mat", double(r.trunkMaterial)},
                   {"mat_foglie", double(r.leafMaterial)},
                   {"tipo_simbolo", double(r.symbolType)},
                   {"sole", double(r.sun)},
                   {"doppio", double(r.doubled)},
                   {"angolo", r.branchAngle * kToRadians},
                   {"verso_ombra", r.shadowDirection * kToRadians},
                   {"D", double(r.showText)},
                   {"F", r.textSize},
                   {"penna_font", double(r.textPen)},
                   {"risoluzione", double(r.resolution)},
                   {"stile", double(r.trunkStyle)},
                   {"tipo_foglia", double(r.leafStyle)}};
    for (const auto& n : numbers) list.SetDoubleByName(n.name, n.value);
    SetStringParamByName(list, "nome", r.text);
    SetStringParamByName(list, "E", r.font);
    SetStringParamByName(list, "ramo_custom", r.customTrunk);
    SetStringParamByName(list, "foglia_custom", r.customLeaf);
    for (const char* hidden : {"VT_TREE_sp0", "VT_TREE_sp1", "VT_TREE_sp2", "VT_TREE_sp3"}) {
        const Int32 index = list.FindParamIndex(TQ_String(hidden));
        // A name without a record is passed over. The flag is added with an OR so the others
        // survive: 0x01 becomes 0x81.
        if (API_AddParType* record = ParamListRecord(list.paramList, index))
            record->flags = UInt16(record->flags | kHiddenFlag);
    }
    list.SetUnbound();
    return true;
}

bool ChooseLibraryPartLocation(TQ_String& path)
{
    TQ_List<TQ_Dialog_SaveOnActiveLibrariesType> types;
    TQ_Dialog_SaveOnActiveLibrariesType gsm;
    gsm.description = LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), 164);
    gsm.extension.AssignAnsi("gsm");
    if (!types.Insert(gsm, -1)) return false;
    // The dialog works on a separate text, so path changes only after a successful choice.
    TQ_String chosen("");
    if (!RunSaveAsLibraryPartDialog(chosen, &types, nullptr)) return false;
    path = chosen;
    return true;
}

void CreateTreeLibraryPart(const TreeSettings& settings)
{
    // The tree part and the subtype are looked up before the user is asked for a path, so a
    // library lacking either one ends the command before that question.
    Int32 treeIndex = -1;
    if (!FindLibPartOrAskFolder(TQ_String("VT_TREE"), &treeIndex, true, TQ_String(""),
                                APILib_ObjectID))
        return;
    API_LibPart subtype;
    if (!FindLibPartByName(TQ_String("VT_Settings_SubType"), APILib_ObjectID, &subtype)) {
        ShowErrorAlert(TQ_ErrSubtype);
        return;
    }
    // Only the index is needed from this lookup. The location that came with it belongs to the
    // caller and is freed at once, as is the one from the second query below.
    delete subtype.location;
    API_LibPart record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.index = subtype.index;
    if (HostGetLibPart(&record) != NoError) {
        ShowErrorAlert(TQ_ErrSubtype);
        return;
    }
    delete record.location;
    // The extra zero byte ends the id even when it fills the whole field.
    char parentId[sizeof record.ownId + 1] = {};
    std::memcpy(parentId, record.ownId, sizeof record.ownId);

    // The chooser refuses a name that would leave the chosen library.
    TQ_String path;
    // A false result returns quietly, and no sections have been loaded by then.
    if (!ChooseLibraryPartLocation(path)) return;
    TQ_List<TQ_LibPartSection> sections;
    // The order matters: the settings go into the sections just loaded, and these are copied to
    // the new part further down.
    if (!LoadLibPartSections(treeIndex, sections) ||
        !SetTreeLibPartParameters(settings, sections)) {
        ShowErrorAlert(TQ_ErrCreatingObject);
        return;
    }
    TQ_List<TQ_LibPartSection> kept;
    // The new part is built from this second list, which lacks the first ANCS section of the tree
    // part. Its parent is given through parentId instead, taken from the settings subtype.
    if (!AppendSectionsWithoutFirst(sections, HostRequestCode("ANCS"), kept)) {
        ShowErrorAlert(TQ_ErrCreatingObject);
        return;
    }
    TQ_NewLibPart part;
    part.placeable = true;
    part.isTemplate = false;
    part.name.AssignAnsi("");
    part.setParentId = true;
    part.parentId = parentId;
    if (!CreateLibPartFile(treeIndex, path, kept, part)) ShowErrorAlert(TQ_ErrCreatingObject);
}
