/*
 * Turns lines of a scenario into the answers a simulated user gives when the add-on later asks for
 * something: a dialog, an alert, a file, a point. The Queue functions take the words of their
 * line, refuse it when a word does not fit, and otherwise leave the answer with the host
 * simulation and print that it is queued. A dialog answer works in two stages: its steps are
 * parsed at once, but their items are looked up and the steps played only when the dialog opens. A
 * bad word is therefore a refusal in the first stage and a fault of the user interface in the
 * second. The other functions put layouts, items, shown texts and the host's faults into words for
 * the transcript.
 */
#include "AnswerActions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <vector>

#include "ElementDatabase.h"
#include "ScenarioCommands.h"
#include "ScenarioNames.h"
#include "ScenarioText.h"
#include "SimAttributes.h"
#include "SimFileDialog.h"
#include "SimHostDialogs.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimReport.h"
#include "SimResources.h"
#include "UC.h"

namespace lvhost {

namespace {

// True prints layouts and items as numbers instead of names. It is read when a text is printed, so
// a queued dialog answer follows the setting in force when its dialog opens, not when its line was
// read.
bool gRawTranscript = false;

// One step of the user in a dialog: click an item (a check box toggles, a
// radio button is chosen), type into an edit, pick an entry of a popup or a
// row of a list, mark a list row (a click in one of its columns). The item
// is a number or a name; TAB.ITEM reaches an item of a tab control's page by
// number, a name any item of the dialog's pages.
struct AnswerStep {
    // The kind decides which fields below count: Type uses text, Pick uses row, Mark uses row and
    // column, and Click needs the item alone.
    enum class Kind { Click, Type, Pick, Mark };
    Kind kind = Kind::Click;
    // Kept as the word written. It is resolved only when the step is played, because the open
    // dialog's state is needed to find tab pages and their items.
    std::string item;
    Int16 row = 0;
    // The first column stands when a mark step names none.
    Int16 column = 1;
    std::string text;
};

const ResDialog* ResourceOf(sim::HostSim& host, const sim::DialogState& dialog)
{
    // The lookup goes by LayoutOf, as the name lookups do, so that names and resource belong to
    // the same layout.
    return host.Res().FindDialog(dialog.module, LayoutOf(dialog));
}

// The dialog (or page) and item a step's word names; false when it names none.
bool Resolve(sim::HostSim& host, sim::DialogDriver& driver, const std::string& word,
             sim::DialogDriver* target, Int16* item)
{
    // Item number 0 means "no such item" throughout. On false the target may already have been
    // changed, so a caller must not use target or item then.
    const ScenarioNames& names = ScenarioNames::Bundled();
    auto inDialog = [&](sim::DialogDriver& in, const std::string& what) {
        return names.Item(LayoutOf(in.State()), ResourceOf(host, in.State()), what);
    };
    // A word with a dot is read only as TAB.ITEM, split at the first dot: "3.12" is item 12 on the
    // page of tab 3. It is not tried as a plain name afterwards.
    const size_t dot = word.find('.');
    if (dot != std::string::npos) {
        const Int16 tab = inDialog(driver, word.substr(0, dot));
        // The part before the dot must be a tab control of this dialog; this is tested before a
        // page is asked for.
        const auto found = driver.State().items.find(tab);
        if (found == driver.State().items.end() || found->second.kind != ResItem_Tab) return false;
        *target = driver.Page(tab);
        *item = inDialog(*target, word.substr(dot + 1));
        return *item != 0;
    }
    *target = driver;
    *item = inDialog(driver, word);
    // The dialog's own items come before those of its pages, so a name found in both means the one
    // in the dialog.
    if (*item != 0) return true;
    for (const auto& [tab, state] : driver.State().items) {
        // A tab without a page has no items to search.
        if (state.kind != ResItem_Tab || state.page == 0) continue;
        sim::DialogDriver page = driver.Page(tab);
        if (const Int16 onPage = inDialog(page, word)) {
            *target = page;
            *item = onPage;
            // The first page that knows the name wins, in the order of the items. A name that
            // stands on several pages needs the TAB.ITEM form to reach a later one.
            return true;
        }
    }
    return false;
}

// The names of the dialog's items and of its tab pages' items.
std::vector<std::string> DialogItemNames(sim::HostSim& host, sim::DialogDriver& dialog)
{
    const ScenarioNames& names = ScenarioNames::Bundled();
    // Gathers the same dialog and pages that Resolve searches, so that the near names offered in a
    // fault are ones a step could have used.
    std::vector<std::string> all =
        names.ItemNames(LayoutOf(dialog.State()), ResourceOf(host, dialog.State()));
    for (const auto& [tab, state] : dialog.State().items) {
        if (state.kind != ResItem_Tab || state.page == 0) continue;
        sim::DialogDriver page = dialog.Page(tab);
        for (std::string& name :
             names.ItemNames(LayoutOf(page.State()), ResourceOf(host, page.State())))
            all.push_back(std::move(name));
    }
    return all;
}

// A profile picker picks a profile of the host's profile manager: the
// transcript names it; a number that names none is a fault. True when the
// pick goes on.
bool PickProfile(sim::HostSim& host, sim::DialogDriver& driver, Int16 item, const AnswerStep& step)
{
    // An item that is no profile picker has nothing to name or check here, so the pick goes on.
    const auto found = driver.State().items.find(item);
    if (found == driver.State().items.end() || found->second.ucType != APIUserControlType_Profile)
        return true;
    const std::string* name = host.Attrs().ProfileName(step.row);
    if (name == nullptr) {
        host.UI().Fault("pick " + step.item + " " + std::to_string(step.row) +
                        ": the profile manager holds no profile " + std::to_string(step.row));
        return false;
    }
    std::cout << "  " << LayoutText(LayoutOf(driver.State())) << " picks profile " << step.row
              << " \"" << *name << "\"\n";
    return true;
}

// A step of the answer given on line answerLine. A word that names no item
// is a fault that names that line, which the line opening the dialog reports
// beside its own.
void PlayStep(sim::HostSim& host, sim::DialogDriver& dialog, const AnswerStep& step, int answerLine)
{
    sim::UserInterface& ui = host.UI();
    // Starts as the dialog itself. Resolve turns it to a tab's page when the item lies there, and
    // the step below then acts on that page.
    sim::DialogDriver driver = dialog;
    Int16 item = 0;
    if (!Resolve(host, dialog, step.item, &driver, &item)) {
        ui.Fault("line " + std::to_string(answerLine) + ": answer names no item \"" + step.item +
                 "\" of the dialog " + LayoutText(LayoutOf(dialog.State())) +
                 NearestNames(DialogItemNames(host, dialog), step.item));
        return;
    }
    // An item that has a name but no state gets kind 0 and takes the general branch of its step: a
    // plain click, a typed text or a row selection.
    const auto found = driver.State().items.find(item);
    const Int32 kind = found == driver.State().items.end() ? 0 : found->second.kind;
    switch (step.kind) {
        case AnswerStep::Kind::Click:
            // A check box is toggled from its present value: 0 becomes checked, any other value
            // unchecked. The result thus depends on the state the dialog opened with and on the
            // steps before.
            if (kind == ResItem_Check)
                driver.Check(item, found->second.longValue == 0);
            else if (kind == ResItem_Radio)
                driver.Choose(item);
            else
                driver.Click(item);
            return;
        case AnswerStep::Kind::Type:
            // Tested before the conversion, since strtol would read "12a" as 12 and type that.
            // "1.5" is a fault on an integer edit and fits a real one. Other items take the text
            // as it is.
            if ((kind == ResItem_IntEdit || sim::IsRealEdit(kind)) &&
                !IsNumber(step.text, kind != ResItem_IntEdit)) {
                ui.Fault("type \"" + step.text + "\" on item " + step.item + ": not a number");
                return;
            }
            // The type of the second argument chooses what is typed: a whole number, a real number
            // or a text.
            if (kind == ResItem_IntEdit)
                driver.Type(item, Int32(std::strtol(step.text.c_str(), nullptr, 10)));
            else if (sim::IsRealEdit(kind))
                driver.Type(item, std::strtod(step.text.c_str(), nullptr));
            else
                driver.Type(item, step.text);
            return;
        case AnswerStep::Kind::Pick:
            // PickProfile runs inside the condition: when it reports a fault the step ends there,
            // otherwise the next branch makes the pick. A popup and a list need no such check
            // first.
            if (kind == ResItem_Popup)
                driver.Select(item, step.row);
            else if (kind == ResItem_UserControl && !PickProfile(host, driver, item, step))
                return;
            else if (kind == ResItem_UserControl)
                driver.Pick(item, step.row);
            else
                driver.SelectRow(item, step.row);
            return;
        case AnswerStep::Kind::Mark: {
            // A click on the row inside the column: the middle of its tab field.
            if (kind != ResItem_List || found->second.tabFields.count(step.column) == 0) {
                ui.Fault("mark on item " + step.item + ": no list with column " +
                         std::to_string(step.column));
                return;
            }
            // The click is given as a horizontal position, not a column number: a field from 40 to
            // 100 is clicked at 70.
            const auto [left, right] = found->second.tabFields.at(step.column);
            driver.ClickRow(item, step.row, Int16((left + right) / 2));
            return;
        }
    }
}

// Host element types by the names a scenario gives them, with the kind of
// the neighbour record a click on one gives (0: none can be picked).
struct ElementKind {
    // The word of the scenario line, compared exactly, capitals included.
    const char* name;
    Int32 type;
    // QueuePick refuses a kind with 0 here, though a settings line may still name it.
    Int32 neig;
};
constexpr ElementKind kElementKinds[] = {
    {"object", API_ObjectID, 13},   {"mesh", API_MeshID, 21},     {"text", API_TextID, 32},
    {"fill", API_HatchID, 38},      {"line", API_LineID, 40},     {"polyline", API_PolyLineID, 42},
    {"arc", API_ArcID, 44},         {"circle", API_CircleID, 46}, {"spline", API_SplineID, 48},
    {"hotspot", API_HotspotID, 50}, {"lamp", API_LampID, 0},      {"window", API_WindowID, 0},
    {"door", API_DoorID, 0},        {"zone", API_ZoneID, 0},
};

const ElementKind* KindNamed(const std::string& name)
{
    for (const ElementKind& kind : kElementKinds)
        if (name == kind.name) return &kind;
    // Null leaves the caller to decide: QueueSettings then tries the word as a type number, while
    // QueuePick refuses the line.
    return nullptr;
}

// A point on the element the user clicks to pick it.
API_Coord3D PickPosition(sim::HostSim& host, const API_Element& element)
{
    // The types named here carry a position in their own record. A circle is read through the arc
    // member, as the two share one record layout.
    switch (element.header.type) {
        case API_ObjectID:
            return {element.object.position.x, element.object.position.y, 0.0};
        case API_TextID:
            return {element.text.position.x, element.text.position.y, 0.0};
        case API_LineID:
            return {element.line.begin.x, element.line.begin.y, 0.0};
        case API_ArcID:
        case API_CircleID:
            return {element.arc.origin.x, element.arc.origin.y, 0.0};
        case API_HotspotID:
            return {element.hotspot.position.x, element.hotspot.position.y, element.hotspot.height};
        default: {
            // The other types keep their points in a separate coordinate block whose entry 0 is
            // unused, so the first real point is entry 1. The block must hold at least two
            // entries; without them the click goes to 0, 0. The copy is made with memcpy because
            // the block is stored as plain chars.
            const std::vector<char>* coords =
                host.Elements().StoredPart(element.header.guid, sim::ElementDatabase::Coords);
            API_Coord first{};
            if (coords != nullptr && coords->size() >= 2 * sizeof first)
                std::memcpy(&first, coords->data() + sizeof first, sizeof first);
            return {first.x, first.y, 0.0};
        }
    }
}

// A variation as the host writes it: four characters ('GISS') or a number.
bool ParseVariation(const std::string& word, Int32* variation)
{
    // Numbers are tried first, so "1234" is the number 1234 and not a code of four characters.
    if (IsWholeNumber(word)) {
        *variation = Int32(std::atol(word.c_str()));
        return true;
    }
    if (word.size() != 4) return false;
    UInt32 code = 0;
    // The first character ends in the highest byte: 'GISS' becomes 0x47495353. The cast to
    // unsigned char keeps a character above 127 from being widened as a negative number, which
    // would overwrite the bytes already placed.
    for (const char c : word) code = (code << 8) | static_cast<unsigned char>(c);
    *variation = Int32(code);
    return true;
}

// A library part by its index, or by its name as the host's settings dialog
// lists it (the host finds the part in the loaded libraries); 0 for none.
Int32 PartIndexOf(sim::HostSim& host, const std::string& word)
{
    // An index is taken without a look into the libraries. A negative one becomes 0, which means
    // none.
    if (IsWholeNumber(word)) return Int32(std::max(0L, std::atol(word.c_str())));
    API_LibPart part;
    // Zeroed so that the copied name is followed by a zero and the location is null unless the
    // search fills it in.
    std::memset(static_cast<void*>(&part), 0, sizeof part);
    const std::u16string units = GS::UniString(word.c_str()).Units();
    if (units.empty() || units.size() > 255) return 0;
    std::copy(units.begin(), units.end(), part.name);
    part.typeId = APILib_ObjectID;
    // A part that is listed but whose definition is missing counts as not found. The answer is
    // taken here, before the location is released.
    const bool found = host.Libs().SearchLibPart(&part) == NoError && !part.missingDefinition;
    // The found part's file is the caller's to release, in the host's memory.
    if (part.location != nullptr) {
        // The destructor is called by hand and the memory given back to the host, since the
        // location was not made with new here; delete would hand it to the wrong allocator.
        part.location->~Location();
        host.Mem().Free(part.location);
    }
    return found ? part.index : 0;
}

// A progress value: a whole number from 0 that is the whole word, so that
// "1e308" is no value 1 followed by a phase.
bool ReadProgressValue(std::istringstream& in, Int32* value)
{
    std::string word;
    // The first character is tested by itself, so "-0" is refused as well as "-5". On false the
    // value is left as it was.
    if (!(in >> word) || !IsWholeNumber(word) || word[0] == '-') return false;
    *value = Int32(std::atol(word.c_str()));
    return true;
}

}  // namespace

void SetRawTranscript(bool raw)
{
    gRawTranscript = raw;
}

bool RawTranscript()
{
    return gRawTranscript;
}

Int32 LayoutOf(const sim::DialogState& dialog)
{
    // Names and resources are found by the resource number; a dialog that has none is known by its
    // own number.
    return dialog.resourceId != 0 ? dialog.resourceId : dialog.id;
}

std::string LayoutText(Int32 layout)
{
    return gRawTranscript ? std::to_string(layout) : ScenarioNames::Bundled().LayoutName(layout);
}

std::string ItemText(sim::HostSim& host, const sim::DialogState& dialog, Int16 item)
{
    if (gRawTranscript) return "item " + std::to_string(item);
    const std::string name =
        ScenarioNames::Bundled().ItemName(LayoutOf(dialog), ResourceOf(host, dialog), item);
    // An item without a name is shown by its number, as in the raw transcript.
    return name.empty() ? "item " + std::to_string(item) : name;
}

std::string ShownTexts(sim::HostSim& host, const sim::DialogState& dialog,
                       const std::string& separator)
{
    std::string shown;
    auto add = [&shown, &separator](const sim::DialogState& from) {
        const LayoutNames* names = ScenarioNames::Bundled().Of(LayoutOf(from));
        // A layout for which no names are known adds nothing.
        if (names == nullptr) return;
        for (const auto& [label, value] : names->shows) {
            const auto l = from.items.find(label);
            const auto v = from.items.find(value);
            // Both items must exist, but only the value has to be visible; a hidden value leaves
            // its label out too.
            if (l == from.items.end() || v == from.items.end() || !v->second.visible) continue;
            // The end of the label is stripped so that the pair reads as words: "Points read: "
            // with the value "25" gives "Points read 25".
            std::string text = l->second.text;
            while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
            shown += (shown.empty() ? "" : separator) + text + " " + v->second.text;
        }
    };
    // The dialog's own pairs come first, then those of its tab pages. A page is known here only by
    // its number, so its state is fetched from the user interface and left out when none is found.
    add(dialog);
    for (const auto& [tab, state] : dialog.items)
        if (state.kind == ResItem_Tab && state.page != 0)
            if (const sim::DialogState* page = host.UI().FindDialog(state.page)) add(*page);
    return shown;
}

std::string AskedInWords(const std::string& fault)
{
    // Rewords a fault of the form head, code of four characters, details. A text that does not
    // have the expected form is returned unchanged, so no message is lost.
    const std::string head = "HostInterface ";
    // rfind from position 0 tests whether the fault begins with the head. The length test keeps
    // the two substr calls below within the text.
    if (fault.rfind(head, 0) != 0 || fault.size() < head.size() + 4) return fault;
    const std::string code = fault.substr(head.size(), 4);
    const std::string rest = fault.substr(head.size() + 4);
    // The plan inputs name the prompt the add-on gave.
    static const struct {
        const char* code;
        const char* what;
        const char* lines;
    } inputs[] = {
        {"IPOI", "a point", "a point or pick-element line"},
        {"ILIN", "the end of a line", "a point line"},
        {"IPOL", "a polygon", "a polygon line"},
    };
    for (const auto& input : inputs) {
        if (code != input.code) continue;
        // From the first quote to the last, so that quotes inside the prompt stay part of it. A
        // single quote makes both positions equal and leaves the fault as it is.
        const size_t open = rest.find('"');
        const size_t close = rest.rfind('"');
        if (open == std::string::npos || close == open) return fault;
        const std::string prompt = rest.substr(open + 1, close - open - 1);
        // With the details ' "First corner" was not answered' after IPOI, the result is: the
        // add-on asked for a point ("First corner") and no answer waited: a point or pick-element
        // line answers it. Any other ending is told as an answer that does not fit.
        return std::string("the add-on asked for ") + input.what + " (\"" + prompt + "\") and " +
               (rest.substr(close + 1) == " was not answered" ? "no answer waited"
                                                              : "the next answer does not fit it") +
               ": " + input.lines + " answers it";
    }
    // The settings dialogs name the element type and variation they are for.
    if (code != "SETD" && code != "OBJS") return fault;
    std::istringstream words(rest);
    Int32 type = 0;
    std::string variation, ending;
    // The variation is read as a word because it may be four characters as well as a number. What
    // remains keeps its leading blank, which is why the endings compared below begin with one.
    if (!(words >> type >> variation)) return fault;
    std::getline(words, ending);
    const ElementKind* kind = nullptr;
    for (const ElementKind& known : kElementKinds)
        if (known.type == type && kind == nullptr) kind = &known;
    const std::string dialog = code == "SETD" ? "tool" : "object";
    // Put together in the order a settings line takes its words, so the text can be used in the
    // advice as it stands. A type missing from the table appears as its number, and a variation of
    // 0 is left out, as the line may leave it out.
    const std::string of = (kind != nullptr ? kind->name : std::to_string(type)) +
                           (variation == "0" ? "" : " " + variation);
    const std::string opened = "the host's " + dialog + " settings dialog for " + of;
    const std::string answers = ": a settings " + dialog + " " + of + " line answers it";
    if (ending == " was not answered")
        return "the add-on opened " + opened + " and no answer waited" + answers;
    if (ending == " was not expected")
        return "the add-on opened " + opened + " and the next settings line answers another" +
               answers;
    return opened + ending;
}

bool IsNumber(const std::string& text, bool real)
{
    // Needed because the conversion of an empty text stops at its end at once and would pass the
    // test below as a whole number.
    if (text.empty()) return false;
    char* end = nullptr;
    // The conversion must use up the whole text and give a finite value, so "3m", "nan" and
    // "1e999" are no numbers. The conversion runs first and sets the end that is then tested.
    if (real) return std::isfinite(std::strtod(text.c_str(), &end)) && *end == '\0';
    std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

// ---------------------------------------------------------------------------
// What the user will answer when the add-on asks, one word each.

// answer LAYOUT STEP...: the user's steps in the next dialog of the layout.
bool QueueDialogAnswer(ActionLine& line)
{
    sim::HostSim& host = line.host;
    std::istringstream& in = line.in;
    std::string layoutWord;
    if (!(in >> layoutWord)) return line.Refuse("needs a dialog layout");
    const Int32 layout = ScenarioNames::Bundled().Layout(layoutWord);
    if (layout == 0)
        return line.Refuse("names no dialog \"" + layoutWord + "\"" +
                           NearestNames(ScenarioNames::Bundled().AllLayoutNames(), layoutWord));
    // The whole line is parsed before anything is queued, so a refused line leaves no half answer
    // behind.
    std::vector<AnswerStep> steps;
    std::string word;
    while (in >> word) {
        AnswerStep step;
        // The operands are read inside the conditions. When one is missing, the branch fails, no
        // other word matches and the line is refused.
        if (word == "click" && in >> step.item) {
            step.kind = AnswerStep::Kind::Click;
        } else if (word == "type" && in >> step.item >> std::quoted(step.text)) {
            // The text may stand in double quotes to hold blanks, or be empty as "".
            step.kind = AnswerStep::Kind::Type;
        } else if ((word == "pick" || word == "select") && in >> step.item >> step.row) {
            step.kind = AnswerStep::Kind::Pick;
        } else if (word == "mark" && in >> step.item >> step.row) {
            step.kind = AnswerStep::Kind::Mark;
            // The column is optional: a word that is no number is the next step.
            const std::streampos at = in.tellg();
            std::string column;
            // In "mark 5 2 3" the 3 is the column. In "mark 5 2 click 7" the word "click" is no
            // number, so the stream goes back and the loop reads it as the next step.
            if (in >> column && IsWholeNumber(column))
                step.column = Int16(std::atoi(column.c_str()));
            else {
                // The failed state must go first, since seekg does nothing on a stream that has
                // failed.
                in.clear();
                in.seekg(at);
            }
        } else {
            return line.Refuse("takes click ITEM, type ITEM TEXT, pick ITEM ROW and mark ITEM ROW");
        }
        steps.push_back(std::move(step));
    }
    const int lineNumber = line.number;
    // This runs when the dialog opens, after the present function has returned. The layout, the
    // steps and the line number are therefore copied; the host is held by reference and must
    // outlive the queued answer.
    host.UI().ExpectDialog(layout, [&host, layout, steps, lineNumber](sim::DialogDriver& driver) {
        // Printed before the first step, so the transcript holds the texts the dialog opened with
        // and not those the answer changes.
        if (!gRawTranscript) {
            const std::string shown = ShownTexts(host, driver.State());
            if (!shown.empty())
                std::cout << "  " << LayoutText(layout) << " shows " << shown << "\n";
        }
        for (const AnswerStep& step : steps) {
            // Tested before a step and not after it: the last step may close the dialog, but a
            // step that would follow the closing is a fault.
            if (driver.Closed()) {
                host.UI().Fault("dialog " + LayoutText(layout) +
                                " closed before the end of its answer");
                return;
            }
            PlayStep(host, driver, step, lineNumber);
        }
    });
    std::cout << "Answer to dialog " << LayoutText(layout) << " queued\n";
    return true;
}

// settings DIALOG KIND [VARIATION] ok [part N] [set NAME VALUE]... | cancel:
// the user's answer to the host's tool ('tool') or object ('object')
// settings dialog, for elements of KIND.
bool QueueSettings(ActionLine& line)
{
    sim::HostSim& host = line.host;
    std::istringstream& in = line.in;
    std::string dialog, kindWord, word;
    if (!(in >> dialog >> kindWord) || (dialog != "tool" && dialog != "object"))
        return line.Refuse("needs tool or object and an element kind");
    Int32 type = 0;
    // The names come from the table; a type outside it can be given by its number.
    if (const ElementKind* kind = KindNamed(kindWord))
        type = kind->type;
    else if (IsWholeNumber(kindWord))
        type = Int32(std::atol(kindWord.c_str()));
    else
        return line.Refuse(
            "needs an element kind (object, lamp, window, door, zone ...) or number");
    Int32 variation = 0;
    std::string variationWord;
    if (!(in >> word)) return line.Refuse("needs ok or cancel");
    // A word that is neither ok nor cancel can only be the variation, and the next word must then
    // be the decision. Without one the variation stays 0.
    if (word != "ok" && word != "cancel") {
        variationWord = word;
        if (!ParseVariation(word, &variation) || !(in >> word))
            return line.Refuse(
                "takes a variation of four characters or a number, then ok or cancel");
    }
    sim::SettingsAnswer answer;
    if (word == "cancel") {
        answer = sim::SettingsAnswer::Cancel();
    } else if (word == "ok") {
        answer = sim::SettingsAnswer::Confirm();
        while (in >> word) {
            std::string name, value;
            Int32 part = 0;
            // An index of 0 fails this condition and leads to the refusal below. A part given by
            // name is searched for now, so its library must be loaded before this line runs.
            if (word == "part" && in >> value && (part = PartIndexOf(host, value)) > 0) {
                answer.libPartIndex = part;
            } else if (word == "set" && in >> name >> std::quoted(value)) {
                // A value that reads as a number is set as a number, even when it was written in
                // quotes; anything else is set as text.
                if (IsNumber(value, true))
                    answer.Set(name, std::strtod(value.c_str(), nullptr));
                else
                    answer.Set(name, value.c_str());
            } else {
                return line.Refuse(
                    "ok takes part N (a library part's index or name) and set NAME VALUE");
            }
        }
    } else {
        return line.Refuse("needs ok or cancel");
    }
    // Only cancel is tested here, since the loop after ok has already read its words to the end of
    // the line.
    if (answer.kind == sim::SettingsAnswer::Kind::Cancel && in >> word)
        return line.Refuse("cancel takes nothing after it");
    if (dialog == "tool")
        host.SettingsDialogs().ExpectToolSettings(type, variation, answer);
    else
        host.SettingsDialogs().ExpectObjectSettings(type, variation, answer);
    std::cout << "Answer to the " << dialog << " settings of " << kindWord
              << (variationWord.empty() ? "" : " " + variationWord) << " queued\n";
    return true;
}

// alert BUTTON: the button the user presses in the next alert that asks a
// choice.
bool QueueAlert(ActionLine& line)
{
    Int16 button = 0;
    if (!(line.in >> button) || button < 1 || button > 3)
        return line.Refuse("needs a button 1 to 3");
    line.host.UI().ExpectAlert(button);
    std::cout << "Alert answer " << button << " queued\n";
    return true;
}

bool QueueFolder(ActionLine& line)
{
    std::string path;
    // The word "cancel" stands for the cancel button and so cannot be given as a folder. The path
    // is not looked up here.
    if (!ReadPath(line.in, &path, true)) return line.Refuse("needs a folder or cancel");
    if (path == "cancel")
        line.host.UI().QueueFolderCancel();
    else
        line.host.UI().QueueFolderAnswer(path);
    std::cout << "Folder dialog: " << path << " queued\n";
    return true;
}

bool QueueFile(ActionLine& line)
{
    std::string path;
    if (!ReadPath(line.in, &path, true)) return line.Refuse("needs a file or cancel");
    if (path == "cancel") {
        line.host.FileDialog().QueueOpenCancel();
        std::cout << "File dialog: cancel queued\n";
    } else {
        line.host.FileDialog().QueueOpenAnswer(path);
        std::cout << "File dialog: " << path << " queued\n";
    }
    return true;
}

bool QueuePoint(ActionLine& line)
{
    std::istringstream& in = line.in;
    // Read as words so that IsNumber judges the whole of each: reading straight into a number
    // would take "3m" as 3. Z may be missing; it then stays empty and the height is 0.
    std::string x, y, z;
    if (!(in >> x >> y) || !IsNumber(x, true) || !IsNumber(y, true) ||
        (in >> z && !IsNumber(z, true)))
        return line.Refuse("needs X Y");
    const API_Coord3D point{std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr),
                            z.empty() ? 0.0 : std::strtod(z.c_str(), nullptr)};
    // The cursor comes to the point before the click.
    line.host.Input().QueuePoint(point, {point});
    std::cout << "Point " << Fixed(point.x) << " " << Fixed(point.y) << " queued\n";
    return true;
}

bool QueuePolygon(ActionLine& line)
{
    std::vector<API_Coord3D> nodes;
    std::string x, y;
    while (line.in >> x) {
        // An X without its Y refuses the line, and nothing is queued, as the nodes are handed over
        // only after the loop.
        if (!(line.in >> y) || !IsNumber(x, true) || !IsNumber(y, true))
            return line.Refuse("takes pairs of numbers X Y");
        nodes.push_back({std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr), 0.0});
    }
    if (nodes.empty()) return line.Refuse("needs at least one point");
    line.host.Input().QueuePolygon(nodes);
    std::cout << "Polygon of " << nodes.size() << " points queued\n";
    return true;
}

