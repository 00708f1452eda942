// Steps the dialog tests share.
#pragma once

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "GSRoot.h"
#include "HostFixture.h"
#include "HostSim.h"
#include "SimDialog.h"
#include "dialogs/framework/DialogFramework.h"
#include "foundation/TQ_String.h"

// A dialog test in one settings mode (gSettingsMode), cleared after it.
class SettingsModeTest : public HostTest {
protected:
    explicit SettingsModeTest(Int16 mode) { gSettingsMode = mode; }
    ~SettingsModeTest() override { gSettingsMode = 0; }
};

// Creates a layer of that name in the simulated host; its index.
Int32 CreateLayer(const char* name);

// A settings dialog's test: the record at its defaults and, when named, a
// second layer to pick. Mode 0 leaves the mode to each test.
template <class Record>
class SettingsRecordTest : public SettingsModeTest {
protected:
    explicit SettingsRecordTest(Int16 mode, const char* layerName = nullptr)
        : SettingsModeTest(mode)
    {
        if (layerName != nullptr) otherLayer = CreateLayer(layerName);
        record.SetDefaults();
    }

    Record record;
    Int32 otherLayer = 0;
};

// The dialog-data record's change flags, in field order.
template <class Data>
std::vector<int> ChangeFlags(const Data& data)
{
    return std::vector<int>(std::begin(data.changed), std::end(data.changed));
}

// The numbers of the fields the dialog-data record flags as changed.
template <class Data>
std::vector<int> ChangedFields(const Data& data)
{
    std::vector<int> ids;
    for (size_t id = 0; id < std::size(data.changed); ++id)
        if (data.changed[id] != 0) ids.push_back(int(id));
    return ids;
}

// Checks the dialog's title and size.
void ExpectFrame(const sim::DialogDriver& d, const std::string& title, int width, int height);

// The kind of user control an item of the dialog is.
struct ControlKind {
    Int16 item;
    Int32 type;
};

// Checks the kinds of the dialog's user controls.
void ExpectControls(const sim::DialogDriver& d, std::initializer_list<ControlKind> controls);

// An item of the dialog, by its name (as ItemNamed finds it) or number.
struct ItemKey {
    ItemKey(Int16 number) : item(number) {}
    ItemKey(const char* itemName) : name(itemName) {}
    Int16 item = 0;
    const char* name = nullptr;
};

// The text an item of the dialog shows.
struct ItemText {
    ItemKey key;
    const char* text;
};

// Checks the texts the dialog's items show.
void ExpectTexts(const sim::DialogDriver& d, std::initializer_list<ItemText> texts);

// Hides the layer; the user picks it and clicks OK, which leaves the dialog
// open, refuses to show the layer in the alert, and cancels.
void ExpectHiddenLayerRefused(sim::HostSim& host, Int32 dialogId, Int16 layerItem, Int32 layer);

// A text of ASCII characters as a narrow string.
std::string Narrow(const TQ_String& text);

// The item of the dialog (or tab page) that has the name, found as a
// scenario finds it (resources/names.txt, then the English tooltips); 0,
// failing the test, when none has.
Int16 ItemNamed(const sim::DialogDriver& d, const std::string& name);

// A list item's row (from 1), that row's icon in a tab field, and the item
// placed over a tab field (0 when none).
const sim::DialogRow& ListRow(const sim::DialogDriver& d, Int16 list, Int16 row);
Int32 ListIcon(const sim::DialogDriver& d, Int16 list, Int16 row, Int16 tab);
Int16 PlacedOnTab(const sim::DialogDriver& d, Int16 list, Int16 tab);

// Fonts Arial, Courier New and Times in character set 238, the font list
// built from them, and the text tool writing in that set.
void SetUpTextFonts(sim::HostSim& host);
