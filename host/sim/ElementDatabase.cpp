/*
 * Keeps the elements, layers, fonts, stories, worksheets, selection and tool defaults of a
 * simulated host in memory and answers the host's element calls from them. Table() hands out free
 * functions that look up the current HostSim at each call and forward to its database, and they
 * fail when there is none. A typical method asks host.Failures() for a planned failure, checks its
 * arguments, works on the stored data and returns its code through Log(). Elements sit in
 * project.elements, project.order holds their sequence and project.byType holds positions in that
 * sequence, so a removal has to bring the three back in step. Touch() is called before a stored
 * element's record, memo or user data is changed and before it is erased.
 */
#include "ElementDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "ElementFields.h"
#include "ElementMemo.h"
#include "HostSim.h"
#include "SimAttributes.h"
#include "SimInput.h"
#include "SimParams.h"
#include "SimText.h"
#include "SimWindow3D.h"

namespace sim {

namespace {

// Requests to change the database or the window with another type end in APIERR_BADPARS before
// SelectDatabase runs. A type from this list can still fail there when its worksheet or section
// view is not found.
bool KnownWindowType(Int32 type)
{
    return type == APIWind_FloorPlan || type == APIWind_Section || type == APIWind_3DModel ||
           type == APIWind_Elevation || type == APIWind_InteriorElevation ||
           type == APIWind_Worksheet;
}

// Puts the low 16 bits of the type under a fixed upper half and leaves the other fields zero.
// Callers then write a view's index into mid to tell worksheets or sections apart: type 5 with
// index 3 gives time 0xDA7A0005 and mid 3. The same steps must be used wherever such a GUID is
// made or compared.
API_Guid DatabaseGuid(Int32 type)
{
    API_Guid guid{};
    guid.time = 0xDA7A0000u | static_cast<UInt32>(type & 0xFFFF);
    return guid;
}

// Looked up at every call because the table's entries are plain function pointers that carry no
// object. The result is null while no HostSim is current, and the wrappers below have to test for
// that.
ElementDatabase* Db()
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? &host->Elements() : nullptr;
}

GSErrCode TableGetElement(API_Element* element)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElement(element) : APIERR_GENERAL;
}
GSErrCode TableGetElementMemo(const API_Guid* guid, API_ElementMemo* memo, UInt64 mask)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElementMemo(guid, memo, mask) : APIERR_GENERAL;
}
GSErrCode TableDisposeElementMemo(API_ElementMemo* memo)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->DisposeElementMemo(memo) : APIERR_GENERAL;
}
GSErrCode TableGetElementDefaults(API_Element* element, API_ElementMemo* memo)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElementDefaults(element, memo) : APIERR_GENERAL;
}
GSErrCode TableCreateElement(API_Element* element, const API_ElementMemo* memo)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->CreateElement(element, memo) : APIERR_GENERAL;
}
// The final-change flag only matters to the host's own editing; every change
// here is applied at once.
GSErrCode TableChangeElement(API_Element* element, const API_Element* mask,
                             const API_ElementMemo* memo, UInt64 memoMask, bool)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ChangeElement(element, mask, memo, memoMask) : APIERR_GENERAL;
}
GSErrCode TableChangeElementParameters(const API_Guid* guids, UInt32 count,
                                       const API_Element* values, const API_ElementMemo* memo,
                                       const API_Element* mask)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ChangeElementParameters(guids, count, values, memo, mask)
                         : APIERR_GENERAL;
}
GSErrCode TableDeleteElements(const API_Guid* guids, UInt32 count)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->DeleteElements(guids, count) : APIERR_GENERAL;
}
GSErrCode TableGetElementList(Int32 type, GS::Array<API_Guid>* guids)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElementList(type, guids) : APIERR_GENERAL;
}
GSErrCode TableGetElementListIn(Int32 type, const API_Box3D* box, GS::Array<API_Guid>* guids)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElementListIn(type, box, guids) : APIERR_GENERAL;
}
// Variations and renovation filters are not modelled: every element passes them.
bool TableFilterElement(const API_Guid* guid, UInt32 flags, Int32, const API_Guid*)
{
    ElementDatabase* db = Db();
    // A bool has no room for an error code, so a missing database reads as an element that does
    // not pass.
    return db != nullptr && db->FilterElement(guid, flags);
}
GSErrCode TableGetUserData(const API_Elem_Head* head, API_ElementUserData* userData)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetUserData(head, userData) : APIERR_GENERAL;
}
GSErrCode TableSetUserData(const API_Elem_Head* head, const API_ElementUserData* userData)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->SetUserData(head, userData) : APIERR_GENERAL;
}
GSErrCode TableClearUserData(const API_Elem_Head* head)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ClearUserData(head) : APIERR_GENERAL;
}
GSErrCode TableGetSelection(API_SelectionInfo* info, GS::Array<API_Neig>* neigs, bool onlyEditable)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetSelection(info, neigs, onlyEditable) : APIERR_GENERAL;
}
GSErrCode TableSelectElements(const API_Neig* neigs, UInt32 count, bool add)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->SelectElements(neigs, count, add) : APIERR_GENERAL;
}
GSErrCode TableDeselectAll()
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->DeselectAll() : APIERR_GENERAL;
}
GSErrCode TableUndoableCommand(const GS::UniString* name, GSErrCode (*body)(void*), void* context)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->UndoableCommand(name, body, context) : APIERR_GENERAL;
}
GSErrCode TableGetAttribute(API_Attribute* attribute)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetAttribute(attribute) : APIERR_GENERAL;
}
GSErrCode TableGetAttributeCount(Int32 typeID, Int32* count)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetAttributeCount(typeID, count) : APIERR_GENERAL;
}
GSErrCode TableCreateAttribute(API_Attribute* attribute)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->CreateAttribute(attribute) : APIERR_GENERAL;
}
GSErrCode TableModifyAttribute(API_Attribute* attribute)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ModifyAttribute(attribute) : APIERR_GENERAL;
}
GSErrCode TableDatabase(UInt32 code, void* par1, void* par2)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->Database(code, par1, par2) : APIERR_GENERAL;
}
GSErrCode TableEnvironment(UInt32 code, void* par1, void* par2)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->Environment(code, par1, par2) : APIERR_GENERAL;
}
GSErrCode TableAutomate(UInt32 code, void* par1, void* par2)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->Automate(code, par1, par2) : APIERR_GENERAL;
}
GSErrCode TableAttachElementObserver(const API_Guid* guid, UInt32 flags)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->AttachElementObserver(guid, flags) : APIERR_GENERAL;
}
GSErrCode TableChangeElementDefaults(API_Element* element, const API_ElementMemo* memo,
                                     const API_Element* mask)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ChangeElementDefaults(element, memo, mask) : APIERR_GENERAL;
}

}  // namespace

// Hash and equality both come from GuidIndex. They have to stay a pair: two GUIDs that compare the
// same must hash the same, or a container using them would lose entries.
size_t ElementDatabase::GuidHash::operator()(const API_Guid& guid) const
{
    return GuidIndex::Hash(guid);
}

bool ElementDatabase::GuidEqual::operator()(const API_Guid& a, const API_Guid& b) const
{
    return GuidIndex::Same(a, b);
}

// Layer 1 is there from the start and DeleteAttributes refuses to remove it, so the fallback to
// layer 1 in GetElementDefaults names a real layer. Index 0 stays free because GetAttribute and
// ModifyAttribute read it as a request to look up by name.
ElementDatabase::ElementDatabase(HostSim& owner) : host(owner)
{
    project.layers.push_back({1, "Base layer", 0});
    project.nextLayerIndex = 2;
}

// The initializer goes by position: each function must stand where HostElementTable has its
// member, and entries this class does not supply need a nullptr to hold the place. One static
// table can serve whichever database is current, since the wrappers find it when they are called.
const HostElementTable& ElementDatabase::Table()
{
    static const HostElementTable table = {TableGetElement,
                                           TableGetElementMemo,
                                           TableDisposeElementMemo,
                                           TableGetElementDefaults,
                                           TableCreateElement,
                                           TableChangeElement,
                                           TableChangeElementParameters,
                                           TableDeleteElements,
                                           TableGetElementList,
                                           TableFilterElement,
                                           TableGetUserData,
                                           TableSetUserData,
                                           TableClearUserData,
                                           TableGetSelection,
                                           TableSelectElements,
                                           TableDeselectAll,
                                           TableUndoableCommand,
                                           TableGetAttribute,
                                           TableCreateAttribute,
                                           TableModifyAttribute,
                                           TableDatabase,
                                           TableEnvironment,
                                           TableAutomate,
                                           TableAttachElementObserver,
                                           TableGetAttributeCount,
                                           TableChangeElementDefaults,
                                           nullptr,  // element tools: the toolbox's
                                           nullptr,
                                           TableGetElementListIn};
    return table;
}

// Writes the line with "ok" or the error's text behind it and returns the code unchanged, so that
// a method can record its result and return it in one statement.
GSErrCode ElementDatabase::Log(std::string_view line, GSErrCode code)
{
    host.Log().Add(line, ": ", code == NoError ? std::string_view("ok") : ResultText(code));
    return code;
}

// The text is built in the shared lineBuffer and the result is a view into it. The view holds
// until something writes that buffer again, so a method must not start a second line while it
// still needs the first. With no log kept the view is empty and the GUID is not formatted.
std::string_view ElementDatabase::GuidLine(std::string_view head, const API_Guid& guid,
                                           std::string_view tail)
{
    if (!host.Log().Kept()) return {};
    char text[GS::Guid::TextLength + 1];
    GS::Guid(guid).ConvertToString(text, sizeof text);
    lineBuffer.assign(head).append(text).append(tail);
    return lineBuffer;
}

// Null for an unknown GUID. The code here writes memo and user data through this pointer, but puts
// a changed record back with project.elements.SetRecord, so that the store takes part in the
// change.
StoredElement* ElementDatabase::Find(const API_Guid& guid)
{
    return project.elements.Find(guid);
}

// Copies type and worksheet into the order entry, so that GetElementList can filter without
// reading the elements themselves. The copies stay right only as long as an element keeps both,
// and the slot must be in use when this is called.
ElementDatabase::Placed ElementDatabase::PlacedAt(const API_Guid& guid, UInt32 slot) const
{
    const StoredElement& stored = project.elements.At(slot);
    return {guid, slot, stored.Type(), stored.worksheet};
}

// The pointer leads into project.layers, so it must not be kept across a call that adds or removes
// layers.
ElementDatabase::Layer* ElementDatabase::FindLayer(Int32 index)
{
    for (Layer& layer : project.layers)
        if (layer.index == index) return &layer;
    return nullptr;
}

