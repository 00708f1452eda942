// The shapefile import's choice and results dialogs driven as a user would.

#include "dialogs/import/ShapefileImportDialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "params/ProjectOffset.h"

namespace LV_TEST_UNIT {

namespace {

// The numbers repeat because the two results dialogs and the tab page each count their own items:
// 7 is the object popup in the GIS dialog but the minimum distance in the terrain dialog, and 11
// is the column popup outside but the previous-offset button on the page. Page constants must
// therefore go to the driver returned by d.Page(kTab), not to d.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kTab = 3,
    kElevationFromDbf = 10,
    kElevationColumn = 11,
    // GIS dialog.
    kGisObject = 7,
    kGisMinDistance = 9,
    // Terrain dialog.
    kTerrainMinDistance = 7,
    kWithContours = 8,
    kVerticalThinning = 9,
    // Tab page.
    kIdentified = 4,
    kImportable = 6,
    kToCorrect = 8,
    kPreviousOffset = 11,
    kLimited = 12,
    kPictureLeft = 13,
    kPictureRight = 14,
    kDataXMin = 16,
    kAreaXMin = 17,
    kDataYMin = 19,
    kAreaYMin = 20,
    kDataXMax = 22,
    kAreaXMax = 23,
    kDataYMax = 25,
    kAreaYMax = 26,
};

// Gives the popup's texts in the order shown. The vector counts from 0 while Value and Select
// count from 1, so Select(popup, 2) picks the text at index 1.
std::vector<std::string> Entries(const sim::DialogDriver& d, Int16 popup)
{
    std::vector<std::string> texts;
    for (const sim::PopupEntry& entry : d.Item(popup).entries) texts.push_back(entry.text);
    return texts;
}

// Makes a table column with a name and a kind. The sign of the kind matters to these tests:
// columns with -1 and -2 are offered for the elevation, those with 0 and 1 are not.
DBFFieldData Field(const char* name, Int16 kind)
{
    DBFFieldData field;
    field.name = TQ_String(name);
    field.kind = kind;
    return field;
}

// The table mixes two usable columns, HEIGHT and DEPTH, with two unusable ones, so a position in
// the popup differs from the position in the table. The area starts equal to the data box, and the
// offset shown is 0 until a test changes it.
class ShapefileImportDialogsTest : public HostTest {
protected:
    ShapefileImportDialogsTest()
    {
        // Position -1 adds at the end, so the fields are numbered from 0 in this order: NAME 0,
        // HEIGHT 1, COUNT 2, DEPTH 3.
        fields.Insert(Field("NAME", 1), -1);
        fields.Insert(Field("HEIGHT", -2), -1);
        fields.Insert(Field("COUNT", 0), -1);
        fields.Insert(Field("DEPTH", -1), -1);
        // The options hold a pointer to the fixture's own list, so a test that changes fields
        // later also changes what the dialog reads.
        options.fieldList = &fields;
        options.compatibleObjects.Insert(TQ_String("none of these"), -1);
        options.compatibleObjects.Insert(TQ_String("Pipe"), -1);
        options.shapeCount = 12;
        options.importableCount = 11;
        options.toCorrectCount = 1;
        options.dataXMin = options.areaXMin = 1000.0;
        options.dataYMin = options.areaYMin = 5000.0;
        options.dataXMax = options.areaXMax = 1100.0;
        options.dataYMax = options.areaYMax = 5200.0;
        options.minDistance = 25.0;
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
    }
    // The project offsets are global, so they are put back for tests that run later under other
    // fixtures.
    ~ShapefileImportDialogsTest() override
    {
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
    }

