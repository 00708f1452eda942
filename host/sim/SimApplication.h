// The simulated host application as the add-on meets it: the application
// information with its language version, the menus and menu handlers the
// add-on registered, its notification handlers, and the documents it asked
// the system shell to open. Handlers are only recorded here; nothing calls
// them yet.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "APIAddon.h"

namespace sim {

class HostSim;

class Application {
public:
    struct Menu {
        GSResModule module;
        Int16 list;
        Int16 promptList;
        Int32 position;
        Int32 flags;
    };

    explicit Application(HostSim& host) : host(host) {}

    // The language version the 'APPL' request reports ("INT" until set).
    void SetLanguageVersion(std::string text) { languageVersion = std::move(text); }
    // The language versions the host comes in.
    static const std::vector<std::string>& LanguageVersions();

    const std::vector<Menu>& Menus() const { return menus; }
    // A menu's texts as the host shows them: its list's entries from 1 up to
    // the first one missing.
    std::vector<std::string> MenuTexts(const Menu& menu) const;
    const std::vector<std::pair<Int16, APIMenuCommandProc>>& MenuHandlers() const
    {
        return menuHandlers;
    }
    APIElementEventHandlerProc NewElementHandler() const { return newElementHandler; }
    Int32 NewElementType() const { return newElementType; }
    APIElementEventHandlerProc ElementObserver() const { return elementObserver; }
    APIProjectEventHandlerProc ProjectHandler() const { return projectHandler; }
    Int32 ProjectEventMask() const { return projectEventMask; }
    APISelectionChangeHandlerProc SelectionHandler() const { return selectionHandler; }
    const std::vector<std::string>& ShellRequests() const { return shellRequests; }
    bool KeptInMemory() const { return keptInMemory; }

    // Services behind the table; each first asks the failure injector under
    // its operation's name.
    GSErrCode RegisterMenu(GSResModule module, Int16 list, Int16 promptList, Int32 position,
                           Int32 flags);
    GSErrCode InstallMenuHandler(Int16 list, APIMenuCommandProc handler);
    GSErrCode CatchNewElements(Int32 elementType, APIElementEventHandlerProc handler);
    GSErrCode InstallElementObserver(APIElementEventHandlerProc handler);
    GSErrCode CatchProjectEvents(Int32 eventMask, APIProjectEventHandlerProc handler);
    GSErrCode CatchSelectionChange(APISelectionChangeHandlerProc handler);
    // Records the request; nothing is launched.
    Int32 ShellOpen(const char* ansiText);
    GSErrCode KeepInMemory(bool keep);
    // Answers the application request (APPL); false for other codes.
    bool Environment(UInt32 code, void* par1, void* par2, GSErrCode* result);

private:
    GSErrCode Log(const std::string& line, GSErrCode code);

    HostSim& host;
    std::string languageVersion = "INT";
    std::vector<Menu> menus;
    std::vector<std::pair<Int16, APIMenuCommandProc>> menuHandlers;
    Int32 newElementType = API_ZombieElemID;
    APIElementEventHandlerProc newElementHandler = nullptr;
    APIElementEventHandlerProc elementObserver = nullptr;
    Int32 projectEventMask = 0;
    APIProjectEventHandlerProc projectHandler = nullptr;
    APISelectionChangeHandlerProc selectionHandler = nullptr;
    std::vector<std::string> shellRequests;
    bool keptInMemory = false;
};

// The sub-table whose functions forward to the current host's application
// and libraries.
const HostAddonTable& SimAddonTable();

}  // namespace sim
