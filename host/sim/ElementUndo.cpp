// The undo steps of the host's project: what a command changed, kept as it
// was before, and put back by an undo or a redo.
#include <algorithm>

#include "ElementDatabase.h"
#include "ElementFields.h"
#include "HostSim.h"
#include "SimText.h"

namespace sim {

// The index keeps positions in entries, and the lambda turns a position back into the GUID to
// compare.
bool ElementDatabase::BeforeStates::Holds(const API_Guid& guid) const
{
    return index.Find(guid, [this](UInt32 at) -> const API_Guid& { return entries[at].guid; }) !=
           GuidIndex::kNone;
}

void ElementDatabase::BeforeStates::Add(const API_Guid& guid, std::optional<StoredElement> element)
{
    // The size before the push is the position the new entry will have, so this line must stay
    // ahead of push_back. An entry without an element records that the store held none under guid.
    index.Insert(guid, UInt32(entries.size()));
    entries.push_back({guid, std::move(element)});
}

// Runs body as one undo step: a failing result is rolled back by RestoreStep, a success goes to
// KeepStep if something changed. The refusals return before OpenStep, so a nested call leaves the
// outer command's running step and name as they are.
GSErrCode ElementDatabase::UndoableCommand(const GS::UniString* name, GSErrCode (*body)(void*),
                                           void* context)
{
    const std::string commandText = name != nullptr ? name->ToUtf8() : std::string();
    const std::string line = "HostUndoableCommand \"" + commandText + "\"";
    if (GSErrCode err = host.Failures().Check("HostUndoableCommand")) return Log(line, err);
    if (body == nullptr) return Log(line, APIERR_BADPARS);
    if (inCommand) {
        host.Log().Add(line + ": refused inside \"" + commandName + "\"");
        return APIERR_NESTEDCOMMAND;
    }
    host.Log().Add(line + ": begin");
    OpenStep(commandText);
    const GSErrCode result = body(context);
    inCommand = false;
    commandName.clear();
    if (result != NoError) {
        // Filled in before the rollback, because RestoreStep reads it. For a step that is kept,
        // KeepStep does the same.
        running.partIndexes = host.Libs().PartsIndexedAfter(running.partsBefore);
        RestoreStep(running);
        running = UndoStep{};
        PruneSelection();
        host.Log().Add(line + ": rolled back, " + ResultText(result));
        return result;
    }
    // As a host does: a command that changed nothing leaves no step to undo.
    if (RunningStepChanged())
        KeepStep();
    else
        running = UndoStep{};
    return Log(line, NoError);
}

// A touched element counts as a change even if its values end up as they were, since before is
// then not empty.
bool ElementDatabase::RunningStepChanged() const
{
    const bool sameOrder = running.orderKept == project.order.size() && running.orderIn.empty();
    const auto sameLayer = [](const Layer& a, const Layer& b) {
        return a.index == b.index && a.name == b.name && a.flags == b.flags;
    };
    // With both ends given, std::equal is also false for lists of different lengths, so an added
    // or removed layer shows.
    const bool sameLayers = std::equal(running.layers.begin(), running.layers.end(),
                                       project.layers.begin(), project.layers.end(), sameLayer);
    // An element made and deleted again within the command leaves no trace.
    bool madeKept = false;
    for (const API_Guid& guid : running.Made())
        if (project.elements.Find(guid) != nullptr) {
            madeKept = true;
            break;
        }
    return !running.before.Empty() || madeKept || !sameOrder || !sameLayers ||
           running.nextLayerIndex != project.nextLayerIndex || !running.parts.empty();
}

// The serial moves on so that Touch can tell the elements made in this command, whose madeIn
// equals it, from older ones.
void ElementDatabase::OpenStep(const std::string& name)
{
    running = StepFromNow(name);
    ++commandSerial;
    inCommand = true;
    commandName = name;
}

// The undo names run parallel to the undo steps, so a push or pop on one needs the same on the
// other. The name is copied before the step is moved from. Redo steps are dropped because their
// positions refer to an order that this command may have changed.
void ElementDatabase::KeepStep()
{
    running.partIndexes = host.Libs().PartsIndexedAfter(running.partsBefore);
    undoNames.push_back(running.name);
    undoSteps.push_back(std::move(running));
    running = UndoStep{};
    redoSteps.clear();
}

// Body has no result to fail with, so there is no rollback here. False means the command was
// refused inside another one; a command that changed nothing still gives true.
bool ElementDatabase::UserCommand(const std::string& name, const std::function<void()>& body)
{
    if (inCommand) {
        host.Log().Add("User " + name + ": refused inside \"" + commandName + "\"");
        return false;
    }
    host.Log().Add("User " + name + ": begin");
    OpenStep(name);
    body();
    inCommand = false;
    commandName.clear();
    const bool changed = RunningStepChanged();
    if (changed)
        KeepStep();
    else
        running = UndoStep{};
    host.Log().Add("User " + name + (changed ? ": done" : ": changed nothing"));
    return true;
}

bool ElementDatabase::UndoLastStep(std::vector<API_Guid>* restored)
{
    if (undoSteps.empty() || inCommand) return false;
    // Inverse has to come first: it copies the present state, which RestoreStep overwrites, and
    // RestoreStep moves the elements and layers out of the step it is given.
    UndoStep redo = Inverse(undoSteps.back());
    RestoreStep(undoSteps.back());
    // Taken over after the restore, which may have cleared the list.
    redo.partIndexes = std::move(undoSteps.back().partIndexes);
    host.Log().Add("Undo \"" + undoSteps.back().name + "\"");
    undoSteps.pop_back();
    undoNames.pop_back();
    // The inverse names every element the step touched.
    if (restored != nullptr) HeldElementsOf(redo, restored);
    redoSteps.push_back(std::move(redo));
    PruneSelection();
    return true;
}

bool ElementDatabase::RedoLastStep(std::vector<API_Guid>* restored)
{
    if (redoSteps.empty() || inCommand) return false;
    UndoStep undo = Inverse(redoSteps.back());
    RestoreStep(redoSteps.back());
    undo.partIndexes = std::move(redoSteps.back().partIndexes);
    host.Log().Add("Redo \"" + redoSteps.back().name + "\"");
    redoSteps.pop_back();
    if (restored != nullptr) HeldElementsOf(undo, restored);
    // Pushed by hand and not through KeepStep, which would drop the redo steps still waiting.
    undoNames.push_back(undo.name);
    undoSteps.push_back(std::move(undo));
    PruneSelection();
    return true;
}

// Asks the store as it is after the restore, so elements the undo or redo took out are left out.
// An inverse step carries the GUIDs of made elements in before, where the first loop finds them.
void ElementDatabase::HeldElementsOf(const UndoStep& step, std::vector<API_Guid>* guids) const
{
    guids->clear();
    for (const BeforeStates::Entry& entry : step.before)
        if (project.elements.Find(entry.guid) != nullptr) guids->push_back(entry.guid);
    for (const API_Guid& guid : step.Made())
        if (project.elements.Find(guid) != nullptr) guids->push_back(guid);
}

// The kept length starts as the whole order, so entries appended from here on lie past it and a
// restore cuts them off.
ElementDatabase::UndoStep ElementDatabase::StepFromNow(const std::string& name) const
{
    UndoStep step;
    step.name = name;
    step.orderKept = project.order.size();
    step.layers = project.layers;
    step.nextLayerIndex = project.nextLayerIndex;
    step.partsBefore = host.Libs().PartIndexCount();
    return step;
}

std::vector<std::string> ElementDatabase::RedoStepNames() const
{
    std::vector<std::string> names;
    for (const UndoStep& step : redoSteps) names.push_back(step.name);
    return names;
}

// Builds the step that leads from the state step will restore back to the present one. Take a
// present order A, C, D and a step with orderKept 2 that puts B in at 1, which restores A, B, C.
// The inverse gets orderKept 3, takes out position 1 and puts D in at 2, which gives A, C, D
// again.
ElementDatabase::UndoStep ElementDatabase::Inverse(const UndoStep& step)
{
    UndoStep inverse = StepFromNow(step.name);
    // The entries the step takes out go back where they are now, those it
    // cuts off last; those it puts in come out again, the last ones by a cut.
    const size_t kept = std::min(step.orderKept, project.order.size());
    for (const size_t at : step.orderOut)
        if (at < kept) inverse.orderIn.push_back({at, project.order[at].guid});
    // This is the length of the restored order, so it is worked out while orderIn holds just the
    // entries taken from the kept part; those cut off are added after it.
    inverse.orderKept = kept - inverse.orderIn.size() + step.orderIn.size();
    for (size_t at = kept; at < project.order.size(); ++at)
        inverse.orderIn.push_back({at, project.order[at].guid});
    for (const OrderEntry& entry : step.orderIn) inverse.orderOut.push_back(entry.at);
    // Positions at the very end become a shorter cut: with orderKept 2 and position 1 to take out,
    // orderKept drops to 1 and nothing is left to take out.
    while (!inverse.orderOut.empty() && inverse.orderOut.back() + 1 == inverse.orderKept) {
        inverse.orderOut.pop_back();
        --inverse.orderKept;
    }
    // A GUID with no element now gets an empty entry, which makes the later restore erase it.
    auto keep = [&](const API_Guid& guid) {
        const StoredElement* now = Find(guid);
        inverse.before.Add(guid,
                           now != nullptr ? std::optional<StoredElement>(*now) : std::nullopt);
    };
    for (const BeforeStates::Entry& entry : step.before) keep(entry.guid);
    for (const API_Guid& guid : step.Made()) keep(guid);
    for (const SectionService::PartState& part : step.parts)
        inverse.parts.push_back(host.Sections().StateOf(part.path));
    // Its part indexes are those the restore of step leaves in it.
    inverse.partIndexesHeld = !step.partIndexesHeld;
    return inverse;
}

// Must be called before the element changes, as it copies the element as it stands. The first copy
// in a command is the one kept, so an element changed twice goes back to its state before the
// first change.
void ElementDatabase::Touch(const API_Guid& guid)
{
    if (!inCommand || running.before.Holds(guid)) return;
    const StoredElement* stored = Find(guid);
    if (stored != nullptr && stored->madeIn == commandSerial) return;  // undo removes it
    running.before.Add(guid,
                       stored != nullptr ? std::optional<StoredElement>(*stored) : std::nullopt);
}

// Must also come before the change. The first state kept for a path stays, and paths that differ
// in letter case alone count as one part.
void ElementDatabase::KeepPartForUndo(const std::string& path)
{
    if (!inCommand) return;
    for (const SectionService::PartState& part : running.parts)
        if (EqualNoCase(part.path, path)) return;
    running.parts.push_back(host.Sections().StateOf(path));
}

void ElementDatabase::AddStored(const API_Guid& guid, StoredElement&& element)
{
    element.madeIn = inCommand ? commandSerial : 0;
    if (inCommand) {
        // The list is made with the first element added, so a command that adds none carries no
        // list.
        if (!running.made) running.made = std::make_shared<GuidList>();
        running.made->Add(guid, CounterOf(guid));
    }
    const UInt32 slot = project.elements.Add(guid, std::move(element));
    project.order.push_back(PlacedAt(guid, slot));
    // These lists hold positions in the order. A type without a list gets none here, since one
    // begun now would miss the elements added earlier.
    if (const auto known = project.byType.find(project.order.back().type);
        known != project.byType.end())
        known->second.push_back(UInt32(project.order.size() - 1));
}

// Cuts the order to orderKept, takes out the orderOut positions, then puts in the orderIn entries.
// The first list counts positions before the taking out, the second positions in the finished
// order, and both must ascend.
void ElementDatabase::RestoreOrder(UndoStep& step)
{
    std::vector<Placed>& order = project.order;
    order.resize(std::min(step.orderKept, order.size()));
    size_t kept = order.size();
    if (!step.orderOut.empty() && step.orderOut.front() < kept) {
        // With A to E and positions 1 and 3 to take out, C moves to 1 and E to 2, and the length
        // becomes 3.
        size_t out = 0, to = step.orderOut.front();
        for (size_t at = to; at < kept; ++at) {
            if (out < step.orderOut.size() && step.orderOut[out] == at) {
                ++out;
                continue;
            }
            order[to++] = order[at];
        }
        order.resize(kept = to);
    }
    // From the back, each entry of the order moves up by the entries put in
    // before it; an entry past the end follows the rest.
    const std::vector<OrderEntry>& in = step.orderIn;
    order.resize(kept + in.size());
    size_t from = kept, put = in.size();
    // For A, C with B to go in at 1, C moves from 1 to 2, B lands at 1, and the loop stops with A
    // untouched. Going backwards keeps an entry from being overwritten before it has moved.
    for (size_t at = order.size(); put > 0 && at-- > 0;) {
        // An entry put in has no slot yet; RestoreStep looks it up by GUID afterwards.
        if (in[put - 1].at >= at || from == 0)
            order[at] = {in[--put].guid, GuidIndex::kNone, 0, 0};
        else
            order[at] = order[--from];
    }
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<size_t>().swap(step.orderOut);
    std::vector<OrderEntry>().swap(step.orderIn);
}

// Uses the step up: elements and layers are moved out of it and its order lists emptied, so a
// caller that wants the way back takes the Inverse beforehand.
void ElementDatabase::RestoreStep(UndoStep& step)
{
    ++restorations;
    // Indexes go back before the embedded parts, whose files find theirs.
    std::map<Int32, Int32> moved;
    if (!step.partIndexesHeld) moved = host.Libs().GiveIndexesBack(step.partIndexes);
    // Made elements go before the old states come back. A GUID deleted and then made again in one
    // command can be in both lists, and erasing it second would lose the state just restored.
    for (const API_Guid& guid : step.Made()) project.elements.Erase(guid);
    for (BeforeStates::Entry& entry : step.before) {
        if (entry.element) {
            API_Element record = entry.element->Record();
            // The pointer leads into the local copy of the record, so a changed index has to be
            // written back with SetRecord.
            if (Int32* index = PartIndexOf(record, record.header.type))
                if (const auto found = moved.find(*index); found != moved.end()) {
                    *index = found->second;
                    entry.element->SetRecord(record);
                }
            project.elements.Put(entry.guid, std::move(*entry.element));
        } else
            project.elements.Erase(entry.guid);
    }
    RestoreOrder(step);
    // The lists hold positions in the order, which may have shifted.
    project.byType.clear();
    // Each entry finds its element's slot anew, as an element the step
    // brings back has a new one.
    std::erase_if(project.order, [this](Placed& placed) {
        // A freed slot may hold another element by now, so the GUID is checked and not just the
        // number. An entry whose GUID the store no longer holds leaves the order.
        if (placed.slot == GuidIndex::kNone || !project.elements.Holds(placed.slot, placed.guid)) {
            const UInt32 slot = project.elements.SlotOf(placed.guid);
            if (slot == GuidIndex::kNone) return true;
            placed = PlacedAt(placed.guid, slot);
        }
        return false;
    });
    project.layers = std::move(step.layers);
    project.nextLayerIndex = step.nextLayerIndex;
    for (SectionService::PartState& part : step.parts) host.Sections().PutBack(part);
    // Indexes that a later lookup's index lies above stay, and the step
    // that redoes this one has none to give back.
    if (step.partIndexesHeld && !host.Libs().ForgetLastIndexed(step.partIndexes))
        step.partIndexes.clear();
}

}  // namespace sim