// pick-element KIND N: the next point input clicks the Nth element of KIND.
bool QueuePick(ActionLine& line)
{
    sim::HostSim& host = line.host;
    std::string kind;
    Int32 n = 0;
    if (!(line.in >> kind >> n) || n < 1) return line.Refuse("needs a kind and a number from 1");
    const ElementKind* known = KindNamed(kind);
    if (known == nullptr || known->neig == 0)
        return line.Refuse(
            "knows object, mesh, text, fill, line, polyline, arc, circle, spline and hotspot");
    GS::Array<API_Guid> guids;
    host.Elements().GetElementList(known->type, &guids);
    // N counts from 1 in the order of the element list, hence the n - 1 below. The element must be
    // in the project when this line runs, not just when the add-on asks for the point.
    if (UInt32(n) > guids.GetSize())
        return line.Refuse("names an element the project does not have");
    const auto element = host.Elements().StoredRecord(guids[UInt32(n - 1)]);
    if (!element) return line.Refuse("names an element the project does not have");
    API_Neig neig{};
    neig.kind = known->neig;
    neig.guid = element->header.guid;
    neig.inIndex = true;
    // The position is also taken now; an element moved before the click is still clicked at its
    // earlier place.
    const API_Coord3D at = PickPosition(host, *element);
    host.Input().QueuePoint(at, {at}, neig);
    std::cout << "Pick " << kind << " " << n << " queued\n";
    return true;
}

bool QueueInputCancel(ActionLine& line)
{
    line.host.Input().QueueCancel();
    std::cout << "Input cancel queued\n";
    return true;
}

// cancel-progress VALUE [PHASE]: the user cancels the progress window once
// its phase reaches the value.
bool QueueProgressCancel(ActionLine& line)
{
    Int32 value = 0;
    if (!ReadProgressValue(line.in, &value))
        return line.Refuse("needs the value, from 0, at which the user cancels");
    std::string phase;
    // Blanks are skipped first, so a line that ends in blanks after the value counts as one
    // without a phase, and the phase is passed on empty.
    if (!(line.in >> std::ws).eof() && !ReadPath(line.in, &phase, true))
        return line.Refuse("takes one phase, in double quotes when it holds blanks");
    line.host.Reports().CancelProgressAt(value, phase);
    std::cout << "Progress cancel at " << value << (phase.empty() ? "" : " in " + phase)
              << " queued\n";
    return true;
}

}  // namespace lvhost
