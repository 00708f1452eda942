// The simulated host's project: elements in creation order with their memos
// and user data, layers, stories, the selection, the front window and the
// current database, and the undo steps of undoable commands.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ElementStore.h"
#include "GuidIndex.h"
#include "HostElementTable.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimSections.h"

namespace sim {

class HostSim;

// GUIDs in the order they came. Those the database gave one after another
// from its counter are kept as runs of the counter and made again when
// read: a survey's two million elements would take 32 MB of fresh memory.
class GuidList {
public:
    // For a GUID that no counter gave.
    static constexpr UInt64 kNoCounter = ~UInt64(0);
    // counter: what the database's counter was when it gave guid.
    void Add(const API_Guid& guid, UInt64 counter);
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    API_Guid operator[](size_t i) const;

    class Iterator {
    public:
        Iterator(const GuidList& list, size_t at) : list(&list), at(at) {}
        API_Guid operator*() const { return (*list)[at]; }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }

    private:
        const GuidList* list;
        size_t at;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, count}; }

private:
    // From the counter first on in steps of two, or the given GUIDs from
    // first on.
    struct Run {
        UInt64 first;
        size_t length;
        size_t start;  // in the list
        bool counted;
    };
    std::vector<Run> runs;
    std::vector<API_Guid> given;
    size_t count = 0;
    mutable size_t cursor = 0;  // the run read last
};

// GUIDs in order, as runs of lists that hold them already and that the
// runs share: what the add-on made, which the undo steps list too. Read in
// turn, an entry costs no search.
class GuidRuns {
public:
    using List = std::shared_ptr<GuidList>;
    // Adds (*list)[at]; it extends the last run when it follows it there.
    void Add(const List& list, size_t at);
    // Takes out guid when it is the last one added.
    void DropLast(const API_Guid& guid);
    size_t Size() const { return size; }
    bool Empty() const { return size == 0; }
    API_Guid operator[](size_t i) const;

private:
    struct Run {
        List list;
        size_t from, to;  // in the list
        size_t start;     // in the runs
    };
    std::vector<Run> runs;
    size_t size = 0;
    mutable size_t cursor = 0;  // the run read last
};

class ElementDatabase {
public:
    explicit ElementDatabase(HostSim& host);

    // The sub-table that forwards to the current host's database.
    static const HostElementTable& Table();

    // Operations behind the table (see APIOperations.h).
    GSErrCode GetElement(API_Element* element);
    GSErrCode GetElementMemo(const API_Guid* guid, API_ElementMemo* memo, UInt64 mask);
    GSErrCode DisposeElementMemo(API_ElementMemo* memo);
    GSErrCode GetElementDefaults(API_Element* element, API_ElementMemo* memo);
    GSErrCode ChangeElementDefaults(API_Element* element, const API_ElementMemo* memo,
                                    const API_Element* mask);
    GSErrCode CreateElement(API_Element* element, const API_ElementMemo* memo);
    GSErrCode ChangeElement(API_Element* element, const API_Element* mask,
                            const API_ElementMemo* memo, UInt64 memoMask);
    GSErrCode ChangeElementParameters(const API_Guid* guids, UInt32 count,
                                      const API_Element* values, const API_ElementMemo* memo,
                                      const API_Element* mask);
    GSErrCode DeleteElements(const API_Guid* guids, UInt32 count);
    GSErrCode GetElementList(Int32 type, GS::Array<API_Guid>* guids);
    GSErrCode GetElementListIn(Int32 type, const API_Box3D* box, GS::Array<API_Guid>* guids);
    // The element's place from 1 in the list GetElementList(type) gives now,
    // found without making the list; 0 when it is not in it.
    size_t PlaceInList(Int32 type, const API_Guid& guid) const;
    bool FilterElement(const API_Guid* guid, UInt32 flags);
    GSErrCode GetUserData(const API_Elem_Head* head, API_ElementUserData* userData);
    GSErrCode SetUserData(const API_Elem_Head* head, const API_ElementUserData* userData);
    GSErrCode ClearUserData(const API_Elem_Head* head);
    GSErrCode GetSelection(API_SelectionInfo* info, GS::Array<API_Neig>* neigs, bool onlyEditable);
    GSErrCode SelectElements(const API_Neig* neigs, UInt32 count, bool add);
    GSErrCode DeselectAll();
    GSErrCode UndoableCommand(const GS::UniString* name, GSErrCode (*body)(void*), void* context);
    GSErrCode GetAttribute(API_Attribute* attribute);
    GSErrCode GetAttributeCount(Int32 typeID, Int32* count);
    GSErrCode CreateAttribute(API_Attribute* attribute);
    GSErrCode ModifyAttribute(API_Attribute* attribute);
    GSErrCode Database(UInt32 code, void* par1, void* par2);
    GSErrCode Environment(UInt32 code, void* par1, void* par2);
    GSErrCode Automate(UInt32 code, void* par1, void* par2);
    GSErrCode AttachElementObserver(const API_Guid* guid, UInt32 flags);
    // HostElementTool 'GRUP': the listed elements become one new group; none
    // changes when one is missing or cannot be edited.
    GSErrCode GroupElements(const API_Guid* guids, UInt32 count);