// An exact comparison, so "Walls" and "walls" are two layers. CreateAttribute and ModifyAttribute
// use it to keep layer names unique.
ElementDatabase::Layer* ElementDatabase::FindLayerByName(const char* name)
{
    for (Layer& layer : project.layers)
        if (layer.name == name) return &layer;
    return nullptr;
}

// The upper end is excluded: with firstStory -1 and three levels, stories -1, 0 and 1 exist and 2
// does not.
bool ElementDatabase::StoryExists(Int32 index) const
{
    return index >= firstStory && index < firstStory + Int32(storyLevels.size());
}

namespace {

// The GUID made from the counter's next two values after counter.
API_Guid GuidAfter(UInt64 counter)
{
    UInt64 words[2];
    for (UInt64& word : words) {
        // This is the SplitMix64 mixing step. It maps different counter values to different words,
        // yet spreads neighbouring values over the whole range.
        UInt64 z = (++counter) * 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        word = z ^ (z >> 31);
    }
    API_Guid guid;
    guid.time = static_cast<UInt32>(words[0] >> 32);
    guid.mid = static_cast<UInt16>(words[0] >> 16);
    // The word's low 12 bits go under the version nibble 4 of a random UUID, so low bits 0xABCD
    // give 0x4BCD. The bits replaced here and in node are lost, and NewGuid therefore still checks
    // that a GUID is free.
    guid.high = static_cast<UInt16>((words[0] & 0x0FFF) | 0x4000);
    std::memcpy(guid.node, &words[1], 8);
    // Sets the top two bits of the first node byte to 10, the UUID variant: 0xFF becomes 0xBF.
    guid.node[0] = static_cast<unsigned char>((guid.node[0] & 0x3F) | 0x80);
    return guid;
}

}  // namespace

// Reproducible identifiers: the same run gives the same GUIDs.
API_Guid ElementDatabase::NewGuid()
{
    // Each try uses up two counter values, whether its GUID is free or not, so a GUID already in
    // the project is passed over on the next round.
    for (;;) {
        const API_Guid guid = GuidAfter(guidCounter);
        guidCounter += 2;
        if (Find(guid) != nullptr) continue;
        newGuid = guid;
        // Remembers the value GuidAfter needs to make this GUID again, not the advanced one. From
        // counter 10 the GUID is made out of 11 and 12, 10 is remembered, and the next GUID starts
        // from 12.
        newGuidCounter = guidCounter - 2;
        // The next element's entries in the indexes are fetched while the
        // caller goes on: in a large project each is a miss of the cache.
        const API_Guid next = GuidAfter(guidCounter);
        project.elements.Prefetch(next);
        return guid;
    }
}

// Editability depends on the element's layer alone, and a hidden layer protects as much as a
// locked one. CreateElement tests only the lock, so an element can be made on a hidden layer and
// then be refused here.
GSErrCode ElementDatabase::CheckEditable(const StoredElement& element)
{
    const Layer* layer = FindLayer(element.Layer());
    if (layer == nullptr) return NoError;  // its layer was removed: nothing protects it
    if (layer->flags & (API_LayerFlag_Hidden | API_LayerFlag_Locked)) return APIERR_NOTEDITABLE;
    return NoError;
}

// Folds an unknown GUID and a protected element into the same false; a caller that has to tell
// them apart needs Find and CheckEditable.
bool ElementDatabase::IsEditable(const API_Guid& guid)
{
    const StoredElement* stored = Find(guid);
    return stored != nullptr && CheckEditable(*stored) == NoError;
}

// Has to run after elements are erased, because GetSelection counts on finding each selected GUID
// in the store. selectedAt maps a GUID to its position in selection, and a removal shifts the
// positions behind it, so the map is rebuilt as a whole.
void ElementDatabase::PruneSelection()
{
    std::erase_if(selection, [this](const API_Neig& neig) { return Find(neig.guid) == nullptr; });
    selectedAt.clear();
    for (size_t i = 0; i < selection.size(); ++i) selectedAt.emplace(selection[i].guid, i);
}

