// The short names a scenario gives the module's palettes, dialogs and items,
// and that the transcript shows: the table resources/names.txt (built into
// the host program), and the English tooltips of the layouts' items.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HostResources.h"

namespace lvhost {

struct LayoutNames {
    Int32 layout = 0;
    std::string name;
    std::map<Int16, std::string> items;
    std::vector<std::pair<Int16, Int16>> shows;  // label and value items
    Int16 showsWhile = 0;                        // 0: always
};

class ScenarioNames {
public:
    // The table's text; false, with the line and what is wrong with it, on a
    // malformed table.
    bool Parse(const std::string& text, std::string* problem);
    // The table built into the program.
    static const ScenarioNames& Bundled();

    // The layout a word names, by number or name; 0 when it names none.
    Int32 Layout(const std::string& word) const;
    // The layout's name, or its number as text when it has none.
    std::string LayoutName(Int32 layout) const;
    // The names of every layout the table names, palettes and dialogs.
    std::vector<std::string> AllLayoutNames() const;
    const LayoutNames* Of(Int32 layout) const;

    // The item of the layout a word names, by number or name (the table's
    // names, then the tooltips of the layout's resource when given); 0 when
    // it names none.
    Int16 Item(Int32 layout, const ResDialog* resource, const std::string& word) const;
    // The item's name, or empty when it has none.
    std::string ItemName(Int32 layout, const ResDialog* resource, Int16 item) const;
    // Every name an item of the layout has (the table's, the tooltips').
    std::vector<std::string> ItemNames(Int32 layout, const ResDialog* resource) const;

private:
    std::map<Int32, LayoutNames> layouts;
};

// A text as a short name: lower-case letters and digits, every other run of
// characters one '-', none at either end ("Show Coordinates" becomes
// "show-coordinates").
std::string ShortName(const std::string& text);

// For a word that names nothing: "; the nearest: NAME, NAME" with the names
// fewest edits away (up to three), or empty when none is near.
std::string NearestNames(const std::vector<std::string>& names, const std::string& word);

// Whether a word is a whole number that fits in an Int32.
bool IsWholeNumber(const std::string& word);

}  // namespace lvhost
