/*
 * Answers the add-on's request to set a menu item's text, keeps the texts by list and item, and
 * plays the user's choice of an item by calling the handler installed for its list. Request checks
 * its arguments against the menus and handlers of the host's Application, so these must be there
 * before a text is set or an item chosen. What Request answers goes to the host's log together
 * with the result's text.
 */
#include "SimMenus.h"

#include <algorithm>

#include "APIErrors.h"
#include "APIInterface.h"
#include "HostSim.h"
#include "SimApplication.h"
#include "SimText.h"

namespace sim {

namespace {

// Entries 1 and 2 of a menu's list are its group title and title.
constexpr Int32 kFirstItemEntry = 3;
constexpr Int32 kMaxItems = 62;

}  // namespace

GSErrCode MenuService::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

bool MenuService::Request(UInt32 code, void* par1, void* par2, GSErrCode* result)
{
    if (code != APIIo_SetMenuItemTextID) return false;
    const std::string operation = "HostInterface SMIT";
    if (GSErrCode err = host.Failures().Check(operation)) {
        *result = Log(operation, err);
        return true;
    }
    const auto* item = static_cast<const API_MenuItemRef*>(par1);
    const auto* text = static_cast<const GS::UniString*>(par2);
    if (item == nullptr || text == nullptr) {
        *result = Log(operation, APIERR_BADPARS);
        return true;
    }
    const std::string line = operation + " " + std::to_string(item->menuResID) + " " +
                             std::to_string(item->itemIndex) + " " + text->ToUtf8();

    // The item count comes from the registered menu; a list only handled
    // (another language's) has as many items as the registered one.
    Int32 itemCount = 0;
    bool known = false;
    for (const Application::Menu& menu : host.App().Menus()) {
        // A list holds two title entries before its items, so 7 entries make 5 items, and the
        // check below then takes item indices 1 to 5. kMaxItems caps the count for longer lists.
        const Int32 count = Int32(host.App().MenuTexts(menu).size()) - (kFirstItemEntry - 1);
        if (count > itemCount) itemCount = count;
        if (menu.list == item->menuResID) known = true;
    }
    for (const auto& [list, handler] : host.App().MenuHandlers())
        if (list == item->menuResID) known = true;
    if (!known || item->itemIndex < 1 || item->itemIndex > std::min(itemCount, kMaxItems)) {
        *result = Log(line, APIERR_BADPARS);
        return true;
    }
    texts[{item->menuResID, item->itemIndex}] = text->ToUtf8();
    *result = Log(line, NoError);
    return true;
}

std::string MenuService::ItemText(Int16 list, Int32 item) const
{
    auto found = texts.find({list, item});
    return found != texts.end() ? found->second : std::string();
}

GSErrCode MenuService::Choose(Int16 list, Int32 item)
{
    const std::string line = "menu " + std::to_string(list) + " item " + std::to_string(item);
    for (const auto& [handled, handler] : host.App().MenuHandlers()) {
        if (handled != list) continue;
        // Logged before the handler runs, so that whatever the handler logs follows the choice.
        // Its result is returned without a line of its own.
        host.Log().Add(line);
        const API_MenuParams params{list, item};
        return handler(&params);
    }
    return Log(line, APIERR_BADPARS);
}

}  // namespace sim
