// lvhost: the host program. Loads the add-on module, hands it the simulated
// host's service table, calls its entry points in the host's order and plays
// a scenario file of user actions.

#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AnswerActions.h"
#include "DrawActions.h"
#include "ElementActions.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostAPI.h"
#include "HostSim.h"
#include "ProjectViews.h"
#include "ScenarioNames.h"
#include "ScenarioText.h"
#include "SimApplication.h"
#include "SimFileDialog.h"
#include "SimHostDialogs.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimMenus.h"
#include "SimNotify.h"
#include "SimPalettes.h"
#include "SimProjectData.h"
#include "SimReport.h"
#include "SimResources.h"

namespace {

namespace fs = std::filesystem;
using namespace lvhost;

// The real folders the host shows the add-on: the scenario's own folder
// (its input files) and the folder its output goes to.
const char16_t kScenarioFolder[] = u"C:\\Scenario";
const char16_t kOutputFolder[] = u"C:\\Output";

struct Options {
    fs::path scenarioFolder;
    fs::path outputFolder;
    bool times = false;
    bool raw = false;
    std::string scenarioName;
};

PlanOptions gPlanOptions;

struct Module {
    void* library = nullptr;
    GetExportedFuncAddrsProc getExported = nullptr;
    SetImportedFuncAddrsProc setImported = nullptr;
    AddonEntryPoints entry{};
};

std::string Hex(GSErrCode code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(code));
    return text;
}

bool LoadModule(const std::string& path, Module& module)
{
    module.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.library == nullptr) {
        std::cerr << "lvhost: cannot load " << path << ": " << dlerror() << "\n";
        return false;
    }
    module.getExported =
        reinterpret_cast<GetExportedFuncAddrsProc>(dlsym(module.library, "GetExportedFuncAddrs"));
    module.setImported =
        reinterpret_cast<SetImportedFuncAddrsProc>(dlsym(module.library, "SetImportedFuncAddrs"));
    if (module.getExported == nullptr || module.setImported == nullptr) {
        std::cerr << "lvhost: " << path << " does not export the add-on interface\n";
        return false;
    }
    module.getExported(&module.entry);
    return true;
}

void Identify(Module& module, Int32 requestKind)
{
    API_EnvirParams envir;
    envir.requestKind = requestKind;
    Int32 result = module.entry.identifyAddon(&envir);
    std::cout << "IdentifyAddon(" << requestKind << ") = " << result;
    if (result != 0)
        std::cout << " name \"" << envir.addOnInfo.name.ToUtf8() << "\" description \""
                  << envir.addOnInfo.description.ToUtf8() << "\"";
    std::cout << "\n";
}

// Links a real folder into the sandbox at the host path folder.
bool LinkFolder(sim::HostSim& host, const GS::UniString& folder, const fs::path& real,
                const char* what)
{
    std::error_code error;
    fs::path link;
    if (host.Files().MapPath(folder, &link) != NoError) return false;
    fs::remove(link, error);  // the host's own empty folder, if it made one
    fs::create_directories(link.parent_path(), error);
    fs::create_directory_symlink(real, link, error);
    if (error) {
        std::cerr << "lvhost: cannot show the " << what << ": " << error.message() << "\n";
        return false;
    }
    return true;
}

// The add-on looks for its library folder beside its own file, so the host
// shows it the folder the module was loaded from, linked into the sandbox
// where a host keeps its add-ons.
bool ShowModuleFolder(sim::HostSim& host, const std::string& modulePath)
{
    const GS::UniString folder(u"C:\\Program Files\\Host\\Add-Ons\\Lomvandor");
    std::error_code error;
    const fs::path real = fs::absolute(modulePath, error);
    if (error || !LinkFolder(host, folder, real.parent_path(), "module's folder")) return false;
    GS::UniString ownFile = folder;
    ownFile += GS::UniString(u"\\");
    ownFile += GS::UniString(real.filename().string().c_str());
    host.Files().SetOwnFileLocation(ownFile);
    return true;
}

// Stores the user-interface language in the maker's shared settings file,
// as the add-on's language dialog would have in an earlier session: one entry
// "$Language_str: CODE" with CR LF, every byte's two 4-bit halves exchanged.
bool StoreLanguage(sim::HostSim& host, const std::string& code)
{
    GS::UniString path;
    if (host.Files().GetSpecialLocation(IO::FileSystem::UserSettingsFolder, &path) != NoError)
        return false;
    path += GS::UniString("\\Vornplugins.cfg");
    std::string bytes = "$Language_str: " + code + "\r\n";
    for (char& byte : bytes) {
        const unsigned char value = static_cast<unsigned char>(byte);
        byte = static_cast<char>((value << 4) | (value >> 4));
    }
    return host.Files().PutFile(path, bytes);
}

void PrintMenus(sim::HostSim& host)
{
    for (const sim::Application::Menu& menu : host.App().Menus()) {
        const std::vector<std::string> texts = host.App().MenuTexts(menu);
        std::cout << "Menu " << menu.list << ":";
        for (size_t i = 0; i < texts.size(); ++i)
            std::cout << (i == 0 ? " " : i == 1 ? " > " : "\n  ") << texts[i];
        std::cout << "\n";
    }
    std::cout << "Menu handlers:";
    for (const auto& [list, handler] : host.App().MenuHandlers()) std::cout << " " << list;
    std::cout << "\n";
}

