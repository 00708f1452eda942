#include "ScenarioCommands.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>

#include "AnswerActions.h"
#include "DrawActions.h"
#include "ElementActions.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostSim.h"
#include "ScenarioNames.h"
#include "ScenarioText.h"
#include "SimApplication.h"
#include "SimAttributes.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimMenus.h"
#include "SimNotify.h"
#include "SimPalettes.h"
#include "SimProjectData.h"
#include "SimReport.h"
#include "SimResources.h"

namespace lvhost {

namespace {

namespace fs = std::filesystem;

std::string Hex(GSErrCode code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(code));
    return text;
}

// ---------------------------------------------------------------------------
// The add-on's entry points, as the host calls them.

// The host hands the table over once, when it loads the module.
bool Handover(ActionLine& line)
{
    if (line.module.handedOver) {
        std::cout << "SetImportedFuncAddrs: the service table was handed over already\n";
        return true;
    }
    line.module.setImported(&line.host.Table());
    line.module.handedOver = true;
    std::cout << "SetImportedFuncAddrs: service table handed over\n";
    return true;
}

bool Identify(ActionLine& line)
{
    Int32 kind = APIAddon_Identify;
    std::string word;
    if (line.in >> word) {
        std::istringstream number(word);
        if (!(number >> kind) || !number.eof())
            return line.Refuse("takes a request kind number, not \"" + word + "\"");
    }
    API_EnvirParams envir;
    envir.requestKind = kind;
    const Int32 result = line.module.entry.identifyAddon(&envir);
    std::cout << "IdentifyAddon(" << kind << ") = " << result;
    if (result != 0)
        std::cout << " name \"" << envir.addOnInfo.name.ToUtf8() << "\" description \""
                  << envir.addOnInfo.description.ToUtf8() << "\"";
    std::cout << "\n";
    return true;
}

bool Register(ActionLine& line)
{
    std::cout << "RegisterAddonMenu = " << Hex(line.module.entry.registerAddonMenu()) << "\n";
    return true;
}

bool Initialize(ActionLine& line)
{
    std::cout << "InitializeAddon = " << Hex(line.module.entry.initializeAddon()) << "\n";
    return true;
}

bool Release(ActionLine& line)
{
    std::cout << "ReleaseAddon = " << Hex(line.module.entry.releaseAddon()) << "\n";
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

bool Language(ActionLine& line)
{
    std::string code;
    if (!(line.in >> code) || !StoreLanguage(line.host, code))
        return line.Fail("cannot store the language");
    std::cout << "Stored language \"" << code << "\"\n";
    return true;
}

// ---------------------------------------------------------------------------
// Menus and palettes.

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

// The names of the items of a menu, in order, up to the first without one.
std::vector<std::string> MenuItemNames(sim::HostSim& host, Int16 list)
{
    std::vector<std::string> names;
    for (Int32 k = 1; k < 64; ++k) {
        const std::string name = MenuItemName(host, list, k);
        if (name == std::to_string(k)) break;
        names.push_back(name);
    }
    return names;
}

bool PrintMenus(ActionLine& line)
{
    sim::HostSim& host = line.host;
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
    return true;
}

// The open palettes: layout, shown or hidden, the tooltip entry of their
// first item and the picture each button shows; then the texts the add-on
// gave the items of its registered menu.
bool PrintPalettes(ActionLine& line)
{
    sim::HostSim& host = line.host;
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
    return true;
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

// The menu list a word names, by number or by the name of a registered menu.
bool FindMenu(sim::HostSim& host, const std::string& word, Int16* list)
{
    const sim::Application::Menu* found = nullptr;
    for (const sim::Application::Menu& menu : host.App().Menus())
        if (MenuItemName(host, menu.list, 0) == word) found = &menu;
    if (found != nullptr) {
        *list = found->list;
        return true;
    }
    if (!IsWholeNumber(word) || std::abs(std::atol(word.c_str())) > SHRT_MAX) return false;
    *list = Int16(std::atol(word.c_str()));
    return true;
}

// The item of the menu list a word names, by number or by name.
bool FindMenuItem(sim::HostSim& host, Int16 list, const std::string& word, Int32* item)
{
    if (IsWholeNumber(word)) {
        *item = Int32(std::atol(word.c_str()));
        return true;
    }
    const std::vector<std::string> names = MenuItemNames(host, list);
    const auto found = std::find(names.begin(), names.end(), word);
    if (found == names.end()) return false;
    *item = Int32(found - names.begin()) + 1;
    return true;
}

bool HostVersion(ActionLine& line)
{
    std::string code;
    if (!(line.in >> code)) return line.Refuse("needs a language version");
    const std::vector<std::string>& versions = sim::Application::LanguageVersions();
    if (std::find(versions.begin(), versions.end(), code) == versions.end()) {
        std::string names;
        for (const std::string& version : versions) names += (names.empty() ? "" : ", ") + version;
        return line.Refuse("names no language version \"" + code + "\"; the host comes in " +
                           names);
    }
    line.host.App().SetLanguageVersion(code);
    std::cout << "Host language version " << code << "\n";
    return true;
}

bool Choose(ActionLine& line)
{
    sim::HostSim& host = line.host;
    std::string listWord, itemWord;
    Int16 list = 0;
    Int32 item = 0;
    if (!(line.in >> listWord >> itemWord))
        return line.Refuse("needs a menu list and an item, by number or name");
    if (!FindMenu(host, listWord, &list)) {
        std::vector<std::string> menus;
        for (const sim::Application::Menu& menu : host.App().Menus())
            menus.push_back(MenuItemName(host, menu.list, 0));
        return line.Refuse("names no menu \"" + listWord + "\"" + NearestNames(menus, listWord));
    }
    if (!FindMenuItem(host, list, itemWord, &item))
        return line.Refuse("names no item \"" + itemWord + "\" of the menu " +
                           MenuItemName(host, list, 0) +
                           NearestNames(MenuItemNames(host, list), itemWord));
    const GSErrCode result = host.Menus().Choose(list, item);
    if (RawTranscript())
        std::cout << "Menu " << list << " item " << item << " = " << Hex(result) << "\n";
    else
        std::cout << "Menu " << MenuItemName(host, list, 0) << " > "
                  << MenuItemName(host, list, item) << " = " << Hex(result) << "\n";
    return true;
}

// The open palette a word names; null, with the line refused, when it names
// none.
const sim::DialogState* OpenPalette(ActionLine& line, const std::string& word, Int32* layout)
{
    const ScenarioNames& names = ScenarioNames::Bundled();
    *layout = names.Layout(word);
    if (*layout == 0) {
        line.Refuse("names no palette \"" + word + "\"" +
                    NearestNames(names.AllLayoutNames(), word));
        return nullptr;
    }
    const sim::DialogState* dialog = line.host.Pals().OfLayout(*layout);
    if (dialog == nullptr) line.Refuse("needs an open palette: " + LayoutText(*layout) + " is not");
    return dialog;
}

bool Click(ActionLine& line)
{
    sim::HostSim& host = line.host;
    std::string layoutWord, itemWord, keys;
    if (!(line.in >> layoutWord >> itemWord))
        return line.Refuse("needs a palette layout and an item");
    line.in >> keys;
    const Int32 modifiers = ModifierKeys(keys);
    Int32 layout = 0;
    const sim::DialogState* dialog = OpenPalette(line, layoutWord, &layout);
    if (dialog == nullptr) return false;
    if (modifiers < 0) return line.Refuse("needs known keys: shift, ctrl and alt, joined by +");
    const ResDialog* resource = host.Res().FindDialog(dialog->module, layout);
    const Int16 item = ScenarioNames::Bundled().Item(layout, resource, itemWord);
    if (item == 0)
        return line.Refuse(
            "names no item \"" + itemWord + "\" of the palette " + LayoutText(layout) +
            NearestNames(ScenarioNames::Bundled().ItemNames(layout, resource), itemWord));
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
    return true;
}

bool PaletteClose(ActionLine& line)
{
    std::string layoutWord;
    if (!(line.in >> layoutWord)) return line.Refuse("needs a palette layout");
    Int32 layout = 0;
    const sim::DialogState* dialog = OpenPalette(line, layoutWord, &layout);
    if (dialog == nullptr) return false;
    std::cout << "Close palette " << LayoutText(layout) << "\n";
    line.host.Pals().SendControl(dialog->id, APIPalMsg_ClosePalette);
    return true;
}

// ---------------------------------------------------------------------------
// Windows and the plan.

bool Window(ActionLine& line)
{
    sim::HostSim& host = line.host;
    API_WindowInfo window{};
    if (!(line.in >> window.typeID)) return line.Refuse("needs a window type");
    // A worksheet window shows the first worksheet, a new one when none.
    if (window.typeID == APIWind_Worksheet)
        window.index = host.Elements().Worksheets().empty()
                           ? host.Elements().AddWorksheet(u"LV-01", u"Worksheet")
                           : host.Elements().Worksheets()[0].index;
    // A section window shows the section view of the Nth section marker.
    size_t section = 0;
    if (window.typeID == APIWind_Section && line.in >> section) {
        const auto& views = host.Elements().SectionViews();
        if (section < 1 || section > views.size()) return line.Refuse("names no section marker");
        window.index = views[section - 1].index;
    }
    const GSErrCode result = host.Elements().Automate(APIDo_ChangeWindow, &window, nullptr);
    std::cout << "Window " << window.typeID << " in front = " << Hex(result) << "\n";
    if (result == NoError) host.Notify().SendProjectEvent(APINotify_ChangeWindow);
    return true;
}

bool CurrentWindow(ActionLine& line)
{
    std::cout << "Current window " << line.host.Elements().FrontWindow() << ", database "
              << line.host.Elements().CurrentDatabase() << "\n";
    return true;
}

// The plan's grid spacing, and whether clicks snap to it.
bool Grid(ActionLine& line)
{
    std::string spacing, snap;
    if (!(line.in >> spacing >> snap) || !IsNumber(spacing, true) ||
        std::strtod(spacing.c_str(), nullptr) <= 0.0 || (snap != "on" && snap != "off"))
        return line.Refuse("needs a spacing and on or off");
    const double step = std::strtod(spacing.c_str(), nullptr);
    line.host.Input().SetGrid({step, step, UInt8(snap == "on" ? 1 : 0), {}});
    std::cout << "Grid " << std::fixed << std::setprecision(3) << step << std::defaultfloat
              << ", snap " << snap << "\n";
    return true;
}

// The user draws a profile in the host's profile manager: one hatch, its
// polygon in the profile's plane (x across, y up), under a name.
bool Profile(ActionLine& line)
{
    std::string name;
    if (!(line.in >> std::quoted(name)) || name.empty()) return line.Refuse("needs a name");
    std::vector<API_Coord> polygon;
    std::string x, y;
    while (line.in >> x) {
        if (!(line.in >> y) || !IsNumber(x, true) || !IsNumber(y, true))
            return line.Refuse("takes pairs of numbers X Y after the name");
        polygon.push_back({std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr)});
    }
    if (polygon.size() < 3) return line.Refuse("needs at least three points");
    const Int32 index = line.host.Attrs().AddProfile(name, polygon);
    if (index == 0)
        return line.Refuse("\"" + name + "\": a profile of that name exists, or its polygon " +
                           "has no area");
    double x0 = polygon[0].x, x1 = x0, y0 = polygon[0].y, y1 = y0;
    for (const API_Coord& p : polygon) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    std::cout << "Profile " << index << " \"" << name << "\" made: " << polygon.size()
              << " points, x " << std::fixed << std::setprecision(3) << x0 << " to " << x1 << ", y "
              << y0 << " to " << y1 << std::defaultfloat << "\n";
    return true;
}

// The user draws a section line with the host's section tool: a section
// marker on the floor plan and its section view.
bool Section(ActionLine& line)
{
    std::string x1, y1, x2, y2;
    if (!(line.in >> x1 >> y1 >> x2 >> y2) || !IsNumber(x1, true) || !IsNumber(y1, true) ||
        !IsNumber(x2, true) || !IsNumber(y2, true))
        return line.Refuse("needs X1 Y1 X2 Y2");
    const API_Coord begin{std::strtod(x1.c_str(), nullptr), std::strtod(y1.c_str(), nullptr)};
    const API_Coord end{std::strtod(x2.c_str(), nullptr), std::strtod(y2.c_str(), nullptr)};
    if (!line.host.Elements().AddSectionMarker(begin, end))
        return line.Refuse("cannot be drawn here: the floor plan must be in front");
    std::cout << "Section " << line.host.Elements().SectionViews().size() << " drawn\n";
    return true;
}

// The floor plan as a drawing, written where the host path points.
bool Plan(ActionLine& line)
{
    sim::HostSim& host = line.host;
    std::string path;
    fs::path real;
    if (!ReadPath(line.in, &path, true) ||
        host.Files().MapPath(GS::UniString(path.c_str()), &real) != NoError ||
        !sim::WriteWholeFile(real, [&host](const fs::path& part) {
            return WritePlan(host, part, ScenarioPlanOptions());
        }))
        return line.Fail("cannot write the plan to \"" + path + "\"");
    std::cout << "Plan written to " << path << "\n";
    return true;
}

bool Report(ActionLine& line)
{
    PrintReport(line.host, std::cout, ScenarioReportOptions());
    return true;
}

// ---------------------------------------------------------------------------
// The project: new, open, save and close as the user does them, and a file
// an earlier session saved.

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
    if (!host.Project().LastFault().empty()) return host.Project().LastFault();
    if (err == NoError && type == IO::Folder::Missing) return "it does not exist";
    return "it cannot be read or written as a project file";
}

// A project action: what the host does with the file at path, and the
// events the add-on received meanwhile. A file the host refuses stops the
// run.
bool PlayProjectAction(ActionLine& line, const std::string& path,
                       const std::function<GSErrCode(sim::ProjectStore&)>& act)
{
    sim::HostSim& host = line.host;
    // The project events are read from the journal, kept for the action only.
    host.Log().Keep(true);
    const size_t lines = host.Log().Lines().size();
    const GSErrCode result = act(host.Project());
    PrintProjectEvents(host, lines);
    host.Log().Keep(false);
    host.Log().Clear();
    if (result != NoError)
        return line.Fail("cannot " + line.action + " " + path + ": " +
                         ProjectFileFault(host, path));
    return true;
}

// The file an open or save line names; false, with the line refused, when
// it names none.
bool ProjectPath(ActionLine& line, std::string* path)
{
    return ReadPath(line.in, path, true) || line.Refuse("needs a file");
}

bool NewProject(ActionLine& line)
{
    return PlayProjectAction(line, "", [](sim::ProjectStore& project) {
        project.NewProject();
        std::cout << "New project\n";
        return NoError;
    });
}

bool OpenProject(ActionLine& line)
{
    std::string path;
    return ProjectPath(line, &path) &&
           PlayProjectAction(line, path, [&path](sim::ProjectStore& project) {
               const GSErrCode result = project.OpenProject(GS::UniString(path.c_str()));
               if (result == NoError) std::cout << "Open " << path << "\n";
               return result;
           });
}

bool SaveProject(ActionLine& line)
{
    std::string path;
    if (!ProjectPath(line, &path) ||
        !PlayProjectAction(line, path, [&path](sim::ProjectStore& project) {
            const GSErrCode result = project.SaveProject(GS::UniString(path.c_str()));
            if (result == NoError) std::cout << "Save " << path << "\n";
            return result;
        }))
        return false;
    PrintProjectData(line.host);
    return true;
}

bool CloseProject(ActionLine& line)
{
    return PlayProjectAction(line, "", [](sim::ProjectStore& project) {
        project.CloseProject();
        std::cout << "Close project\n";
        return NoError;
    });
}

// A project an earlier session saved, with the add-on's data given (none
// when the line ends after the file).
bool ProjectFile(ActionLine& line)
{
    std::string path;
    if (!ReadPath(line.in, &path, false)) path.clear();
    const std::string text = RestOfLine(line.in);
    sim::ProjectStore::Entries data;
    if (!text.empty()) data[""] = {1, 22359, text + std::string(1, '\0')};
    if (path.empty() || !line.host.Project().WriteProjectFile(GS::UniString(path.c_str()), data))
        return line.Fail("cannot write the project");
    std::cout << "Project file " << path;
    if (text.empty())
        std::cout << " without add-on data\n";
    else
        std::cout << " with add-on data \"" << text << "\"\n";
    return true;
}

constexpr bool kAnswer = true;

}  // namespace