    // What the user does and what tests set up or look at.
    // Copies an element as the user's copy does: new GUID, same memo and
    // user data, appended to the creation order.
    GSErrCode CopyElement(const API_Guid& source, API_Guid* copy);
    // The plan geometry of an element's memo that an edit moves; a part the
    // element lacks is null.
    struct PlanParts {
        std::vector<API_Coord>* coords = nullptr;
        size_t firstCoord = 1;  // polygons leave entry 0 unused, splines not
        std::vector<API_PolyArc>* arcs = nullptr;
        std::vector<API_SplineDir>* splineDirs = nullptr;
        std::vector<API_MeshLevelCoord>* levelCoords = nullptr;  // a mesh's inner points
    };
    // Edits an element as the user does: the function gets its record and
    // its plan geometry. False when the element is missing or on a hidden or
    // locked layer.
    bool EditStored(const API_Guid& guid,
                    const std::function<void(API_Element&, const PlanParts&)>& edit);
    // The same edit on a copy of the element's record and plan geometry, to
    // see where it would take them; the element stays as it is. False when
    // the element is missing.
    bool EditCopy(const API_Guid& guid,
                  const std::function<void(API_Element&, const PlanParts&)>& edit) const;
    // HostDeleteAttributes: layers only, never layer 1; the elements on a
    // deleted layer go with it.
    GSErrCode DeleteAttributes(Int32 typeID, const Int32* indices, UInt32 count);
    // Sets a layer's flags as the user does in the layer settings.
    bool SetLayerFlags(Int32 index, Int32 flags);
    // Adds a font as the next font index; the host's font list is fixed
    // while a project is open, so fonts are not part of undo.
    Int32 AddFont(const std::string& name, Int32 charCode, Int32 flags = 0);
    // Decimals of lengths in the working-unit preferences ('GPRF').
    Int16 lengthDecimals = 2;
    // The tool defaults of element.header.type and .variation from now on
    // (header fields other than type, variation and layer are set by the
    // host; layer 0 stands for layer 1). A variation without defaults of its
    // own takes those of variation 0.
    void SetElementDefaults(const API_Element& element);
    // What the host's own settings dialogs see and change, without journal
    // lines or failures: the tool defaults of (type, variation) with their
    // parameters. False for a type without a tool.
    bool ToolDefaultsOf(Int32 type, Int32 variation, API_Element* record,
                        std::vector<PartParam>* params);
    void SetToolDefaults(const API_Element& record, const std::vector<PartParam>& params);
    // The selection as the host keeps it.
    const std::vector<API_Neig>& Selected() const { return selection; }
    // Stories firstIndex, firstIndex + 1, ... with these levels; the first
    // becomes current.
    void SetStories(Int16 firstIndex, const std::vector<double>& levels);
    // The stamp the next creation or change receives; counts up from there.
    void SetNextStamp(UInt64 stamp) { nextStamp = stamp; }
    // Undoes the last undo step, which the redo list then holds; false when
    // there is none. Redo does it again. A new step empties the redo list.
    // restored, when given, receives the elements the step put back or
    // changed that the project holds afterwards.
    bool UndoLastStep(std::vector<API_Guid>* restored = nullptr);
    bool RedoLastStep(std::vector<API_Guid>* restored = nullptr);
    // Counts the undo steps restored: only they bring a deleted element back.
    UInt64 Restorations() const { return restorations; }
    const std::vector<std::string>& UndoStepNames() const { return undoNames; }
    std::vector<std::string> RedoStepNames() const;
    // Runs what the user does as one undo step named name, with everything
    // the add-on does in the notifications it sends; a step that changed
    // nothing is not kept. False, with nothing run, inside another command.
    bool UserCommand(const std::string& name, const std::function<void()>& body);
    // Before a part file of the embedded library (at path) is written or
    // removed: the running command's step keeps the part as it was, once.
    void KeepPartForUndo(const std::string& path);
    // The elements the add-on created (HostCreateElement) since the last
    // call, in creation order, some perhaps deleted since; the host reports
    // those that still exist once the add-on's call returns.
    GuidRuns TakeAddonCreationRuns();
    // Those of them that still exist.
    std::vector<API_Guid> TakeAddonCreations();
    size_t ElementCount() const { return project.order.size(); }
    bool HasUserData(const API_Guid& guid) const;
    // The element's user data bytes up to the last non-zero one; false when
    // it has none.
    bool StoredUserData(const API_Guid& guid, std::string* bytes) const;
    // Whether the element exists and its layer lets the user edit it.
    bool IsEditable(const API_Guid& guid);
    bool IsObserved(const API_Guid& guid) const { return project.elements.IsObserved(guid); }
    Int32 FrontWindow() const { return frontWindow; }
    // What the front window shows, for 'GZOM': the host program's view.
    void SetZoomSource(std::function<bool(API_Box3D&)> source) { zoomSource = std::move(source); }
    Int32 CurrentDatabase() const { return currentDatabase; }
    // Independent worksheets: a database each, with a reference id and a
    // name; not part of undo.
    struct Worksheet {
        Int32 index;
        std::u16string ref;
        std::u16string name;
    };
    // A new independent worksheet; its index.
    Int32 AddWorksheet(const std::u16string& ref, const std::u16string& name);
    const std::vector<Worksheet>& Worksheets() const { return worksheets; }
    // The worksheet that holds the element, 0 for the floor plan.
    Int32 WorksheetOf(const API_Guid& guid) const;
    // Section views: the database of each section marker of the floor plan,
    // numbered with the worksheets; not part of undo.
    const std::vector<Worksheet>& SectionViews() const { return sections; }
    // The user draws a section line on the floor plan: a section marker
    // (API_CutPlaneID) and its empty section view. False when the floor
    // plan is not the current database.
    bool AddSectionMarker(const API_Coord& begin, const API_Coord& end);
    // Read access for the host's other areas (the 3D model): the stored
    // record (a copy: points and lines are kept packed) and memo part of an
    // element (none when either is missing; the parameters are packed, see
    // UnpackParamHandle), and a story's level.
    std::optional<API_Element> StoredRecord(const API_Guid& guid) const;
    const std::vector<char>* StoredPart(const API_Guid& guid, int part) const;
    // A stored memo part read as items of T; none when it is missing.
    template <class T>
    std::vector<T> StoredItems(const API_Guid& guid, int part) const
    {
        std::vector<T> items;
        if (const std::vector<char>* bytes = StoredPart(guid, part)) {
            items.resize(bytes->size() / sizeof(T));
            if (!items.empty()) std::memcpy(items.data(), bytes->data(), items.size() * sizeof(T));
        }
        return items;
    }
    bool StoryLevel(Int32 story, double* level) const;