// The rest of the line after the action's first word, without the blank
// that separates them.
std::string RestOfLine(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    return rest;
}

// The project events the add-on received since the journal had lines.
void PrintProjectEvents(sim::HostSim& host, size_t lines)
{
    const std::vector<std::string>& journal = host.Log().Lines();
    for (size_t i = lines; i < journal.size(); ++i)
        if (journal[i].rfind("Notify project ", 0) == 0)
            std::cout << "  project event " << journal[i].substr(15) << "\n";
}

// What the saved file holds of the add-on's: the elements with its tags
// (their user data) and its project data, which it stores only when it has
// an import offset to keep.
void PrintProjectData(sim::HostSim& host)
{
    const sim::ElementDatabase::Contents contents = host.Elements().Saved();
    size_t tagged = 0;
    for (const sim::ElementDatabase::SavedElement& element : contents.elements)
        if (element.hasUserData) ++tagged;
    std::cout << "  saved " << contents.elements.size() << " elements, " << tagged
              << " with the add-on's tags\n";
    const auto& data = host.Project().Data();
    auto found = data.find("");
    if (found == data.end()) {
        std::cout << "  no add-on project data (the add-on keeps only an import offset there)\n";
        return;
    }
    std::cout << "  add-on data \"" << found->second.bytes.c_str() << "\"\n";
}

// Why the host could not open or save the project file at path.
std::string ProjectFileFault(sim::HostSim& host, const std::string& path)
{
    Int32 type = IO::Folder::Missing;
    const GSErrCode err = host.Files().GetItemType(GS::UniString(path.c_str()), &type);
    if (err == IOERR_BAD_LOCATION) return "it is no path the host knows";
    if (err == NoError && type == IO::Folder::FolderItem) return "it is a folder";
    if (err == NoError && type == IO::Folder::Missing) return "it does not exist";
    if (!host.Project().LastFault().empty()) return host.Project().LastFault();
    return "it cannot be read or written as a project file";
}

// The project actions: new, open, save and close as the user does them. A
// file the host refuses stops the run.
bool PlayProjectAction(sim::HostSim& host, const std::string& action, const std::string& path,
                       int lineNumber)
{
    // The project events are read from the journal, kept for the action only.
    host.Log().Keep(true);
    const size_t lines = host.Log().Lines().size();
    const GS::UniString file(path.c_str());
    GSErrCode result = NoError;
    if (action == "new") {
        host.Project().NewProject();
        std::cout << "New project\n";
    } else if (action == "open") {
        result = host.Project().OpenProject(file);
        std::cout << "Open " << path << " = " << Hex(result) << "\n";
    } else if (action == "save") {
        result = host.Project().SaveProject(file);
        std::cout << "Save " << path << " = " << Hex(result) << "\n";
    } else {
        host.Project().CloseProject();
        std::cout << "Close project\n";
    }
    PrintProjectEvents(host, lines);
    host.Log().Keep(false);
    host.Log().Clear();
    if (result != NoError) {
        std::cerr << "lvhost: line " << lineNumber << ": cannot " << action << " " << path << ": "
                  << ProjectFileFault(host, path) << "\n";
        return false;
    }
    if (action == "save") PrintProjectData(host);
    return true;
}

// A fault's text with the layouts it names by number shown by name: each
// word "dialog", "page" or "palette" followed by a blank and a number.
std::string NamedFault(const std::string& fault)
{
    if (RawTranscript()) return fault;
    const auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    std::string named;
    size_t i = 0;
    while (i < fault.size()) {
        bool replaced = false;
        if (i == 0 || !letter(fault[i - 1])) {
            for (const std::string word : {"dialog ", "page ", "palette "}) {
                if (fault.compare(i, word.size(), word) != 0) continue;
                size_t end = i + word.size();
                while (end < fault.size() && std::isdigit(static_cast<unsigned char>(fault[end])))
                    ++end;
                const std::string digits = fault.substr(i + word.size(), end - i - word.size());
                if (digits.empty() || digits.size() > 9 ||
                    (end < fault.size() && letter(fault[end])))
                    continue;
                named += word + LayoutText(std::stoi(digits));
                i = end;
                replaced = true;
                break;
            }
        }
        if (!replaced) named += fault[i++];
    }
    return named;
}

// Set by the stop signals' handler, below.
extern volatile std::sig_atomic_t gStopSignal;

// What the user's side saw go wrong: what the add-on showed that the
// scenario did not answer, and answers that no dialog used. Printed, and
// true when there was any. Answers queued by the line itself are left for
// the lines that follow.
// Faults that name a line of their own ("line N: ...", an answer's typo)
// are also kept in ownLines.
bool PrintFaults(sim::HostSim& host, bool* aboutAnswers = nullptr,
                 std::vector<std::string>* ownLines = nullptr)
{
    std::vector<std::string> faults = host.UI().Faults();
    for (const std::vector<std::string>& more :
         {host.FileDialog().Faults(), host.Input().Faults(), host.SettingsDialogs().Faults(),
          host.Reports().Faults()})
        faults.insert(faults.end(), more.begin(), more.end());
    bool answers = false;
    for (const std::string& fault : faults) {
        std::cout << "  fault: " << NamedFault(fault) << "\n";
        if (ownLines != nullptr && fault.rfind("line ", 0) == 0)
            ownLines->push_back(NamedFault(fault));
        for (const char* about : {"not answered", "not expected", "opened unexpectedly",
                                  "never opened", "never used", "never asked"})
            answers = answers || fault.find(about) != std::string::npos;
    }
    if (answers && !RawTranscript())
        std::cout << "  answers come before the line that opens the dialog\n";
    if (aboutAnswers != nullptr) *aboutAnswers = answers;
    return !faults.empty();
}

