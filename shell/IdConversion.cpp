/*
 * Replaces the old element numbers stored in tags and object parameters by the GUIDs the host
 * assigned to them. OnConvertElementIds makes the floor plan current, takes its database record as
 * the key for translating numbers, and runs ConvertElementIds as one command. The mesh step fills
 * two parallel lists of old and new link texts, which the object step searches, so it has to run
 * first. Road sections in section, elevation and interior elevation databases follow, each visited
 * by switching the current database. Contour lines are regenerated last, because finding a mesh's
 * objects compares the links just rewritten.
 */
#include "shell/IdConversion.h"

#include <cstring>

#include "APIAddon.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "APIProject.h"
#include "elements/roads/SectionCls.h"
#include "foundation/AddonLibrary.h"
#include "foundation/LibPartLookup.h"
#include "foundation/TQ_ParamList.h"
#include "params/AppData.h"
#include "params/BaseLP.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/CommandEntries.h"
#include "foundation/Localization.h"
#include "shell/ElementKinds.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"

namespace {

// Only a leading piece of this text is used, as long as the gap to 45 characters; the assertion
// keeps the text and the length in step.
constexpr char kMacroPadding[] = "CL0000000000000000000000000000000000000000000";
constexpr UInt32 kMacroLength = 45;
static_assert(sizeof kMacroPadding - 1 == kMacroLength);

// The position of a name is also its bit in a kind's idParams and its slot in the oldIds, guids
// and known arrays of ConvertObject. Reordering the names would put GUIDs into the wrong tag
// fields.
constexpr const char* kIdParamNames[] = {"IDterrain", "IDresult", "IDfill", "IDcut", "IDoriginal"};
constexpr Int32 kIdParamCount = 5;

// The part after the first "_", or the whole text when it has none; head
// receives what precedes it (likewise the whole text).
TQ_String LinkSuffix(const TQ_String& link, TQ_String* head = nullptr)
{
    // Example: "123_7" gives the head "123" and the suffix "7", while "123" gives "123" for both.
    const Int32 underscore = link.FindChar('_');
    if (underscore < 0) {
        if (head != nullptr) *head = link;
        return link;
    }
    if (head != nullptr) *head = link.Mid(0, UInt32(underscore));
    return link.MidToEnd(UInt32(underscore + 1));
}

Int32 TextAsInt(const TQ_String& text)
{
    // ToBytes hands over a buffer that has to be freed here; a null buffer reads as the number 0.
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return 0;
    const Int32 value = TextToInt(bytes.bytes);
    GS_MemoryManager_Free(bytes.bytes);
    return value;
}

// The GUID the host gave the old number; the null GUID for -1 or when the
// host does not know the number.
API_Guid ConvertOldId(const API_DatabaseInfo& database, Int32 oldId, bool* known = nullptr)
{
    API_Guid guid = APINULLGuid;
    const bool ok =
        oldId != -1 && HostConvertOldElemIdToGuid(database.databaseGuid, oldId, &guid) == NoError;
    // Resets whatever a failed call may have left in guid, so callers that ignore known still
    // store the null GUID.
    if (!ok) guid = APINULLGuid;
    if (known != nullptr) *known = ok;
    return guid;
}

// The old number in a numeric, non-array parameter of that exact name.
bool ReadOldId(BaseLP& view, const char* name, Int32* oldId)
{
    // The number is kept as a real and truncated. A parameter counts as an array only when both
    // dimensions are non-zero. On false, oldId keeps the caller's value.
    const Int32 index = view.FindParamIndex(TQ_String(name));
    const API_AddParType* param = index >= 0 ? ParamListRecord(view.paramList, index) : nullptr;
    if (param == nullptr || param->typeID == APIParT_CString ||
        (param->dim1 != 0 && param->dim2 != 0))
        return false;
    *oldId = ParamTruncateToInt32(param->value.real);
    return true;
}

// The rows whose parts the conversion looks up, in their order.
Int32 PartRows(const ElementKindRow* (&rows)[kMostElementKindRows])
{
    // The order matters: ConvertObjectIdParams fills an index array slot for slot with these rows,
    // and KindOfObject reads both with one subscript.
    Int32 count = 0;
    for (Int32 i = 0; i < ElementKindRowCount(); ++i)
        if (ElementKindRows()[i].convertIds) rows[count++] = &ElementKindRows()[i];
    return count;
}

TagKind KindOfObject(const API_Element& object, const ElementKindRow* const* rows,
                     const Int32* indices, Int32 count)
{
    // The first row whose part index matches decides. A road part stands for two kinds, so the
    // object itself is examined to tell a section from a road. TagKind(0) means that no row
    // matched, and the caller then leaves the object alone.
    for (Int32 i = 0; i < count; ++i) {
        if (indices[i] != object.object.libPartIndex) continue;
        if (rows[i]->kind == TagKind::Road && IsRoadSection(object, indices[i]))
            return TagKind::RoadSection;
        return rows[i]->kind;
    }
    return TagKind(0);
}

UInt32 IdsOfKind(TagKind kind)
{
    // A kind without a row answers 0, which ConvertObject handles like a kind without identifiers.
    const ElementKindRow* row = FindElementKindRow(kind);
    return row != nullptr ? row->idParams : 0;
}
// Writes the macro name into the object's parameters and hands them to the
// host; false when either fails.
bool WriteMacroName(const API_Element& object, API_ElementMemo& memo, BaseLP& view,
                    const TQ_String& name)
{
    // A copy, because the exchange takes a text it can modify while name is const. The view is
    // bound to the memo's parameters, so the change reaches the host with the memo below.
    TQ_String value = name;
    if (!view.ExchangeStringByName(value, TQ_String("macro_name"), 1)) return false;
    GS::Array<API_Guid> guids;
    guids.Push(object.header.guid);
    API_Element mask;
    std::memset(&mask, 0xFF, sizeof mask);
    return HostChangeElementParameters(guids, &object, &memo, &mask) == NoError;
}

// Reads all old numbers before it writes anything, so an object with a missing identifier
// parameter stays as it was. Kinds linked to a mesh get a new macro name and the mesh's new link;
// the others get GUID texts in the tag fields their idParams bits select.
void ConvertObject(const API_Element& object, TagKind kind, TQ_List<TQ_String>& oldLinks,
                   TQ_List<TQ_String>& newLinks, const API_DatabaseInfo& database)
{
    ElementTag tag;
    const UInt32 ids = IdsOfKind(kind);
    // A kind without identifiers only has its tag written anew.
    if (ids == 0) {
        tag.Clear();
        tag.Rewrite(kind, object);
        return;
    }
    // For kinds other than road sections, a tag that cannot be read in the legacy layout ends the
    // conversion of the object.
    if (kind != TagKind::RoadSection && !tag.ReadLegacy(kind, object)) return;
    const ElementKindRow* row = FindElementKindRow(kind);
    // Pointer to the tag field that holds this kind's mesh link, null for kinds without one. The
    // old text is copied out below because the tag is cleared before the new link is looked up and
    // stored.
    TQ_String ElementTag::*const meshLink = row != nullptr ? row->meshLink : nullptr;
    const bool linked = meshLink != nullptr;
    const TQ_String legacyLink = linked ? tag.*meshLink : TQ_String("");

    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (HostGetElementMemo(object.header.guid, &memo, APIMemoMask_All) != NoError) return;
    BaseLP view;
    view.Bind(memo.params);

    Int32 oldIds[kIdParamCount] = {-1, -1, -1, -1, -1};
    API_Guid guids[kIdParamCount] = {APINULLGuid, APINULLGuid, APINULLGuid, APINULLGuid,
                                     APINULLGuid};
    bool known[kIdParamCount] = {};
    for (Int32 i = 0; i < kIdParamCount; ++i) {
        // Example: ids of 5 has bits 0 and 2 set, so IDterrain and IDfill are read and the other
        // slots keep -1 and the null GUID.
        if ((ids & (1u << i)) == 0) continue;
        if (!ReadOldId(view, kIdParamNames[i], &oldIds[i])) {
            // The view is detached first, since the parameter list it is bound to goes away with
            // the memo. Each way out below keeps this order.
            view.SetUnbound();
            DisposeElementMemo(memo);
            return;
        }
        guids[i] = ConvertOldId(database, oldIds[i], &known[i]);
    }

    if (linked && oldIds[0] != -1) {
        // An unknown number leaves just the suffix: for the link "123_7" the name is then 44
        // characters of padding and "7".
        TQ_String guidAndSuffix = known[0] ? GuidToTQString(guids[0]) : TQ_String("");
        guidAndSuffix.Append(LinkSuffix(legacyLink));
        if (!WriteMacroName(object, memo, view, MakeContourMacroName(guidAndSuffix))) {
            view.SetUnbound();
            DisposeElementMemo(memo);
            return;
        }
    }
    view.SetUnbound();
    DisposeElementMemo(memo);

    if (linked) {
        // The first equal old link wins if several meshes shared one text. Its index selects the
        // new text, which relies on both lists having been filled in pairs. Without a match the
        // tag is not rewritten.
        Int32 found = -1;
        for (Int32 i = 0; i < oldLinks.Count() && found < 0; ++i)
            if (oldLinks[i].Compare(legacyLink) == 0) found = i;
        if (found < 0 || found >= newLinks.Count()) return;
        tag.Clear();
        tag.*meshLink = newLinks[found];
        tag.terrainRef = GuidToTQString(guids[0]);
        tag.Rewrite(kind, object);
        return;
    }
    // Only the fields named by the kind's bits are set; a number the host does not know is stored
    // as the text of the null GUID.
    tag.Clear();
    if (ids & IdResult) tag.resultRef = GuidToTQString(guids[1]);
    if (ids & IdFill) tag.fillRef = GuidToTQString(guids[2]);
    if (ids & IdCut) tag.cutRef = GuidToTQString(guids[3]);
    if (ids & IdTerrain) tag.terrainRef = GuidToTQString(guids[0]);
    if (ids & IdOriginal) tag.ownerRef = GuidToTQString(guids[4]);
    tag.Rewrite(kind, object);
}

}  // namespace