    struct Layer {
        Int32 index;
        std::string name;
        Int32 flags;
    };

    // The project's contents as a project file keeps them: the elements in
    // creation order with their memo parts, user data and views, the layers,
    // the stories, the worksheets and the section views.
    struct SavedElement {
        API_Element record{};
        // The worksheet or section view that holds it by index, 0 for the
        // floor plan.
        Int32 view = 0;
        UInt32 memoParts = 0;                  // bit k: memo part k is present
        std::vector<std::vector<char>> parts;  // MemoPartCount entries, or none
        bool hasUserData = false;
        Int32 userVersion = 0;
        UInt16 userPlatform = 0;
        UInt32 userFlags = 0;
        std::vector<char> userBytes;  // up to the last non-zero byte
        UInt64 userSize = 0;
    };
    struct Contents {
        std::vector<SavedElement> elements;
        std::vector<Layer> layers{{1, "Base layer", 0}};
        Int32 nextLayerIndex = 2;
        Int16 firstStory = 0;
        std::vector<double> storyLevels{0.0};
        Int16 currentStory = 0;
        std::vector<Worksheet> worksheets;
        std::vector<Worksheet> sectionViews;
    };
    Contents Saved() const;
    // The section views of contents that kept none: one of each section
    // marker, empty, as a file that knew no views brings them back.
    static void AddMarkerViews(Contents* contents);
    // Replaces the project by the contents, which Check accepted; the
    // selection, the undo and redo steps and the observers go, and the floor plan is
    // in front. Contents{} is an empty project.
    void Restore(Contents contents);
    // Whether contents from outside make a project the host could have
    // made: known element types with memos that hold what their counts
    // promise, unique GUIDs, layer 1 among unique layers, the current story
    // among the stories, each element on the floor plan or in a view the
    // project has, views of unique indexes, each section marker's view
    // among them. Else false with the reason.
    static bool Check(const Contents& contents, std::string* fault);

