// The add-on's menus as the host shows them: the item texts the add-on sets
// ('SMIT'), and the user choosing an item, which reaches the handler the
// add-on installed for that menu's string list.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "APIAddon.h"

namespace sim {

class HostSim;

class MenuService {
public:
    explicit MenuService(HostSim& host) : host(host) {}

    // Answers 'SMIT' (first asking the failure injector under
    // "HostInterface SMIT"); false for other codes. The list must be one the
    // add-on registered or installed a handler for, the item one of its
    // items (entries from 3 on of the registered list).
    bool Request(UInt32 code, void* par1, void* par2, GSErrCode* result);

    // The text the add-on last gave the item; empty when it gave none.
    std::string ItemText(Int16 list, Int32 item) const;

    // The user chooses the item: the handler installed for the list gets
    // {list, item}. Answers the handler's result, APIERR_BADPARS when the add-on
    // installed none.
    GSErrCode Choose(Int16 list, Int32 item);

private:
    GSErrCode Log(const std::string& line, GSErrCode code);

    HostSim& host;
    std::map<std::pair<Int16, Int32>, std::string> texts;
};

}  // namespace sim