TQ_String MakeContourMacroName(const TQ_String& guidAndSuffix)
{
    // A text longer than the name keeps its first 45 characters; the
    // padding never gets a negative count.
    const UInt32 length =
        guidAndSuffix.Length() < kMacroLength ? guidAndSuffix.Length() : kMacroLength;
    // Example: a text of 40 characters gets the first 5 of the padding, "CL000", in front, which
    // makes 45.
    TQ_String name = TQ_String(kMacroPadding).Mid(0, kMacroLength - length);
    name.Append(guidAndSuffix.Mid(0, length));
    return name;
}

// The tag is not cleared between reading and rewriting, unlike for lines and hatches, so the
// values read are carried over into the new layout.
void ConvertLegacyObjectPointTags()
{
    ForEachElement(API_ObjectID, [](const API_Element& object) {
        ElementTag tag;
        if (tag.ReadLegacy(TagKind::TerrainPoint, object))
            tag.Rewrite(TagKind::TerrainPoint, object);
    });
}

void ConvertLegacyLineTags()
{
    // Reading serves only to recognise the add-on's own lines; the values read are dropped and a
    // cleared tag of this kind is written.
    ForEachElement(API_LineID, [](const API_Element& line) {
        ElementTag tag;
        if (!tag.ReadLegacy(TagKind::ConstraintLine, line)) return;
        tag.Clear();
        tag.Rewrite(TagKind::ConstraintLine, line);
    });
}

