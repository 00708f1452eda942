// The GIS object selection and naming dialogs driven as a user would, on
// GIS objects held in a loaded library.

#include "dialogs/import/GisObjectDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSystem.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "TextUnits.h"
#include "import/shapefile/ShapefileImport.h"

namespace LV_TEST_UNIT {

namespace {

// The item numbers of both dialogs. OK and Cancel are the same in each, but 3 is the creation
// button in the selection dialog and the edit field in the naming dialog.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kCreateNew = 3,
    kHeadSelected = 4,
    kHeadName = 5,
    kHeadType = 6,
    kFieldList = 7,
    kSelectAll = 8,
    kUseExisting = 9,
    kExistingPopup = 10,
    kParamList = 11,
    kAssociate = 12,
    kDecimalFields = 13,
    kIntegerFields = 14,
    kTextFields = 15,
    kAssociatePopup = 16,
    kAssociationList = 17,
    kNameEdit = 3,
};

constexpr Int32 kMarked = 32713;
constexpr Int32 kUnmarked = 32714;
// Horizontal click positions within a row of the field list: its mark, its name and its kind. Only
// the first works as a switch.
constexpr Int16 kXMark = 10;
constexpr Int16 kXName = 100;
constexpr Int16 kXKind = 210;

// Has to match the folder the fixture puts the files in, because the parts are found through the
// loaded library.
const char kLibrary[] = "C:\\Gis";
// The three parameters every part shares stand for those of "GIS_SUBTYPE".
const char kPipe[] =
    "libpart \"Pipe\" object\n"
    "param A length 1\nparam B length 1\nparam ZZYZX length 1\n"
    "param XYZ real[1,4] 0 0 0 0\n"
    "param owner string \"city\"\ndesc \"OWNER\"\n"
    "param diameter real 0.3\ndesc \"DIAM\"\n"
    "param rotation angle 1.5707963267948966\ndesc \"ROT\"\n"
    "param section title\ndesc \"Data\"\n"
    "param pieces integer 2\ndesc \"COUNT\"\n"
    "end\n";
// After the shared parameters it has one of its own, so switching from Pipe to Well shortens the
// parameter list from five rows to one.
const char kWell[] =
    "libpart \"Well\" object\n"
    "param A length 1\nparam B length 1\nparam ZZYZX length 1\n"
    "param depth length 12\ndesc \"DEPTH\"\n"
    "end\n";

// The kind decides which popup offers the column: 1 is text, 0 integer, and the negative values -1
// and -2 are both decimal.
DBFFieldData Field(const char* name, Int16 kind)
{
    DBFFieldData field;
    field.name = TQ_String(name);
    field.kind = kind;
    return field;
}

// Returns the texts of one tab field from top to bottom. A row without text there gives an empty
// string, so positions in the result still match the rows.
std::vector<std::string> Column(const sim::DialogDriver& d, Int16 list, Int16 tab)
{
    std::vector<std::string> cells;
    for (const sim::DialogRow& row : d.Item(list).rows) {
        auto found = row.texts.find(tab);
        cells.push_back(found != row.texts.end() ? found->second : "");
    }
    return cells;
}

// Unlike Column, this expects an icon in each row: at() throws where one is missing.
std::vector<Int32> Icons(const sim::DialogDriver& d, Int16 list, Int16 tab)
{
    std::vector<Int32> icons;
    for (const sim::DialogRow& row : d.Item(list).rows) icons.push_back(row.icons.at(tab));
    return icons;
}

// The result counts from 0 while popup values count from 1, so entry 0 is the one that Value
// reports as 1.
std::vector<std::string> Entries(const sim::DialogDriver& d, Int16 popup)
{
    std::vector<std::string> texts;
    for (const sim::PopupEntry& entry : d.Item(popup).entries) texts.push_back(entry.text);
    return texts;
}

using Texts = std::vector<std::string>;

// The dialog reads the columns through options, writes the chosen way and object back into
// options, and leaves the object's parameters in the global gShpParamList. The tests check those
// three places after the run.
class GisObjectDialogsTest : public HostTest {
protected:
    GisObjectDialogsTest()
    {
        EXPECT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\Pipe.gsm"), kPipe));
        EXPECT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\Well.gsm"), kWell));
        host.Libs().SetLoaded({kLibrary});
        // Saved before it is replaced, because the count is global and other tests need the old
        // value back.
        savedSubtypeCount = gGisSubtypeParamCount;
        // Has to equal the number of leading parameters that both parts share: A, B and ZZYZX.
        // With another count the object's own parameters would start at the wrong place.
        gGisSubtypeParamCount = 3;

        // Appended in file order, on which the tests rely: OWNER 0, DIAM 1, COUNT 2, DEPTH 3, CODE
        // 4.
        fields.Insert(Field("OWNER", 1), -1);
        fields.Insert(Field("DIAM", -2), -1);
        fields.Insert(Field("COUNT", 0), -1);
        fields.Insert(Field("DEPTH", -1), -1);
        fields.Insert(Field("CODE", 1), -1);
        // Only a pointer is handed over, so the dialog marks these very fields and the tests can
        // read the marks here.
        options.fieldList = &fields;
        // The popup takes this order, so Pipe is popup entry 1 and object index 0.
        options.existingObjects.Insert(TQ_String("Pipe"), -1);
        options.existingObjects.Insert(TQ_String("Well"), -1);
    }
    ~GisObjectDialogsTest() override
    {
        gGisSubtypeParamCount = savedSubtypeCount;
        // The list is global too and would otherwise carry its parameters into the next test.
        gShpParamList->Clear();
    }

