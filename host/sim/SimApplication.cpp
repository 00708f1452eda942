/*
 * Carries an add-on's calls from a table of plain functions to the current host's application
 * object, or to its library object, and keeps what was asked for so that it can be read back. The
 * registration services share one order: build the journal line, ask the failure injector, check
 * the arguments where there are rules for them, store, then journal the result. Storing comes
 * after the checks, so a refused call leaves the earlier registration in force.
 */
#include "SimApplication.h"

#include <cstring>

#include "HostSim.h"
#include "SimLibraries.h"
#include "SimResources.h"
#include "SimText.h"

namespace sim {

namespace {

// System ANSI text as UTF-8, for the journal.
std::string AnsiToUtf8(const char* text)
{
    const int length = int(std::strlen(text));
    if (length == 0) return std::string();
    // Two UTF-16 units are set aside for each byte, so a text of 3 bytes gets room for 6. The
    // buffer is then cut to the count the conversion reports, and a count of 0 or less gives an
    // empty string.
    std::u16string units(size_t(length) * 2, u'\0');
    const int count = SimMultiByteToWide(0, text, length, units.data(), int(units.size()));
    units.resize(size_t(count > 0 ? count : 0));
    return GS::UniString(std::move(units)).ToUtf8();
}

// Bounds the walk through a list, so that it ends even when no entry is missing.
constexpr Int32 kMaxMenuEntries = 64;

}  // namespace

const std::vector<std::string>& Application::LanguageVersions()
{
    // Those the add-on tells apart and those of its own languages.
    static const std::vector<std::string> versions = {"INT", "GER", "AUT", "NOR", "ITA",
                                                      "FRA", "SPA", "JAP", "RUS"};
    return versions;
}

// Hands the code back unchanged, so that a service can journal its result and return it in one
// statement.
GSErrCode Application::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

std::vector<std::string> Application::MenuTexts(const Menu& menu) const
{
    std::vector<std::string> texts;
    std::string text;
    // Entries are numbered from 1, and the first gap ends the list: with entries 1, 2 and 4
    // present, only the first two are returned.
    for (Int32 entry = 1; entry <= kMaxMenuEntries; ++entry) {
        if (!host.Res().GetIndString(menu.module, menu.list, entry, &text)) break;
        texts.push_back(text);
    }
    return texts;
}

GSErrCode Application::RegisterMenu(GSResModule module, Int16 list, Int16 promptList,
                                    Int32 position, Int32 flags)
{
    const std::string line = "HostRegisterMenu " + std::to_string(list) + " " +
                             std::to_string(promptList) + " " + std::to_string(position) + " " +
                             std::to_string(flags);
    // A nonzero code from the injector ends the call here and is journaled like a failure of the
    // service itself. The key is the bare operation name, without the numbers in the journal line.
    if (GSErrCode err = host.Failures().Check("HostRegisterMenu")) return Log(line, err);
    // Built before the checks because MenuTexts reads its list through a Menu. In the condition
    // below the null test comes first, so no list is read without a module. Two entries give
    // APIERR_BADPARS, three pass.
    Menu menu{module, list, promptList, position, flags};
    // A menu needs at least its group title, title and one item.
    if (module == nullptr || MenuTexts(menu).size() < 3) return Log(line, APIERR_BADPARS);
    // One registration per menu: registering it again replaces it.
    for (Menu& known : menus)
        if (known.list == list) {
            // The list number alone identifies a menu, so a second call with the same list but
            // another module also lands here. The menu keeps its place in the order.
            known = menu;
            return Log(line, NoError);
        }
    menus.push_back(menu);
    return Log(line, NoError);
}

// A null handler is refused here, unlike in the notification services below. The list need not
// belong to a registered menu.
GSErrCode Application::InstallMenuHandler(Int16 list, APIMenuCommandProc handler)
{
    const std::string line = "HostInstallMenuHandler " + std::to_string(list);
    if (GSErrCode err = host.Failures().Check("HostInstallMenuHandler")) return Log(line, err);
    if (handler == nullptr) return Log(line, APIERR_BADPARS);
    // One handler per menu: installing again replaces it.
    for (auto& [known, installed] : menuHandlers)
        if (known == list) {
            installed = handler;
            return Log(line, NoError);
        }
    menuHandlers.emplace_back(list, handler);
    return Log(line, NoError);
}

// There is one slot, not a list: a later call replaces both the type and the handler. A null
// handler is accepted and leaves none in place.
GSErrCode Application::CatchNewElements(Int32 elementType, APIElementEventHandlerProc handler)
{
    const std::string line = "HostCatchNewElements " + std::to_string(elementType);
    if (GSErrCode err = host.Failures().Check("HostCatchNewElements")) return Log(line, err);
    newElementType = elementType;
    newElementHandler = handler;
    return Log(line, NoError);
}

GSErrCode Application::InstallElementObserver(APIElementEventHandlerProc handler)
{
    const std::string line = "HostInstallElementObserver";
    // With no numbers to report, the journal line is also the injector's key.
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    elementObserver = handler;
    return Log(line, NoError);
}

GSErrCode Application::CatchProjectEvents(Int32 eventMask, APIProjectEventHandlerProc handler)
{
    const std::string line = "HostCatchProjectEvents " + std::to_string(eventMask);
    if (GSErrCode err = host.Failures().Check("HostCatchProjectEvents")) return Log(line, err);
    // The mask is replaced, not merged: a call with 1 followed by one with 4 leaves 4.
    projectEventMask = eventMask;
    projectHandler = handler;
    return Log(line, NoError);
}

GSErrCode Application::CatchSelectionChange(APISelectionChangeHandlerProc handler)
{
    const std::string line = "HostCatchSelectionChange";
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    selectionHandler = handler;
    return Log(line, NoError);
}

// Answers 1 or 0 rather than an error code, so the code Log returns is dropped. A request the
// injector fails is journaled but not added to shellRequests.
Int32 Application::ShellOpen(const char* ansiText)
{
    const std::string line = "ShellOpenDocument " + AnsiToUtf8(ansiText);
    if (GSErrCode err = host.Failures().Check("ShellOpenDocument")) {
        Log(line, err);
        return 0;
    }
    shellRequests.push_back(AnsiToUtf8(ansiText));
    Log(line, NoError);
    return 1;
}

GSErrCode Application::KeepInMemory(bool keep)
{
    // Whole literals: gcc 12 sees a false -Warray-bounds in a string built
    // from a literal and a chosen suffix.
    const std::string line = keep ? "HostKeepInMemory 1" : "HostKeepInMemory 0";
    if (GSErrCode err = host.Failures().Check("HostKeepInMemory")) return Log(line, err);
    keptInMemory = keep;
    return Log(line, NoError);
}

// The return value says whether the code was recognised, not whether the request succeeded. Once
// it is true, the outcome is in *result, so result must point to a valid place. An injected
// failure or a null par1 therefore still returns true, with nothing filled in.
bool Application::Environment(UInt32 code, void* par1, void*, GSErrCode* result)
{
    if (code != APIEnv_ApplicationID) return false;
    const std::string line = "HostEnvironment APPL";
    if (GSErrCode err = host.Failures().Check(line)) {
        *result = Log(line, err);
        return true;
    }
    auto* info = static_cast<API_ApplicationInfo*>(par1);
    if (info == nullptr) {
        *result = Log(line, APIERR_BADPARS);
        return true;
    }
    info->mainVersion = 26;
    info->releaseVersion = 0;
    info->buildNumber = 1;
    info->languageVersion = GS::UniString(languageVersion.c_str());
    *result = Log(line, NoError);
    return true;
}

namespace {

// The table holds plain function pointers, which carry no object. Each of these functions
// therefore looks up the current host anew on every call, and one table serves whichever host is
// current. A host must be current when they are called.
GSErrCode TableSearchLibPart(API_LibPart* libPart)
{
    return HostSim::Current()->Libs().SearchLibPart(libPart);
}
GSErrCode TableRegisterBuiltInLibrary(GSResModule module, Int32 which)
{
    return HostSim::Current()->Libs().RegisterBuiltInLibrary(module, which);
}
GSErrCode TableRegisterMenu(GSResModule module, Int16 list, Int16 promptList, Int32 position,
                            Int32 flags)
{
    return HostSim::Current()->App().RegisterMenu(module, list, promptList, position, flags);
}
GSErrCode TableInstallMenuHandler(Int16 list, APIMenuCommandProc handler)
{
    return HostSim::Current()->App().InstallMenuHandler(list, handler);
}
GSErrCode TableCatchNewElements(Int32 elementType, APIElementEventHandlerProc handler)
{
    return HostSim::Current()->App().CatchNewElements(elementType, handler);
}
GSErrCode TableInstallElementObserver(APIElementEventHandlerProc handler)
{
    return HostSim::Current()->App().InstallElementObserver(handler);
}
GSErrCode TableCatchProjectEvents(Int32 eventMask, APIProjectEventHandlerProc handler)
{
    return HostSim::Current()->App().CatchProjectEvents(eventMask, handler);
}
GSErrCode TableCatchSelectionChange(APISelectionChangeHandlerProc handler)
{
    return HostSim::Current()->App().CatchSelectionChange(handler);
}
Int32 TableShellOpen(const char* ansiText)
{
    return HostSim::Current()->App().ShellOpen(ansiText);
}
GSErrCode TableKeepInMemory(bool keep)
{
    return HostSim::Current()->App().KeepInMemory(keep);
}

}  // namespace

const HostAddonTable& SimAddonTable()
{
    // The entries are matched to the table's members by position, so their order must follow the
    // declaration of HostAddonTable.
    static const HostAddonTable table = {TableSearchLibPart,      TableRegisterBuiltInLibrary,
                                         TableRegisterMenu,       TableInstallMenuHandler,
                                         TableCatchNewElements,   TableInstallElementObserver,
                                         TableCatchProjectEvents, TableCatchSelectionChange,
                                         TableShellOpen,          TableKeepInMemory};
    return table;
}

}  // namespace sim