    // Declared before options so that it is destroyed after them, as options point to this list.
    TQ_List<DBFFieldData> fields;
    ShpImportOptions options;
    ShapefileResultsDialogData data;
};

// Each large button both chooses and confirms, which is why OK is hidden. Cancel leaves choice at
// 1, the same number as item 5, so a caller has to look at the return value before the choice.
TEST_F(ShapefileImportDialogsTest, ChoiceClosesConfirmedByEitherLargeButton)
{
    const struct {
        Int16 item;
        bool confirmed;
        UInt16 choice;
    } cases[] = {{5, true, 1}, {6, true, 2}, {kCancel, false, 1}};
    for (const auto& c : cases) {
        // A new record for each case keeps the 2 chosen in the second case from showing up in the
        // Cancel case.
        ShapefileChoiceDialogData choice;
        host.UI().ExpectDialog(kShapefileChoiceDialogId, [&c](sim::DialogDriver& d) {
            EXPECT_EQ(d.State().title, "Import shapefiles...");
            EXPECT_EQ(d.State().width, 390);
            EXPECT_FALSE(d.Visible(kOk));
            EXPECT_EQ(d.Text(ItemNamed(d, "as-terrain")),
                      "Import terrain surveys from shapefiles...");
            EXPECT_EQ(d.Text(ItemNamed(d, "as-gis-objects")),
                      "Convert shapefile data to GDL objects...");
            d.Click(c.item);
            EXPECT_TRUE(d.Closed());
        });
        EXPECT_EQ(RunShapefileImportChoiceDialog(choice), c.confirmed) << c.item;
        EXPECT_EQ(choice.choice, c.choice) << c.item;
        EXPECT_EQ(choice.dialogId, 0);
    }
}

// Follows the elevation column through two runs on the same options: first picked but switched off
// again, then picked and kept.
TEST_F(ShapefileImportDialogsTest, GisResultsOfferObjectsAndColumnsWithDecimals)
{
    options.heightColumn = 3;
    host.UI().ExpectDialog(kShapefileGisResultsDialogId, [this](sim::DialogDriver& d) {
        EXPECT_EQ(d.State().title, "Import results");
        EXPECT_EQ(d.State().height, 532);
        // The tab page has an id while the dialog is open; after the run both the page id and the
        // dialog id are back to 0.
        EXPECT_NE(data.tabPageId, 0);
        EXPECT_EQ(Entries(d, kGisObject), (std::vector<std::string>{"none of these", "Pipe"}));
        // The popup counts objects from 1 and objectIndex from 0: index 0 opens as entry 1, and
        // entry 2 is stored as 1.
        EXPECT_EQ(d.Value(kGisObject), 1);
        EXPECT_EQ(d.Real(kGisMinDistance), 25.0);
        EXPECT_EQ(Entries(d, kElevationColumn), (std::vector<std::string>{"HEIGHT", "DEPTH"}));
        EXPECT_FALSE(d.Visible(kElevationColumn));
        // Unchecked again, the popup hides and the column stays as it was.
        d.Check(kElevationFromDbf, true);
        EXPECT_TRUE(d.Visible(kElevationColumn));
        d.Select(kElevationColumn, 1);
        d.Check(kElevationFromDbf, false);
        EXPECT_FALSE(d.Visible(kElevationColumn));
        d.Select(kGisObject, 2);
        d.Type(kGisMinDistance, 2.5);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunShapefileGisResultsDialog(data, options));
    EXPECT_EQ(data.tabPageId, 0);
    EXPECT_EQ(data.header.dialogId, 0);
    EXPECT_EQ(options.objectIndex, 1);
    EXPECT_EQ(options.minDistance, 2.5);
    EXPECT_FALSE(options.heightFromTable);
    // HEIGHT was picked, but the checkbox was off at OK, so the earlier column 3 stays instead of
    // becoming 1.
    EXPECT_EQ(options.heightColumn, 3);

    // The column is found again by its name in the table's fields.
    host.UI().ExpectDialog(kShapefileGisResultsDialogId, [](sim::DialogDriver& d) {
        d.Check(kElevationFromDbf, true);
        // Entry 2 is DEPTH, which is field 3 of the table. Deriving the column from the popup
        // position would give 1 here, since NAME and COUNT are missing from the popup.
        d.Select(kElevationColumn, 2);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunShapefileGisResultsDialog(data, options));
    EXPECT_TRUE(options.heightFromTable);
    EXPECT_EQ(options.heightColumn, 3);
}

TEST_F(ShapefileImportDialogsTest, WithoutColumnsWithDecimalsOnlyTheDashesAreOffered)
{
    // HEIGHT and DEPTH lose their negative kinds, which leaves no column to offer.
    fields[1].kind = 0;
    fields[3].kind = 1;
    options.heightFromTable = true;
    options.heightColumn = 2;
    host.UI().ExpectDialog(kShapefileTerrainResultsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(Entries(d, kElevationColumn), (std::vector<std::string>{"----"}));
        EXPECT_TRUE(d.Visible(kElevationColumn));
        d.Click(kOk);
    });
    EXPECT_TRUE(RunShapefileTerrainResultsDialog(data, options));
    EXPECT_TRUE(options.heightFromTable);
    // The earlier column 2 is replaced by -1 while heightFromTable stays true, so whoever reads
    // the options must be ready for the flag without a column.
    EXPECT_EQ(options.heightColumn, -1);
}

// Thinning wins over contours in both directions: ticking it clears the contours, and ticking the
// contours while it is on has no effect.
TEST_F(ShapefileImportDialogsTest, VerticalThinningExcludesContours)
{
    options.withContours = true;
    host.UI().ExpectDialog(kShapefileTerrainResultsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.State().height, 525);
        EXPECT_EQ(d.Text(kWithContours), "with contours");
        EXPECT_EQ(d.Value(kWithContours), 1);
        d.Check(kVerticalThinning, true);
        EXPECT_EQ(d.Value(kWithContours), 0);
        d.Check(kWithContours, true);
        EXPECT_EQ(d.Value(kWithContours), 0);
        d.Type(kTerrainMinDistance, 4.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunShapefileTerrainResultsDialog(data, options));
    EXPECT_FALSE(options.withContours);
    EXPECT_TRUE(options.verticalThinning);
    EXPECT_EQ(options.minDistance, 4.0);
}

// Typing a data minimum sets the offset to the stored minimum less the typed value: 1000 - 0 =
// 1000 for x, 5000 - 10 = 4990 for y. The maxima follow, 1100 - 1000 = 100 and 5200 - 4990 = 210.
TEST_F(ShapefileImportDialogsTest, TypedDataEdgeMovesTheOffsetNotTheArea)
{
    host.UI().ExpectDialog(kShapefileTerrainResultsDialogId, [](sim::DialogDriver& d) {
        // The page has its own driver for its items, while OK and Cancel stay on the outer dialog
        // d.
        sim::DialogDriver page = d.Page(kTab);
        ExpectTexts(page, {{kIdentified, "12"},
                           {kImportable, "11"},
                           {kToCorrect, "1"},
                           {kLimited, "Import area"}});
        EXPECT_TRUE(page.Visible(kDataXMin));
        EXPECT_FALSE(page.Enabled(kDataXMax));
        EXPECT_FALSE(page.Visible(kAreaXMin));
        EXPECT_EQ(page.Item(kPictureLeft).image, 32535);
        page.Type(kDataXMin, 0.0);
        page.Type(kDataYMin, 10.0);
        EXPECT_EQ(page.Real(kDataXMax), 100.0);
        EXPECT_EQ(page.Real(kDataYMax), 210.0);
        page.Check(kLimited, true);
        EXPECT_FALSE(page.Visible(kDataXMin));
        EXPECT_TRUE(page.Visible(kAreaXMax));
        EXPECT_EQ(page.Item(kPictureRight).image, 32538);
        // The area edits had been hidden while the offset changed, yet they show the new relative
        // values when the area is switched on.
        EXPECT_EQ(page.Real(kAreaXMin), 0.0);
        EXPECT_EQ(page.Real(kAreaYMax), 210.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunShapefileTerrainResultsDialog(data, options));
    EXPECT_EQ(options.offsetX, 1000.0);
    EXPECT_EQ(options.offsetY, 4990.0);
    EXPECT_TRUE(options.limitedImport);
    // Adding the offset to the shown values gives the file's coordinates back: 0 + 1000 = 1000 and
    // 210 + 4990 = 5200.
    EXPECT_EQ(options.areaXMin, 1000.0);
    EXPECT_EQ(options.areaYMin, 5000.0);
    EXPECT_EQ(options.areaXMax, 1100.0);
    EXPECT_EQ(options.areaYMax, 5200.0);
}

TEST_F(ShapefileImportDialogsTest, TypedAreaIsOrderedAndHeldWithinTheData)
{
    options.limitedImport = true;
    // Typed relative to the offset (0 here); the data spans 1000..1100 and 5000..5200.
    const struct {
        Int16 minItem, maxItem;
        double typedMin, typedMax;
        double shownMin, shownMax;
    } cases[] = {
        {kAreaXMin, kAreaXMax, 1080.0, 1020.0, 1020.0, 1080.0},
        {kAreaXMin, kAreaXMax, 900.0, 1050.0, 1000.0, 1050.0},
        {kAreaXMin, kAreaXMax, 1010.0, 1300.0, 1010.0, 1100.0},
        {kAreaYMin, kAreaYMax, 5150.0, 5100.0, 5100.0, 5150.0},
        {kAreaYMin, kAreaYMax, 4000.0, 9000.0, 5000.0, 5200.0},
    };
    // The options carry over, so each row starts from the area the row before it stored. The
    // second row, for example, opens with x 1020..1080.
    for (const auto& c : cases) {
        host.UI().ExpectDialog(kShapefileGisResultsDialogId, [&c](sim::DialogDriver& d) {
            sim::DialogDriver page = d.Page(kTab);
            // The maximum goes in first, against the minimum left by the row before. A new row
            // needs a maximum not below that minimum, or the pair would already change places at
            // this step.
            page.Type(c.maxItem, c.typedMax);
            page.Type(c.minItem, c.typedMin);
            EXPECT_EQ(page.Real(c.minItem), c.shownMin) << c.typedMin << " " << c.typedMax;
            EXPECT_EQ(page.Real(c.maxItem), c.shownMax) << c.typedMin << " " << c.typedMax;
            d.Click(kOk);
        });
        // A failed run ends the test here, because the next row would start from an area that was
        // not stored.
        ASSERT_TRUE(RunShapefileGisResultsDialog(data, options));
        const bool x = c.minItem == kAreaXMin;
        EXPECT_EQ(x ? options.areaXMin : options.areaYMin, c.shownMin);
        EXPECT_EQ(x ? options.areaXMax : options.areaYMax, c.shownMax);
    }
}

// With the project offset taken over, the data shows as 1000 - 1000 = 0, 5200 - 5000 = 200 and,
// for the area, 1100 - 1000 = 100.
TEST_F(ShapefileImportDialogsTest, PreviousOffsetShowsTheDataRelativeToTheProject)
{
    gProjectOffsetX = 1000.0;
    gProjectOffsetY = 5000.0;
    host.UI().ExpectDialog(kShapefileGisResultsDialogId, [](sim::DialogDriver& d) {
        sim::DialogDriver page = d.Page(kTab);
        EXPECT_EQ(page.Real(kDataXMin), 1000.0);
        page.Click(kPreviousOffset);
        EXPECT_FALSE(d.Closed());
        EXPECT_EQ(page.Real(kDataXMin), 0.0);
        EXPECT_EQ(page.Real(kDataYMax), 200.0);
        EXPECT_EQ(page.Real(kAreaXMax), 100.0);
        d.Click(kCancel);
    });
    // Set beforehand so that the 0 checked after Cancel has to come from the run itself.
    data.header.resultFlag = 1;
    EXPECT_FALSE(RunShapefileGisResultsDialog(data, options));
    EXPECT_EQ(data.header.resultFlag, 0);
    // The page wrote the offset while open; Cancel leaves it.
    EXPECT_EQ(options.offsetX, 1000.0);
    EXPECT_EQ(options.offsetY, 5000.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
