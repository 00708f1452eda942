// "Save as Library Part" driven as a user would, and its path helpers.

#include "foundation/SaveAsLibraryPart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "HostSim.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "TextUnits.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers of the dialog, which the scripts below use to click, type and select. The labels
// are looked up by name instead.
enum : Int16 {
    kSave = 1,
    kCancel = 2,
    kName = 4,
    kLibrary = 6,
    kType = 10,
};

// Sets up three loaded libraries and two file types for each test. Popup entries count from 1 and
// the built-in library is listed first, so library 1 is the Embedded folder and library 2 is
// Trees.
class SaveAsLibraryPartTest : public HostTest {
protected:
    SaveAsLibraryPartTest()
    {
        EXPECT_TRUE(host.Files().PutFile(GS::UniString("C:\\Lib\\Trees\\Oak.gsm"), "oak"));
        EXPECT_TRUE(host.Files().PutFile(GS::UniString("C:\\Lib\\rfs\\Shape.gsm"), "x"));
        EXPECT_TRUE(host.Files().PutFile(GS::UniString("C:\\Project\\Embedded\\Leaf.gsm"), "x"));
        host.Libs().SetLoaded({"C:\\Lib\\Trees", "C:\\Lib\\rfs", "C:\\Project\\Embedded"});
        // Counts from 0 in the list just loaded, so 2 is the Embedded folder.
        host.Libs().SetEmbeddedIndex(2);
        Add("Host Object (.GSM)", "gsm");
        Add("Picture", "png");
    }

    void Add(const char* description, const char* extension)
    {
        // Position -1 appends, so the popup shows the types in the order they were added.
        types.Insert({TQ_String(description), TQ_String(extension)}, -1);
    }

    std::vector<std::string> Entries(sim::DialogDriver& d, Int16 popup)
    {
        std::vector<std::string> texts;
        for (const sim::PopupEntry& entry : d.Item(popup).entries) texts.push_back(entry.text);
        return texts;
    }

    TQ_List<TQ_Dialog_SaveOnActiveLibrariesType> types;
};

TEST_F(SaveAsLibraryPartTest, OpensWithTheLibrariesTypesAndTheInitialName)
{
    // The script is registered first and runs inside RunSaveAsLibraryPartDialog, which returns
    // once the script has closed the dialog.
    host.UI().ExpectDialog(kSaveAsLibraryPartDialogId, [&](sim::DialogDriver& d) {
        EXPECT_EQ(d.State().title, "Save as Library Part");
        EXPECT_EQ(d.State().width, 453);
        EXPECT_EQ(d.State().height, 204);
        EXPECT_EQ(d.Text(kSave), "Save");
        EXPECT_EQ(d.Text(kCancel), "Cancel");
        EXPECT_EQ(d.Text(ItemNamed(d, "name-label")), "Name:");
        EXPECT_EQ(d.Text(ItemNamed(d, "save-into-label")), "Save Into:");
        EXPECT_EQ(d.Text(ItemNamed(d, "type-label")), "Type:");
        // The reported built-in library first; the "rfs" library is not offered.
        EXPECT_EQ(Entries(d, kLibrary), (std::vector<std::string>{"Built-in Library", "Trees"}));
        EXPECT_EQ(Entries(d, kType),
                  (std::vector<std::string>{"Host Object (.GSM) (*.gsm)", "Picture (*.png)"}));
        EXPECT_EQ(d.Text(kName), "Pine.gsm");
        // A new type replaces the extension the name has.
        d.Type(kName, "Pine.txt");
        d.Select(kType, 2);
        EXPECT_EQ(d.Text(kName), "Pine.png");
        d.Click(kCancel);
    });
    TQ_String result("unchanged");
    // The initial value is a path with a trailing backslash. The name field gets only its last
    // part, "Pine.gsm", and the folder is ignored.
    const TQ_String initial("C:\\Somewhere\\Pine.gsm\\");
    EXPECT_FALSE(RunSaveAsLibraryPartDialog(result, &types, &initial));
    EXPECT_EQ(Utf8(result), "unchanged");
}