bool ActionLine::Fail(const std::string& what) const
{
    std::cerr << "lvhost: line " << number << ": " << what << "\n";
    return false;
}

bool ActionLine::Refuse(const std::string& what) const
{
    return Fail(action + " " + what);
}

const std::vector<ScenarioCommand>& ScenarioCommands()
{
    static const std::vector<ScenarioCommand> commands = {
        // The add-on's entry points, as the host calls them.
        {"handover", "", Handover, "hands the module the service table"},
        {"identify", "[KIND]", Identify, "calls IdentifyAddon (request kind 1 by default)"},
        {"register", "", Register, "calls RegisterAddonMenu"},
        {"initialize", "", Initialize, "calls InitializeAddon"},
        {"release", "", Release, "calls ReleaseAddon"},
        {"language", "CODE", Language, "stores the language an earlier session chose"},
        // What the user reads; these change nothing.
        {"menu", "", PrintMenus, "prints the menus the add-on registered"},
        {"palettes", "", PrintPalettes, "prints the open palettes and the menu's texts"},
        {"current-window", "", CurrentWindow, "prints the window in front and the database"},
        {"report", "", Report, "prints what the project holds"},
        {"plan", "PATH", Plan, "writes the floor plan as an SVG drawing"},
        // The project.
        {"project-file", "PATH [TEXT]", ProjectFile, "a project file an earlier session saved"},
        {"new", "", NewProject, "creates a new project"},
        {"open", "PATH", OpenProject, "opens a project file"},
        {"save", "PATH", SaveProject, "saves the project"},
        {"close", "", CloseProject, "closes the project"},
        // Menus, palettes and windows.
        {"host-version", "CODE", HostVersion, "the host's language version (INT, NOR, AUT ...)"},
        {"choose", "MENU ITEM", Choose, "chooses an item of the add-on's menu"},
        {"click", "PALETTE ITEM [KEYS]", Click, "clicks an item of an open palette"},
        {"palette-close", "PALETTE", PaletteClose, "closes a palette"},
        {"window", "TYPE [N]", Window, "brings a window to the front"},
        {"grid", "SPACING on|off", Grid, "the grid's spacing and its snap"},
        {"section", "X1 Y1 X2 Y2", Section, "draws a section line"},
        {"profile", "NAME X Y X Y X Y [...]", Profile,
         "draws a profile in the profile manager, its polygon across and up"},
        // Answers, given before the line that asks them.
        {"answer", "DIALOG STEP...", QueueDialogAnswer, "answers the next dialog", kAnswer},
        {"settings", "tool|object KIND ...", QueueSettings,
         "answers the host's next settings dialog", kAnswer},
        {"answer-host", "tool|object KIND ...", QueueSettings, "the same as settings", kAnswer},
        {"alert", "BUTTON", QueueAlert, "the button pressed in the next alert", kAnswer},
        {"folder", "PATH|cancel", QueueFolder, "the next folder dialog's choice", kAnswer},
        {"file", "PATH|cancel", QueueFile, "the next file dialog's choice", kAnswer},
        {"point", "X Y [Z]", QueuePoint, "the next point or line input", kAnswer},
        {"polygon", "X Y [X Y ...]", QueuePolygon, "the next polygon input", kAnswer},
        {"pick-element", "KIND N", QueuePick, "the next point input clicks an element", kAnswer},
        {"cancel-input", "", QueueInputCancel, "cancels the next input", kAnswer},
        {"cancel-progress", "VALUE [PHASE]", QueueProgressCancel, "cancels the progress window",
         kAnswer},
        // Edits of elements.
        {"select", "KIND N...", Select, "selects elements"},
        {"select-all", "KIND", SelectAll, "selects every element of a kind"},
        {"deselect", "", Deselect, "selects nothing"},
        {"drag", "DX DY", Drag, "moves the selection"},
        {"rotate", "X Y DEGREES", Rotate, "turns the selection"},
        {"mirror", "X1 Y1 X2 Y2", Mirror, "mirrors the selection"},
        {"copy", "DX DY", Copy, "copies the selection"},
        {"delete", "", Delete, "deletes the selection"},
        {"set-elevation", "Z", SetElevation, "the elevation typed in the info box"},
        {"undo", "", Undo, "takes back the last undo step"},
        {"redo", "", Redo, "does it again"},
        // Drawing with the host's tools.
        {"draw", "X Y X Y [...]", Draw, "draws with the current tool"},
        {"shift-click", "KIND N", ShiftClick, "adds an element to the selection"},
    };
    return commands;
}

const ScenarioCommand* FindScenarioCommand(const std::string& word)
{
    for (const ScenarioCommand& command : ScenarioCommands())
        if (word == command.word) return &command;
    return nullptr;
}

PlanOptions& ScenarioPlanOptions()
{
    static PlanOptions options;
    return options;
}

ReportOptions& ScenarioReportOptions()
{
    static ReportOptions options;
    return options;
}

}  // namespace lvhost
