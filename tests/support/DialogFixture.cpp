/*
 * Drives simulated dialogs through a sim::DialogDriver, checks what they show, and prepares the
 * layers and fonts they offer. Checks are non-fatal gtest expectations, so a mismatch is recorded
 * and the helper carries on. Items are given by number or by a name that ItemNamed resolves
 * against the dialog's layout in the current host.
 */
#include "DialogFixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ScenarioNames.h"
#include "SimInterface.h"
#include "SimResources.h"
#include "params/FontList.h"

Int32 CreateLayer(const char* name)
{
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, name);
    EXPECT_EQ(HostCreateAttribute(&layer), NoError);
    // The record started zeroed, so this index is what HostCreateAttribute filled in.
    return layer.header.index;
}

void ExpectFrame(const sim::DialogDriver& d, const std::string& title, int width, int height)
{
    EXPECT_EQ(d.State().title, title);
    EXPECT_EQ(d.State().width, width);
    EXPECT_EQ(d.State().height, height);
}

void ExpectControls(const sim::DialogDriver& d, std::initializer_list<ControlKind> controls)
{
    for (const ControlKind& control : controls)
        EXPECT_EQ(d.Item(control.item).ucType, control.type) << "item " << control.item;
}

void ExpectTexts(const sim::DialogDriver& d, std::initializer_list<ItemText> texts)
{
    for (const ItemText& shown : texts) {
        // A name wins over a number; a key built from a number has a null name and is used as it
        // stands.
        const Int16 item =
            shown.key.name != nullptr ? ItemNamed(d, shown.key.name) : shown.key.item;
        EXPECT_EQ(d.Text(item), shown.text) << "item " << item;
    }
}

void ExpectHiddenLayerRefused(sim::HostSim& host, Int32 dialogId, Int16 layerItem, Int32 layer)
{
    host.Elements().SetLayerFlags(layer, API_LayerFlag_Hidden);
    // This only queues the user's steps, so the caller opens the dialog afterwards. The lambda
    // copies the item and the layer because it runs after this function has returned.
    host.UI().ExpectDialog(dialogId, [layerItem, layer](sim::DialogDriver& d) {
        d.Pick(layerItem, layer);
        d.Click(ItemNamed(d, "ok"));
        EXPECT_FALSE(d.Closed());
        // The refused OK leaves the dialog open, so cancel is needed to end it.
        d.Click(ItemNamed(d, "cancel"));
    });
    host.UI().ExpectAlert(2);  // the user leaves the layer hidden
}

Int16 ItemNamed(const sim::DialogDriver& d, const std::string& name)
{
    const sim::DialogState& dialog = d.State();
    // The layout as the host program takes it.
    const Int32 layout = dialog.resourceId != 0 ? dialog.resourceId : dialog.id;
    sim::HostSim* host = sim::HostSim::Current();
    // Without a current host the resource stays null and the name is looked up by layout number
    // alone.
    const ResDialog* resource =
        host != nullptr ? host->Res().FindDialog(dialog.module, layout) : nullptr;
    const Int16 item = lvhost::ScenarioNames::Bundled().Item(layout, resource, name);
    if (item == 0) ADD_FAILURE() << "layout " << layout << " has no item named " << name;
    return item;
}

std::string Narrow(const TQ_String& text)
{
    std::string out;
    // Each unit is cut to one char, which is exact for ASCII; 0x0141 would come out as 0x41, 'A'.
    for (UInt32 i = 0; i < text.Length(); ++i) out += char(text.Units()[i]);
    return out;
}

const sim::DialogRow& ListRow(const sim::DialogDriver& d, Int16 list, Int16 row)
{
    // Rows count from 1 and the vector from 0: row 1 is rows[0].
    return d.Item(list).rows[size_t(row - 1)];
}

Int32 ListIcon(const sim::DialogDriver& d, Int16 list, Int16 row, Int16 tab)
{
    return ListRow(d, list, row).icons.at(tab);
}

Int16 PlacedOnTab(const sim::DialogDriver& d, Int16 list, Int16 tab)
{
    const auto& placed = d.Item(list).placedItems;
    auto found = placed.find(tab);
    return found != placed.end() ? found->second : Int16(0);
}

void SetUpTextFonts(sim::HostSim& host)
{
    // The fonts must be in the host before BuildFontList reads them, and their character set must
    // match the text default's charCode below.
    for (const char* name : {"Arial", "Courier New", "Times"}) host.Elements().AddFont(name, 238);
    EXPECT_TRUE(BuildFontList());
    API_Element text;
    std::memset(static_cast<void*>(&text), 0, sizeof text);
    text.header.type = API_TextID;
    text.text.charCode = 238;
    host.Elements().SetElementDefaults(text);
}