// The alerts the add-on showed since there were count of them.
void PrintAlerts(sim::HostSim& host, size_t count)
{
    const std::vector<sim::AlertRecord>& alerts = host.UI().Alerts();
    for (size_t i = count; i < alerts.size(); ++i) {
        if (alerts[i].title.empty() && !RawTranscript())
            std::cout << "  alert: " << alerts[i].largeText;
        else
            std::cout << "  alert \"" << alerts[i].title << "\": " << alerts[i].largeText;
        if (!alerts[i].smallText.empty()) std::cout << " / " << alerts[i].smallText;
        const std::vector<std::string>& buttons = alerts[i].buttons;
        if (buttons.size() > 1 && alerts[i].answer >= 1 &&
            size_t(alerts[i].answer) <= buttons.size())
            std::cout << " [" << buttons[size_t(alerts[i].answer - 1)] << "]";
        std::cout << "\n";
    }
}

// The report window's lines written with the window shown, from count on.
void PrintReportLines(sim::HostSim& host, size_t count)
{
    const auto& lines = host.Reports().ReportLines();
    for (size_t i = count; i < lines.size(); ++i)
        if (lines[i].shown) std::cout << "  report: " << lines[i].text << "\n";
}

// The phases of the progress windows the line showed, from count on, each
// with the value it reached.
void PrintProgress(sim::HostSim& host, size_t count)
{
    const auto& phases = host.Reports().Phases();
    for (size_t i = count; i < phases.size(); ++i)
        std::cout << "  progress: " << phases[i].text << " (" << phases[i].lastValue << " of "
                  << phases[i].maximum << ")" << (phases[i].cancelled ? " cancelled" : "") << "\n";
}

// A menu text as a name: the text before the host's ^ codes.
std::string MenuName(const std::string& text)
{
    return ShortName(text.substr(0, text.find('^')));
}

// The name of a registered menu (item 0) or of one of its items, from the
// texts it was registered with; the number when it has none.
std::string MenuItemName(sim::HostSim& host, Int16 list, Int32 item)
{
    for (const sim::Application::Menu& menu : host.App().Menus()) {
        if (menu.list != list) continue;
        const std::vector<std::string> texts = host.App().MenuTexts(menu);
        // The texts: the maker's menu, the add-on's, then its items.
        if (item >= 0 && size_t(item) + 1 < texts.size()) {
            const std::string name = MenuName(texts[size_t(item) + 1]);
            if (!name.empty()) return name;
        }
    }
    return std::to_string(item == 0 ? list : item);
}

// The open palettes: layout, shown or hidden, the tooltip entry of their
// first item and the picture each button shows; then the texts the add-on
// gave the items of its registered menu.
void PrintPalettes(sim::HostSim& host)
{
    for (Int32 layout : host.Pals().OpenLayouts()) {
        const sim::DialogState* dialog = host.Pals().OfLayout(layout);
        std::cout << "Palette " << LayoutText(layout) << (dialog->shown ? " shown" : " hidden")
                  << (dialog->enabled ? "" : " disabled") << ", tooltips entry "
                  << dialog->items.at(1).helpIndex << ":";
        for (const auto& [item, state] : dialog->items)
            for (const std::string& picture : host.Pals().Pictures(dialog->id, item))
                std::cout << " " << picture;
        std::cout << "\n";
    }
    for (const sim::Application::Menu& menu : host.App().Menus()) {
        std::cout << "Menu "
                  << (RawTranscript() ? std::to_string(menu.list)
                                      : MenuItemName(host, menu.list, 0))
                  << " items:";
        for (Int32 item = 1; item <= 3; ++item)
            std::cout << (item == 1 ? " " : " | ") << host.Menus().ItemText(menu.list, item);
        std::cout << "\n";
    }
}

// DG_MOD_... bits of "ctrl+alt" and the like; -1 for an unknown key.
Int32 ModifierKeys(const std::string& keys)
{
    Int32 bits = 0;
    std::istringstream in(keys);
    std::string key;
    while (std::getline(in, key, '+')) {
        if (key == "shift")
            bits |= DG_MOD_SHIFT;
        else if (key == "ctrl")
            bits |= DG_MOD_CTRL;
        else if (key == "alt")
            bits |= DG_MOD_ALT;
        else
            return -1;
    }
    return bits;
}

