// The font popup: the fonts of the text tool's character set, with the
// current or else the default font selected.

#include "dialogs/framework/FontPopup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "HostResources.h"
#include "SimInterface.h"
#include "params/FontList.h"

namespace LV_TEST_UNIT {

namespace {

// A layout with a popup to fill.
constexpr Int32 kLayout = 32752;
constexpr Int16 kPopup = 10;

class FontPopupTest : public HostTest {
protected:
    FontPopupTest()
    {
        for (const char* name : {"Times", "Courier New", "Arial"})
            fonts[name] = host.Elements().AddFont(name, 238);
        fonts["Symbol"] = host.Elements().AddFont("Symbol", 2);
        EXPECT_TRUE(BuildFontList());
    }

    // The text tool writes in set 238 with the given font.
    void SetDefaultFont(const char* name)
    {
        API_Element text;
        std::memset(&text, 0, sizeof text);
        text.header.type = API_TextID;
        text.text.fontIndex = Int16(fonts[name]);
        text.text.charCode = 238;
        host.Elements().SetElementDefaults(text);
    }

    std::map<std::string, Int32> fonts;

    // Fills the popup as a dialog's init does; the entries and the selected one.
    std::vector<std::string> Fill(const TQ_String& current, Int32* selected)
    {
        std::vector<std::string> entries;
        static const TQ_String* currentFont;
        currentFont = &current;
        host.UI().ExpectDialog(kLayout, [&](sim::DialogDriver& d) {
            for (const sim::PopupEntry& entry : d.Item(kPopup).entries)
                entries.push_back(entry.text);
            *selected = d.Value(kPopup);
            d.Click(ItemNamed(d, "cancel"));
        });
        const GSResModule module = HostGetOwnResModule();
        DGModalDialog(
            module, kLayout, module,
            [](Int16 message, Int16 dialogId, Int16 item, DGUserData, DGMessageData) -> Int16 {
                if (message == DG_MSG_INIT) FillFontPopup(dialogId, kPopup, *currentFont);
                return message == DG_MSG_CLICK ? item : 0;
            },
            0);
        return entries;
    }
};

TEST_F(FontPopupTest, ListsTheTextToolsFontsAndSelectsCurrentDefaultOrFirst)
{
    struct Case {
        const char* what;
        const char* defaultFont;
        const char* current;
        Int32 selected;
    };
    // The list is sorted: Arial, Courier New, Times (Symbol is of another set).
    const Case cases[] = {
        {"the current name in another case", "Times", "cOURIER new", 2},
        {"an empty current name: the default font", "Times", "", 3},
        {"an unknown current name: the default font", "Arial", "Helvetica", 1},
        {"default font not listed either: entry 1", "Symbol", "", 1},
        {"a current name of another set is not listed", "Times", "Symbol", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDefaultFont(c.defaultFont);
        Int32 selected = 0;
        const std::vector<std::string> entries = Fill(TQ_String(c.current), &selected);
        EXPECT_EQ(entries, (std::vector<std::string>{"Arial", "Courier New", "Times"}));
        EXPECT_EQ(selected, c.selected);
    }
}

TEST_F(FontPopupTest, FailedHostReadsGiveTheFirstEntryOrAnEmptyList)
{
    SetDefaultFont("Times");
    // No default font name: the first entry.
    host.Failures().FailNthCall("HostGetAttribute", 1, APIERR_GENERAL);
    Int32 selected = 0;
    EXPECT_EQ(Fill(TQ_String(""), &selected).size(), 3u);
    EXPECT_EQ(selected, 1);

    // Text defaults unreadable: character code 0 matches none of the fonts.
    host.Failures().FailNthCall("HostGetElementDefaults", 1, APIERR_GENERAL);
    TQ_List<TQ_String> names;
    CollectFontNames(names);
    EXPECT_EQ(names.Count(), 0);

    gFontList->Clear();
    EXPECT_TRUE(Fill(TQ_String("Times"), &selected).empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