    Texts FieldNames() const
    {
        Texts names;
        for (Int32 i = 0; i < fields.Count(); ++i) names.push_back(Utf8(fields[i].name));
        return names;
    }

    Int32 savedSubtypeCount = 0;
    TQ_List<DBFFieldData> fields;
    ShpImportOptions options;
    GisObjectSelectionDialogData data;
};

TEST_F(GisObjectDialogsTest, OpensOnTheFirstObjectWithTheCreationChosen)
{
    host.UI().ExpectDialog(kGisObjectSelectionDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.State().title, "Select GIS object to use for conversion");
        EXPECT_EQ(d.State().width, 1020);
        EXPECT_EQ(d.Value(kCreateNew), 1);
        EXPECT_TRUE(d.Enabled(kFieldList));
        EXPECT_FALSE(d.Enabled(kExistingPopup));
        EXPECT_FALSE(d.Enabled(kAssociationList));
        EXPECT_FALSE(d.Visible(kDecimalFields));
        EXPECT_EQ(Column(d, kFieldList, 2), (Texts{"OWNER", "DIAM", "COUNT", "DEPTH", "CODE"}));
        EXPECT_EQ(Icons(d, kFieldList, 1), std::vector<Int32>(5, kUnmarked));
        // Text columns have icon 32698, integer ones 32699 and decimal ones 32700, for kind -1 as
        // well as -2. The parameter list below uses the same icons for the same kinds, and further
        // ones for angles and titles.
        EXPECT_EQ(Icons(d, kFieldList, 3), (std::vector<Int32>{32698, 32700, 32699, 32700, 32698}));
        EXPECT_EQ(Entries(d, kExistingPopup), (Texts{"Pipe", "Well"}));
        // The shared parameters and the coordinates are not the object's own.
        EXPECT_EQ(Column(d, kParamList, 1), (Texts{"OWNER", "DIAM", "ROT", "Data", "COUNT"}));
        EXPECT_EQ(Icons(d, kParamList, 2), (std::vector<Int32>{32698, 32700, 32702, 32697, 32699}));
        // Parameters fed by a column are green, titles red, the rest black.
        const std::vector<UInt16> green = {65535, 65535, 0, 0, 65535};
        // Colour components run from 0 to 65535. OWNER, DIAM and COUNT are the descriptions that
        // equal a column name; ROT has no such column.
        const std::vector<UInt16> red = {0, 0, 0, 65535, 0};
        const std::vector<Int16> styles = {4, 4, 4, 20, 4};
        for (size_t i = 0; i < 5; ++i) {
            const sim::DialogRow& row = d.Item(kParamList).rows.at(i);
            EXPECT_EQ(row.color.green, green[i]) << i;
            EXPECT_EQ(row.color.red, red[i]) << i;
            EXPECT_EQ(row.style, styles[i]) << i;
        }
        // The first entry of each popup stands for no column, so the columns themselves start at
        // value 2.
        EXPECT_EQ(Entries(d, kDecimalFields), (Texts{"----", "DIAM", "DEPTH"}));
        EXPECT_EQ(Entries(d, kIntegerFields), (Texts{"----", "COUNT"}));
        EXPECT_EQ(Entries(d, kTextFields), (Texts{"----", "OWNER", "CODE"}));
        d.Click(kOk);
    });
    EXPECT_TRUE(RunGisObjectSelectionDialog(data, options));
    EXPECT_EQ(options.objectMode, 1);
    EXPECT_EQ(options.objectIndex, 0);
    // The parameters are handed over even when a new object is to be created.
    ASSERT_EQ(gShpParamList->Count(), 5);
    EXPECT_EQ(Utf8((*gShpParamList)[0].paramName), "owner");
    EXPECT_EQ(Utf8((*gShpParamList)[0].textValue), "city");
    EXPECT_EQ((*gShpParamList)[1].value, 0.3);
    // The library holds the angle in radians and the list in degrees: 1.5708 becomes 90. The
    // conversion can leave a tiny difference, hence the looser comparison.
    EXPECT_DOUBLE_EQ((*gShpParamList)[2].value, 90.0);
}

