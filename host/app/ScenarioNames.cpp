/*
 * Turns the words of a scenario into layout and item numbers and back, from two sources: a text
 * table parsed into a map by layout number, and the help texts of a layout's resource, shortened
 * anew at each look-up. The table's names go before the tooltips in both directions. Parse takes
 * no name that begins with a digit, so the look-ups can treat a number as itself first and search
 * the names after. A word that finds nothing gives 0, and NearestNames can then make a hint from
 * the lists of names.
 */
#include "ScenarioNames.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <sstream>

// The table's text, generated from resources/names.txt at configure time.
extern const char kScenarioNamesText[];

namespace lvhost {

namespace {

bool IsShortName(const std::string& word)
{
    // A name must already have the form ShortName gives, so "Grid" and "grid-" are both refused
    // and a plain comparison finds it later.
    return !word.empty() && ShortName(word) == word &&
           !std::isdigit(static_cast<unsigned char>(word[0]));
}

// The English tooltip of a layout item: entry 2 when every language has its
// own, else the one given for all.
std::string TooltipName(const ResDialog* resource, Int16 item)
{
    // Items count from 1 and the array from 0: with 5 items, 0 and 6 both give an empty name.
    if (resource == nullptr || item < 1 || UInt32(item) > resource->itemCount) return {};
    const ResItem& entry = resource->items[item - 1];
    if (entry.help == nullptr || entry.helpCount == 0) return {};
    const char* english = entry.help[entry.helpCount >= 2 ? 1 : 0];
    return english != nullptr ? ShortName(english) : std::string();
}

}  // namespace

std::string ShortName(const std::string& text)
{
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up count as a gap, so a short name is plain ASCII.
        if (byte < 0x80 && std::isalnum(byte)) {
            // The '-' waits for the next letter or digit, so a run at the end leaves none: "(X /
            // Y)" gives "x-y".
            if (gap && !name.empty()) name += '-';
            name += char(std::tolower(byte));
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

bool IsWholeNumber(const std::string& word)
{
    // Eleven characters hold the longest Int32, "-2147483648".
    if (word.empty() || word.size() > 11) return false;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // strtol also takes leading blanks and a '+', which the test of the first character rules out.
    // A lone '-' converts nothing, so end stays on it and the word fails.
    return *end == '\0' && value >= INT_MIN && value <= INT_MAX &&
           (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-');
}

bool ScenarioNames::Parse(const std::string& text, std::string* problem)
{
    layouts.clear();
    std::istringstream lines(text);
    LayoutNames* current = nullptr;
    int number = 0;
    // Empties the table as well, so a caller that goes on after a failure has no half-read names.
    // It writes to problem, which must not be null.
    auto fail = [&](const std::string& what) {
        *problem = "line " + std::to_string(number) + ": " + what;
        layouts.clear();
        return false;
    };
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::istringstream words(line);
        std::string first;
        // Blank lines leave here, before line[0] is read. A '#' counts only at the start of the
        // first word: after a name it is one more word, and the line fails.
        if (!(words >> first) || first[0] == '#') continue;
        const bool indented = line[0] == ' ' || line[0] == '\t';
        std::vector<std::string> rest;
        for (std::string word; words >> word;) rest.push_back(word);
        if (!indented) {
            if (!IsWholeNumber(first) || std::atol(first.c_str()) <= 0 || rest.size() != 1 ||
                !IsShortName(rest[0]))
                return fail("a layout line is a layout number and a name");
            const Int32 layout = Int32(std::atol(first.c_str()));
            if (layouts.count(layout) != 0) return fail("layout " + first + " named twice");
            // The word is known to be no number, so Layout searches the names, and anything but 0
            // means an earlier layout has this one.
            if (Layout(rest[0]) != 0) return fail("the name " + rest[0] + " is taken");
            // Entries of a std::map stay in place as others are added, so the pointer holds while
            // the indented lines below fill this layout.
            current = &layouts[layout];
            current->layout = layout;
            current->name = rest[0];
            continue;
        }
        if (current == nullptr) return fail("an item line before any layout");
        if (first == "shows") {
            // "shows 3 4 7 8" adds the pairs (3, 4) and (7, 8); a second such line under the same
            // layout adds to them, while a second "while" replaces the first.
            if (rest.empty() || rest.size() % 2 != 0) return fail("shows takes label-value pairs");
            for (size_t i = 0; i < rest.size(); i += 2) {
                if (!IsWholeNumber(rest[i]) || !IsWholeNumber(rest[i + 1]))
                    return fail("shows takes item numbers");
                current->shows.push_back(
                    {Int16(std::atoi(rest[i].c_str())), Int16(std::atoi(rest[i + 1].c_str()))});
            }
        } else if (first == "while") {
            if (rest.size() != 1 || !IsWholeNumber(rest[0])) return fail("while takes an item");
            current->showsWhile = Int16(std::atoi(rest[0].c_str()));
        } else {
            // A word that is no number becomes 0 and fails the range test with the rest; the upper
            // bound lets the item fit an Int16 key.
            const long item = IsWholeNumber(first) ? std::atol(first.c_str()) : 0;
            if (item < 1 || item > SHRT_MAX || rest.size() != 1 || !IsShortName(rest[0]))
                return fail("an item line is an item number and a name");
            // Item names are unique within one layout only; two layouts may use the same one.
            for (const auto& [other, name] : current->items)
                if (name == rest[0]) return fail("the name " + rest[0] + " is taken");
            if (!current->items.emplace(Int16(item), rest[0]).second)
                return fail("item " + first + " named twice");
        }
    }
    return true;
}

const ScenarioNames& ScenarioNames::Bundled()
{
    // Built at the first call and shared by all later ones.
    static const ScenarioNames names = [] {
        ScenarioNames table;
        std::string problem;
        // A malformed table is a build fault the names test reports; the
        // program then knows numbers only.
        table.Parse(kScenarioNamesText, &problem);
        return table;
    }();
    return names;
}

Int32 ScenarioNames::Layout(const std::string& word) const
{
    // A number is not looked up, so a layout the table leaves out can still be named by it.
    if (IsWholeNumber(word)) return Int32(std::atol(word.c_str()));
    for (const auto& [layout, names] : layouts)
        if (names.name == word) return layout;
    return 0;
}

std::string ScenarioNames::LayoutName(Int32 layout) const
{
    const LayoutNames* names = Of(layout);
    return names != nullptr ? names->name : std::to_string(layout);
}

std::vector<std::string> ScenarioNames::AllLayoutNames() const
{
    std::vector<std::string> names;
    for (const auto& [layout, table] : layouts) names.push_back(table.name);
    return names;
}

const LayoutNames* ScenarioNames::Of(Int32 layout) const
{
    // The pointer leads into the map and is good until the next Parse clears it.
    const auto found = layouts.find(layout);
    return found == layouts.end() ? nullptr : &found->second;
}

Int16 ScenarioNames::Item(Int32 layout, const ResDialog* resource, const std::string& word) const
{
    if (IsWholeNumber(word)) {
        const long item = std::atol(word.c_str());
        // 70000 fits an Int32 but not an Int16: it gives 0 here, where a bare cast would give item
        // 4464.
        return item >= SHRT_MIN && item <= SHRT_MAX ? Int16(item) : 0;
    }
    if (const LayoutNames* names = Of(layout))
        for (const auto& [item, name] : names->items)
            if (name == word) return item;
    if (resource == nullptr) return 0;
    Int16 found = 0;
    for (UInt32 i = 1; i <= resource->itemCount; ++i) {
        // ItemName prefers the table, so an item named there is not found by its tooltip.
        if (ItemName(layout, resource, Int16(i)) != word) continue;
        if (found != 0) return 0;  // two tooltips alike name neither
        found = Int16(i);
    }
    return found;
}

std::string ScenarioNames::ItemName(Int32 layout, const ResDialog* resource, Int16 item) const
{
    if (const LayoutNames* names = Of(layout)) {
        const auto found = names->items.find(item);
        if (found != names->items.end()) return found->second;
    }
    return TooltipName(resource, item);
}

std::vector<std::string> ScenarioNames::ItemNames(Int32 layout, const ResDialog* resource) const
{
    std::vector<std::string> names;
    if (const LayoutNames* table = Of(layout))
        for (const auto& [item, name] : table->items) names.push_back(name);
    for (UInt32 i = 1; resource != nullptr && i <= resource->itemCount; ++i) {
        const std::string name = TooltipName(resource, Int16(i));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::string NearestNames(const std::vector<std::string>& names, const std::string& word)
{
    // Edits: a letter put in, left out or changed.
    const auto distance = [&word](const std::string& name) {
        // One row of the edit-distance table: row[j] is the number of edits between the letters of
        // word taken so far and the first j of name.
        std::vector<size_t> row(name.size() + 1);
        for (size_t j = 0; j <= name.size(); ++j) row[j] = j;
        for (size_t i = 1; i <= word.size(); ++i) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= name.size(); ++j) {
                const size_t above = row[j];
                // The cheapest of dropping a letter of word, putting in one of name, or pairing
                // the two, which is free when they match. diagonal keeps the value from the row
                // before that row[j - 1] has already lost.
                row[j] = std::min(
                    {above + 1, row[j - 1] + 1, diagonal + (word[i - 1] == name[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[name.size()];
    };
    // The allowance grows with the word: 2 edits up to 8 letters, 4 for 12.
    const size_t near = std::max<size_t>(2, word.size() / 3);
    std::vector<std::pair<size_t, std::string>> ranked;
    for (const std::string& name : names) {
        const size_t edits = distance(name);
        // The lists can hold a name twice, from the table and from a tooltip; it is offered once.
        if (edits <= near && std::none_of(ranked.begin(), ranked.end(),
                                          [&](const auto& r) { return r.second == name; }))
            ranked.emplace_back(edits, name);
    }
    // Names equally near keep the order of the list.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (size_t i = 0; i < ranked.size() && i < 3; ++i)
        text += (i == 0 ? "; the nearest: " : ", ") + ranked[i].second;
    return text;
}

}  // namespace lvhost