// The menu list and item two words name, by number or by the names of the
// registered menus.
bool FindMenuItem(sim::HostSim& host, const std::string& listWord, const std::string& itemWord,
                  Int16* list, Int32* item)
{
    const sim::Application::Menu* found = nullptr;
    for (const sim::Application::Menu& menu : host.App().Menus())
        if (MenuItemName(host, menu.list, 0) == listWord) found = &menu;
    if (found != nullptr) {
        *list = found->list;
    } else if (IsWholeNumber(listWord) && std::abs(std::atol(listWord.c_str())) <= SHRT_MAX) {
        *list = Int16(std::atol(listWord.c_str()));
    } else {
        return false;
    }
    if (IsWholeNumber(itemWord)) {
        *item = Int32(std::atol(itemWord.c_str()));
        return true;
    }
    for (Int32 k = 1; k < 64; ++k) {
        const std::string name = MenuItemName(host, *list, k);
        if (name == std::to_string(k)) break;
        if (name == itemWord) {
            *item = k;
            return true;
        }
    }
    return false;
}

bool IsPaletteAction(const std::string& action)
{
    for (const char* known : {"host-version", "choose", "window", "click", "palette-close",
                              "palettes", "current-window", "grid", "section"})
        if (action == known) return true;
    return false;
}

// The menu, palette and window actions of the user.
bool PlayPaletteAction(sim::HostSim& host, const std::string& action, std::istringstream& in,
                       int lineNumber)
{
    auto refuse = [lineNumber, &action](const char* what) {
        std::cerr << "lvhost: line " << lineNumber << ": " << action << " " << what << "\n";
        return false;
    };
    if (action == "host-version") {
        std::string code;
        if (!(in >> code)) return refuse("needs a language version");
        host.App().SetLanguageVersion(code);
        std::cout << "Host language version " << code << "\n";
        return true;
    }
    if (action == "palettes") {
        PrintPalettes(host);
        return true;
    }
    if (action == "choose") {
        std::string listWord, itemWord;
        Int16 list = 0;
        Int32 item = 0;
        if (!(in >> listWord >> itemWord) || !FindMenuItem(host, listWord, itemWord, &list, &item))
            return refuse("needs a menu list and an item, by number or name");
        const GSErrCode result = host.Menus().Choose(list, item);
        if (RawTranscript())
            std::cout << "Menu " << list << " item " << item << " = " << Hex(result) << "\n";
        else
            std::cout << "Menu " << MenuItemName(host, list, 0) << " > "
                      << MenuItemName(host, list, item) << " = " << Hex(result) << "\n";
    } else if (action == "window") {
        API_WindowInfo window{};
        if (!(in >> window.typeID)) return refuse("needs a window type");
        // A worksheet window shows the first worksheet, a new one when none.
        if (window.typeID == APIWind_Worksheet)
            window.index = host.Elements().Worksheets().empty()
                               ? host.Elements().AddWorksheet(u"LV-01", u"Worksheet")
                               : host.Elements().Worksheets()[0].index;
        // A section window shows the section view of the Nth section marker.
        size_t section = 0;
        if (window.typeID == APIWind_Section && in >> section) {
            const auto& views = host.Elements().SectionViews();
            if (section < 1 || section > views.size()) return refuse("names no section marker");
            window.index = views[section - 1].index;
        }
        const GSErrCode result = host.Elements().Automate(APIDo_ChangeWindow, &window, nullptr);
        std::cout << "Window " << window.typeID << " in front = " << Hex(result) << "\n";
        if (result == NoError) host.Notify().SendProjectEvent(APINotify_ChangeWindow);
    } else if (action == "current-window") {
        std::cout << "Current window " << host.Elements().FrontWindow() << ", database "
                  << host.Elements().CurrentDatabase() << "\n";
    } else if (action == "grid") {
        // The plan's grid spacing, and whether clicks snap to it.
        std::string spacing, snap;
        if (!(in >> spacing >> snap) || !IsNumber(spacing, true) ||
            std::strtod(spacing.c_str(), nullptr) <= 0.0 || (snap != "on" && snap != "off"))
            return refuse("needs a spacing and on or off");
        const double step = std::strtod(spacing.c_str(), nullptr);
        host.Input().SetGrid({step, step, UInt8(snap == "on" ? 1 : 0), {}});
        std::cout << "Grid " << std::fixed << std::setprecision(3) << step << std::defaultfloat
                  << ", snap " << snap << "\n";
    } else if (action == "section") {
        // The user draws a section line with the host's section tool: a
        // section marker on the floor plan and its section view.
        std::string x1, y1, x2, y2;
        if (!(in >> x1 >> y1 >> x2 >> y2) || !IsNumber(x1, true) || !IsNumber(y1, true) ||
            !IsNumber(x2, true) || !IsNumber(y2, true))
            return refuse("needs X1 Y1 X2 Y2");
        const API_Coord begin{std::strtod(x1.c_str(), nullptr), std::strtod(y1.c_str(), nullptr)};
        const API_Coord end{std::strtod(x2.c_str(), nullptr), std::strtod(y2.c_str(), nullptr)};
        if (!host.Elements().AddSectionMarker(begin, end))
            return refuse("cannot be drawn here: the floor plan must be in front");
        std::cout << "Section " << host.Elements().SectionViews().size() << " drawn\n";
    } else if (action == "click") {
        std::string layoutWord, itemWord, keys;
        if (!(in >> layoutWord >> itemWord)) return refuse("needs a palette layout and an item");
        in >> keys;
        const Int32 modifiers = ModifierKeys(keys);
        const Int32 layout = ScenarioNames::Bundled().Layout(layoutWord);
        const sim::DialogState* dialog = layout != 0 ? host.Pals().OfLayout(layout) : nullptr;
        if (dialog == nullptr || modifiers < 0)
            return refuse("needs an open palette and known keys");
        const ResDialog* resource = host.Res().FindDialog(dialog->module, layout);
        const Int16 item = ScenarioNames::Bundled().Item(layout, resource, itemWord);
        if (item == 0) {
            const std::string what =
                "names no item \"" + itemWord + "\" of the palette " + LayoutText(layout) +
                NearestNames(ScenarioNames::Bundled().ItemNames(layout, resource), itemWord);
            return refuse(what.c_str());
        }
        if (RawTranscript())
            std::cout << "Click palette " << layout << " item " << item;
        else
            std::cout << "Click " << LayoutText(layout) << " " << ItemText(host, *dialog, item);
        std::cout << (keys.empty() ? "" : " with " + keys) << "\n";
        // What the click starts may run long: the user sees the line first.
        std::cout.flush();
        // A click on a check box turns it over.
        const auto found = dialog->items.find(item);
        if (found != dialog->items.end() && found->second.kind == ResItem_Check && modifiers == 0)
            host.Pals().Driver(dialog->id).Check(item, found->second.longValue == 0);
        else
            host.Pals().Driver(dialog->id).ClickWith(item, UInt32(modifiers));
    } else if (action == "palette-close") {
        std::string layoutWord;
        if (!(in >> layoutWord)) return refuse("needs a palette layout");
        const Int32 layout = ScenarioNames::Bundled().Layout(layoutWord);
        const sim::DialogState* dialog = layout != 0 ? host.Pals().OfLayout(layout) : nullptr;
        if (dialog == nullptr) return refuse("needs an open palette");
        std::cout << "Close palette " << LayoutText(layout) << "\n";
        host.Pals().SendControl(dialog->id, APIPalMsg_ClosePalette);
    }
    return true;
}

