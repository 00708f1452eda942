// The SOSI step choice and the coordinate locator dialog driven as a user
// would.

#include "dialogs/import/SosiChoiceDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "APIElements.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "TextUnits.h"
#include "params/FontList.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers of the locator dialog. Each pen has two items, an edit and a picker, that must show
// the same number. The step choice dialog uses its button numbers directly in its test.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kX = 5,
    kY = 7,
    kZ = 9,
    kMarkerSize = 12,
    kMarkerPen = 15,
    kMarkerPenPicker = 16,
    kFont = 18,
    kFontSize = 20,
    kTextPen = 23,
    kTextPenPicker = 24,
    kBold = 25,
    kItalic = 26,
};

// The locator record gets a different value in nearly every field, such as pens 3 and 4, so that
// two items wired to each other's field would fail a check.
class SosiChoiceDialogsTest : public HostTest {
protected:
    SosiChoiceDialogsTest()
    {
        // The fonts have to be in the host before a dialog opens, since the record stores a font
        // by name and the popup shows it by position.
        SetUpTextFonts(host);

        locator.x = 900.0;
        locator.y = 800.0;
        locator.z = 12.5;
        locator.markerSize = 2.0;
        locator.font = TQ_String("Courier New");
        locator.markerPen = 3;
        locator.fontSize = 3.5;
        locator.textPen = 4;
        // The record keeps bold and italic together as one Italian text; this one means italic
        // alone.
        locator.style = TQ_String("corsivo");
    }

    SosiLocatorData locator;
    CoordinateLocatorDialogData data;
};

// The button order does not match the stored modes: items 7, 8 and 9 give 3, 1 and 2. Cancel
// leaves 1, the same as item 8, so the return value is what tells them apart.
TEST_F(SosiChoiceDialogsTest, EachStepButtonChoosesItsImportMode)
{
    const struct {
        Int16 item;
        bool confirmed;
        Int16 choice;
    } cases[] = {{7, true, 3}, {8, true, 1}, {9, true, 2}, {kCancel, false, 1}};
    for (const auto& c : cases) {
        SosiImportChoiceDialogData choice;
        host.UI().ExpectDialog(kSosiImportChoiceDialogId, [&c](sim::DialogDriver& d) {
            ExpectFrame(d, "SOSI File Import", 500, 181);
            EXPECT_FALSE(d.Visible(kOk));
            ExpectTexts(d, {{kCancel, "Cancel"},
                            {"step-1-label", "Step 1:"},
                            {"step-3-label", "Step 3:"},
                            {"as-worksheet", "Import SOSI file as Independent Worksheet..."},
                            {"as-terrain", "Import terrain survey from SOSI files..."},
                            {"as-gdl-objects", "Convert SOSI entities to GDL objects..."}});
            d.Click(c.item);
            EXPECT_TRUE(d.Closed());
        });
        EXPECT_EQ(RunSosiImportChoiceDialog(choice), c.confirmed) << c.item;
        EXPECT_EQ(choice.choice, c.choice) << c.item;
        EXPECT_EQ(choice.dialogId, 0);
    }
}

// Changes items on both sides of each pair, then cancels, so the same run shows the mirroring and
// that the record stays as it was.
TEST_F(SosiChoiceDialogsTest, LocatorOpensWithTheRecordAndMirrorsEachPenPair)
{
    host.UI().ExpectDialog(kSosiLocatorDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Coordinate Locator object", 420, 363);
        ExpectTexts(
            d, {{"coordinates-label", "Real World Coordinates of the Coordinate Locator object:"},
                {"x-label", "X:"},
                {"symbol-label", "2D Symbol Settings:"},
                {"mm-label", "mm"},
                {kBold, "Bold"},
                {kItalic, "Italic"}});
        EXPECT_EQ(d.Real(kX), 900.0);
        EXPECT_EQ(d.Real(kY), 800.0);
        EXPECT_EQ(d.Real(kZ), 12.5);
        EXPECT_EQ(d.Real(kMarkerSize), 2.0);
        EXPECT_EQ(d.Real(kFontSize), 3.5);
        EXPECT_EQ(d.Value(kMarkerPen), 3);
        EXPECT_EQ(d.Value(kMarkerPenPicker), 3);
        EXPECT_EQ(d.Value(kTextPen), 4);
        EXPECT_EQ(d.Value(kTextPenPicker), 4);
        // The stored name "Courier New" is found as entry 2 of the popup.
        EXPECT_EQ(d.Value(kFont), 2);
        EXPECT_EQ(d.Value(kBold), 0);
        EXPECT_EQ(d.Value(kItalic), 1);
        // The mirroring is checked in both directions: typing 20 moves the picker, then picking 21
        // moves the edit. With one direction missing, the pair would show two different pens.
        d.Type(kMarkerPen, Int32(20));
        EXPECT_EQ(d.Value(kMarkerPenPicker), 20);
        d.Pick(kMarkerPenPicker, 21);
        EXPECT_EQ(d.Value(kMarkerPen), 21);
        d.Type(kTextPen, Int32(30));
        EXPECT_EQ(d.Value(kTextPenPicker), 30);
        d.Pick(kTextPenPicker, 31);
        EXPECT_EQ(d.Value(kTextPen), 31);
        d.Type(kX, -5.0);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunCoordinateLocatorDialog(data, locator));
    EXPECT_EQ(data.dialogId, 0);
    // -5 was typed for x and the marker pen reached 21, but without OK the record keeps 900 and 3.
    EXPECT_EQ(locator.x, 900.0);
    EXPECT_EQ(locator.markerPen, 3);
}