    using MemoPart = MemoParts::Part;
    using enum MemoParts::Part;

private:
    struct GuidHash {
        size_t operator()(const API_Guid& guid) const;
    };
    struct GuidEqual {
        bool operator()(const API_Guid& a, const API_Guid& b) const;
    };

    struct Font {
        std::string name;
        Int32 charCode;
        Int32 flags;
    };

    // An element in the creation order with its slot, and what lists of
    // elements ask of it (neither changes while it exists).
    struct Placed {
        API_Guid guid;
        UInt32 slot;
        Int32 type;
        Int32 worksheet;
    };
    Placed PlacedAt(const API_Guid& guid, UInt32 slot) const;
    // The order's positions of a type's entries, found if not known.
    const std::vector<UInt32>& PositionsOf(Int32 type);
    // Whether GetElementList(type) lists the entry while sheet is active.
    static bool Lists(const Placed& placed, Int32 type, Int32 sheet)
    {
        return placed.worksheet == sheet && (type == API_ZombieElemID || placed.type == type);
    }
    // count when the GUIDs are those of the order's last count entries, each
    // once; else 0.
    size_t TailOf(const API_Guid* guids, UInt32 count) const;

    // The elements and layers.
    struct Project {
        std::vector<Placed> order;
        // Per element type listed since the order last changed other than
        // by making elements or dropping them, the positions of its entries
        // in the order, ascending, so that listing one type (the terrain
        // among a million survey points) reads its own entries alone.
        std::unordered_map<Int32, std::vector<UInt32>> byType;
        ElementStore elements;
        std::vector<Layer> layers;
        Int32 nextLayerIndex = 1;
    };

    // Each element a command changed as it was before its first change
    // (none: the command made it), in the order of the first changes.
    class BeforeStates {
    public:
        struct Entry {
            API_Guid guid;
            std::optional<StoredElement> element;
        };
        bool Holds(const API_Guid& guid) const;
        void Add(const API_Guid& guid, std::optional<StoredElement> element);
        bool Empty() const { return entries.empty(); }
        std::vector<Entry>::iterator begin() { return entries.begin(); }
        std::vector<Entry>::iterator end() { return entries.end(); }
        std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
        std::vector<Entry>::const_iterator end() const { return entries.end(); }

    private:
        std::vector<Entry> entries;
        GuidIndex index;
    };

    // An entry an undo step puts back into the order, at its position in
    // the order the step restores.
    struct OrderEntry {
        size_t at;
        API_Guid guid;
    };
    // What an undo step restores: the elements the command changed as they
    // were before, the creation order, the layers, the parts of the
    // embedded library the command wrote and the part indexes its lookups
    // gave. Copying the whole project, or even its order, would cost each
    // command the size of the project: the step keeps what changed. The
    // order it restores is the first orderKept entries of the order it is
    // restored on (a command adds at the end), without those at the
    // positions orderOut, with the entries of orderIn put in; both ascend.
    struct UndoStep {
        std::string name;
        BeforeStates before;
        // Shared with the add-on's creations not reported yet.
        GuidRuns::List made;
        const GuidList& Made() const
        {
            static const GuidList none;
            return made ? *made : none;
        }
        size_t orderKept = 0;
        std::vector<size_t> orderOut;
        std::vector<OrderEntry> orderIn;
        std::vector<Layer> layers;
        Int32 nextLayerIndex = 1;
        std::vector<SectionService::PartState> parts;
        // The part indexes the command gave: an undo step takes them back
        // (held), the step that redoes it gives them back. partsBefore is
        // the count the running command began with.
        Int32 partsBefore = 0;
        Libraries::PartEntries partIndexes;
        bool partIndexesHeld = true;
    };
    // The step's start: the project's order and layers, nothing changed yet.
    UndoStep StepFromNow(const std::string& name) const;
    // Takes the entries of the elements that left these slots out of the
    // order; the running command's step keeps those it had at its start,
    // with their positions then.
    void DropFromOrder(const std::vector<UInt32>& slots);
    // Puts the order the step restores in place of the project's.
    void RestoreOrder(UndoStep& step);
    // Keeps the element's state for the running command's undo step, once.
    void Touch(const API_Guid& guid);
    // Adds a new element, for the running command's undo step as one it made.
    void AddStored(const API_Guid& guid, StoredElement&& element);
    void RestoreStep(UndoStep& step);
    // The step that takes the project back to how it is now from after step.
    UndoStep Inverse(const UndoStep& step);
    // The elements of the step the project holds now, for the notices.
    void HeldElementsOf(const UndoStep& step, std::vector<API_Guid>* guids) const;
    // Starts the running command's step; KeepStep makes it the last undo step.
    void OpenStep(const std::string& name);
    void KeepStep();
    // Whether the step being recorded changed the project.
    bool RunningStepChanged() const;