// One user action a line; '#' starts a comment. Returns false on an unknown
// action or one that cannot be done.
bool PlayAction(Module& module, sim::HostSim& host, const std::string& line, int lineNumber)
{
    std::istringstream in(line);
    std::string action;
    if (!(in >> action) || action[0] == '#') return true;
    if (action == "identify") {
        Int32 kind = APIAddon_Identify;
        std::string word;
        if (in >> word) {
            std::istringstream number(word);
            if (!(number >> kind) || !number.eof()) {
                std::cerr << "lvhost: line " << lineNumber
                          << ": identify takes a request kind number, not \"" << word << "\"\n";
                return false;
            }
        }
        Identify(module, kind);
    } else if (action == "handover") {
        module.setImported(&host.Table());
        std::cout << "SetImportedFuncAddrs: service table handed over\n";
    } else if (action == "register") {
        std::cout << "RegisterAddonMenu = " << Hex(module.entry.registerAddonMenu()) << "\n";
    } else if (action == "initialize") {
        std::cout << "InitializeAddon = " << Hex(module.entry.initializeAddon()) << "\n";
    } else if (action == "release") {
        std::cout << "ReleaseAddon = " << Hex(module.entry.releaseAddon()) << "\n";
    } else if (action == "language") {
        std::string code;
        if (!(in >> code) || !StoreLanguage(host, code)) {
            std::cerr << "lvhost: line " << lineNumber << ": cannot store the language\n";
            return false;
        }
        std::cout << "Stored language \"" << code << "\"\n";
    } else if (action == "menu") {
        PrintMenus(host);
    } else if (action == "project-file") {
        // A project an earlier session saved, with the add-on's data given
        // (none when the line ends after the file).
        std::string path;
        if (!ReadPath(in, &path, false)) path.clear();
        const std::string text = RestOfLine(in);
        sim::ProjectStore::Entries data;
        if (!text.empty()) data[""] = {1, 22359, text + std::string(1, '\0')};
        if (path.empty() || !host.Project().WriteProjectFile(GS::UniString(path.c_str()), data)) {
            std::cerr << "lvhost: line " << lineNumber << ": cannot write the project\n";
            return false;
        }
        std::cout << "Project file " << path;
        if (text.empty())
            std::cout << " without add-on data\n";
        else
            std::cout << " with add-on data \"" << text << "\"\n";
    } else if (action == "new" || action == "close") {
        return PlayProjectAction(host, action, "", lineNumber);
    } else if (action == "open" || action == "save") {
        std::string path;
        if (!ReadPath(in, &path, true)) {
            std::cerr << "lvhost: line " << lineNumber << ": " << action << " needs a file\n";
            return false;
        }
        return PlayProjectAction(host, action, path, lineNumber);
    } else if (IsPaletteAction(action)) {
        return PlayPaletteAction(host, action, in, lineNumber);
    } else if (IsAnswerAction(action)) {
        return PlayAnswerAction(host, action, in, lineNumber);
    } else if (IsElementAction(action)) {
        return PlayElementAction(host, action, in, lineNumber);
    } else if (IsDrawAction(action)) {
        return PlayDrawAction(host, action, in, lineNumber);
    } else if (action == "plan") {
        // The floor plan as a drawing, written where the host path points.
        std::string path;
        fs::path real;
        if (!ReadPath(in, &path, true) ||
            host.Files().MapPath(GS::UniString(path.c_str()), &real) != NoError ||
            !sim::WriteWholeFile(real, [&host](const fs::path& part) {
                return WritePlan(host, part, gPlanOptions);
            })) {
            std::cerr << "lvhost: line " << lineNumber << ": cannot write the plan to \"" << path
                      << "\"\n";
            return false;
        }
        std::cout << "Plan written to " << path << "\n";
    } else if (action == "report") {
        PrintReport(host, std::cout);
    } else {
        std::cerr << "lvhost: line " << lineNumber << ": unknown action \"" << action << "\"\n";
        return false;
    }
    return true;
}

