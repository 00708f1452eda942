// lvhost: the host program. Loads the add-on module, hands it the simulated
// host's service table, calls its entry points in the host's order and plays
// a scenario file of user actions.

#include <dlfcn.h>

#include <chrono>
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
#include <vector>

#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostAPI.h"
#include "HostSim.h"
#include "ProjectViews.h"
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

namespace {

namespace fs = std::filesystem;

// The real folders the host shows the add-on: the scenario's own folder
// (its input files) and the folder its output goes to.
const char16_t kScenarioFolder[] = u"C:\\Scenario";
const char16_t kOutputFolder[] = u"C:\\Output";

struct Options {
    fs::path scenarioFolder;
    fs::path outputFolder;
    bool times = false;
};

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

// What the user's side saw go wrong: what the add-on showed that the
// scenario did not answer, and answers that no dialog used. Printed, and
// true when there was any. Answers queued by the line itself are left for
// the lines that follow.
bool PrintFaults(sim::HostSim& host)
{
    std::vector<std::string> faults = host.UI().Faults();
    for (const std::vector<std::string>& more :
         {host.FileDialog().Faults(), host.Input().Faults(), host.SettingsDialogs().Faults()})
        faults.insert(faults.end(), more.begin(), more.end());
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
        const std::vector<std::string>& buttons = alerts[i].buttons;
        if (buttons.size() > 1 && alerts[i].answer >= 1 &&
            size_t(alerts[i].answer) <= buttons.size())
            std::cout << " [" << buttons[size_t(alerts[i].answer - 1)] << "]";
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
         {"host-version", "choose", "window", "click", "palette-close", "palettes"})
        if (action == known) return true;
    return false;
}

// The actions that answer, beforehand, what the add-on will ask of the
// user; the lines that follow must ask it.
bool IsAnswerAction(const std::string& action)
{
    for (const char* known : {"answer", "alert", "file", "folder", "point", "polygon",
                              "pick-element", "cancel-input", "cancel-progress"})
        if (action == known) return true;
    return false;
}

// One step of the user in a dialog: click an item (a check box toggles, a
// radio button is chosen), type into an edit, pick an entry of a popup or a
// row of a list.
struct AnswerStep {
    enum class Kind { Click, Type, Pick };
    Kind kind = Kind::Click;
    Int16 item = 0;
    Int16 row = 0;
    std::string text;
};