TEST_F(GisObjectDialogsTest, WithoutExistingObjectsOnlyCreationIsOffered)
{
    options.existingObjects.Clear();
    // A way that cannot be used without objects, as an earlier run might have left it; the dialog
    // falls back to creation.
    options.objectMode = 3;
    host.UI().ExpectDialog(kGisObjectSelectionDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Value(kCreateNew), 1);
        EXPECT_FALSE(d.Enabled(kUseExisting));
        EXPECT_FALSE(d.Enabled(kAssociate));
        EXPECT_TRUE(d.Item(kExistingPopup).entries.empty());
        EXPECT_TRUE(d.Item(kParamList).rows.empty());
        EXPECT_TRUE(d.Item(kAssociationList).rows.empty());
        d.Click(kOk);
    });
    EXPECT_TRUE(RunGisObjectSelectionDialog(data, options));
    EXPECT_EQ(options.objectMode, 1);
    EXPECT_EQ(options.objectIndex, 0);
    EXPECT_EQ(gShpParamList->Count(), 0);
}

TEST_F(GisObjectDialogsTest, UseExistingTakesTheChosenObject)
{
    host.UI().ExpectDialog(kGisObjectSelectionDialogId, [](sim::DialogDriver& d) {
        d.Choose(kUseExisting);
        EXPECT_FALSE(d.Enabled(kFieldList));
        EXPECT_TRUE(d.Enabled(kParamList));
        d.Select(kExistingPopup, 2);
        // The list follows the popup at once. DEPTH is the description; the name handed over after
        // OK is the parameter's own, "depth".
        EXPECT_EQ(Column(d, kParamList, 1), (Texts{"DEPTH"}));
        d.Click(kOk);
    });
    EXPECT_TRUE(RunGisObjectSelectionDialog(data, options));
    EXPECT_EQ(options.objectMode, 2);
    // Popup entry 2 is stored as index 1.
    EXPECT_EQ(options.objectIndex, 1);
    ASSERT_EQ(gShpParamList->Count(), 1);
    EXPECT_EQ(Utf8((*gShpParamList)[0].paramName), "depth");

    // The next run opens on the way chosen, its items usable.
    host.UI().ExpectDialog(kGisObjectSelectionDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Value(kUseExisting), 1);
        EXPECT_TRUE(d.Enabled(kExistingPopup));
        d.Click(kCancel);
    });
    // The options object is the same as before, and that is how the choice reaches this run.
    EXPECT_FALSE(RunGisObjectSelectionDialog(data, options));
}