// What the open palettes show, by palette and item, so that a cursor move
// can print what the user reads there.
class PaletteTexts {
public:
    explicit PaletteTexts(sim::HostSim& host) : host(host) {}
    void Take() { shown = Now(); }
    // The readouts the names table lists, each time the cursor moves while
    // they are on; in the raw transcript, the texts that changed since the
    // last look, by item.
    void PrintChanges(const API_Coord3D& cursor)
    {
        if (!RawTranscript()) {
            PrintReadouts();
            return;
        }
        const auto now = Now();
        std::ostringstream changed;
        for (const auto& [key, text] : now) {
            const auto before = shown.find(key);
            if (before == shown.end() || before->second != text)
                changed << " " << key.first << ":" << key.second << " \"" << text << "\"";
        }
        shown = now;
        if (changed.str().empty()) return;
        std::cout << "  cursor at " << Fixed(cursor.x) << " " << Fixed(cursor.y)
                  << ", palette shows" << changed.str() << "\n";
    }

private:
    void PrintReadouts()
    {
        for (Int32 layout : host.Pals().OpenLayouts()) {
            const sim::DialogState* dialog = host.Pals().OfLayout(layout);
            const LayoutNames* names = ScenarioNames::Bundled().Of(layout);
            if (dialog == nullptr || names == nullptr || names->shows.empty()) continue;
            const auto toggle = dialog->items.find(names->showsWhile);
            if (names->showsWhile != 0 &&
                (toggle == dialog->items.end() || toggle->second.longValue == 0))
                continue;
            std::cout << "  " << LayoutText(layout) << " reads " << ShownTexts(host, *dialog, " ")
                      << "\n";
        }
    }

    std::map<std::pair<Int32, Int16>, std::string> Now() const
    {
        std::map<std::pair<Int32, Int16>, std::string> texts;
        for (Int32 layout : host.Pals().OpenLayouts())
            if (const sim::DialogState* dialog = host.Pals().OfLayout(layout))
                for (const auto& [item, state] : dialog->items)
                    if (state.kind == ResItem_Text || state.kind == ResItem_TextEdit)
                        texts[{layout, item}] = state.text;
        return texts;
    }

    sim::HostSim& host;
    std::map<std::pair<Int32, Int16>, std::string> shown;
};

// A line with what it showed the user; false, with a message naming the
// line, on any fault. With times set, the line's wall time follows, and the
// process's peak memory so far.
bool PlayLine(Module& module, sim::HostSim& host, const std::string& line, int lineNumber,
              PaletteTexts& palettes, bool times)
{
    const size_t alerts = host.UI().Alerts().size();
    const size_t reports = host.Reports().ReportLines().size();
    const size_t phases = host.Reports().Phases().size();
    palettes.Take();
    rusage before{};
    if (times) getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const bool played = PlayAction(module, host, line, lineNumber);
    // Once the add-on's call is over, the host reports what it created.
    host.Notify().ReportAddonCreations();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    PrintProgress(host, phases);
    PrintAlerts(host, alerts);
    PrintReportLines(host, reports);
    std::istringstream words(line);
    std::string action;
    words >> action;
    if (times && !action.empty() && action[0] != '#') {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The system's share is mostly the clearing of fresh pages: it tells
        // the memory a line took apart from the work it did.
        const auto seconds = [](const timeval& later, const timeval& earlier) {
            return double(later.tv_sec - earlier.tv_sec) +
                   double(later.tv_usec - earlier.tv_usec) / 1e6;
        };
        std::cout << "  time line " << lineNumber << ": " << std::fixed << std::setprecision(3)
                  << took.count() << " s, peak " << std::setprecision(1)
                  << double(usage.ru_maxrss) / 1024.0 << " MB, user " << std::setprecision(3)
                  << seconds(usage.ru_utime, before.ru_utime) << " s, system "
                  << seconds(usage.ru_stime, before.ru_stime) << " s" << std::defaultfloat << "\n";
    }
    // Each line's output is out before the next line runs or a message follows.
    std::cout.flush();
    if (!played) return false;
    // A line a signal cut short leaves the answers of the dialogs it never
    // reached: that is the stop, not a fault of the scenario.
    if (gStopSignal != 0) return true;
    bool aboutAnswers = false;
    std::vector<std::string> ownLines;
    if (IsAnswerAction(action) || !PrintFaults(host, &aboutAnswers, &ownLines)) return true;
    std::cerr << "lvhost: line " << lineNumber << ": the user's side went wrong (see the faults)"
              << (aboutAnswers ? "; answers come before the line that opens the dialog" : "")
              << "\n";
    for (const std::string& fault : ownLines) std::cerr << "lvhost: " << fault << "\n";
    return false;
}

