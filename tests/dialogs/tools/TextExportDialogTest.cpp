// The text export settings dialog driven as a user would.

#include "dialogs/tools/TextExportDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "TextUnits.h"
#include "import/text/TextExport.h"

namespace LV_TEST_UNIT {

namespace {

// Plays scripted user steps through the text export settings dialog and tests the helper that
// shortens a path to the file name on display. The dialog turns two flags of the TextExportData
// record, xFirst and withModifications, into two pairs of radio buttons. OK writes both flags back
// and Cancel leaves them. As the run plays the script, ExpectDialog has to be called first.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kFileName = 6,
    kXFirst = 9,
    kYFirst = 10,
    kMeshOnly = 13,
    kWithModifications = 14,
};

// The path has folders in front of the name, so the first test can tell the file name from the
// full path.
class TextExportDialogTest : public HostTest {
protected:
    TextExportDialogTest() { record.path = TQ_String("/survey/out/points.txt"); }

    TextExportData record;  // as the export starts it: x first, mesh only
    TextExportDialogData data;
};

TEST_F(TextExportDialogTest, AFirstRunShowsTheFileAndTheExportsDefaults)
{
    host.UI().ExpectDialog(kTextExportDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Settings", 415, 293);
        ExpectTexts(d, {{"destination-label", "Destination:"},
                        {kFileName, "points.txt"},
                        {kXFirst, "X - Y - Z"},
                        {kYFirst, "Y - X - Z"},
                        {kMeshOnly, "Export the terrain/mesh only"}});
        EXPECT_EQ(d.Value(kXFirst), 1);
        EXPECT_EQ(d.Value(kYFirst), 0);
        EXPECT_EQ(d.Value(kMeshOnly), 1);
        EXPECT_EQ(d.Value(kWithModifications), 0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunTextExportSettingsDialog(data, record));
    EXPECT_TRUE(record.xFirst);
    EXPECT_FALSE(record.withModifications);
    // The dialog id in the header is back to 0 once the dialog has closed.
    EXPECT_EQ(data.header.dialogId, 0);
}

// Chooses the second button of each pair, which flips both flags. The same record then feeds a
// second run, where those buttons must already be on.
TEST_F(TextExportDialogTest, OkWritesTheChosenOrderAndContent)
{
    host.UI().ExpectDialog(kTextExportDialogId, [](sim::DialogDriver& d) {
        d.Choose(kYFirst);
        d.Choose(kWithModifications);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunTextExportSettingsDialog(data, record));
    EXPECT_FALSE(record.xFirst);
    EXPECT_TRUE(record.withModifications);

    // The next run shows them.
    host.UI().ExpectDialog(kTextExportDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Value(kYFirst), 1);
        EXPECT_EQ(d.Value(kWithModifications), 1);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunTextExportSettingsDialog(data, record));
}

TEST_F(TextExportDialogTest, CancelLeavesBothFlags)
{
    host.UI().ExpectDialog(kTextExportDialogId, [](sim::DialogDriver& d) {
        d.Choose(kYFirst);
        d.Choose(kWithModifications);
        d.Click(kCancel);
    });
    // Set to 1 beforehand so that the 0 expected below proves that the run itself resets the flag
    // on Cancel.
    data.header.resultFlag = 1;
    EXPECT_FALSE(RunTextExportSettingsDialog(data, record));
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_TRUE(record.xFirst);
    EXPECT_FALSE(record.withModifications);
}

// Both slash and backslash count as separators. A dot in a folder name does no harm:
// "/survey/v1.2/out.txt" still gives "out.txt". A path that ends in a separator gives an empty
// name.
TEST_F(TextExportDialogTest, FileNameIsThePartAfterTheLastSeparator)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Survey\\out.txt", "out.txt"},
        {"/survey/v1.2/out.txt", "out.txt"},
        {"out.txt", "out.txt"},  // no separator: shown whole
        {"C:\\Survey\\", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(DestinationFileName(TQ_String(c.path))), c.name) << c.path;
    // A string built without any text must work as well and give an empty name.
    EXPECT_EQ(Utf8(DestinationFileName(TQ_String())), "");
}

}  // namespace

}  // namespace LV_TEST_UNIT
