// The project's contents as a project file keeps them: taken from the
// store, put back into it, and checked when they come from outside.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

#include "ElementDatabase.h"
#include "ElementFields.h"
#include "ElementMemo.h"
#include "SimParams.h"

namespace sim {

namespace {

// The user data the host keeps for one element at most.
constexpr UInt64 kMaxUserDataBytes = UInt64(1) << 30;

}  // namespace

// Copies the store into a self-contained value, walking project.order so that the sequence of
// elements survives: Restore rebuilds the order from the same sequence. Selection and undo steps
// are not part of it.
ElementDatabase::Contents ElementDatabase::Saved() const
{
    Contents contents;
    contents.elements.reserve(project.order.size());
    for (const Placed& placed : project.order) {
        const StoredElement& stored = project.elements.At(placed.slot);
        SavedElement& saved = contents.elements.emplace_back();
        stored.Record(&saved.record);
        saved.view = stored.worksheet;
        for (size_t part = 0; part < MemoPartCount; ++part)
            if (stored.memo.present[part]) saved.memoParts |= 1u << part;
        // An element without a memo keeps parts empty; any other gets one entry per possible part,
        // absent ones included, so a part number indexes it directly. Check demands exactly these
        // two shapes. The mask is kept beside the bytes because a part can be present and still
        // hold no bytes.
        if (saved.memoParts != 0) {
            saved.parts.resize(MemoPartCount);
            for (size_t part = 0; part < MemoPartCount; ++part)
                if (part != Params || !stored.memo.present[part])
                    saved.parts[part] = stored.memo.bytes[part];
                else  // the file keeps them flattened
                    UnpackParamBytes(stored.memo.bytes[part], &saved.parts[part]);
        }
        saved.hasUserData = stored.hasUserData;
        saved.userVersion = stored.userVersion;
        saved.userPlatform = stored.userPlatform;
        saved.userFlags = stored.userFlags;
        saved.userBytes.assign(stored.userBytes.data(),
                               stored.userBytes.data() + stored.userBytes.size());
        saved.userSize = stored.userSize;
    }
    contents.layers = project.layers;
    contents.nextLayerIndex = project.nextLayerIndex;
    contents.firstStory = firstStory;
    contents.storyLevels = storyLevels;
    contents.currentStory = currentStory;
    contents.worksheets = worksheets;
    contents.sectionViews = sections;
    return contents;
}

// Lists a section view for every cut plane marker whose view number is not listed yet, with the
// other fields left blank. With view 3 listed and two markers pointing to 5, the list ends as 3,
// 5. Check refuses a marker without its section view, so contents that may lack them have to pass
// here first.
void ElementDatabase::AddMarkerViews(Contents* contents)
{
    std::set<Int32> views;
    for (const Worksheet& view : contents->sectionViews) views.insert(view.index);
    for (const SavedElement& saved : contents->elements)
        if (saved.record.header.type == API_CutPlaneID) {
            const Int32 index = Int32(saved.record.viewMarker.databaseGuid.mid);
            if (views.insert(index).second) contents->sectionViews.push_back({index, {}, {}});
        }
}

// Replaces the whole project by the contents, which it takes by value and moves from. It tests
// nothing itself; contents from outside go through Check beforehand. The new project is built
// aside and moved in once its elements and layers are complete.
void ElementDatabase::Restore(Contents contents)
{
    Project restored;
    restored.order.reserve(contents.elements.size());
    restored.elements.Reserve(contents.elements.size());
    for (SavedElement& saved : contents.elements) {
        StoredElement stored;
        stored.SetRecord(saved.record);
        for (size_t part = 0; part < MemoPartCount; ++part) {
            // The mask decides presence, not the bytes: a part that is flagged but empty stays
            // present, and the line below merely skips copying it.
            stored.memo.present.Set(part, (saved.memoParts & (1u << part)) != 0);
            if (part >= saved.parts.size() || saved.parts[part].empty()) continue;
            stored.memo.bytes[part] =
                part == Params ? PackParamBytes(saved.parts[part]) : std::move(saved.parts[part]);
        }
        stored.hasUserData = saved.hasUserData;
        stored.userVersion = saved.userVersion;
        stored.userPlatform = saved.userPlatform;
        stored.userFlags = saved.userFlags;
        stored.userBytes.assign(saved.userBytes.data(),
                                saved.userBytes.data() + saved.userBytes.size());
        stored.userSize = saved.userSize;
        stored.worksheet = saved.view;
        // The counter only rises, so a stamp handed out later lies above each restored one. From
        // 10, elements stamped 7 and 12 leave it at 13.
        nextStamp = std::max(nextStamp, stored.Stamp() + 1);
        // Taken before the move below, after which stored must not be read; type and worksheet
        // therefore come from the slot.
        const API_Guid guid = stored.Guid();
        // A GUID met a second time reuses the first element's slot and its own data is dropped,
        // leaving two order entries for one element. Check rules this out by refusing repeated
        // GUIDs.
        UInt32 slot = restored.elements.SlotOf(guid);
        if (slot == GuidIndex::kNone) slot = restored.elements.Add(guid, std::move(stored));
        restored.order.push_back(
            {guid, slot, restored.elements.At(slot).Type(), restored.elements.At(slot).worksheet});
    }
    restored.layers = std::move(contents.layers);
    restored.nextLayerIndex = contents.nextLayerIndex;
    project = std::move(restored);
    firstStory = contents.firstStory;
    storyLevels = std::move(contents.storyLevels);
    currentStory = contents.currentStory;
    // Selection and undo history describe the project just replaced, so they must not outlive it.
    // The views go back to the floor plan for the same reason: the worksheet that was current may
    // not exist in the new contents.
    selection.clear();
    selectedAt.clear();
    undoSteps.clear();
    undoNames.clear();
    redoSteps.clear();
    frontWindow = APIWind_FloorPlan;
    currentDatabase = APIWind_FloorPlan;
    worksheets = std::move(contents.worksheets);
    sections = std::move(contents.sectionViews);
    currentWorksheet = 0;
}

// Stops at the first broken rule, puts its reason in fault and answers false; on success fault is
// left untouched. Elements are named by their place in the list, counted from 1. The contents are
// never altered.
bool ElementDatabase::Check(const Contents& contents, std::string* fault)
{
    auto refuse = [fault](std::string why) {
        *fault = std::move(why);
        return false;
    };
    // The bool fields of each record, which hold 0 or 1 only.
    struct BoolField {
        Int32 type;
        size_t offset;
    };
    // Objects and lamps share one record member, as do arcs and circles, hence the repeated
    // offsets. A bool field added to a record needs a line here, or its byte goes untested.
    static const BoolField kBools[] = {
        {API_ObjectID, offsetof(API_Element, object.mirrored)},
        {API_LampID, offsetof(API_Element, object.mirrored)},
        {API_MeshID, offsetof(API_Element, mesh.overrideFillPen)},
        {API_MeshID, offsetof(API_Element, mesh.overrideBackgroundPen)},
        {API_MeshID, offsetof(API_Element, mesh.topMaterial.overridden)},
        {API_MeshID, offsetof(API_Element, mesh.sideMaterial.overridden)},
        {API_MeshID, offsetof(API_Element, mesh.bottomMaterial.overridden)},
        {API_ArcID, offsetof(API_Element, arc.wholeCircle)},
        {API_CircleID, offsetof(API_Element, arc.wholeCircle)},
        {API_SplineID, offsetof(API_Element, spline.closed)},
    };
    GuidSet guids;
    guids.Reserve(contents.elements.size());
    for (size_t i = 0; i < contents.elements.size(); ++i) {
        const SavedElement& saved = contents.elements[i];
        const std::string which = "element " + std::to_string(i + 1);
        API_Element record = saved.record;
        if (!HasElementFields(record.header.type))
            return refuse(which + " has an unknown type " + std::to_string(record.header.type));
        for (const BoolField& field : kBools) {
            // Read as a plain byte, since reading a bool that holds anything but 0 or 1 is
            // undefined behaviour.
            unsigned char value = 0;
            std::memcpy(&value, reinterpret_cast<const char*>(&saved.record) + field.offset, 1);
            if (field.type == record.header.type && value > 1)
                return refuse(which + " has a switch that is neither on nor off");
        }
        if (GuidEqual()(record.header.guid, API_Guid{}) || !guids.Insert(record.header.guid))
            return refuse(which + " has no GUID of its own");
        // The first value with a bit beyond the known parts is 1 << MemoPartCount; with 5 parts,
        // 31 would pass and 32 would not.
        if (saved.memoParts >= (1u << MemoPartCount) ||
            (saved.memoParts != 0 && saved.parts.size() != MemoPartCount) ||
            (saved.memoParts == 0 && !saved.parts.empty()))
            return refuse(which + " has unknown memo parts");
        std::array<bool, MemoPartCount> present{};
        std::array<std::vector<char>, MemoPartCount> bytes;
        for (size_t part = 0; part < MemoPartCount; ++part) {
            present[part] = (saved.memoParts & (1u << part)) != 0;
            if (saved.parts.empty()) continue;
            const std::vector<char>& partBytes = saved.parts[part];
            if (!present[part] && !partBytes.empty())
                return refuse(which + " has bytes of a memo part it lacks");
            if (!present[part]) continue;
            // Parameters vary in length and have their own test. Other parts must hold whole
            // items: 40 bytes of 16-byte items leave 8 over and are refused, while an empty part
            // passes.
            const bool fits = part == Params ? ParamBytesValid(partBytes)
                                             : partBytes.size() % kPartItemSize[part] == 0;
            if (!fits) return refuse(which + " has a broken memo part " + std::to_string(part));
            bytes[part] = partBytes;
        }
        // Steps from one record's switch byte to the next; an absent part has no bytes, so the
        // loop does not run.
        for (size_t at = offsetof(API_OverriddenMaterial, overridden);
             at < bytes[EdgeMaterials].size(); at += sizeof(API_OverriddenMaterial))
            if (static_cast<unsigned char>(bytes[EdgeMaterials][at]) > 1)
                return refuse(which + " has an edge material that is neither on nor off");
        if (!MemoFits(record, present, bytes))
            return refuse(which + " has fewer memo entries than its counts");
        // The stated size may exceed the bytes held but not fall short of them: 10 bytes with size
        // 12 pass, with size 8 they do not. Without user data both must be zero.
        if (saved.hasUserData
                ? saved.userBytes.size() > saved.userSize || saved.userSize > kMaxUserDataBytes
                : saved.userSize != 0 || !saved.userBytes.empty())
            return refuse(which + " has broken user data");
    }
    std::set<Int32> layers;
    // Indices are unique and lie below nextLayerIndex, so that number is still free for a new
    // layer: with 4, only 1 to 3 are accepted.
    for (const Layer& layer : contents.layers)
        if (layer.index < 1 || layer.index >= contents.nextLayerIndex ||
            !layers.insert(layer.index).second)
            return refuse("the layer " + std::to_string(layer.index) + " is no layer of its own");
    if (layers.count(1) == 0) return refuse("the project has no layer 1");
    const size_t stories = contents.storyLevels.size();
    // Sums are made in 64 bits, so a huge count cannot wrap. First story -1 with 4 levels covers
    // -1 to 2, and a current story of 3 is refused.
    if (stories == 0 || Int32(contents.firstStory) + Int64(stories) - 1 > INT16_MAX ||
        contents.currentStory < contents.firstStory ||
        Int64(contents.currentStory) >= Int64(contents.firstStory) + Int64(stories))
        return refuse("the stories do not hold the current story");
    for (double level : contents.storyLevels)
        if (!std::isfinite(level)) return refuse("a story has no level");
    // Views are numbered as database GUIDs number them, from 1.
    std::set<Int32> views, sectionViews;
    // Worksheets and section views share one number range, because an element keeps just the
    // number of its view; a worksheet 3 beside a section view 3 would be ambiguous.
    for (const auto* list : {&contents.worksheets, &contents.sectionViews})
        for (const Worksheet& view : *list)
            if (view.index < 1 || view.index > Int32(UINT16_MAX) ||
                !views.insert(view.index).second)
                return refuse("the view " + std::to_string(view.index) + " is no view of its own");
    for (const Worksheet& view : contents.sectionViews) sectionViews.insert(view.index);
    // A second pass over the elements, as their view numbers can be judged only once the view
    // lists are known to be sound.
    for (size_t i = 0; i < contents.elements.size(); ++i) {
        const SavedElement& saved = contents.elements[i];
        const std::string which = "element " + std::to_string(i + 1);
        // View 0 means the element stands in none of the listed views.
        if (saved.view != 0 && views.count(saved.view) == 0)
            return refuse(which + " stands in a view the project lacks");
        // Looked up among the section views alone; a worksheet with the same number does not
        // satisfy a marker.
        if (saved.record.header.type == API_CutPlaneID &&
            sectionViews.count(Int32(saved.record.viewMarker.databaseGuid.mid)) == 0)
            return refuse(which + " marks a section view the project lacks");
    }
    return true;
}

}  // namespace sim