void PrintUsage(std::ostream& out)
{
    out << "usage: lvhost [--module PATH] [--out FOLDER] [--times] [--raw] [--plan-triangles]\n"
           "              [SCENARIO]\n"
           "Loads the add-on module, hands it the simulated host's service table and\n"
           "plays the scenario file SCENARIO (one user action a line, see the README;\n"
           "samples/startup.scenario when none is given). The host shows the add-on\n"
           "the scenario's folder as C:\\Scenario and the output folder as C:\\Output.\n"
           "  --module PATH  load this build of the module\n"
           "  --out FOLDER   the output folder (default: the current folder)\n"
           "  --times        print each line's wall time and the peak memory so far\n"
           "  --raw          show layouts, items and readouts by the host's numbers\n"
           "  --plan-triangles  plans also hold each terrain triangle with its heights\n"
           "  --help         show this text\n"
           "Exit status: 0 played to its end, 1 a fault of the scenario (the message\n"
           "names the line), 2 the scenario or the module cannot be used.\n";
}

// A signal asks the run to stop after the line it is playing, so that the
// sandbox is removed on the way out; Ctrl-C also presses the user's Esc,
// which cancels the progress window. A second signal stops the run at once:
// the handler wakes a thread that removes the sandbox and ends the program.
volatile std::sig_atomic_t gStopSignal = 0;
std::atomic<int> gStopSignals{0};
int gSignalPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signal)
{
    gStopSignal = signal;
    ++gStopSignals;
    if (gSignalPipe[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &wake, 1);
    }
}

// Waits on the pipe; at the second signal removes the sandbox and ends the
// program by that signal. A 0 byte ends the wait.
class SecondSignal {
public:
    explicit SecondSignal(fs::path sandbox)
    {
        if (pipe(gSignalPipe) != 0) return;
        waiter = std::thread([sandbox = std::move(sandbox)] {
            for (;;) {
                char byte = 0;
                const ssize_t got = read(gSignalPipe[0], &byte, 1);
                // A signal this thread was handed cuts its wait short.
                if (got < 0 && errno == EINTR) continue;
                if (got != 1 || byte == 0) break;
                if (gStopSignals < 2) continue;
                std::error_code error;
                fs::remove_all(sandbox, error);
                const char message[] = "lvhost: stopped at once\n";
                [[maybe_unused]] const ssize_t written =
                    write(STDERR_FILENO, message, sizeof message - 1);
                const int signal = gStopSignal;
                std::signal(signal, SIG_DFL);
                kill(getpid(), signal);
            }
        });
    }
    ~SecondSignal()
    {
        if (!waiter.joinable()) return;
        const int writeEnd = gSignalPipe[1];
        gSignalPipe[1] = -1;
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = write(writeEnd, &stop, 1);
        waiter.join();
        close(writeEnd);
        close(gSignalPipe[0]);
    }
    SecondSignal(const SecondSignal&) = delete;
    SecondSignal& operator=(const SecondSignal&) = delete;

private:
    std::thread waiter;
};

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
}

// Everything between loading and unloading the module. The simulated host
// (and with it its sandbox) lives only inside, so it is removed on every
// way out, an exception included.
int Run(const std::string& modulePath, std::istream& scenario, const Options& options)
{
    sim::HostSim host;
    Module module;
    if (!LoadModule(modulePath, module)) return 2;
    std::cout << "Loaded " << modulePath << "\n";
    if (!ShowModuleFolder(host, modulePath) ||
        !LinkFolder(host, GS::UniString(kScenarioFolder), options.scenarioFolder,
                    "scenario's folder") ||
        !LinkFolder(host, GS::UniString(kOutputFolder), options.outputFolder, "output folder"))
        return 2;
    // As every project of the host, this one has a library of its own.
    const GS::UniString embedded(u"C:\\Project\\Embedded Library");
    if (host.Files().CreateFolder(GS::UniString(u"C:\\Project")) != NoError ||
        host.Files().CreateFolder(embedded) != NoError) {
        std::cerr << "lvhost: cannot make the project's library\n";
        return 2;
    }
    host.Libs().SetLoaded({embedded.ToUtf8()});
    host.Libs().SetEmbeddedIndex(0);
    PaletteTexts palettes(host);
    // What the add-on draws while the user points: the rubber lines since
    // the last cursor move, after what the palettes read.
    size_t linesShown = 0;
    host.Input().WatchCursor([&palettes, &host, &linesShown](const API_Coord3D& cursor) {
        palettes.PrintChanges(cursor);
        const std::vector<API_RubberLine>& lines = host.Input().RubberLines();
        if (lines.size() <= linesShown) return;
        std::cout << "  feedback: " << lines.size() - linesShown << " lines" << std::fixed
                  << std::setprecision(3);
        for (; linesShown < lines.size(); ++linesShown) {
            const API_RubberLine& line = lines[linesShown];
            std::cout << " " << line.start.x << " " << line.start.y << " to " << line.end.x << " "
                      << line.end.y << (linesShown + 1 < lines.size() ? "," : "");
        }
        std::cout << std::defaultfloat << "\n";
    });
    // The add-on asks what the window shows: the plan the host program draws.
    host.Elements().SetZoomSource([&host](API_Box3D& box) { return PlanViewBox(host, box); });
    // Asked only while a progress window is open.
    // Each Ctrl-C is one Esc: it cancels the window open when it is seen.
    bool escaped = false;
    int escapesSeen = 0;
    host.Reports().WatchEscape([&escaped, &escapesSeen] {
        if (gStopSignal != SIGINT || gStopSignals == escapesSeen) return false;
        escapesSeen = gStopSignals;
        return escaped = true;
    });
    const SecondSignal secondSignal(host.Files().Root());

    std::string line;
    int lineNumber = 0;
    bool ok = true;
    try {
        while (ok && gStopSignal == 0 && std::getline(scenario, line)) {
            if (!CleanLine(line, ++lineNumber == 1)) {
                std::cerr << "lvhost: " << options.scenarioName << " is not a scenario: line "
                          << lineNumber << " is no text\n";
                module.setImported(nullptr);
                dlclose(module.library);
                return 2;
            }
            ok = PlayLine(module, host, line, lineNumber, palettes, options.times);
        }
        if (ok && gStopSignal == 0 && scenario.bad()) {
            std::cerr << "lvhost: the scenario cannot be read after line " << lineNumber << "\n";
            ok = false;
        }
        // An answer the last lines queued and no dialog used.
        if (ok && gStopSignal == 0 && PrintFaults(host)) {
            std::cerr << "lvhost: line " << lineNumber << ": an answer was never used\n";
            ok = false;
        }
    } catch (const std::exception& error) {
        std::cerr << "lvhost: line " << lineNumber << ": " << error.what() << "\n";
        ok = false;
    }
    module.setImported(nullptr);
    dlclose(module.library);
    if (escaped) std::cerr << "lvhost: Ctrl-C cancelled the progress window\n";
    if (gStopSignal != 0) std::cerr << "lvhost: stopped after line " << lineNumber << "\n";
    return ok ? 0 : 1;
}