TEST_F(GisObjectDialogsTest, TheAssociationShownIsStoredPerParameter)
{
    host.UI().ExpectDialog(kGisObjectSelectionDialogId, [](sim::DialogDriver& d) {
        d.Choose(kAssociate);
        EXPECT_TRUE(d.Enabled(kAssociationList));
        EXPECT_FALSE(d.Enabled(kParamList));
        // Columns named as a parameter's description are tied from the start.
        EXPECT_EQ(Column(d, kAssociationList, 3), (Texts{"OWNER", "DIAM", "----", "", "COUNT"}));
        // A text parameter is offered the text columns only.
        d.SelectRow(kAssociationList, 1);
        EXPECT_TRUE(d.Visible(kTextFields));
        EXPECT_EQ(d.Item(kAssociationList).placedItems.at(3), kTextFields);
        // Entry 2 is OWNER, since entry 1 means no column: the popup opens on the tie that is
        // already there.
        EXPECT_EQ(d.Value(kTextFields), 2);
        d.Select(kTextFields, 3);
        EXPECT_EQ(Column(d, kAssociationList, 3)[0], "CODE");
        d.SelectRow(kAssociationList, 3);
        // An angle is offered the decimal columns. The popup is placed in the row's third tab
        // field, and the one used before is hidden.
        EXPECT_EQ(d.Item(kAssociationList).placedItems.at(3), kDecimalFields);
        EXPECT_FALSE(d.Visible(kTextFields));
        EXPECT_EQ(d.Value(kDecimalFields), 1);
        d.Select(kDecimalFields, 3);
        d.SelectRow(kAssociationList, 2);
        // Going back to the first entry undoes the tie that the matching name had made.
        d.Select(kDecimalFields, 1);
        EXPECT_EQ(Column(d, kAssociationList, 3)[1], "----");
        // A title gets no popup.
        d.SelectRow(kAssociationList, 4);
        // The popup of the row selected before must be taken out of the list again, not just left
        // unused.
        EXPECT_EQ(d.Item(kAssociationList).placedItems.count(3), 0u);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunGisObjectSelectionDialog(data, options));
    EXPECT_EQ(options.objectMode, 3);
    EXPECT_EQ(options.objectIndex, 0);
    ASSERT_EQ(gShpParamList->Count(), 5);
    // Rows without a column, whether untied by hand or titles, are stored as an empty field name
    // and not as the dashes shown. COUNT keeps the tie it had at the start.
    const Texts expected = {"CODE", "", "DEPTH", "", "COUNT"};
    for (Int32 i = 0; i < 5; ++i)
        EXPECT_EQ(Utf8((*gShpParamList)[i].fieldName), expected[size_t(i)]) << i;
    EXPECT_EQ(Utf8((*gShpParamList)[2].paramName), "rotation");
}

TEST_F(GisObjectDialogsTest, MarksFollowClicksOnTheirCellAndSelectAll)
{
    host.UI().ExpectDialog(kGisObjectSelectionDialogId, [this](sim::DialogDriver& d) {
        // Three clicks in three rows, of which only the one on the mark may change anything. Row 2
        // is field 1.
        d.ClickRow(kFieldList, 2, kXMark);
        d.ClickRow(kFieldList, 3, kXName);
        d.ClickRow(kFieldList, 4, kXKind);
        EXPECT_EQ(Icons(d, kFieldList, 1),
                  (std::vector<Int32>{kUnmarked, kMarked, kUnmarked, kUnmarked, kUnmarked}));
        EXPECT_EQ(d.Item(kFieldList).selected, 0);
        EXPECT_TRUE(fields[1].selected);
        EXPECT_FALSE(fields[2].selected);
        d.ClickRow(kFieldList, 2, kXMark);
        EXPECT_FALSE(fields[1].selected);
        d.Check(kSelectAll, true);
        // The box works as a button: it marks all fields and is then off again.
        EXPECT_EQ(d.Value(kSelectAll), 0);
        EXPECT_EQ(Icons(d, kFieldList, 1), std::vector<Int32>(5, kMarked));
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunGisObjectSelectionDialog(data, options));
    // Marks stay with the fields after Cancel.
    for (Int32 i = 0; i < fields.Count(); ++i) EXPECT_TRUE(fields[i].selected) << i;
}

TEST_F(GisObjectDialogsTest, SortingReordersTheListNotTheTable)
{
    fields[3].selected = true;
    fields[1].selected = true;
    host.UI().ExpectDialog(kGisObjectSelectionDialogId, [this](sim::DialogDriver& d) {
        // Marks left from an earlier run show from the start.
        EXPECT_EQ(Icons(d, kFieldList, 1),
                  (std::vector<Int32>{kUnmarked, kMarked, kUnmarked, kMarked, kUnmarked}));
        d.Click(kHeadSelected);
        // Marked fields come first, and within each group the file order stays: DIAM before DEPTH,
        // then OWNER, COUNT, CODE. The order in which the marks were set does not matter.
        const Texts bySelection = {"DIAM", "DEPTH", "OWNER", "COUNT", "CODE"};
        EXPECT_EQ(Column(d, kFieldList, 2), bySelection);
        d.Click(kHeadSelected);
        // A second click on the same header does not reverse the order.
        EXPECT_EQ(Column(d, kFieldList, 2), bySelection);
        d.Click(kHeadType);
        // Text comes first, then integer, then decimal. DIAM with -2 and DEPTH with -1 count as
        // the same kind and keep their order.
        EXPECT_EQ(Column(d, kFieldList, 2), (Texts{"OWNER", "CODE", "COUNT", "DIAM", "DEPTH"}));
        d.Click(kHeadName);
        EXPECT_EQ(Column(d, kFieldList, 2), (Texts{"CODE", "COUNT", "DEPTH", "DIAM", "OWNER"}));
        EXPECT_EQ(Icons(d, kFieldList, 1),
                  (std::vector<Int32>{kUnmarked, kUnmarked, kMarked, kMarked, kUnmarked}));
        // A click on a sorted row marks the column shown there.
        d.ClickRow(kFieldList, 1, kXMark);
        // CODE stands in row 1 after sorting by name but is field 4, so a click has to be led back
        // from the row to the field and not taken as an index.
        EXPECT_TRUE(fields[4].selected);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunGisObjectSelectionDialog(data, options));
    // The table's cells stay in file order, and so do its fields.
    EXPECT_EQ(FieldNames(), (Texts{"OWNER", "DIAM", "COUNT", "DEPTH", "CODE"}));
}

TEST_F(GisObjectDialogsTest, NameDialogRefusesUsedEmptyAndUnsafeNames)
{
    // An entry lists what is typed and how the alert's text must begin. "Pipe.gsm" and "Pipe\" are
    // refused as used because the ending and the trailing backslash do not count as part of the
    // name.
    const struct {
        const char* typed;
        const char* alert;  // empty: accepted
    } cases[] = {
        {"", "Name already used or empty!"},
        {"Pipe", "Name already used or empty!"},
        {"Pipe.gsm", "Name already used or empty!"},
        {"Pipe\\", "Name already used or empty!"},
        {"..\\..\\Startup", "The name may hold"},
        {"a/b", "The name may hold"},
        {"..", "The name may hold"},
        {"a..b", "The name may hold"},
        {"Tab\tName", "The name may hold"},
        {"Sewer\\", ""},
        {"Sewer main", ""},
    };
    for (const auto& c : cases) {
        NameNewObjectDialogData name;
        // The alerts are counted per case, so those of the case before have to go first.
        host.UI().ClearAlerts();
        host.UI().ExpectDialog(kNameNewObjectDialogId, [&c, this](sim::DialogDriver& d) {
            EXPECT_EQ(d.State().title, "Name new object...");
            EXPECT_EQ(d.Text(kNameEdit), "");
            d.Type(kNameEdit, c.typed);
            // The answer has to be queued before the click, because the alert comes up while OK is
            // being handled.
            if (*c.alert != '\0') host.UI().ExpectAlert(1);
            d.Click(kOk);
            EXPECT_EQ(d.Closed(), *c.alert == '\0') << c.typed;
            // A refused name leaves the dialog open, so the script must cancel it for the run to
            // return, with false.
            if (!d.Closed()) d.Click(kCancel);
        });
        const bool accepted = RunNameNewObjectDialog(name);
        EXPECT_EQ(accepted, *c.alert == '\0') << c.typed;
        if (*c.alert != '\0') {
            ASSERT_EQ(host.UI().Alerts().size(), 1u) << c.typed;
            EXPECT_EQ(host.UI().Alerts()[0].title, "Error");
            // rfind from position 0 finds the text only at the very beginning, which makes this a
            // prefix test.
            EXPECT_EQ(host.UI().Alerts()[0].largeText.rfind(c.alert, 0), 0u) << c.typed;
        } else {
            EXPECT_TRUE(host.UI().Alerts().empty()) << c.typed;
            std::string expected = c.typed;
            // The accepted name comes back without its trailing backslash: "Sewer\" gives "Sewer".
            // Accepted names are never empty, so back() has a character to read.
            if (expected.back() == '\\') expected.pop_back();
            EXPECT_EQ(Utf8(name.name), expected);
        }
    }
}

TEST_F(GisObjectDialogsTest, NameLookupUsesTheFileNamePart)
{
    // Found although the loaded part lies in another folder: the folder and the ending are left
    // out of the comparison.
    EXPECT_TRUE(LibPartNameExists(TQ_String("C:\\Other\\Well.gsm"), APILib_ObjectID));
    EXPECT_TRUE(LibPartNameExists(TQ_String("Well"), APILib_ObjectID));
    // Nothing follows the last backslash, so the file name part is empty and matches no part. The
    // naming dialog therefore has to drop a trailing backslash before it looks the name up, or
    // "Pipe\" would pass as unused.
    EXPECT_FALSE(LibPartNameExists(TQ_String("Well\\"), APILib_ObjectID));
    EXPECT_FALSE(LibPartNameExists(TQ_String("Tank"), APILib_ObjectID));
}

}  // namespace

}  // namespace LV_TEST_UNIT
