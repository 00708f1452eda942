// The short names of the module's layouts and items: the table's rules, and
// the bundled table checked against the module's own layouts.
#include "ScenarioNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Checks how lvhost::ScenarioNames reads a table of short names and finds layouts and items by
// them, in both directions. The first tests feed small texts to ShortName and Parse. The later
// ones set a table beside the layouts in gModuleResourceData, since an item's name can come from
// either of them. The last test walks all those layouts with the bundled table.
extern const ResModuleData gModuleResourceData;

namespace LV_TEST_UNIT {

namespace {

// Searches the module's layouts in order and returns a pointer into its resource data, which the
// caller does not own. The result is null when no layout has the number, so check it before use.
const ResDialog* Layout(Int32 number)
{
    for (UInt32 i = 0; i < gModuleResourceData.dialogCount; ++i)
        if (gModuleResourceData.dialogs[i].number == number) return &gModuleResourceData.dialogs[i];
    return nullptr;
}

TEST(ScenarioNamesTest, ShortNamesOfTexts)
{
    // A run of other characters becomes one hyphen between words and nothing at either end: the
    // two bytes of the u umlaut in the fourth text give the single hyphen of gr-n-2, and dots
    // alone give an empty name.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"Show Coordinates", "show-coordinates"},
        {"TXT file Import", "txt-file-import"},
        {"  About...", "about"},
        {"Gr\xC3\xBCn 2", "gr-n-2"},
        {"...", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lvhost::ShortName(c.text), c.name) << c.text;
}

TEST(ScenarioNamesTest, MalformedTablesAreRefusedWithTheirLine)
{
    const struct {
        const char* text;
        const char* problem;  // empty: the table is good
    } cases[] = {
        {"# names\n100 one\n  1 ok\n  shows 2 3\n  while 4\n200 two\n  1 ok\n", ""},
        {"  1 ok\n", "line 1: an item line before any layout"},
        {"100 one\n100 two\n", "line 2: layout 100 named twice"},
        {"100 one\n200 one\n", "line 2: the name one is taken"},
        {"100 One\n", "line 1: a layout line"},
        {"100 one\n  1 ok\n  2 ok\n", "line 3: the name ok is taken"},
        {"100 one\n  1 ok\n  1 yes\n", "line 3: item 1 named twice"},
        {"100 one\n  0 ok\n", "line 2: an item line"},
        {"100 one\n  shows 1\n", "line 2: shows takes label-value pairs"},
        {"100 one\n  2nd-item 4\n", "line 2: an item line"},
    };
    for (const auto& c : cases) {
        lvhost::ScenarioNames names;
        std::string problem;
        EXPECT_EQ(names.Parse(c.text, &problem), std::string(c.problem).empty()) << c.text;
        // The expected problem need only begin the message. For the good table it is empty and
        // matches any message, so there only Parse's result decides.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

TEST(ScenarioNamesTest, NamesAndNumbersFindTheSameItems)
{
    lvhost::ScenarioNames names;
    std::string problem;
    ASSERT_TRUE(names.Parse("32400 main-palette\n  7 frame\n", &problem)) << problem;
    const ResDialog* palette = Layout(32400);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(names.Layout("main-palette"), 32400);
    EXPECT_EQ(names.Layout("32400"), 32400);
    // Zero means not found. It cannot be mistaken for an item, because a table line numbering an
    // item 0 is refused.
    EXPECT_EQ(names.Layout("other"), 0);
    EXPECT_EQ(names.LayoutName(32401), "32401");
    // The table's names, the English tooltips, numbers.
    EXPECT_EQ(names.Item(32400, palette, "frame"), 7);
    // The parsed table names only item 7, so this name has to come from the layout. With a null
    // layout the same lookup below gives 0, and a mere beginning such as "show" finds nothing.
    EXPECT_EQ(names.Item(32400, palette, "show-coordinates"), 8);
    EXPECT_EQ(names.Item(32400, palette, "8"), 8);
    EXPECT_EQ(names.Item(32400, nullptr, "show-coordinates"), 0);
    EXPECT_EQ(names.Item(32400, palette, "show"), 0);
    EXPECT_EQ(names.ItemName(32400, palette, 2), "input");
    EXPECT_EQ(names.ItemName(32400, palette, 9), "");
}

TEST(ScenarioNamesTest, TheBundledTableFitsTheModulesLayouts)
{
    const lvhost::ScenarioNames& names = lvhost::ScenarioNames::Bundled();
    // Stops here if the bundled table did not load, before the loop reports each layout as
    // unnamed.
    ASSERT_NE(names.Of(32400), nullptr) << "resources/names.txt is malformed";
    for (UInt32 i = 0; i < gModuleResourceData.dialogCount; ++i) {
        const ResDialog& layout = gModuleResourceData.dialogs[i];
        const lvhost::LayoutNames* table = names.Of(layout.number);
        // Every layout has a name.
        ASSERT_NE(table, nullptr) << layout.number;
        // Items count from 1, so itemCount itself is still a valid number.
        for (const auto& [item, name] : table->items)
            EXPECT_TRUE(item >= 1 && UInt32(item) <= layout.itemCount) << name;
        for (const auto& [label, value] : table->shows)
            EXPECT_TRUE(UInt32(label) <= layout.itemCount && UInt32(value) <= layout.itemCount);
        // Each name finds its own item, so no two items of a layout share one.
        for (UInt32 item = 1; item <= layout.itemCount; ++item) {
            const std::string name = names.ItemName(layout.number, &layout, Int16(item));
            if (!name.empty()) {
                // If items 3 and 5 were both named ok, the lookup could return only one of them
                // and the other would fail here. Items without a name are passed over.
                EXPECT_EQ(names.Item(layout.number, &layout, name), Int16(item))
                    << layout.number << " " << name;
            }
        }
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