// A large project touches a gigabyte a page at a time, and on 4 KB pages
// the page faults cost about as much as the work, so the heap goes on
// transparent huge pages. The allocator reads that setting only when a
// program starts: the program starts itself once more with it. A setting
// already given (hugetlb=0 among them) is left as it is.
void RestartOnHugePages(char** argv)
{
    const char* given = std::getenv("GLIBC_TUNABLES");
    const std::string before = given != nullptr ? given : "";
    if (before.find("glibc.malloc.hugetlb") != std::string::npos) return;
    const std::string tunables =
        before.empty() ? "glibc.malloc.hugetlb=1" : before + ":glibc.malloc.hugetlb=1";
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Without the restart the program runs on its usual pages.
    if (given != nullptr)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

// Memory handed back to the system comes back as fresh pages, whose first
// touch costs more than the work that fills them: on huge pages, large
// blocks come from the heap too, and the heap keeps what is freed for the
// next step. Other allocator settings given are left as they are.
void KeepFreedMemory()
{
    const char* given = std::getenv("GLIBC_TUNABLES");
    if (given == nullptr || std::strstr(given, "glibc.malloc.hugetlb=1") == nullptr) return;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

}  // namespace

int main(int argc, char** argv)
{
    RestartOnHugePages(argv);
    KeepFreedMemory();
    std::string modulePath = LV_MODULE_PATH;
    std::string scenarioPath = std::string(LV_SAMPLES_DIR) + "/startup.scenario";
    bool scenarioGiven = false;
    Options options;
    std::string outputFolder = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return 0;
        }
        if (arg == "--module") {
            if (i + 1 == argc) {
                std::cerr << "lvhost: --module needs the path of a module\n";
                return 2;
            }
            modulePath = argv[++i];
        } else if (arg == "--out") {
            if (i + 1 == argc) {
                std::cerr << "lvhost: --out needs a folder\n";
                return 2;
            }
            outputFolder = argv[++i];
        } else if (arg == "--times") {
            options.times = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--plan-triangles") {
            gPlanOptions.triangles = true;
        } else if ((arg.size() > 1 && arg[0] == '-') || scenarioGiven) {
            std::cerr << "lvhost: unexpected argument \"" << arg << "\"\n";
            PrintUsage(std::cerr);
            return 2;
        } else {
            scenarioPath = arg;
            scenarioGiven = true;
        }
    }

    std::error_code error;
    if (std::filesystem::is_directory(scenarioPath, error)) {
        std::cerr << "lvhost: " << scenarioPath << " is a folder, not a scenario file\n";
        return 2;
    }
    std::ifstream scenario(scenarioPath);
    if (!scenario) {
        std::cerr << "lvhost: cannot read scenario " << scenarioPath << "\n";
        return 2;
    }

    fs::path scenarioFolder = fs::path(scenarioPath).parent_path();
    if (scenarioFolder.empty()) scenarioFolder = ".";
    options.scenarioFolder = fs::absolute(scenarioFolder, error);
    if (!error) options.outputFolder = fs::absolute(outputFolder, error);
    if (error || !fs::is_directory(options.outputFolder, error)) {
        std::cerr << "lvhost: the output folder " << outputFolder << " is no folder\n";
        return 2;
    }

    options.scenarioName = scenarioPath;
    SetRawTranscript(options.raw);
    CatchStopSignals();
    const int status = Run(modulePath, scenario, options);
    if (gStopSignal != 0) {
        // Ended as the signal asked, now that the sandbox is gone.
        std::signal(gStopSignal, SIG_DFL);
        std::raise(gStopSignal);
    }
    return status;
}