// The header's GUID is the only input. The stored record is written over the caller's element on
// success, and after an error the element is as it was.
GSErrCode ElementDatabase::GetElement(API_Element* element)
{
    if (GSErrCode err = host.Failures().Check("HostGetElement")) return Log("HostGetElement", err);
    if (element == nullptr) return Log("HostGetElement", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostGetElement ", element->header.guid);
    const StoredElement* stored = Find(element->header.guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    stored->Record(element);
    return Log(line, NoError);
}

GSErrCode ElementDatabase::GetElementMemo(const API_Guid* guid, API_ElementMemo* memo, UInt64 mask)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementMemo"))
        return Log("HostGetElementMemo", err);
    if (guid == nullptr || memo == nullptr) return Log("HostGetElementMemo", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostGetElementMemo ", *guid);
    // Cleared before the lookup, so that after APIERR_BADID the memo holds null handles and not
    // the caller's leftovers. Handles it held before are overwritten, not freed: a memo in use has
    // to be disposed of first.
    std::memset(memo, 0, sizeof(API_ElementMemo));
    const StoredElement* stored = Find(*guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    return Log(line, FillMemo(host.Mem(), stored->memo, memo, mask));
}

// Has no planned failure and no log line, so releasing a memo leaves no trace in a recorded run.
GSErrCode ElementDatabase::DisposeElementMemo(API_ElementMemo* memo)
{
    DisposeMemo(host.Mem(), memo);
    return NoError;
}

// Takes the type and variation from the header and fills the rest: the fields from the stored
// defaults or zeros, the layer from the defaults or 1, and the story from the current one. The
// result can go on to CreateElement once the caller has set its geometry.
GSErrCode ElementDatabase::GetElementDefaults(API_Element* element, API_ElementMemo* memo)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementDefaults"))
        return Log("HostGetElementDefaults", err);
    if (element == nullptr) return Log("HostGetElementDefaults", APIERR_BADPARS);
    // Type and variation are saved here because the whole record, header included, is overwritten
    // below.
    const Int32 type = element->header.type;
    const Int32 variation = element->header.variation;
    const std::string line = "HostGetElementDefaults " + std::to_string(type);
    if (!HasElementFields(type)) return Log(line, APIERR_BADPARS);
    const ToolDefaults* defaults = FindDefaults(type, variation);
    Int32 layer = 1;
    if (defaults != nullptr) {
        *element = defaults->record;
        if (defaults->record.header.layer != 0) layer = defaults->record.header.layer;
    } else {
        std::memset(element, 0, sizeof(API_Element));
    }
    // Starts from an empty header, so that a GUID, stamp or group in the record the defaults came
    // from does not reach the new element.
    element->header = API_Elem_Head{};
    element->header.type = type;
    element->header.variation = variation;
    element->header.layer = layer;
    element->header.story = currentStory;
    if (memo != nullptr) {
        // Only the parameters are filled from the defaults' memo; the other handles stay null.
        // Without stored defaults the memo is simply empty and the call still succeeds.
        std::memset(memo, 0, sizeof(API_ElementMemo));
        if (defaults != nullptr)
            if (GSErrCode err = FillMemo(host.Mem(), defaults->memo, memo, APIMemoMask_Params))
                return Log(line, err);
    }
    return Log(line, NoError);
}

const ElementDatabase::ToolDefaults* ElementDatabase::FindDefaults(Int32 type,
                                                                   Int32 variation) const
{
    // A variation without defaults of its own uses those of variation 0. With only {4, 0} stored,
    // a request for {4, 7} gets that entry; with neither stored the result is null.
    auto found = toolDefaults.find({type, variation});
    if (found == toolDefaults.end()) found = toolDefaults.find({type, 0});
    return found != toolDefaults.end() ? &found->second : nullptr;
}

// Edits a copy and stores it last, under the variation asked for. The copy may come from variation
// 0, so the first change to another variation gives it an entry of its own, which no longer
// follows later changes to variation 0.
GSErrCode ElementDatabase::ChangeElementDefaults(API_Element* element, const API_ElementMemo* memo,
                                                 const API_Element* mask)
{
    if (GSErrCode err = host.Failures().Check("HostChangeElementDefaults"))
        return Log("HostChangeElementDefaults", err);
    if (element == nullptr || mask == nullptr)
        return Log("HostChangeElementDefaults", APIERR_BADPARS);
    const Int32 type = element->header.type;
    const Int32 variation = element->header.variation;
    const std::string line = "HostChangeElementDefaults " + std::to_string(type);
    if (!HasElementFields(type)) return Log(line, APIERR_BADPARS);
    ToolDefaults changed;
    if (const ToolDefaults* current = FindDefaults(type, variation))
        changed = *current;
    else
        std::memset(&changed.record, 0, sizeof(API_Element));
    // A copy from variation 0 still names that variation, and a zeroed record names no type, so
    // both are set before the mask is applied.
    changed.record.header.type = type;
    changed.record.header.variation = variation;
    ApplyMask(changed.record, *element, *mask);
    if (memo != nullptr && memo->params != nullptr)
        ApplyMemo(host.Mem(), changed.memo, *memo, APIMemoMask_Params);
    toolDefaults[{type, variation}] = changed;
    return Log(line, NoError);
}

// Every check comes before the GUID and the stamp are taken, so a refused element uses up neither
// and the GUIDs of later elements do not shift. The caller's element receives its new GUID and
// stamp.
GSErrCode ElementDatabase::CreateElement(API_Element* element, const API_ElementMemo* memo)
{
    if (GSErrCode err = host.Failures().Check("HostCreateElement"))
        return Log("HostCreateElement", err);
    if (element == nullptr) return Log("HostCreateElement", APIERR_BADPARS);
    // Made only when kept: a survey makes two million elements.
    if (host.Log().Kept())
        lineBuffer.assign("HostCreateElement ").append(std::to_string(element->header.type));
    else
        lineBuffer.clear();
    const std::string_view line = lineBuffer;
    if (!HasElementFields(element->header.type)) return Log(line, APIERR_BADPARS);
    // New elements go to the floor plan, or to a worksheet or section with a view behind it.
    // SelectDatabase sets currentWorksheet to -1 for a section window without a view, which is
    // refused here.
    if (currentDatabase != APIWind_FloorPlan &&
        !((currentDatabase == APIWind_Worksheet || currentDatabase == APIWind_Section) &&
          currentWorksheet > 0))
        return Log(line, APIERR_BADDATABASE);
    const Layer* layer = FindLayer(element->header.layer);
    if (layer == nullptr || !StoryExists(element->header.story)) return Log(line, APIERR_BADINDEX);
    // Only the lock stops a new element; a hidden layer accepts it.
    if (layer->flags & API_LayerFlag_Locked) return Log(line, APIERR_NOTEDITABLE);

    // The memo is brought into its stored form first, since MemoFits compares the record with the
    // parts as they would be kept. Without a memo the check runs against an empty one.
    StoredElement stored;
    if (memo != nullptr) ApplyMemo(host.Mem(), stored.memo, *memo, APIMemoMask_All);
    if (!MemoFits(*element, stored.memo.present, stored.memo.bytes))
        return Log(line, APIERR_BADPARS);
    element->header.guid = NewGuid();
    element->header.stamp = nextStamp++;
    stored.SetRecord(*element);
    // Ties the element to the view that is active now. GetElementList later compares this with the
    // view active at that time.
    stored.worksheet = ActiveWorksheet();
    AddStored(element->header.guid, std::move(stored));
    // Listed once: a command's list of what it made holds it already.
    if (inCommand) {
        // Relies on the element just stored being the last entry of running.made, so that its
        // position is enough and the GUID is not kept twice.
        addonCreations.Add(running.made, running.made->size() - 1);
    } else {
        // Outside a command the GUIDs gather in a list of their own, made at first use and let go
        // by TakeAddonCreationRuns. The counter lets GuidList keep a row of new GUIDs as a range.
        if (!madeOutside) madeOutside = std::make_shared<GuidList>();
        madeOutside->Add(element->header.guid, CounterOf(element->header.guid));
        addonCreations.Add(madeOutside, madeOutside->size() - 1);
    }
    if (!host.Log().Kept()) return NoError;
    // Appending can move the buffer's text, so the view in line must not be used from here on; the
    // log call below takes lineBuffer itself. The steps since the line was made must not have
    // written the buffer either.
    lineBuffer += ' ';
    char guidText[GS::Guid::TextLength + 1];
    GS::Guid(element->header.guid).ConvertToString(guidText, sizeof guidText);
    lineBuffer += guidText;
    return Log(lineBuffer, NoError);
}

// Works on copies of the record and the memo and stores them after the last check, so a refused
// change leaves the element as it was. On success the caller's element becomes the full new
// record, not only the fields in the mask.
GSErrCode ElementDatabase::ChangeElement(API_Element* element, const API_Element* mask,
                                         const API_ElementMemo* memo, UInt64 memoMask)
{
    if (GSErrCode err = host.Failures().Check("HostChangeElement"))
        return Log("HostChangeElement", err);
    if (element == nullptr) return Log("HostChangeElement", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostChangeElement ", element->header.guid);
    StoredElement* stored = Find(element->header.guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    if (GSErrCode err = CheckEditable(*stored)) return Log(line, err);

    API_Element changed = stored->Record();
    if (mask != nullptr) ApplyMask(changed, *element, *mask);
    StoredMemo changedMemo = stored->memo;
    if (memo != nullptr && memoMask != 0) {
        ApplyMemo(host.Mem(), changedMemo, *memo, memoMask);
        // A new polygon or level data comes with its counts.
        if (memoMask & APIMemoMask_Polygon) {
            // PolygonOf picks the polygon by the header's type, and the caller's record may carry
            // another type than the stored one. The copy gets the stored type, so both calls look
            // at the same member.
            API_Element given = *element;
            given.header.type = changed.header.type;
            if (API_Polygon* poly = PolygonOf(changed)) *poly = *PolygonOf(given);
        }
        if ((memoMask & APIMemoMask_MeshData) && changed.header.type == API_MeshID) {
            changed.mesh.levelCoordCount = element->mesh.levelCoordCount;
            changed.mesh.levelLineCount = element->mesh.levelLineCount;
        }
    }
    // CheckEditable above covered the layer the element is on; this covers the one the mask may
    // move it to. A hidden target is accepted, after which the next change is refused.
    const Layer* layer = FindLayer(changed.header.layer);
    if (layer == nullptr || !StoryExists(changed.header.story)) return Log(line, APIERR_BADINDEX);
    if (layer->flags & API_LayerFlag_Locked) return Log(line, APIERR_NOTEDITABLE);
    if (!MemoFits(changed, changedMemo.present, changedMemo.bytes))
        return Log(line, APIERR_BADPARS);

    changed.header.stamp = nextStamp++;
    // Called while the store still holds the old memo and record; the two writes below must not
    // move ahead of it.
    Touch(element->header.guid);
    stored->memo = std::move(changedMemo);
    project.elements.SetRecord(element->header.guid, changed);
    *element = changed;
    return Log(line, NoError);
}

// All members are checked before the group's GUID is made, so either the whole set joins or
// nothing changes. A GUID given twice is stamped twice but ends up in the same group.
GSErrCode ElementDatabase::GroupElements(const API_Guid* guids, UInt32 count)
{
    const std::string line = "HostElementTool GRUP " + std::to_string(count);
    if (GSErrCode err = host.Failures().Check("HostElementTool GRUP")) return Log(line, err);
    if (guids == nullptr || count == 0) return Log(line, APIERR_BADPARS);
    std::vector<StoredElement*> members;
    for (UInt32 i = 0; i < count; ++i) {
        StoredElement* stored = Find(guids[i]);
        if (stored == nullptr) return Log(line, APIERR_BADID);
        if (GSErrCode err = CheckEditable(*stored)) return Log(line, err);
        members.push_back(stored);
    }
    // Comes from the same counter as element GUIDs, so grouping shifts the GUIDs of the elements
    // made after it.
    const API_Guid group = NewGuid();
    for (StoredElement* stored : members) {
        const API_Guid guid = stored->Guid();
        Touch(guid);
        API_Element record = stored->Record();
        record.header.groupGuid = group;
        record.header.stamp = nextStamp++;
        project.elements.SetRecord(guid, record);
    }
    return Log(line, NoError);
}

// Applies one set of values to many elements in two passes: the first works out the new records
// and memos and checks them, the second stores them. A GUID given twice is worked out twice from
// the same old state, so its second write differs only in the stamp.
GSErrCode ElementDatabase::ChangeElementParameters(const API_Guid* guids, UInt32 count,
                                                   const API_Element* values,
                                                   const API_ElementMemo* memo,
                                                   const API_Element* mask)
{
    if (GSErrCode err = host.Failures().Check("HostChangeElementParameters"))
        return Log("HostChangeElementParameters", err);
    const std::string line = "HostChangeElementParameters " + std::to_string(count);
    if ((count > 0 && guids == nullptr) || (mask != nullptr && values == nullptr))
        return Log(line, APIERR_BADPARS);
    // Check every element first: all change, or none.
    std::vector<std::pair<API_Element, StoredMemo>> changes;
    for (UInt32 i = 0; i < count; ++i) {
        StoredElement* stored = Find(guids[i]);
        if (stored == nullptr) return Log(line, APIERR_BADID);
        if (GSErrCode err = CheckEditable(*stored)) return Log(line, err);
        auto& [record, changedMemo] = changes.emplace_back(stored->Record(), stored->memo);
        if (mask != nullptr) ApplyMask(record, *values, *mask);
        if (memo != nullptr) {
            // Of the memo only the parameters and the info string are applied, and those only when
            // given. Other parts, such as coordinates, are left out, as they would have to match
            // each element's own counts.
            UInt64 parts = 0;
            if (memo->params != nullptr) parts |= APIMemoMask_Params;
            if (memo->infoString != nullptr) parts |= APIMemoMask_InfoString;
            ApplyMemo(host.Mem(), changedMemo, *memo, parts);
        }
        const Layer* layer = FindLayer(record.header.layer);
        if (layer == nullptr || !StoryExists(record.header.story))
            return Log(line, APIERR_BADINDEX);
        if (layer->flags & API_LayerFlag_Locked) return Log(line, APIERR_NOTEDITABLE);
        if (!MemoFits(record, changedMemo.present, changedMemo.bytes))
            return Log(line, APIERR_BADPARS);
    }
    // Each element gets a stamp of its own, in the order of the GUIDs.
    for (auto& [record, changedMemo] : changes) {
        record.header.stamp = nextStamp++;
        Touch(record.header.guid);
        Find(record.header.guid)->memo = std::move(changedMemo);
        project.elements.SetRecord(record.header.guid, record);
    }
    return Log(line, NoError);
}

// Checks all GUIDs before it erases the first, so an unknown or protected element stops the whole
// deletion. Then it takes one of two ways to clean the order: popping entries from the end, or a
// pass by DropFromOrder.
GSErrCode ElementDatabase::DeleteElements(const API_Guid* guids, UInt32 count)
{
    if (GSErrCode err = host.Failures().Check("HostDeleteElements"))
        return Log("HostDeleteElements", err);
    const std::string line = "HostDeleteElements " + std::to_string(count);
    if (count > 0 && guids == nullptr) return Log(line, APIERR_BADPARS);
    for (UInt32 i = 0; i < count; ++i) {
        const StoredElement* stored = Find(guids[i]);
        if (stored == nullptr) return Log(line, APIERR_BADID);
        if (GSErrCode err = CheckEditable(*stored)) return Log(line, err);
    }
    // Elements deleted right after they were made (a probe) are the last of
    // the order: they leave it from its end, and when the command made them,
    // the order it started with needs no keeping.
    const size_t tail = TailOf(guids, count);
    // running.orderKept counts the leading entries that were there when the command began. With
    // 100 entries and orderKept 97, deleting the last 3 leaves 97 and takes the short way.
    // Deleting the last 4 would remove an entry from the command's start, whose position
    // DropFromOrder has to record.
    const bool fromEnd =
        tail > 0 && (!inCommand || project.order.size() - tail >= running.orderKept);
    // User data and memo go with the element.
    std::vector<UInt32> slots;
    if (!fromEnd) slots.reserve(count);
    for (UInt32 i = 0; i < count; ++i) {
        Touch(guids[i]);
        // Read before Erase, since the GUID can no longer lead to its slot afterwards.
        if (!fromEnd) slots.push_back(project.elements.SlotOf(guids[i]));
        project.elements.Erase(guids[i]);
    }
    if (fromEnd) {
        // Goes backwards, so that each entry's position is the last one in its type's ascending
        // list and pop_back removes just that. With 10 entries and a tail of 2 it visits 9 and 8.
        // Types without a known list are passed over.
        for (size_t at = project.order.size(); at-- > project.order.size() - tail;)
            if (const auto known = project.byType.find(project.order[at].type);
                known != project.byType.end())
                known->second.pop_back();
        project.order.resize(project.order.size() - tail);
    } else
        DropFromOrder(slots);
    // Must follow the erasures, as it keeps whatever the store still finds.
    PruneSelection();
    return Log(line, NoError);
}

// Expects the elements to be erased already and removes their entries in a single pass over the
// order. It also moves the positions in byType and notes, for a running command, where its
// original entries stood.
void ElementDatabase::DropFromOrder(const std::vector<UInt32>& slots)
{
    // The entries are read in turn and only their slots compared: looking
    // each element up would read the whole store.
    std::vector<bool> gone;
    for (const UInt32 slot : slots) {
        // kNone stands for no slot and must not be used as an index into gone.
        if (slot == GuidIndex::kNone) continue;
        if (slot >= gone.size()) gone.resize(size_t(slot) + 1);
        gone[slot] = true;
    }
    // The slot test settles most entries without touching the store. Holds is asked only for the
    // rest, so an entry whose element is still in its slot stays in the order.
    const auto left = [&](const Placed& placed) {
        return placed.slot < gone.size() && gone[placed.slot] &&
               !project.elements.Holds(placed.slot, placed.guid);
    };
    const auto first = std::find_if(project.order.begin(), project.order.end(), left);
    if (first == project.order.end()) return;
    // An entry the command started with keeps its position then: the
    // entries the step already holds lie between, each once, in order.
    const std::vector<OrderEntry>& held = running.orderIn;
    std::vector<OrderEntry> dropped;
    const size_t from = size_t(first - project.order.begin());
    // heldBefore counts the entries dropped earlier in this command that stood before the current
    // one. Adding it turns a present position into the one at the command's start. If A B C D E
    // began and B at 1 has gone, the order is A C D E; D is at 2 with one held entry before it, so
    // it is recorded at 3.
    size_t heldBefore = 0, kept = from;
    for (size_t at = kept; at < project.order.size(); ++at) {
        const Placed& placed = project.order[at];
        if (!left(placed)) {
            // Moves the entry forward over the gaps. The write position kept does not pass the
            // read position at, so no unread entry is overwritten.
            project.order[kept++] = placed;
            continue;
        }
        // Positions from orderKept on belong to entries the command made itself, which have no
        // place in the order it started with.
        if (!inCommand || at >= running.orderKept) continue;  // one the command made
        while (heldBefore < held.size() && held[heldBefore].at <= at + heldBefore) ++heldBefore;
        dropped.push_back({at + heldBefore, placed.guid});
    }
    project.order.resize(kept);
    // The known types' positions from the first entry dropped on are read
    // again, as the pass above read those entries.
    for (auto& [type, positions] : project.byType)
        positions.erase(std::lower_bound(positions.begin(), positions.end(), UInt32(from)),
                        positions.end());
    // Appends in ascending order, which the binary search above and the pops in DeleteElements
    // depend on. If only entry 4 is dropped, a type at {0, 2, 4, 6} is cut to {0, 2} and gets 5
    // back for the entry that was at 6.
    if (!project.byType.empty())
        for (size_t at = from; at < project.order.size(); ++at)
            if (const auto known = project.byType.find(project.order[at].type);
                known != project.byType.end())
                known->second.push_back(UInt32(at));
    if (dropped.empty()) return;
    // Lowered only now, because the loop above compares with the old value. Fewer of the leading
    // entries are now left from the command's start.
    running.orderKept -= dropped.size();
    std::vector<OrderEntry> merged;
    merged.reserve(held.size() + dropped.size());
    // Both lists ascend by their position at the command's start, so merging keeps the sorted
    // order that the count of heldBefore needs at the next deletion.
    std::merge(held.begin(), held.end(), dropped.begin(), dropped.end(), std::back_inserter(merged),
               [](const OrderEntry& a, const OrderEntry& b) { return a.at < b.at; });
    running.orderIn = std::move(merged);
}

// Returns count when the GUIDs are exactly the last count entries of the order, in whatever
// sequence they are given, and 0 otherwise. With the order A B C D, {D, C} gives 2, while {B, D}
// and {D, D} give 0. The comparison grows with the square of count, which the small limit keeps
// cheap.
size_t ElementDatabase::TailOf(const API_Guid* guids, UInt32 count) const
{
    // A few at most: a larger deletion scans the order anyway.
    constexpr UInt32 kMost = 16;
    if (count == 0 || count > kMost || count > project.order.size()) return 0;
    const size_t first = project.order.size() - count;
    for (size_t k = first; k < project.order.size(); ++k) {
        const API_Guid& guid = project.order[k].guid;
        // Each entry of the tail once among the GUIDs, and no GUID twice.
        UInt32 seen = 0;
        for (UInt32 i = 0; i < count; ++i) seen += GuidIndex::Same(guids[i], guid) ? 1 : 0;
        if (seen != 1) return 0;
    }
    return count;
}

// Lists the elements of the active view in the sequence of project.order. API_ZombieElemID is
// answered by a scan of the whole order, while another type goes through its known positions and
// reads just those entries.
GSErrCode ElementDatabase::GetElementList(Int32 type, GS::Array<API_Guid>* guids)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementList"))
        return Log("HostGetElementList", err);
    const std::string line = "HostGetElementList " + std::to_string(type);
    if (guids == nullptr) return Log(line, APIERR_BADPARS);
    guids->Clear();
    const Int32 sheet = ActiveWorksheet();
    std::vector<UInt32> slots;
    if (type == API_ZombieElemID) {
        // Counted first and filled at their size: a million points' list
        // would otherwise grow through fresh memory.
        const size_t count = size_t(
            std::count_if(project.order.begin(), project.order.end(),
                          [&](const Placed& placed) { return Lists(placed, type, sheet); }));
        guids->SetCapacity(UInt32(count));
        slots.reserve(count);
        for (const Placed& placed : project.order)
            if (Lists(placed, type, sheet)) {
                guids->Push(placed.guid);
                slots.push_back(placed.slot);
            }
    } else {
        const std::vector<UInt32>& positions = PositionsOf(type);
        size_t count = 0;
        // The positions cover every worksheet, so the view is filtered here. The comparison adds 1
        // or 0 to the count.
        for (const UInt32 at : positions) count += project.order[at].worksheet == sheet;
        guids->SetCapacity(UInt32(count));
        slots.reserve(count);
        for (const UInt32 at : positions) {
            const Placed& placed = project.order[at];
            if (placed.worksheet != sheet) continue;
            guids->Push(placed.guid);
            slots.push_back(placed.slot);
        }
    }
    // The store gets the slots in the same sequence as the GUIDs the caller has just received.
    project.elements.StartWalk(std::move(slots));
    return Log(line, NoError);
}

// Scans the order on the first request for a type and answers from byType afterwards. Whatever
// changes the order must therefore also update the lists already there; types not asked for yet
// have none and need no care. The reference leads into byType and should be used before the order
// changes.
const std::vector<UInt32>& ElementDatabase::PositionsOf(Int32 type)
{
    if (const auto known = project.byType.find(type); known != project.byType.end())
        return known->second;
    // Counted first and filled at their size: a million points' positions
    // would otherwise grow through fresh memory.
    const auto& order = project.order;
    std::vector<UInt32> positions;
    positions.reserve(size_t(std::count_if(order.begin(), order.end(),
                                           [&](const Placed& p) { return p.type == type; })));
    for (size_t at = 0; at < order.size(); ++at)
        if (order[at].type == type) positions.push_back(UInt32(at));
    // An empty result is stored too, so a type with no elements is not scanned for again.
    return project.byType[type] = std::move(positions);
}

// Counts from 1 and returns 0 when the GUID is not listed. It uses the filter and the sequence of
// a list over the whole order, so the place matches the element's number in that list.
size_t ElementDatabase::PlaceInList(Int32 type, const API_Guid& guid) const
{
    const Int32 sheet = ActiveWorksheet();
    size_t place = 0;
    for (const Placed& placed : project.order)
        if (Lists(placed, type, sheet)) {
            ++place;
            if (GuidIndex::Same(placed.guid, guid)) return place;
        }
    return 0;
}

// Answers for hotspots and lines only. The GUIDs come in the sequence SlotsIn delivers and are not
// sorted into the project's order.
GSErrCode ElementDatabase::GetElementListIn(Int32 type, const API_Box3D* box,
                                            GS::Array<API_Guid>* guids)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementListIn"))
        return Log("HostGetElementListIn", err);
    const std::string line = "HostGetElementListIn " + std::to_string(type);
    if (guids == nullptr || box == nullptr || (type != API_HotspotID && type != API_LineID))
        return Log(line, APIERR_BADPARS);
    guids->Clear();
    const Int32 sheet = ActiveWorksheet();
    // The search goes by the box alone, so type and view still have to be compared for each hit.
    for (UInt32 slot : project.elements.SlotsIn(*box)) {
        const StoredElement& stored = project.elements.At(slot);
        if (stored.Type() == type && stored.worksheet == sheet) guids->Push(stored.Guid());
    }
    return Log(line, NoError);
}

// The flags add up: an element has to pass each test that was asked for. An unknown GUID fails
// even with no flags, and an element whose layer is gone passes both layer tests.
bool ElementDatabase::FilterElement(const API_Guid* guid, UInt32 flags)
{
    if (GSErrCode err = host.Failures().Check("HostFilterElement")) {
        // The failure's code can only go to the log, since the caller gets a bool.
        Log("HostFilterElement", err);
        return false;
    }
    if (guid == nullptr) return false;
    const StoredElement* stored = Find(*guid);
    bool passes = stored != nullptr;
    if (passes) {
        const Layer* layer = FindLayer(stored->Layer());
        const Int32 layerFlags = layer != nullptr ? layer->flags : 0;
        // Looks at the lock only; being hidden counts under the visible-layer flag.
        if ((flags & API_Filter_Editable) && (layerFlags & API_LayerFlag_Locked)) passes = false;
        if ((flags & API_Filter_OnVisibleLayer) && (layerFlags & API_LayerFlag_Hidden))
            passes = false;
        if ((flags & API_Filter_OnCurrentStory) && stored->Story() != currentStory) passes = false;
    }
    // A survey asks this of every point: no line is made while none is kept.
    if (host.Log().Kept())
        host.Log().Add(GuidLine("HostFilterElement ", *guid, " " + std::to_string(flags)), ": ",
                       passes ? "passes" : "fails");
    return passes;
}

// Answers while the floor plan or a section is the current database and gives APIERR_BADDATABASE
// elsewhere. The handle in the result is a new one made for the caller, so changing it does not
// change the stored bytes.
GSErrCode ElementDatabase::GetUserData(const API_Elem_Head* head, API_ElementUserData* userData)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementUserData"))
        return Log("HostGetElementUserData", err);
    if (head == nullptr || userData == nullptr)
        return Log("HostGetElementUserData", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostGetElementUserData ", head->guid);
    std::memset(userData, 0, sizeof(API_ElementUserData));
    // User data lives in the floor-plan database only.
    if (currentDatabase != APIWind_FloorPlan && currentDatabase != APIWind_Section)
        return Log(line, APIERR_BADDATABASE);
    const StoredElement* stored = Find(head->guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    // Having no user data is not an error: the caller gets NoError and a cleared structure with a
    // null handle.
    if (!stored->hasUserData) return Log(line, NoError);
    // Allocated at the size that was first set, not at the trimmed size kept. The cleared memory
    // supplies the zeros SetUserData cut off: 100 bytes ending in 60 zeros are kept as 40 and come
    // back as 100.
    GSHandle handle = host.Mem().AllocateHandle(GSSize(stored->userSize), ALLOCATE_CLEAR);
    if (handle == nullptr) return Log(line, APIERR_MEMFULL);
    if (!stored->userBytes.empty())
        std::memcpy(*handle, stored->userBytes.data(), stored->userBytes.size());
    userData->dataVersion = stored->userVersion;
    userData->platformSign = stored->userPlatform;
    userData->flags = stored->userFlags;
    userData->dataHdl = handle;
    return Log(line, NoError);
}

// Replaces the element's user data as a whole and copies the bytes, so the caller keeps its
// handle. The element's stamp does not change, in contrast to a change of its record.
GSErrCode ElementDatabase::SetUserData(const API_Elem_Head* head,
                                       const API_ElementUserData* userData)
{
    if (GSErrCode err = host.Failures().Check("HostSetElementUserData"))
        return Log("HostSetElementUserData", err);
    if (head == nullptr || userData == nullptr)
        return Log("HostSetElementUserData", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostSetElementUserData ", head->guid);
    if (currentDatabase != APIWind_FloorPlan && currentDatabase != APIWind_Section)
        return Log(line, APIERR_BADDATABASE);
    StoredElement* stored = Find(head->guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    Touch(head->guid);
    stored->hasUserData = true;
    stored->userVersion = userData->dataVersion;
    stored->userPlatform = userData->platformSign;
    stored->userFlags = userData->flags;
    // Reset before the handle is looked at, so a call without one leaves no bytes from earlier
    // data.
    stored->userBytes.clear();
    stored->userSize = 0;
    if (GSHandle handle = userData->dataHdl) {
        // Tag records are mostly zeros: only what precedes them is kept.
        stored->userSize = UInt64(host.Mem().HandleSize(handle));
        const char* begin = *handle;
        const char* end = begin + stored->userSize;
        // Back over whole blocks of zeros first, then words: a tag record
        // is long and mostly zeros.
        for (UInt64 words[4]; end - begin >= 32; end -= 32) {
            std::memcpy(words, end - 32, sizeof words);
            if ((words[0] | words[1] | words[2] | words[3]) != 0) break;
        }
        for (UInt64 word = 0; end - begin >= 8; end -= 8) {
            std::memcpy(&word, end - 8, sizeof word);
            if (word != 0) break;
        }
        while (end != begin && end[-1] == 0) --end;
        // Data of nothing but zeros leaves no bytes here, while userSize still holds its length.
        stored->userBytes.assign(begin, end);
    }
    return Log(line, NoError);
}

// Succeeds for an element that has no user data as well. Like SetUserData it leaves the stamp
// alone.
GSErrCode ElementDatabase::ClearUserData(const API_Elem_Head* head)
{
    if (GSErrCode err = host.Failures().Check("HostClearElementUserData"))
        return Log("HostClearElementUserData", err);
    if (head == nullptr) return Log("HostClearElementUserData", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostClearElementUserData ", head->guid);
    if (currentDatabase != APIWind_FloorPlan && currentDatabase != APIWind_Section)
        return Log(line, APIERR_BADDATABASE);
    StoredElement* stored = Find(head->guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    Touch(head->guid);
    stored->hasUserData = false;
    stored->userVersion = 0;
    stored->userPlatform = 0;
    stored->userFlags = 0;
    stored->userBytes.clear();
    stored->userSize = 0;
    return Log(line, NoError);
}

// Asks the store directly, so it works in whichever window is current and leaves neither a log
// line nor a failure check behind.
bool ElementDatabase::HasUserData(const API_Guid& guid) const
{
    const StoredElement* stored = project.elements.Find(guid);
    return stored != nullptr && stored->hasUserData;
}

// Delivers the bytes as kept, without their trailing zeros, so the result can be shorter than what
// was set. On false the caller's string is left alone.
bool ElementDatabase::StoredUserData(const API_Guid& guid, std::string* bytes) const
{
    const StoredElement* stored = project.elements.Find(guid);
    if (stored == nullptr || !stored->hasUserData) return false;
    bytes->assign(stored->userBytes.data(), stored->userBytes.size());
    return true;
}

// The counts in info cover the whole selection; onlyEditable narrows the list in neigs and nothing
// else. An empty selection gives APIERR_NOSELECTION, with info and neigs cleared.
GSErrCode ElementDatabase::GetSelection(API_SelectionInfo* info, GS::Array<API_Neig>* neigs,
                                        bool onlyEditable)
{
    if (GSErrCode err = host.Failures().Check("HostGetSelection"))
        return Log("HostGetSelection", err);
    if (info == nullptr) return Log("HostGetSelection", APIERR_BADPARS);
    std::memset(info, 0, sizeof(API_SelectionInfo));
    if (neigs != nullptr) neigs->Clear();
    for (const API_Neig& neig : selection) {
        // Find is used without a test because SelectElements accepts only known GUIDs and
        // PruneSelection removes the deleted ones.
        const bool editable = CheckEditable(*Find(neig.guid)) == NoError;
        ++info->count;
        if (editable) ++info->editableCount;
        if (neigs != nullptr && (editable || !onlyEditable)) neigs->Push(neig);
    }
    if (info->count == 0) return Log("HostGetSelection", APIERR_NOSELECTION);
    info->typeID = 1;
    return Log("HostGetSelection " + std::to_string(info->count), NoError);
}

// Looks up every GUID before the old selection is cleared, so an unknown one leaves the selection
// as it was. Without add, a count of 0 empties the selection.
GSErrCode ElementDatabase::SelectElements(const API_Neig* neigs, UInt32 count, bool add)
{
    if (GSErrCode err = host.Failures().Check("HostSelectElements"))
        return Log("HostSelectElements", err);
    const std::string line = "HostSelectElements " + std::to_string(count);
    if (count > 0 && neigs == nullptr) return Log(line, APIERR_BADPARS);
    for (UInt32 i = 0; i < count; ++i)
        if (Find(neigs[i].guid) == nullptr) return Log(line, APIERR_BADID);
    if (!add) {
        selection.clear();
        selectedAt.clear();
    }
    for (UInt32 i = 0; i < count; ++i) {
        // The map and the list grow together: a new GUID is entered with the position the push
        // below gives it. One selected already, or named twice in this call, keeps its position
        // and takes the newer entry, so the selection holds no GUID twice.
        const auto [at, added] = selectedAt.try_emplace(neigs[i].guid, selection.size());
        if (added)
            selection.push_back(neigs[i]);
        else
            selection[at->second] = neigs[i];
    }
    return Log(line, NoError);
}

GSErrCode ElementDatabase::DeselectAll()
{
    if (GSErrCode err = host.Failures().Check("HostDeselectAll"))
        return Log("HostDeselectAll", err);
    selection.clear();
    selectedAt.clear();
    return Log("HostDeselectAll", NoError);
}

// Hands over the collected creations and starts a new collection. Letting go of madeOutside makes
// later creations begin a list of their own, while the runs handed over keep sharing the old one.
GuidRuns ElementDatabase::TakeAddonCreationRuns()
{
    GuidRuns taken = std::move(addonCreations);
    // A moved-from object has no promised content, so an empty one is put in its place.
    addonCreations = {};
    madeOutside.reset();
    return taken;
}

// Leaves out elements deleted since they were made; TakeAddonCreationRuns hands those over too.
// Either method empties the collection, so a second call returns nothing until something new is
// made.
std::vector<API_Guid> ElementDatabase::TakeAddonCreations()
{
    const GuidRuns made = TakeAddonCreationRuns();
    std::vector<API_Guid> existing;
    for (size_t i = 0; i < made.Size(); ++i)
        if (Find(made[i]) != nullptr) existing.push_back(made[i]);
    return existing;
}

// Keeps GUIDs from consecutive counters as a range and stores only the others themselves. Each
// GUID takes two counter values, so a run from counter 10 with 3 entries goes on with 16. The
// counter must be the one GuidAfter makes this very GUID from, since the GUID is not kept beside
// it. A run's start is its first position in the list.
void GuidList::Add(const API_Guid& guid, UInt64 counter)
{
    Run* last = runs.empty() ? nullptr : &runs.back();
    if (counter != kNoCounter) {
        if (last != nullptr && last->counted && counter == last->first + 2 * last->length)
            ++last->length;
        else
            runs.push_back({counter, 1, count, true});
    } else {
        // Given GUIDs are appended to one vector, so an open run without counters lies there in
        // one piece and needs just its first position and its length.
        if (last != nullptr && !last->counted)
            ++last->length;
        else
            runs.push_back({given.size(), 1, count, false});
        given.push_back(guid);
    }
    ++count;
}

// The cursor remembers the run of the last read, so reading upwards does not search from the start
// each time; going back restarts at the first run. The index must be below the number of GUIDs
// added, as the search has no other end. Even a const read moves the cursor.
API_Guid GuidList::operator[](size_t i) const
{
    if (cursor >= runs.size() || i < runs[cursor].start) cursor = 0;
    while (i >= runs[cursor].start + runs[cursor].length) ++cursor;
    const Run& run = runs[cursor];
    const size_t k = i - run.start;
    // A counted GUID is computed again at each read: in a run from counter 10, entry 2 comes from
    // GuidAfter(14).
    return run.counted ? GuidAfter(run.first + 2 * k) : given[run.first + k];
}

// Records an entry of a list by its position and extends the last range when the position follows
// it directly. Entries 4, 5 and 6 of one list become a single range from 4 up to but not including
// 7. Another list or a gap opens a new range.
void GuidRuns::Add(const List& list, size_t at)
{
    if (!runs.empty() && runs.back().list == list && runs.back().to == at)
        ++runs.back().to;
    else
        runs.push_back({list, at, at + 1, size});
    ++size;
}

// Removes the newest entry, and only if it is the GUID given; otherwise nothing happens. A range
// left empty goes too, so that the last range has an entry to read, and the cursor starts over
// because its range may be the one removed.
void GuidRuns::DropLast(const API_Guid& guid)
{
    if (runs.empty() || !GuidIndex::Same((*runs.back().list)[runs.back().to - 1], guid)) return;
    --size;
    if (--runs.back().to == runs.back().from) runs.pop_back();
    cursor = 0;
}

// Searches with a cursor as GuidList does and needs an index below the size for the same reason.
// The position found is then read from the shared list: in a range that starts at 10 and covers 4
// to 6, index 12 gives entry 6.
API_Guid GuidRuns::operator[](size_t i) const
{
    if (cursor >= runs.size() || i < runs[cursor].start) cursor = 0;
    while (i >= runs[cursor].start + (runs[cursor].to - runs[cursor].from)) ++cursor;
    const Run& run = runs[cursor];
    return (*run.list)[run.from + (i - run.start)];
}

// Duplicates record, memo, user data and worksheet, and gives the copy a GUID and stamp of its
// own. The group stays that of the source. The copy is not entered in addonCreations, which
// CreateElement fills.
GSErrCode ElementDatabase::CopyElement(const API_Guid& source, API_Guid* copy)
{
    const StoredElement* stored = Find(source);
    if (stored == nullptr) return APIERR_BADID;
    StoredElement duplicate = *stored;
    // The observer was attached to the source, so the copy starts without one.
    duplicate.observed = false;
    API_Element record = stored->Record();
    record.header.guid = NewGuid();
    record.header.stamp = nextStamp++;
    duplicate.SetRecord(record);
    const API_Guid guid = record.header.guid;
    AddStored(guid, std::move(duplicate));
    if (copy != nullptr) *copy = guid;
    host.Log().Add("User copies " + GuidText(source) + " to " + GuidText(guid));
    return NoError;
}

namespace {

// A memo part as entries to edit, written back when the edit is over.
template <class T>
class PartEntries {
public:
    // Copies the bytes into typed entries, which spares them any alignment rule. The division
    // rounds down, so leftover bytes at the end are not part of an entry and stay as they are. The
    // object keeps a reference, so the byte vector has to outlive it.
    PartEntries(std::vector<char>& bytes, bool present) : bytes(bytes), present(present)
    {
        entries.resize(bytes.size() / sizeof(T));
        if (!entries.empty()) std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(T));
    }
    // Writes back in place without resizing the bytes. An edit may change entries but must not add
    // or remove any.
    ~PartEntries()
    {
        if (!entries.empty()) std::memcpy(bytes.data(), entries.data(), entries.size() * sizeof(T));
    }
    // Null tells the edit that the element has no such part, which an empty vector would not.
    std::vector<T>* Get() { return present ? &entries : nullptr; }

private:
    std::vector<char>& bytes;
    bool present;
    std::vector<T> entries;
};

// Runs the edit on the record and the plan geometry of its memo, which
// takes the geometry back when the edit is over.
template <class Memo>
void EditWithPlanParts(
    API_Element& record, Memo& memo,
    const std::function<void(API_Element&, const ElementDatabase::PlanParts&)>& edit)
{
    using Part = ElementDatabase::MemoPart;
    const bool mesh = record.header.type == API_MeshID;
    const bool spline = record.header.type == API_SplineID;
    PartEntries<API_Coord> coords(memo.bytes[Part::Coords], memo.present[Part::Coords]);
    PartEntries<API_PolyArc> arcs(memo.bytes[Part::Arcs], memo.present[Part::Arcs]);
    // Directions and level points are offered only for the type they belong to. For other types
    // Get() returns null even when the memo holds such a part.
    PartEntries<API_SplineDir> dirs(memo.bytes[Part::BezierDirs],
                                    spline && memo.present[Part::BezierDirs]);
    PartEntries<API_MeshLevelCoord> levels(memo.bytes[Part::LevelCoords],
                                           mesh && memo.present[Part::LevelCoords]);
    ElementDatabase::PlanParts parts;
    parts.coords = coords.Get();
    // Tells the edit where to begin: a spline's points count from 0, those of the other types from
    // 1.
    parts.firstCoord = spline ? 0 : 1;
    parts.arcs = arcs.Get();
    parts.splineDirs = dirs.Get();
    parts.levelCoords = levels.Get();
    // The changed entries reach the memo when the four PartEntries are destroyed, that is after
    // the edit and before the caller goes on. The edit must not keep the pointers in parts.
    edit(record, parts);
}

}  // namespace

// Edits an element in place and returns false for an unknown or protected one without calling the
// edit. The outcome is not checked for layer, story or matching counts as in ChangeElement, so the
// edit has to keep those valid itself.
bool ElementDatabase::EditStored(const API_Guid& guid,
                                 const std::function<void(API_Element&, const PlanParts&)>& edit)
{
    StoredElement* stored = Find(guid);
    if (stored == nullptr || CheckEditable(*stored) != NoError) return false;
    Touch(guid);
    API_Element record = stored->Record();
    EditWithPlanParts(record, stored->memo, edit);
    // Set after the edit, so the new stamp holds whatever the edit did to the header.
    record.header.stamp = nextStamp++;
    project.elements.SetRecord(guid, record);
    return true;
}

// Runs the edit on copies that are dropped afterwards, so the stored element keeps its state and
// the result is whatever the edit itself takes out. Protection is not asked about, as nothing
// stored changes.
bool ElementDatabase::EditCopy(
    const API_Guid& guid, const std::function<void(API_Element&, const PlanParts&)>& edit) const
{
    const StoredElement* stored = project.elements.Find(guid);
    if (stored == nullptr) return false;
    StoredMemo memo = stored->memo;
    API_Element record = stored->Record();
    EditWithPlanParts(record, memo, edit);
    return true;
}

// Removes layers together with the elements on them, even if a layer is locked. Other attribute
// types are refused, and so is layer 1. All indices are checked before the first layer goes.
GSErrCode ElementDatabase::DeleteAttributes(Int32 typeID, const Int32* indices, UInt32 count)
{
    if (GSErrCode err = host.Failures().Check("HostDeleteAttributes"))
        return Log("HostDeleteAttributes", err);
    std::string line = "HostDeleteAttributes " + std::to_string(typeID);
    for (UInt32 i = 0; indices != nullptr && i < count; ++i)
        line += " " + std::to_string(indices[i]);
    if (typeID != API_LayerAttrID || (count > 0 && indices == nullptr))
        return Log(line, APIERR_BADPARS);
    for (UInt32 i = 0; i < count; ++i)
        if (indices[i] == 1 || FindLayer(indices[i]) == nullptr) return Log(line, APIERR_BADINDEX);
    std::vector<UInt32> slots;
    for (UInt32 i = 0; i < count; ++i) {
        const Int32 index = indices[i];
        std::erase_if(project.layers, [index](const Layer& layer) { return layer.index == index; });
        // The order is cleaned up once, after the last layer, so entries of elements erased for an
        // earlier index are still met here. Holds therefore has to come before At reads the slot.
        for (const Placed& placed : project.order)
            if (project.elements.Holds(placed.slot, placed.guid) &&
                project.elements.At(placed.slot).Layer() == index) {
                Touch(placed.guid);
                slots.push_back(placed.slot);
                project.elements.Erase(placed.guid);
            }
    }
    // One pass for all layers, followed by the selection, as in DeleteElements.
    DropFromOrder(slots);
    PruneSelection();
    return Log(line, NoError);
}

bool ElementDatabase::SetLayerFlags(Int32 index, Int32 flags)
{
    Layer* layer = FindLayer(index);
    if (layer == nullptr) return false;
    layer->flags = flags;
    return true;
}

// Existing elements keep their story numbers, even where the new range no longer contains them.
void ElementDatabase::SetStories(Int16 firstIndex, const std::vector<double>& levels)
{
    firstStory = firstIndex;
    // An empty list becomes a single story at level 0, so that firstIndex, made current below,
    // exists.
    storyLevels = levels.empty() ? std::vector<double>{0.0} : levels;
    currentStory = firstIndex;
}

// Answers for layers and fonts. A layer is found by its index or, when that is 0, by its name, and
// the header is then filled with index, flags and name.
GSErrCode ElementDatabase::GetAttribute(API_Attribute* attribute)
{
    if (GSErrCode err = host.Failures().Check("HostGetAttribute"))
        return Log("HostGetAttribute", err);
    if (attribute != nullptr && attribute->header.typeID == API_FontAttrID)
        return GetFont(attribute);
    if (attribute == nullptr || attribute->header.typeID != API_LayerAttrID)
        return Log("HostGetAttribute", APIERR_BADPARS);
    API_Attr_Head& head = attribute->header;
    // The name comes from the caller and is read as a C string below, so it is terminated here
    // whatever it holds.
    head.name[sizeof head.name - 1] = 0;
    const Layer* layer = head.index != 0 ? FindLayer(head.index) : FindLayerByName(head.name);
    const std::string line = "HostGetAttribute " + std::to_string(head.index) + " " + head.name;
    if (layer == nullptr) return Log(line, APIERR_BADINDEX);
    head.index = layer->index;
    head.flags = layer->flags;
    std::snprintf(head.name, sizeof head.name, "%s", layer->name.c_str());
    return Log(line, NoError);
}

// A font's index is its place in fonts plus 1, so index 3 reads fonts[2]. Index 0 searches by
// name.
GSErrCode ElementDatabase::GetFont(API_Attribute* attribute)
{
    API_Attr_Head& head = attribute->header;
    head.name[sizeof head.name - 1] = 0;
    const std::string line =
        "HostGetAttribute font " + std::to_string(head.index) + " " + head.name;
    // Starts out as not found, so a negative index, which neither branch below handles, ends in
    // APIERR_BADINDEX.
    size_t found = fonts.size();
    if (head.index > 0)
        found = size_t(head.index - 1);
    else if (head.index == 0)
        for (found = 0; found < fonts.size() && fonts[found].name != head.name; ++found) {
        }
    if (found >= fonts.size()) return Log(line, APIERR_BADINDEX);
    const Font& font = fonts[found];
    head.index = Int32(found + 1);
    head.flags = font.flags;
    std::snprintf(head.name, sizeof head.name, "%s", font.name.c_str());
    attribute->font.charCode = font.charCode;
    return Log(line, NoError);
}

GSErrCode ElementDatabase::GetAttributeCount(Int32 typeID, Int32* count)
{
    const std::string line = "HostGetAttributeCount " + std::to_string(typeID);
    if (GSErrCode err = host.Failures().Check("HostGetAttributeCount")) return Log(line, err);
    if (count == nullptr) return Log(line, APIERR_BADPARS);
    // For layers this is the highest index given out, not the number left: with layers 1 to 3 made
    // and 2 deleted it is still 3. A caller walking from 1 to the count reaches every layer but
    // has to expect gaps.
    if (typeID == API_FontAttrID)
        *count = Int32(fonts.size());
    else if (typeID == API_LayerAttrID)
        *count = project.nextLayerIndex - 1;
    else if (Attributes::Holds(typeID))
        *count = host.Attrs().HighestIndex(typeID);
    else
        return Log(line, APIERR_BADPARS);
    return Log(line, NoError);
}

// Returns the new font's index, which counts from 1 and so equals the size after the push. Of two
// fonts with one name, a search by name finds the earlier.
Int32 ElementDatabase::AddFont(const std::string& name, Int32 charCode, Int32 flags)
{
    fonts.push_back({name, charCode, flags});
    return Int32(fonts.size());
}

// Replaces the record only; parameters already stored for this type and variation stay.
void ElementDatabase::SetElementDefaults(const API_Element& element)
{
    toolDefaults[{element.header.type, element.header.variation}].record = element;
}

// Returns false for a type without fields and leaves both outputs alone then. With no defaults
// stored it succeeds with a zeroed record and no parameters.
bool ElementDatabase::ToolDefaultsOf(Int32 type, Int32 variation, API_Element* record,
                                     std::vector<PartParam>* params)
{
    if (!HasElementFields(type)) return false;
    std::memset(record, 0, sizeof(API_Element));
    params->clear();
    const ToolDefaults* defaults = FindDefaults(type, variation);
    if (defaults != nullptr) {
        *record = defaults->record;
        if (defaults->memo.present[Params]) {
            // The packed bytes are turned into a handle just to be read, and the handle is
            // released again below.
            GSHandle handle = UnpackParamHandle(host.Mem(), defaults->memo.bytes[Params]);
            if (handle != nullptr) *params = ReadParamHandle(host.Mem(), handle);
            if (handle != nullptr) KillParamHandle(host.Mem(), handle);
        }
    }
    // The record may come from variation 0 by way of FindDefaults, so the header is set to what
    // was asked for.
    record->header.type = type;
    record->header.variation = variation;
    return true;
}

void ElementDatabase::SetToolDefaults(const API_Element& record,
                                      const std::vector<PartParam>& params)
{
    ToolDefaults& defaults = toolDefaults[{record.header.type, record.header.variation}];
    defaults.record = record;
    GSHandle handle = BuildParamHandle(host.Mem(), params);
    // Without a handle the new record is already in place and the parameters stored before remain.
    if (handle == nullptr) return;
    defaults.memo.present.Set(Params, true);
    defaults.memo.bytes[Params] = PackParamHandle(host.Mem(), handle);
    KillParamHandle(host.Mem(), handle);
}

// Makes layers only. The name must not be empty or in use, and the caller finds the new index in
// the header.
GSErrCode ElementDatabase::CreateAttribute(API_Attribute* attribute)
{
    if (GSErrCode err = host.Failures().Check("HostCreateAttribute"))
        return Log("HostCreateAttribute", err);
    if (attribute == nullptr || attribute->header.typeID != API_LayerAttrID)
        return Log("HostCreateAttribute", APIERR_BADPARS);
    API_Attr_Head& head = attribute->header;
    head.name[sizeof head.name - 1] = 0;
    const std::string line = std::string("HostCreateAttribute ") + head.name;
    if (head.name[0] == 0) return Log(line, APIERR_BADPARS);
    if (FindLayerByName(head.name) != nullptr) return Log(line, APIERR_NAMEEXISTS);
    // The counter only goes up here, so the index of a deleted layer is not given to a new one.
    head.index = project.nextLayerIndex++;
    project.layers.push_back({head.index, head.name, head.flags});
    return Log(line, NoError);
}

GSErrCode ElementDatabase::ModifyAttribute(API_Attribute* attribute)
{
    if (GSErrCode err = host.Failures().Check("HostModifyAttribute"))
        return Log("HostModifyAttribute", err);
    if (attribute == nullptr || attribute->header.typeID != API_LayerAttrID)
        return Log("HostModifyAttribute", APIERR_BADPARS);
    API_Attr_Head& head = attribute->header;
    head.name[sizeof head.name - 1] = 0;
    const std::string line = "HostModifyAttribute " + std::to_string(head.index) + " " + head.name;
    Layer* layer = head.index != 0 ? FindLayer(head.index) : FindLayerByName(head.name);
    if (layer == nullptr) return Log(line, APIERR_BADINDEX);
    // A layer found by its name has that name already, so renaming needs the index. An empty name
    // leaves the name as it is and changes the flags alone.
    if (head.name[0] != 0 && layer->name != head.name) {
        // Checked before anything is written, so a refused rename changes neither name nor flags.
        if (FindLayerByName(head.name) != nullptr) return Log(line, APIERR_NAMEEXISTS);
        layer->name = head.name;
    }
    layer->flags = head.flags;
    head.index = layer->index;
    return Log(line, NoError);
}

// Serves many requests through two untyped pointers whose meaning depends on the code. A code that
// is not handled ends in APIERR_BADREQUEST.
GSErrCode ElementDatabase::Database(UInt32 code, void* par1, void* par2)
{
    // A survey asks for the window twice an element: the line is made only
    // where it is kept or a failure may be planned for it.
    if (host.Log().Kept() || host.Failures().Planned())
        lineBuffer.assign("HostDatabase ").append(RequestText(code));
    else
        lineBuffer.clear();
    const std::string_view line = lineBuffer;
    // The line doubles as the key for planned failures, so a failure can be set for one request
    // and leave the others working. An empty line is enough when nothing is planned.
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    // Only the requests that pass an API_DatabaseInfo may use this; the others cast par1 again to
    // their own type.
    auto* info = static_cast<API_DatabaseInfo*>(par1);
    if (code == APIDb_ChangeDatabase) {
        if (info == nullptr || !KnownWindowType(info->typeID)) return Log(line, APIERR_BADPARS);
        if (!SelectDatabase(*info)) return Log(line, APIERR_BADDATABASE);
        return Log(std::string(line) + " " + std::to_string(info->typeID), NoError);
    }
    if (code == APIDb_GetWorksheetDatabases) {
        auto* list = static_cast<GS::Array<API_DatabaseInfo>*>(par1);
        if (list == nullptr) return Log(line, APIERR_BADPARS);
        list->Clear();
        for (const Worksheet& sheet : worksheets) {
            API_DatabaseInfo entry{};
            FillWorksheetInfo(sheet, entry);
            list->Push(entry);
        }
        return Log(line, NoError);
    }
    if (code == APIDb_GetDatabaseInfo || code == APIDb_ModifyDatabase) {
        // The lookup goes by index or GUID, and the info is filled from the worksheet at the end.
        // After a change the caller thus reads back the name as it is kept.
        if (info == nullptr) return Log(line, APIERR_BADPARS);
        Worksheet* sheet = FindWorksheet(*info);
        if (sheet == nullptr) return Log(line, APIERR_BADDATABASE);
        if (code == APIDb_ModifyDatabase)
            sheet->name.assign(
                reinterpret_cast<const char16_t*>(info->name),
                std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(info->name)));
        FillWorksheetInfo(*sheet, *info);
        return Log(line, NoError);
    }
    if (code == APIDb_NewDatabase) {
        if (info == nullptr || info->typeID != APIWind_Worksheet) return Log(line, APIERR_BADPARS);
        // Reference and name are read up to their first zero below, so the last unit of each is
        // set to zero.
        info->ref[31] = 0;
        info->name[255] = 0;
        const Int32 index = AddWorksheet(reinterpret_cast<const char16_t*>(info->ref),
                                         reinterpret_cast<const char16_t*>(info->name));
        // AddWorksheet appends, so the new worksheet is the last one.
        FillWorksheetInfo(worksheets.back(), *info);
        return Log(std::string(line) + " " + std::to_string(index), NoError);
    }
    if (code == APIDb_GetElementInfoString) {
        const auto* guid = static_cast<const API_Guid*>(par1);
        auto* text = static_cast<GS::UniString*>(par2);
        if (guid == nullptr || text == nullptr) return Log(line, APIERR_BADPARS);
        const StoredElement* stored = Find(*guid);
        if (stored == nullptr) return Log(line, APIERR_BADID);
        const std::vector<char>& bytes = stored->memo.bytes[InfoString];
        std::u16string units(bytes.size() / sizeof(GSUniChar), u'\0');
        if (!units.empty())
            std::memcpy(units.data(), bytes.data(), units.size() * sizeof(GSUniChar));
        // Cuts the text at its first zero, as the stored bytes hold the terminator too. No bytes
        // give an empty text.
        units.resize(std::char_traits<char16_t>::length(units.c_str()));
        *text = GS::UniString(std::move(units));
        return Log(line, NoError);
    }
    if (code == APIDb_GetZoom) {
        auto* box = static_cast<API_Box3D*>(par1);
        if (box == nullptr) return Log(line, APIERR_BADPARS);
        *box = {};
        // The zoom comes from a function set from outside; without one, or when it returns false,
        // the request fails with a cleared box.
        if (!zoomSource || !zoomSource(*box)) return Log(line, APIERR_GENERAL);
        return Log(line, NoError);
    }
    if (code == APIDb_GetGridSettings) {
        auto* grid = static_cast<API_GridType*>(par1);
        if (grid == nullptr) return Log(line, APIERR_BADPARS);
        *grid = host.Input().Grid();
        return Log(line, NoError);
    }
    if (code == APIDb_GetWindow || code == APIDb_GetDatabase) {
        if (info == nullptr) return Log(line, APIERR_BADPARS);
        std::memset(info, 0, sizeof(API_DatabaseInfo));
        // The front window and the current database can differ: APIDb_ChangeDatabase moves only
        // the database, while APIDo_ChangeWindow moves both.
        info->typeID = code == APIDb_GetWindow ? frontWindow : currentDatabase;
        info->databaseGuid = DatabaseGuid(info->typeID);
        if (info->typeID == APIWind_Worksheet)
            for (const Worksheet& sheet : worksheets)
                if (sheet.index == currentWorksheet) FillWorksheetInfo(sheet, *info);
        // Index and GUID are filled in the form FindSection compares with, so the info can be
        // passed back to return to this view.
        if (info->typeID == APIWind_Section && currentWorksheet > 0) {
            info->index = currentWorksheet;
            info->databaseGuid.mid = UInt16(currentWorksheet);
        }
        return Log(line, NoError);
    }
    return Log(line, APIERR_BADREQUEST);
}

// Handles stories and working units and, like Database, uses the line with the request's name as
// the key for planned failures.
GSErrCode ElementDatabase::Environment(UInt32 code, void* par1, void* par2)
{
    const std::string line = "HostEnvironment " + RequestText(code);
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    if (code == APIEnv_GetStories) {
        auto* info = static_cast<API_StoryInfo*>(par1);
        if (info == nullptr) return Log(line, APIERR_BADPARS);
        std::memset(info, 0, sizeof(API_StoryInfo));
        const GSSize size = GSSize(storyLevels.size() * sizeof(API_StoryType));
        // The handle goes to the caller in info->stories. It is cleared, so the story fields not
        // set below are zero.
        GSHandle handle = host.Mem().AllocateHandle(size, ALLOCATE_CLEAR);
        if (handle == nullptr) return Log(line, APIERR_MEMFULL);
        auto* stories = reinterpret_cast<API_StoryType*>(*handle);
        for (size_t i = 0; i < storyLevels.size(); ++i) {
            stories[i].index = static_cast<Int16>(firstStory + Int32(i));
            stories[i].level = storyLevels[i];
        }
        info->firstStory = firstStory;
        // The last story is included: first story -1 with three levels gives 1.
        info->lastStory = static_cast<Int16>(firstStory + Int32(storyLevels.size()) - 1);
        info->currentStory = currentStory;
        info->stories = reinterpret_cast<API_StoryType**>(handle);
        return Log(line, NoError);
    }
    if (code == APIEnv_GetPreferencesID) {
        auto* prefs = static_cast<API_WorkingUnitPrefs*>(par1);
        const Int32* kind = static_cast<const Int32*>(par2);
        // The second pointer names the kind of preferences, and only kind 0 is answered.
        if (prefs == nullptr || kind == nullptr || *kind != 0) return Log(line, APIERR_BADPARS);
        std::memset(prefs, 0, sizeof(API_WorkingUnitPrefs));
        prefs->lenDecimals = lengthDecimals;
        return Log(line, NoError);
    }
    if (code == APIEnv_ChangeStory) {
        auto* command = static_cast<API_StoryCmdType*>(par1);
        if (command == nullptr || command->action != API_StoryCmd_GoTo)
            return Log(line, APIERR_BADPARS);
        if (!StoryExists(command->index)) return Log(line, APIERR_BADINDEX);
        // The current story decides where GetElementDefaults places an element and what the
        // current-story filter lets pass.
        currentStory = command->index;
        return Log(line + " " + std::to_string(command->index), NoError);
    }
    return Log(line, APIERR_BADREQUEST);
}

GSErrCode ElementDatabase::Automate(UInt32 code, void* par1, void* par2)
{
    GSErrCode result = NoError;
    // The 3D window sees the request first. When it takes it, its result is returned as it is,
    // with no log line or failure check from this method.
    if (host.View3D().Automate(code, par1, par2, &result)) return result;
    const std::string line = "HostAutomate " + RequestText(code);
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    if (code == APIDo_ChangeWindow) {
        auto* info = static_cast<API_WindowInfo*>(par1);
        if (info == nullptr || !KnownWindowType(info->typeID)) return Log(line, APIERR_BADPARS);
        if (!SelectDatabase(*info)) return Log(line, APIERR_BADDATABASE);
        // Set only after SelectDatabase has succeeded, so a refused change leaves both the window
        // and the database as they were.
        frontWindow = info->typeID;
        return Log(line + " " + std::to_string(info->typeID), NoError);
    }
    // Nothing is drawn here: the request is only recorded.
    if (code == APIDo_Rebuild || code == APIDo_Redraw || code == APIDo_Zoom)
        return Log(line, NoError);
    return Log(line, APIERR_BADREQUEST);
}

// Marks the element as observed; the flags go no further than the log. Attaching again changes
// nothing, and neither stamp nor record is touched.
GSErrCode ElementDatabase::AttachElementObserver(const API_Guid* guid, UInt32 flags)
{
    if (GSErrCode err = host.Failures().Check("HostAttachElementObserver"))
        return Log("HostAttachElementObserver", err);
    if (guid == nullptr) return Log("HostAttachElementObserver", APIERR_BADPARS);
    const std::string_view line = host.Log().Kept() ? GuidLine("HostAttachElementObserver ", *guid,
                                                               " " + std::to_string(flags))
                                                    : std::string_view();
    StoredElement* stored = Find(*guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    stored->observed = true;
    return Log(line, NoError);
}

// Returns a copy, so the caller may keep it while the element changes or is deleted.
std::optional<API_Element> ElementDatabase::StoredRecord(const API_Guid& guid) const
{
    const StoredElement* stored = project.elements.Find(guid);
    if (stored == nullptr) return std::nullopt;
    return stored->Record();
}

// Null for an unknown element, a number out of range or an absent part; a part that is present but
// empty gives an empty vector. The pointer leads into the store and should not be kept across a
// change to the element.
const std::vector<char>* ElementDatabase::StoredPart(const API_Guid& guid, int part) const
{
    const StoredElement* stored = project.elements.Find(guid);
    if (stored == nullptr || part < 0 || part >= MemoPartCount) return nullptr;
    const StoredMemo& memo = stored->memo;
    return memo.present[size_t(part)] ? &memo.bytes[size_t(part)] : nullptr;
}

// Worksheets and sections share one numbering, so an element's worksheet number names its view
// without the type. With worksheets 1 and 3 and section 2 the next is 4. The first is 1, as
// CreateElement takes only positive numbers for a view.
Int32 ElementDatabase::NextDatabaseIndex() const
{
    Int32 last = 0;
    for (const auto* list : {&worksheets, &sections})
        for (const Worksheet& entry : *list) last = std::max(last, entry.index);
    return last + 1;
}

Int32 ElementDatabase::AddWorksheet(const std::u16string& ref, const std::u16string& name)
{
    const Int32 index = NextDatabaseIndex();
    worksheets.push_back({index, ref, name});
    return index;
}

// Works on the floor plan only and makes the marker element together with the view it leads to.
// The two points go into the log and nowhere else.
bool ElementDatabase::AddSectionMarker(const API_Coord& begin, const API_Coord& end)
{
    if (currentDatabase != APIWind_FloorPlan) return false;
    const Int32 index = NextDatabaseIndex();
    API_Element marker;
    std::memset(&marker, 0, sizeof marker);
    marker.header.type = API_CutPlaneID;
    marker.header.layer = 1;
    marker.header.story = currentStory;
    marker.viewMarker.databaseGuid = DatabaseGuid(APIWind_Section);
    // The same GUID that FindSection builds from the index, so the marker's GUID leads to its
    // view.
    marker.viewMarker.databaseGuid.mid = UInt16(index);
    // The line itself is the host's business: the marker keeps its view.
    host.Log().Add("Section line " + std::to_string(begin.x) + " " + std::to_string(begin.y) +
                   " to " + std::to_string(end.x) + " " + std::to_string(end.y));
    GSErrCode err = NoError;
    // Runs as a command of its own. The result leaves the body through err, which the lambda holds
    // by reference.
    UserCommand("section", [&] { err = CreateElement(&marker, nullptr); });
    if (err != NoError) return false;
    // CreateElement enters what it makes as an add-on's creation, but this marker is the user's,
    // so it is taken out again.
    addonCreations.DropLast(marker.header.guid);
    // Added only after the marker exists, so a failed marker leaves the index free for the next
    // view.
    sections.push_back({index, {}, {}});
    return true;
}

// Either the index or the GUID is enough. Indices start at 1, so an info with index 0 can match
// only by its GUID.
const ElementDatabase::Worksheet* ElementDatabase::FindSection(const API_DatabaseInfo& info) const
{
    for (const Worksheet& view : sections) {
        API_Guid guid = DatabaseGuid(APIWind_Section);
        guid.mid = UInt16(view.index);
        if (view.index == info.index || std::memcmp(&guid, &info.databaseGuid, sizeof guid) == 0)
            return &view;
    }
    return nullptr;
}

// Returns false before anything is changed when the view is not found. For types other than
// worksheet and section currentWorksheet keeps its old value, so it means something only together
// with currentDatabase.
bool ElementDatabase::SelectDatabase(const API_DatabaseInfo& info)
{
    if (info.typeID == APIWind_Worksheet) {
        const Worksheet* sheet = FindWorksheet(info);
        if (sheet == nullptr) return false;
        currentWorksheet = sheet->index;
    } else if (info.typeID == APIWind_Section) {
        // A section window without a view of ours shows nothing.
        const Worksheet* view = FindSection(info);
        // An info with neither index nor GUID asks for a section window as such and gets -1. One
        // that names a view which does not exist is refused.
        const bool unnamed = info.index == 0 && info.databaseGuid == API_Guid{};
        if (view == nullptr && !unnamed) return false;
        currentWorksheet = view != nullptr ? view->index : -1;
    }
    currentDatabase = info.typeID;
    return true;
}

// Also 0 for an unknown GUID, so 0 does not prove that the element exists.
Int32 ElementDatabase::WorksheetOf(const API_Guid& guid) const
{
    const StoredElement* stored = project.elements.Find(guid);
    return stored != nullptr ? stored->worksheet : 0;
}

ElementDatabase::Worksheet* ElementDatabase::FindWorksheet(const API_DatabaseInfo& info)
{
    for (Worksheet& sheet : worksheets) {
        API_Guid guid = DatabaseGuid(APIWind_Worksheet);
        guid.mid = UInt16(sheet.index);
        if (sheet.index == info.index || std::memcmp(&guid, &info.databaseGuid, sizeof guid) == 0)
            return &sheet;
    }
    return nullptr;
}

void ElementDatabase::FillWorksheetInfo(const Worksheet& sheet, API_DatabaseInfo& info) const
{
    info.typeID = APIWind_Worksheet;
    info.index = sheet.index;
    info.databaseGuid = DatabaseGuid(APIWind_Worksheet);
    info.databaseGuid.mid = UInt16(sheet.index);
    std::memset(info.ref, 0, sizeof info.ref);
    std::memset(info.name, 0, sizeof info.name);
    // At most 31 and 255 units of two bytes are copied into the cleared arrays, so a longer text
    // is cut and still ends in a zero.
    std::memcpy(info.ref, sheet.ref.data(), std::min<size_t>(sheet.ref.size(), 31) * 2);
    std::memcpy(info.name, sheet.name.data(), std::min<size_t>(sheet.name.size(), 255) * 2);
}

// Leaves level alone when the story does not exist. With first story -1, story 1 reads
// storyLevels[2].
bool ElementDatabase::StoryLevel(Int32 story, double* level) const
{
    if (!StoryExists(story)) return false;
    *level = storyLevels[size_t(story - firstStory)];
    return true;
}

}  // namespace sim
