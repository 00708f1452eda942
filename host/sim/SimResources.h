// The host's reading of a module's resources, with the edits a test makes to
// them: lists and entries can be removed, replaced or added, so that the
// fallbacks of the add-on can be exercised on the module's real resources.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "HostResources.h"

namespace sim {

class Resources {
public:
    void RemoveList(Int32 list);
    void RemoveEntry(Int32 list, Int32 entry);
    void SetEntry(Int32 list, Int32 entry, std::string utf8);
    // The list afterwards holds exactly these entries.
    void SetList(Int32 list, const std::map<Int32, std::string>& entries);

    // The entry's text as UTF-8.
    bool GetIndString(GSResModule module, Int32 list, Int32 entry, std::string* utf8) const;
    const ResDialog* FindDialog(GSResModule module, Int32 number) const;

private:
    std::set<Int32> removedLists;
    // An entry mapped to nullopt was removed.
    std::map<std::pair<Int32, Int32>, std::optional<std::string>> entryEdits;
};

// The resource table whose functions forward to the current host.
const HostResourceTable& SimResourceTable();

}  // namespace sim
