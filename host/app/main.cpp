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

#include "HostAPI.h"
#include "HostSim.h"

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