void ConvertLegacyHatchTags()
{
    // Works like the line step: a hatch without a legacy outline tag is skipped, the others get a
    // cleared tag.
    ForEachElement(API_HatchID, [](const API_Element& hatch) {
        ElementTag tag;
        if (!tag.ReadLegacy(TagKind::TerrainOutline, hatch)) return;
        tag.Clear();
        tag.Rewrite(TagKind::TerrainOutline, hatch);
    });
}

void ConvertTerrainMeshTags(TQ_List<TQ_String>& oldLinks, TQ_List<TQ_String>& newLinks,
                            const API_DatabaseInfo& database)
{
    // Both lists start empty and grow together, one pair per converted mesh, so that an index
    // means the same mesh in each.
    oldLinks.Clear();
    newLinks.Clear();
    ForEachElement(API_MeshID, [&](API_Element& mesh) {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (HostGetElementMemo(mesh.header.guid, &memo, APIMemoMask_All) != NoError) return;
        ElementTag tag;
        if (!tag.ReadLegacy(TagKind::TerrainMesh, mesh)) {
            DisposeElementMemo(memo);
            return;
        }
        const TQ_String oldLink = tag.meshRef;
        TQ_String idText;
        // Example: "123_7" becomes the GUID of 123, then "_7". If the host does not know 123, the
        // new link is "_7"; an old link "123" without underscore ends in "_123".
        const TQ_String suffix = LinkSuffix(oldLink, &idText);
        bool known = false;
        const API_Guid guid = ConvertOldId(database, TextAsInt(idText), &known);
        TQ_String newLink = known ? GuidToTQString(guid) : TQ_String("");
        newLink.AppendAnsi("_");
        newLink.Append(suffix);
        oldLinks.Insert(oldLink, -1);
        newLinks.Insert(newLink, -1);

        tag.Clear();
        tag.meshRef = newLink;
        tag.Rewrite(TagKind::TerrainMesh, mesh);

        // The outline goes back to the host without arcs, so the handle and the count are dropped
        // together. The kill works on a local copy of the handle; without setting memo.arcs to
        // null, DisposeElementMemo would meet the freed handle again.
        if (memo.arcs != nullptr) {
            GSHandle arcs = reinterpret_cast<GSHandle>(memo.arcs);
            BMKillHandle(&arcs);
            memo.arcs = nullptr;
        }
        mesh.mesh.poly.arcCount = 0;
        API_Element mask;
        // The empty mask marks no field of the record as changed; the outline is passed through
        // the memo and its polygon mask.
        std::memset(&mask, 0, sizeof mask);
        HostChangeElement(&mesh, &mask, &memo, APIMemoMask_Polygon, true);
        DisposeElementMemo(memo);
    });
}

