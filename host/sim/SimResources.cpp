/*
 * Looks up a module's strings, dialogs and images, with a layer of edits over the strings. An edit
 * to an entry decides first, then a removed list hides the module's own, and only then are the
 * module's tables searched. The table functions at the end pass string lookups to the current
 * host, while image lookups need only the module.
 */
#include "SimResources.h"

#include <algorithm>

#include "HostSim.h"

namespace sim {

void Resources::RemoveList(Int32 list)
{
    removedLists.insert(list);
    // Drops earlier edits to the list as well; entries set after this call are found again, which
    // SetList relies on.
    std::erase_if(entryEdits, [list](const auto& edit) { return edit.first.first == list; });
}

void Resources::RemoveEntry(Int32 list, Int32 entry)
{
    entryEdits[{list, entry}] = std::nullopt;
}

void Resources::SetEntry(Int32 list, Int32 entry, std::string utf8)
{
    entryEdits[{list, entry}] = std::move(utf8);
}

void Resources::SetList(Int32 list, const std::map<Int32, std::string>& entries)
{
    RemoveList(list);
    for (const auto& [entry, text] : entries) SetEntry(list, entry, text);
}

bool Resources::GetIndString(GSResModule module, Int32 list, Int32 entry, std::string* utf8) const
{
    auto edit = entryEdits.find({list, entry});
    if (edit != entryEdits.end()) {
        // A removed entry ends the search here, so the module's own text does not show through.
        if (!edit->second) return false;
        *utf8 = *edit->second;
        return true;
    }
    if (module == nullptr || removedLists.count(list) != 0) return false;

    const ResStringList* lists = module->stringLists;
    const ResStringList* listsEnd = lists + module->stringListCount;
    const ResStringList* found = std::lower_bound(
        lists, listsEnd, list, [](const ResStringList& l, Int32 n) { return l.number < n; });
    // lower_bound needs the lists in ascending order and yields the first number not below the one
    // sought: for 150 among 100 and 200 it stops at 200, which is rejected here.
    if (found == listsEnd || found->number != list) return false;

    const ResStringEntry* entries = found->entries;
    const ResStringEntry* entriesEnd = entries + found->entryCount;
    const ResStringEntry* text = std::lower_bound(
        entries, entriesEnd, entry, [](const ResStringEntry& e, Int32 n) { return e.number < n; });
    if (text == entriesEnd || text->number != entry) return false;
    *utf8 = text->text;
    return true;
}

const ResDialog* Resources::FindDialog(GSResModule module, Int32 number) const
{
    if (module == nullptr) return nullptr;
    for (UInt32 i = 0; i < module->dialogCount; ++i)
        if (module->dialogs[i].number == number) return &module->dialogs[i];
    return nullptr;
}

namespace {

bool TableGetIndString(GSResModule module, Int32 listNumber, Int32 entry, GS::UniString* text)
{
    std::string utf8;
    if (!HostSim::Current()->Res().GetIndString(module, listNumber, entry, &utf8)) return false;
    *text = GS::UniString(utf8.c_str());
    return true;
}

bool TableHasImage(GSResModule module, Int32 imageId)
{
    if (module == nullptr || module->images == nullptr) return false;
    const Int32* end = module->images + module->imageCount;
    // The image ids must be in ascending order for this search.
    return std::binary_search(module->images, end, imageId);
}

}  // namespace

const HostResourceTable& SimResourceTable()
{
    static const HostResourceTable table = {TableGetIndString, TableHasImage};
    return table;
}

}  // namespace sim
