// lvhost: the host program. Loads the add-on module, hands it the simulated
// host's service table, calls its entry points in the host's order and plays
// a scenario file of user actions.

#include <dlfcn.h>

#include <cstdio>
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

// The project actions: new, open, save and close as the user does them.
bool PlayProjectAction(sim::HostSim& host, const std::string& action, const std::string& path)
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
    if (action == "save" && result == NoError) PrintProjectData(host);
    return true;
}

// The faults of the simulated user since there were count of them: what the
// add-on showed that the scenario did not answer.
void PrintFaults(sim::HostSim& host, size_t count)
{
    const std::vector<std::string> faults = host.UI().Faults();
    for (size_t i = count; i < faults.size(); ++i) std::cout << "  fault: " << faults[i] << "\n";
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
    const size_t faults = host.UI().Faults().size();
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
    PrintFaults(host, faults);
    return true;
}

// One user action a line; '#' starts a comment. Returns false on an unknown
// action.
bool PlayLine(Module& module, sim::HostSim& host, const std::string& line, int lineNumber)
{
    std::istringstream in(line);
    std::string action;
    if (!(in >> action) || action[0] == '#') return true;
    if (action == "identify") {
        Int32 kind = APIAddon_Identify;
        in >> kind;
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
        return PlayProjectAction(host, action, "");
    } else if (action == "open" || action == "save") {
        std::string path;
        if (!(in >> path)) {
            std::cerr << "lvhost: line " << lineNumber << ": " << action << " needs a file\n";
            return false;
        }
        return PlayProjectAction(host, action, path);
    } else if (IsPaletteAction(action)) {
        return PlayPaletteAction(host, action, in, lineNumber);
    } else {
        std::cerr << "lvhost: line " << lineNumber << ": unknown action \"" << action << "\"\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string modulePath = LV_MODULE_PATH;
    std::string scenarioPath = std::string(LV_SAMPLES_DIR) + "/startup.scenario";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--module" && i + 1 < argc)
            modulePath = argv[++i];
        else
            scenarioPath = arg;
    }

    std::ifstream scenario(scenarioPath);
    if (!scenario) {
        std::cerr << "lvhost: cannot read scenario " << scenarioPath << "\n";
        return 2;
    }

    sim::HostSim host;
    Module module;
    if (!LoadModule(modulePath, module)) return 2;
    std::cout << "Loaded " << modulePath << "\n";
    if (!ShowModuleFolder(host, modulePath)) return 2;

    std::string line;
    int lineNumber = 0;
    bool ok = true;
    while (ok && std::getline(scenario, line)) ok = PlayLine(module, host, line, ++lineNumber);

    module.setImported(nullptr);
    dlclose(module.library);
    return ok ? 0 : 1;
}