void ConvertObjectIdParams(TQ_List<TQ_String>& oldLinks, TQ_List<TQ_String>& newLinks,
                           const API_DatabaseInfo& database)
{
    const ElementKindRow* rows[kMostElementKindRows];
    const Int32 count = PartRows(rows);
    Int32 indices[kMostElementKindRows];
    // All parts are looked up before the first object is touched, so one that is not found ends
    // this step with no object converted.
    for (Int32 i = 0; i < count; ++i)
        if (!FindLibPartOrAskFolder(TQ_String(rows[i]->libPart), &indices[i], true, TQ_String(""),
                                    APILib_ObjectID))
            return;
    ForEachElement(API_ObjectID, [&](const API_Element& object) {
        const TagKind kind = KindOfObject(object, rows, indices, count);
        if (kind != TagKind(0)) ConvertObject(object, kind, oldLinks, newLinks, database);
    });
}

void ConvertRoadSectionsInViews(const API_DatabaseInfo& database)
{
    struct View {
        Int32 elementType;
        Int32 databaseType;
    };
    constexpr View kViews[] = {{API_CutPlaneID, APIWind_Section},
                               {API_ElevationID, APIWind_Elevation},
                               {API_InteriorElevationID, APIWind_InteriorElevation}};
    for (const View& view : kViews) {
        ForEachElement(view.elementType, [&](const API_Element& marker) {
            // A marker whose database cannot be opened is skipped. The database argument is passed
            // on unchanged, so old numbers are still translated with the caller's database GUID
            // and not the view's.
            if (MakeDatabaseCurrent(view.databaseType, marker.viewMarker.databaseGuid) != NoError)
                return;
            ConvertRoadSectionTags(database);
            MakeDatabaseCurrent(APIWind_FloorPlan);
        });
    }
}

void ConvertRoadSectionTags(const API_DatabaseInfo& database)
{
    HostDeselectAll();
    API_LibPart road;
    if (SearchLibPartRecord(TQ_String("LV_ROAD"), APILib_ObjectID, &road) != NoError) return;
    // The location comes allocated with the record and is the caller's to delete; only the index
    // is needed from here on.
    delete road.location;
    if (road.index == -1) return;

    GS::Array<API_Guid> guids;
    if (!CollectElementsByType(guids, API_ObjectID, nullptr)) return;
    if (!FilterRoadSectionGuids(guids, road.index)) return;
    // A section that cannot be fetched or has no readable IDoriginal is passed over, and the loop
    // goes on with the next.
    for (const API_Guid& guid : guids) {
        API_Element section;
        std::memset(&section, 0, sizeof section);
        section.header.guid = guid;
        if (HostGetElement(&section) != NoError) continue;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (HostGetElementMemo(guid, &memo, APIMemoMask_All) != NoError) continue;
        BaseLP view;
        view.Bind(memo.params);
        Int32 oldId = -1;
        // The number is copied out before the memo holding the parameters is disposed of.
        const bool read = ReadOldId(view, "IDoriginal", &oldId);
        view.SetUnbound();
        DisposeElementMemo(memo);
        if (!read) continue;
        ElementTag tag;
        tag.Clear();
        // An unknown number still gets a tag, with the null GUID as owner.
        tag.ownerRef = GuidToTQString(ConvertOldId(database, oldId));
        tag.Rewrite(TagKind::RoadSection, section);
    }
}