TEST_F(SaveAsLibraryPartTest, OnlyAReportedBuiltInLibraryIsLabelledSo)
{
    // An index of -1 means that no library is reported as built in, and the Embedded folder then
    // appears under its own name. The second case spells the folder "RFS", so the exclusion
    // ignores case, and it applies even to the reported library.
    struct Case {
        const char* what;
        Int32 embedded;
        std::vector<std::string> folders;
        std::vector<std::string> entries;
    } cases[] = {
        {"none reported", -1, {"C:\\Lib\\Trees", "C:\\Project\\Embedded"}, {"Trees", "Embedded"}},
        {"the reported one is an rfs library", 1, {"C:\\Lib\\Trees", "C:\\Lib\\RFS"}, {"Trees"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Libs().SetLoaded(c.folders);
        host.Libs().SetEmbeddedIndex(c.embedded);
        host.UI().ExpectDialog(kSaveAsLibraryPartDialogId, [&](sim::DialogDriver& d) {
            EXPECT_EQ(Entries(d, kLibrary), c.entries);
            d.Click(kCancel);
        });
        TQ_String result;
        EXPECT_FALSE(RunSaveAsLibraryPartDialog(result, &types, nullptr));
    }
}

TEST_F(SaveAsLibraryPartTest, NameRules)
{
    // Library and type are popup positions counted from 1. A typed extension is replaced by that
    // of the chosen type, so "Oak2.txt" becomes "Oak2.gsm", while "Oak2.GSM" already matches and
    // keeps its case. Device names are refused in any case and with an extension or a blank behind
    // them, but "CONSOLE" and "COM10" merely begin like one and pass. "Leaf" raises the question
    // although Trees has no such file, because the Embedded library holds a part of that name.
    struct Case {
        const char* name;
        Int16 library;
        Int16 type;
        // 0: no alert; else the button of the one alert expected.
        Int16 alertAnswer;
        // The file path when the dialog closes with Save; "" when it stays open.
        const char* path;
    } cases[] = {
        {"Oak2", 1, 1, 0, "C:\\Project\\Embedded\\Oak2.gsm"},
        {"Oak2.GSM", 2, 1, 0, "C:\\Lib\\Trees\\Oak2.GSM"},
        {"Oak2.txt", 2, 1, 0, "C:\\Lib\\Trees\\Oak2.gsm"},
        {"Oak2.", 2, 2, 0, "C:\\Lib\\Trees\\Oak2.png"},
        {"CONSOLE", 2, 1, 0, "C:\\Lib\\Trees\\CONSOLE.gsm"},
        {"COM10", 2, 1, 0, "C:\\Lib\\Trees\\COM10.gsm"},
        {"", 2, 1, 0, ""},
        // Names that would leave the library folder or name a device.
        {"..\\..\\x", 2, 1, 1, ""},
        {"a/b", 2, 1, 1, ""},
        {"C:x", 2, 1, 1, ""},
        {"..", 2, 1, 1, ""},
        {". .", 2, 1, 1, ""},
        {"a*b?", 2, 1, 1, ""},
        {"CON", 2, 1, 1, ""},
        {"nul.gsm", 2, 1, 1, ""},
        {"com1", 2, 1, 1, ""},
        {"Lpt9 .txt", 2, 1, 1, ""},
        {"aux", 2, 1, 1, ""},
        // An existing file, or a loaded part of that name, is replaced only
        // when the user confirms.
        {"Oak", 2, 1, 2, ""},
        {"Oak.gsm", 2, 1, 1, "C:\\Lib\\Trees\\Oak.gsm"},
        {"Leaf", 2, 1, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts are counted per case below, so those of the previous case must go first.
        host.UI().ClearAlerts();
        host.UI().ExpectDialog(kSaveAsLibraryPartDialogId, [&](sim::DialogDriver& d) {
            d.Select(kLibrary, c.library);
            d.Select(kType, c.type);
            // Typed after the type is selected, because selecting a type rewrites the extension.
            // In the other order "Oak2.txt" would be changed before Save ever saw it.
            d.Type(kName, c.name);
            // The answer has to be waiting before the click, as the alert comes up while Save is
            // being handled. Answer 1 confirms replacing "Oak.gsm", while 2 declines and leaves
            // the dialog open.
            if (c.alertAnswer != 0) host.UI().ExpectAlert(c.alertAnswer);
            d.Click(kSave);
            if (!d.Closed()) d.Click(kCancel);
        });
        TQ_String result("unchanged");
        const bool saved = RunSaveAsLibraryPartDialog(result, &types, nullptr);
        EXPECT_EQ(saved, c.path[0] != '\0');
        // A dialog left with Cancel must not touch the result, even after a refused Save.
        EXPECT_EQ(Utf8(result), saved ? c.path : "unchanged");
        EXPECT_EQ(host.UI().Alerts().size(), c.alertAnswer != 0 ? 1u : 0u);
    }
    EXPECT_TRUE(host.UI().Faults().empty());
}

TEST_F(SaveAsLibraryPartTest, WithoutLibrariesOrTypesSaveDoesNothing)
{
    TQ_List<TQ_Dialog_SaveOnActiveLibrariesType> none;
    // Makes the second library query fail, which falls in the second run. The first run thus has
    // libraries but no types, and the second has types but no libraries.
    host.Failures().FailNthCall("HostEnvironment GLIB", 2, APIERR_GENERAL);
    for (int run = 0; run < 2; ++run) {
        host.UI().ExpectDialog(kSaveAsLibraryPartDialogId, [&](sim::DialogDriver& d) {
            // The name is a valid one, so only the missing type or library can keep Save from
            // closing the dialog.
            d.Type(kName, "Oak2");
            d.Click(kSave);
            EXPECT_FALSE(d.Closed());
            d.Click(kCancel);
        });
        TQ_String result;
        // First no file types, then no libraries.
        EXPECT_FALSE(RunSaveAsLibraryPartDialog(result, run == 0 ? &none : &types, nullptr));
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