// Values out of range are held to the limit instead of refused: 20000000 is stored as 10000000 and
// 0.05 as 0.1.
TEST_F(SosiChoiceDialogsTest, LocatorReadsEveryItemBackOnOk)
{
    host.UI().ExpectDialog(kSosiLocatorDialogId, [](sim::DialogDriver& d) {
        d.Type(kX, 1000.0);
        d.Type(kY, -2000.0);
        d.Type(kZ, 20000000.0);  // held to the edit's range
        d.Type(kMarkerSize, 4.0);
        d.Type(kFontSize, 0.05);  // held to the edit's minimum
        // One pen is set through its picker and the other through its edit, so both ways of
        // choosing a pen are seen to reach the record.
        d.Pick(kMarkerPenPicker, 7);
        d.Type(kTextPen, Int32(8));
        d.Select(kFont, 3);
        d.Check(kBold, true);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunCoordinateLocatorDialog(data, locator));
    EXPECT_EQ(locator.x, 1000.0);
    EXPECT_EQ(locator.y, -2000.0);
    EXPECT_EQ(locator.z, 10000000.0);
    EXPECT_EQ(locator.markerSize, 4.0);
    EXPECT_EQ(locator.fontSize, 0.1);
    EXPECT_EQ(locator.markerPen, 7);
    EXPECT_EQ(locator.textPen, 8);
    EXPECT_EQ(Utf8(locator.font), "Times");
    // Italic was not touched here; it comes from the fixture's "corsivo" and joins the newly
    // ticked bold.
    EXPECT_EQ(Utf8(locator.style), "grassetto e corsivo");
}

// The stored text must match one of the four styles exactly, including case. A text that does not
// match opens with both boxes ticked, and OK alone then rewrites it: "Normale" becomes "grassetto
// e corsivo".
TEST_F(SosiChoiceDialogsTest, StyleMapsToBoldAndItalicAndBack)
{
    const struct {
        const char* stored;
        Int32 bold, italic;
        const char* written;
    } cases[] = {
        {"normale", 0, 0, "normale"},
        {"grassetto", 1, 0, "grassetto"},
        {"corsivo", 0, 1, "corsivo"},
        {"grassetto e corsivo", 1, 1, "grassetto e corsivo"},
        // Another text, or another case, opens as both.
        {"", 1, 1, "grassetto e corsivo"},
        {"Normale", 1, 1, "grassetto e corsivo"},
    };
    for (const auto& c : cases) {
        locator.style = TQ_String(c.stored);
        host.UI().ExpectDialog(kSosiLocatorDialogId, [&c](sim::DialogDriver& d) {
            EXPECT_EQ(d.Value(kBold), c.bold) << c.stored;
            EXPECT_EQ(d.Value(kItalic), c.italic) << c.stored;
            d.Click(kOk);
        });
        EXPECT_TRUE(RunCoordinateLocatorDialog(data, locator));
        EXPECT_EQ(Utf8(locator.style), c.written);
    }
    // Unticking both writes the plain style.
    host.UI().ExpectDialog(kSosiLocatorDialogId, [](sim::DialogDriver& d) {
        // The last row of the table left both styles on, so both boxes have to be unticked to
        // reach the plain style.
        d.Check(kBold, false);
        d.Check(kItalic, false);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunCoordinateLocatorDialog(data, locator));
    EXPECT_EQ(Utf8(locator.style), "normale");
}

}  // namespace

}  // namespace LV_TEST_UNIT