GSErrCode ConvertElementIds(TQ_List<TQ_String>& oldLinks, TQ_List<TQ_String>& newLinks,
                            const API_DatabaseInfo& database)
{
    // The mesh step must precede the object step, which looks up links in the lists it fills. The
    // steps skip what they cannot convert instead of reporting it, so the answer is NoError in
    // every case.
    ConvertLegacyObjectPointTags();
    ConvertLegacyLineTags();
    ConvertLegacyHatchTags();
    ConvertTerrainMeshTags(oldLinks, newLinks, database);
    ConvertObjectIdParams(oldLinks, newLinks, database);
    ConvertRoadSectionsInViews(database);
    return NoError;
}

bool FindLinkedObject(AppData&, const API_Element& mesh)
{
    // The search runs outside the 3D window. The loop is left by break and not by return, so that
    // the 3D window is made current again below.
    const bool was3D = IsCurrentWindow3D();
    if (was3D && MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return false;
    ElementTag meshTag;
    meshTag.ReadFields(TagKind::TerrainMesh, mesh, false);
    bool found = false;
    GS::Array<API_Guid> guids;
    if (CollectElementsByType(guids, API_ObjectID, nullptr)) {
        for (const API_Guid& guid : guids) {
            API_Elem_Head head;
            std::memset(&head, 0, sizeof head);
            head.guid = guid;
            API_ElementUserData data;
            std::memset(&data, 0, sizeof data);
            if (HostGetElementUserData(&head, &data) != NoError) continue;
            ElementTag tag;
            const bool linked = tag.Parse(TagKind::ContourLine, data) &&
                                tag.contourSourceRef.Compare(meshTag.meshRef) == 0;
            // The user data handle is released for each object, after parsing and before the loop
            // can end.
            if (data.dataHdl != nullptr) BMKillHandle(&data.dataHdl);
            if (linked) {
                found = true;
                break;
            }
        }
    }
    if (was3D) MakeDatabaseCurrent(APIWind_3DModel);
    return found;
}

void RefreshConvertedTerrains()
{
    ForEachElement(API_MeshID, [](const API_Element& mesh) {
        ElementTag tag;
        // Reads the tag in the current layout, so this depends on the mesh tags having been
        // rewritten. Meshes without a linked contour object are left alone.
        if (tag.Read(TagKind::TerrainMesh, mesh) && FindLinkedObject(*gAppData, mesh))
            UpdateTerrainContourLines(*gAppData, mesh, nullptr);
    });
}

void OnConvertElementIds()
{
    TQ_List<TQ_String> oldLinks;
    TQ_List<TQ_String> newLinks;

    // The order matters: the floor plan is made current first, so that the record fetched next is
    // the floor plan's and its GUID is the one used to translate old numbers.
    API_DatabaseInfo floorPlan{};
    floorPlan.typeID = APIWind_FloorPlan;
    if (HostDatabase(APIDb_ChangeDatabase, &floorPlan) != NoError) return;
    API_DatabaseInfo database{};
    if (HostDatabase(APIDb_GetDatabase, &database) != NoError) return;

    // Only whether the part is found counts here; the index is not used again. Without the part
    // nothing is converted.
    Int32 prefsIndex = -1;
    if (!FindLibPartOrAskFolder(TQ_String("LV_PREFS"), &prefsIndex, true, TQ_String(""),
                                APILib_ObjectID))
        return;

    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        return ConvertElementIds(oldLinks, newLinks, database);
    });
    RelocateAddonLibrary();
    RefreshConvertedTerrains();
}
