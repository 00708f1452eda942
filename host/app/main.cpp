// lvhost: the host program. Loads the add-on module, hands it the simulated
// host's service table, calls its entry points in the host's order and plays
// a scenario file of user actions.

#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostAPI.h"
#include "HostSim.h"
#include "SimApplication.h"
#include "SimInterface.h"
#include "SimMenus.h"
#include "SimNotify.h"
#include "SimPalettes.h"
#include "SimProjectData.h"

namespace {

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

// The add-on looks for its library folder beside its own file, so the host
// shows it the folder the module was loaded from, linked into the sandbox
// where a host keeps its add-ons.
bool ShowModuleFolder(sim::HostSim& host, const std::string& modulePath)
{
    namespace fs = std::filesystem;
    const GS::UniString folder(u"C:\\Program Files\\Host\\Add-Ons\\Lomvandor");
    std::error_code error;
    const fs::path real = fs::absolute(modulePath, error);
    fs::path link;
    if (error || host.Files().MapPath(folder, &link) != NoError) return false;
    fs::remove(link, error);  // the host's own empty folder, if it made one
    fs::create_directories(link.parent_path(), error);
    fs::create_directory_symlink(real.parent_path(), link, error);
    if (error) {
        std::cerr << "lvhost: cannot show the module's folder: " << error.message() << "\n";
        return false;
    }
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

// The add-on's data in the project, as the saved file holds it.
void PrintProjectData(sim::HostSim& host)
{
    const auto& data = host.Project().Data();
    auto found = data.find("");
    if (found == data.end()) {
        std::cout << "  no add-on data\n";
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
    return "it cannot be read or written as a project file";
}

// The project actions: new, open, save and close as the user does them. A
// file the host refuses stops the run.
bool PlayProjectAction(sim::HostSim& host, const std::string& action, const std::string& path,
                       int lineNumber)
{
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
    if (result != NoError) {
        std::cerr << "lvhost: line " << lineNumber << ": cannot " << action << " " << path << ": "
                  << ProjectFileFault(host, path) << "\n";
        return false;
    }
    if (action == "save") PrintProjectData(host);
    return true;
}

// What the user's side saw go wrong: what the add-on showed that the
// scenario did not answer, and answers that no dialog used. Printed, and
// true when there was any. Answers queued by the line itself are left for
// the lines that follow.
bool PrintFaults(sim::HostSim& host)
{
    const std::vector<std::string> faults = host.UI().Faults();
    for (const std::string& fault : faults) std::cout << "  fault: " << fault << "\n";
    return !faults.empty();
}

// The alerts the add-on showed since there were count of them.
void PrintAlerts(sim::HostSim& host, size_t count)
{
    const std::vector<sim::AlertRecord>& alerts = host.UI().Alerts();
    for (size_t i = count; i < alerts.size(); ++i) {
        std::cout << "  alert \"" << alerts[i].title << "\": " << alerts[i].largeText;
        if (!alerts[i].smallText.empty()) std::cout << " / " << alerts[i].smallText;
        std::cout << "\n";
    }
}

// The open palettes: layout, shown or hidden, the tooltip entry of their
// first item and the picture each button shows; then the texts the add-on
// gave the items of its registered menu.
void PrintPalettes(sim::HostSim& host)
{
    for (Int32 layout : host.Pals().OpenLayouts()) {
        const sim::DialogState* dialog = host.Pals().OfLayout(layout);
        std::cout << "Palette " << layout << (dialog->shown ? " shown" : " hidden")
                  << (dialog->enabled ? "" : " disabled") << ", tooltips entry "
                  << dialog->items.at(1).helpIndex << ":";
        for (const auto& [item, state] : dialog->items)
            for (const std::string& picture : host.Pals().Pictures(dialog->id, item))
                std::cout << " " << picture;
        std::cout << "\n";
    }
    for (const sim::Application::Menu& menu : host.App().Menus()) {
        std::cout << "Menu " << menu.list << " items:";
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

bool IsPaletteAction(const std::string& action)
{
    for (const char* known :
         {"host-version", "choose", "answer", "window", "click", "palette-close", "palettes"})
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
    if (action == "answer") {
        // The user's answer to the next modal dialog of the layout.
        Int32 layout = 0;
        if (!(in >> layout)) return refuse("needs a dialog layout");
        std::vector<sim::DialogStep> steps;
        std::string step;
        while (in >> step) {
            Int16 item = 0, row = 0;
            if (step == "click" && in >> item)
                steps.push_back(sim::DialogStep::Click(item));
            else if (step == "select" && in >> item >> row)
                steps.push_back(sim::DialogStep::Select(item, row));
            else
                return refuse("takes click ITEM and select ITEM ROW");
        }
        host.UI().QueueDialog(layout, std::move(steps));
        std::cout << "Answer to dialog " << layout << " queued\n";
        return true;
    }
    if (action == "choose") {
        Int16 list = 0;
        Int32 item = 0;
        if (!(in >> list >> item)) return refuse("needs a menu list and an item");
        std::cout << "Menu " << list << " item " << item << " = "
                  << Hex(host.Menus().Choose(list, item)) << "\n";
    } else if (action == "window") {
        API_WindowInfo window{};
        if (!(in >> window.typeID)) return refuse("needs a window type");
        const GSErrCode result = host.Elements().Automate(APIDo_ChangeWindow, &window, nullptr);
        std::cout << "Window " << window.typeID << " in front = " << Hex(result) << "\n";
        if (result == NoError) host.Notify().SendProjectEvent(APINotify_ChangeWindow);
    } else if (action == "click") {
        Int32 layout = 0;
        Int16 item = 0;
        std::string keys;
        if (!(in >> layout >> item)) return refuse("needs a palette layout and an item");
        in >> keys;
        const Int32 modifiers = ModifierKeys(keys);
        const sim::DialogState* dialog = host.Pals().OfLayout(layout);
        if (dialog == nullptr || modifiers < 0)
            return refuse("needs an open palette and known keys");
        std::cout << "Click palette " << layout << " item " << item
                  << (keys.empty() ? "" : " with " + keys) << "\n";
        host.Pals().Driver(dialog->id).ClickWith(item, UInt32(modifiers));
    } else if (action == "palette-close") {
        Int32 layout = 0;
        if (!(in >> layout)) return refuse("needs a palette layout");
        const sim::DialogState* dialog = host.Pals().OfLayout(layout);
        if (dialog == nullptr) return refuse("needs an open palette");
        std::cout << "Close palette " << layout << "\n";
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
        in >> path;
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
        if (!(in >> path)) {
            std::cerr << "lvhost: line " << lineNumber << ": " << action << " needs a file\n";
            return false;
        }
        return PlayProjectAction(host, action, path, lineNumber);
    } else if (IsPaletteAction(action)) {
        return PlayPaletteAction(host, action, in, lineNumber);
    } else {
        std::cerr << "lvhost: line " << lineNumber << ": unknown action \"" << action << "\"\n";
        return false;
    }
    return true;
}

// A line with what it showed the user; false, with a message naming the
// line, on any fault.
bool PlayLine(Module& module, sim::HostSim& host, const std::string& line, int lineNumber)
{
    const size_t alerts = host.UI().Alerts().size();
    const bool played = PlayAction(module, host, line, lineNumber);
    PrintAlerts(host, alerts);
    // Each line's output is out before the next line runs or a message follows.
    std::cout.flush();
    if (!played) return false;
    std::istringstream in(line);
    std::string action;
    in >> action;
    if (action == "answer" || !PrintFaults(host)) return true;
    std::cerr << "lvhost: line " << lineNumber << ": the user's side went wrong (see the faults)\n";
    return false;
}

void PrintUsage(std::ostream& out)
{
    out << "usage: lvhost [--module PATH] [SCENARIO]\n"
           "Loads the add-on module, hands it the simulated host's service table and\n"
           "plays the scenario file SCENARIO (one user action a line, see the README;\n"
           "samples/startup.scenario when none is given).\n"
           "  --module PATH  load this build of the module\n"
           "  --help         show this text\n"
           "Exit status: 0 played to its end, 1 a fault of the scenario (the message\n"
           "names the line), 2 the scenario or the module cannot be used.\n";
}

// A signal asks the run to stop after the line it is playing, so that the
// sandbox is removed on the way out.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int signal)
{
    gStopSignal = signal;
}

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
int Run(const std::string& modulePath, std::istream& scenario)
{
    sim::HostSim host;
    Module module;
    if (!LoadModule(modulePath, module)) return 2;
    std::cout << "Loaded " << modulePath << "\n";
    if (!ShowModuleFolder(host, modulePath)) return 2;

    std::string line;
    int lineNumber = 0;
    bool ok = true;
    try {
        while (ok && gStopSignal == 0 && std::getline(scenario, line))
            ok = PlayLine(module, host, line, ++lineNumber);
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
    if (gStopSignal != 0) std::cerr << "lvhost: stopped after line " << lineNumber << "\n";
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string modulePath = LV_MODULE_PATH;
    std::string scenarioPath = std::string(LV_SAMPLES_DIR) + "/startup.scenario";
    bool scenarioGiven = false;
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

    CatchStopSignals();
    const int status = Run(modulePath, scenario);
    if (gStopSignal != 0) {
        // Ended as the signal asked, now that the sandbox is gone.
        std::signal(gStopSignal, SIG_DFL);
        std::raise(gStopSignal);
    }
    return status;
}