// Whether text is a whole number, or a finite real number when real is set.
bool IsNumber(const std::string& text, bool real)
{
    if (text.empty()) return false;
    char* end = nullptr;
    if (real) return std::isfinite(std::strtod(text.c_str(), &end)) && *end == '\0';
    std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

void PlayStep(sim::UserInterface& ui, sim::DialogDriver& driver, const AnswerStep& step)
{
    const auto found = driver.State().items.find(step.item);
    const Int32 kind = found == driver.State().items.end() ? 0 : found->second.kind;
    switch (step.kind) {
        case AnswerStep::Kind::Click:
            if (kind == ResItem_Check)
                driver.Check(step.item, found->second.longValue == 0);
            else if (kind == ResItem_Radio)
                driver.Choose(step.item);
            else
                driver.Click(step.item);
            return;
        case AnswerStep::Kind::Type:
            if ((kind == ResItem_IntEdit || sim::IsRealEdit(kind)) &&
                !IsNumber(step.text, kind != ResItem_IntEdit)) {
                ui.Fault("type \"" + step.text + "\" on item " + std::to_string(step.item) +
                         ": not a number");
                return;
            }
            if (kind == ResItem_IntEdit)
                driver.Type(step.item, Int32(std::strtol(step.text.c_str(), nullptr, 10)));
            else if (sim::IsRealEdit(kind))
                driver.Type(step.item, std::strtod(step.text.c_str(), nullptr));
            else
                driver.Type(step.item, step.text);
            return;
        case AnswerStep::Kind::Pick:
            if (kind == ResItem_Popup)
                driver.Select(step.item, step.row);
            else if (kind == ResItem_UserControl)
                driver.Pick(step.item, step.row);
            else
                driver.SelectRow(step.item, step.row);
            return;
    }
}

// Host element types by the names a scenario gives them, with the kind of
// the neighbour record a click on one gives.
struct ElementKind {
    const char* name;
    Int32 type;
    Int32 neig;
};
constexpr ElementKind kElementKinds[] = {
    {"object", API_ObjectID, 13}, {"mesh", API_MeshID, 21},       {"text", API_TextID, 32},
    {"fill", API_HatchID, 38},    {"line", API_LineID, 40},       {"polyline", API_PolyLineID, 42},
    {"arc", API_ArcID, 44},       {"hotspot", API_HotspotID, 50},
};

// A point on the element the user clicks to pick it.
API_Coord3D PickPosition(sim::HostSim& host, const API_Element& element)
{
    switch (element.header.type) {
        case API_ObjectID:
            return {element.object.position.x, element.object.position.y, 0.0};
        case API_TextID:
            return {element.text.position.x, element.text.position.y, 0.0};
        case API_LineID:
            return {element.line.begin.x, element.line.begin.y, 0.0};
        case API_ArcID:
            return {element.arc.origin.x, element.arc.origin.y, 0.0};
        case API_HotspotID:
            return {element.hotspot.position.x, element.hotspot.position.y, element.hotspot.height};
        default: {
            const std::vector<char>* coords =
                host.Elements().StoredPart(element.header.guid, sim::ElementDatabase::Coords);
            API_Coord first{};
            if (coords != nullptr && coords->size() >= 2 * sizeof first)
                std::memcpy(&first, coords->data() + sizeof first, sizeof first);
            return {first.x, first.y, 0.0};
        }
    }
}

// What the user will answer when the add-on asks: a dialog, a file dialog,
// a point, a polygon, an element picked, an input cancelled, the progress
// window cancelled.
bool PlayAnswerAction(sim::HostSim& host, const std::string& action, std::istringstream& in,
                      int lineNumber)
{
    auto refuse = [lineNumber, &action](const char* what) {
        std::cerr << "lvhost: line " << lineNumber << ": " << action << " " << what << "\n";
        return false;
    };
    if (action == "answer") {
        Int32 layout = 0;
        if (!(in >> layout)) return refuse("needs a dialog layout");
        std::vector<AnswerStep> steps;
        std::string word;
        while (in >> word) {
            AnswerStep step;
            if (word == "click" && in >> step.item) {
                step.kind = AnswerStep::Kind::Click;
            } else if (word == "type" && in >> step.item >> std::quoted(step.text)) {
                step.kind = AnswerStep::Kind::Type;
            } else if ((word == "pick" || word == "select") && in >> step.item >> step.row) {
                step.kind = AnswerStep::Kind::Pick;
            } else {
                return refuse("takes click ITEM, type ITEM TEXT and pick ITEM ROW");
            }
            steps.push_back(std::move(step));
        }
        host.UI().ExpectDialog(layout, [&host, layout, steps](sim::DialogDriver& driver) {
            for (const AnswerStep& step : steps) {
                if (driver.Closed()) {
                    host.UI().Fault("dialog " + std::to_string(layout) +
                                    " closed before the end of its answer");
                    return;
                }
                PlayStep(host.UI(), driver, step);
            }
        });
        std::cout << "Answer to dialog " << layout << " queued\n";
        return true;
    }
    if (action == "alert") {
        // The button the user presses in the next alert that asks a choice.
        Int16 button = 0;
        if (!(in >> button) || button < 1 || button > 3) return refuse("needs a button 1 to 3");
        host.UI().ExpectAlert(button);
        std::cout << "Alert answer " << button << " queued\n";
        return true;
    }
    if (action == "folder") {
        const std::string path = RestOfLine(in);
        if (path.empty()) return refuse("needs a folder or cancel");
        if (path == "cancel")
            host.UI().QueueFolderCancel();
        else
            host.UI().QueueFolderAnswer(path);
        std::cout << "Folder dialog: " << path << " queued\n";
        return true;
    }
    if (action == "file") {
        std::string path = RestOfLine(in);
        if (path.empty()) return refuse("needs a file or cancel");
        if (path == "cancel") {
            host.FileDialog().QueueOpenCancel();
            std::cout << "File dialog: cancel queued\n";
        } else {
            host.FileDialog().QueueOpenAnswer(path);
            std::cout << "File dialog: " << path << " queued\n";
        }
        return true;
    }
    if (action == "point") {
        API_Coord3D point{};
        std::string x, y, z;
        if (!(in >> x >> y) || !IsNumber(x, true) || !IsNumber(y, true) ||
            (in >> z && !IsNumber(z, true)))
            return refuse("needs X Y");
        point = {std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr),
                 z.empty() ? 0.0 : std::strtod(z.c_str(), nullptr)};
        // The cursor comes to the point before the click.
        host.Input().QueuePoint(point, {point});
        std::cout << "Point " << std::fixed << std::setprecision(3) << point.x << " " << point.y
                  << std::defaultfloat << " queued\n";
        return true;
    }
    if (action == "polygon") {
        std::vector<API_Coord3D> nodes;
        std::string x, y;
        while (in >> x) {
            if (!(in >> y) || !IsNumber(x, true) || !IsNumber(y, true))
                return refuse("takes pairs of numbers X Y");
            nodes.push_back(
                {std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr), 0.0});
        }
        if (nodes.empty()) return refuse("needs at least one point");
        host.Input().QueuePolygon(nodes);
        std::cout << "Polygon of " << nodes.size() << " points queued\n";
        return true;
    }
    if (action == "pick-element") {
        std::string kind;
        Int32 n = 0;
        if (!(in >> kind >> n) || n < 1) return refuse("needs a kind and a number from 1");
        const ElementKind* known = nullptr;
        for (const ElementKind& k : kElementKinds)
            if (kind == k.name) known = &k;
        if (known == nullptr)
            return refuse("knows object, mesh, text, fill, line, polyline, arc and hotspot");
        GS::Array<API_Guid> guids;
        host.Elements().GetElementList(known->type, &guids);
        if (UInt32(n) > guids.GetSize())
            return refuse("names an element the project does not have");
        const API_Element* element = host.Elements().StoredRecord(guids[UInt32(n - 1)]);
        if (element == nullptr) return refuse("names an element the project does not have");
        API_Neig neig{};
        neig.kind = known->neig;
        neig.guid = element->header.guid;
        neig.inIndex = true;
        const API_Coord3D at = PickPosition(host, *element);
        host.Input().QueuePoint(at, {at}, neig);
        std::cout << "Pick " << kind << " " << n << " queued\n";
        return true;
    }
    if (action == "cancel-input") {
        host.Input().QueueCancel();
        std::cout << "Input cancel queued\n";
        return true;
    }
    // cancel-progress VALUE [PHASE]: the user cancels the progress window
    // once its phase reaches the value.
    Int32 value = 0;
    if (!(in >> value)) return refuse("needs the value at which the user cancels");
    const std::string phase = RestOfLine(in);
    host.Reports().CancelProgressAt(value, phase);
    std::cout << "Progress cancel at " << value << (phase.empty() ? "" : " in " + phase)
              << " queued\n";
    return true;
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
        // A click on a check box turns it over.
        const auto found = dialog->items.find(item);
        if (found != dialog->items.end() && found->second.kind == ResItem_Check && modifiers == 0)
            host.Pals().Driver(dialog->id).Check(item, found->second.longValue == 0);
        else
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
    } else if (IsAnswerAction(action)) {
        return PlayAnswerAction(host, action, in, lineNumber);
    } else if (action == "plan") {
        // The floor plan as a drawing, written where the host path points.
        const std::string path = RestOfLine(in);
        fs::path real;
        if (path.empty() || host.Files().MapPath(GS::UniString(path.c_str()), &real) != NoError ||
            !WritePlan(host, real)) {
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
// can print what it changed.
class PaletteTexts {
public:
    explicit PaletteTexts(sim::HostSim& host) : host(host) {}
    void Take() { shown = Now(); }
    // The texts that changed since the last look, as the user reads them.
    void PrintChanges(const API_Coord3D& cursor)
    {
        const auto now = Now();
        std::ostringstream changed;
        for (const auto& [key, text] : now) {
            const auto before = shown.find(key);
            if (before == shown.end() || before->second != text)
                changed << " " << key.first << ":" << key.second << " \"" << text << "\"";
        }
        shown = now;
        if (changed.str().empty()) return;
        std::cout << "  cursor at " << std::fixed << std::setprecision(3) << cursor.x << " "
                  << cursor.y << std::defaultfloat << ", palette shows" << changed.str() << "\n";
    }

private:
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
// line, on any fault. With times set, the line's wall time follows.
bool PlayLine(Module& module, sim::HostSim& host, const std::string& line, int lineNumber,
              PaletteTexts& palettes, bool times)
{
    const size_t alerts = host.UI().Alerts().size();
    palettes.Take();
    const auto start = std::chrono::steady_clock::now();
    const bool played = PlayAction(module, host, line, lineNumber);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    PrintAlerts(host, alerts);
    std::istringstream words(line);
    std::string action;
    words >> action;
    if (times && !action.empty() && action[0] != '#')
        std::cout << "  time line " << lineNumber << ": " << std::fixed << std::setprecision(3)
                  << took.count() << " s" << std::defaultfloat << "\n";
    // Each line's output is out before the next line runs or a message follows.
    std::cout.flush();
    if (!played) return false;
    if (IsAnswerAction(action) || !PrintFaults(host)) return true;
    std::cerr << "lvhost: line " << lineNumber << ": the user's side went wrong (see the faults)\n";
    return false;
}

void PrintUsage(std::ostream& out)
{
    out << "usage: lvhost [--module PATH] [--out FOLDER] [--times] [SCENARIO]\n"
           "Loads the add-on module, hands it the simulated host's service table and\n"
           "plays the scenario file SCENARIO (one user action a line, see the README;\n"
           "samples/startup.scenario when none is given). The host shows the add-on\n"
           "the scenario's folder as C:\\Scenario and the output folder as C:\\Output.\n"
           "  --module PATH  load this build of the module\n"
           "  --out FOLDER   the output folder (default: the current folder)\n"
           "  --times        print each line's wall time\n"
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
    host.Input().WatchCursor(
        [&palettes](const API_Coord3D& cursor) { palettes.PrintChanges(cursor); });

    std::string line;
    int lineNumber = 0;
    bool ok = true;
    try {
        while (ok && gStopSignal == 0 && std::getline(scenario, line))
            ok = PlayLine(module, host, line, ++lineNumber, palettes, options.times);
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

    CatchStopSignals();
    const int status = Run(modulePath, scenario, options);
    if (gStopSignal != 0) {
        // Ended as the signal asked, now that the sandbox is gone.
        std::signal(gStopSignal, SIG_DFL);
        std::raise(gStopSignal);
    }
    return status;
}