    GSErrCode Log(std::string_view line, GSErrCode code);
    // The line "head GUID" in a buffer reused by the calls that make an
    // element or write its data, once per element.
    std::string_view GuidLine(std::string_view head, const API_Guid& guid,
                              std::string_view tail = {});
    StoredElement* Find(const API_Guid& guid);
    Layer* FindLayer(Int32 index);
    Layer* FindLayerByName(const char* name);
    GSErrCode GetFont(API_Attribute* attribute);
    bool StoryExists(Int32 index) const;
    API_Guid NewGuid();
    // The counter that gave guid when NewGuid gave it last, else none.
    UInt64 CounterOf(const API_Guid& guid) const
    {
        return GuidIndex::Same(guid, newGuid) ? newGuidCounter : GuidList::kNoCounter;
    }
    // Whether the element's layer lets it be changed or deleted.
    GSErrCode CheckEditable(const StoredElement& element);
    void PruneSelection();

    HostSim& host;
    Project project;
    std::vector<API_Neig> selection;
    std::vector<UndoStep> undoSteps;
    std::vector<UndoStep> redoSteps;
    GuidRuns addonCreations;
    GuidRuns::List madeOutside;  // by the add-on outside a command, not reported yet
    UndoStep running;            // the running command's step
    UInt64 commandSerial = 0;
    // Where each selected element is in the selection.
    std::unordered_map<API_Guid, size_t, GuidHash, GuidEqual> selectedAt;
    std::vector<std::string> undoNames;
    bool inCommand = false;
    std::string commandName;
    std::string lineBuffer;
    UInt64 nextStamp = 1;
    UInt64 restorations = 0;
    UInt64 guidCounter = 0;
    // The GUID NewGuid gave last and the counter it came from.
    API_Guid newGuid{};
    UInt64 newGuidCounter = GuidList::kNoCounter;
    Int32 frontWindow = APIWind_FloorPlan;
    std::function<bool(API_Box3D&)> zoomSource;
    Int32 currentDatabase = APIWind_FloorPlan;
    std::vector<Worksheet> worksheets;
    std::vector<Worksheet> sections;
    // While a worksheet's or a section view's database is current; -1 for a
    // section window without a view.
    Int32 currentWorksheet = 0;
    Int32 ActiveWorksheet() const
    {
        return currentDatabase == APIWind_Worksheet || currentDatabase == APIWind_Section
                   ? currentWorksheet
                   : 0;
    }
    Int32 NextDatabaseIndex() const;
    // The section view a database record names, by index or GUID.
    const Worksheet* FindSection(const API_DatabaseInfo& info) const;
    // Makes the database of type current for the record; false for a
    // worksheet or section view that does not exist.
    bool SelectDatabase(const API_DatabaseInfo& info);
    Worksheet* FindWorksheet(const API_DatabaseInfo& info);
    void FillWorksheetInfo(const Worksheet& sheet, API_DatabaseInfo& info) const;
    Int16 firstStory = 0;
    std::vector<double> storyLevels{0.0};
    Int16 currentStory = 0;
    std::vector<Font> fonts;  // index i + 1
    struct ToolDefaults {
        API_Element record;
        StoredMemo memo;  // parameters only
    };
    const ToolDefaults* FindDefaults(Int32 type, Int32 variation) const;
    std::map<std::pair<Int32, Int32>, ToolDefaults> toolDefaults;
};

}  // namespace sim
