/*
 * Checks how the add-on reacts to project and selection events, and how its project offset and
 * shape height travel through the data stored with a project. The values live in globals and are
 * written as one line of text, so tests set the globals, write or send an event, disturb the
 * globals and read back. Damaged texts, refused stores and projects without data are covered too,
 * together with the alert the user gets. As the globals outlive a test, the fixture sets them to
 * their defaults both before and after.
 */
#include "shell/ProjectEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "APIProject.h"
#include "AddonEntry.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "SimProjectData.h"
#include "params/ProjectOffset.h"
#include "shell/Globals.h"
#include "shell/MainPalette.h"

namespace LV_TEST_UNIT {

namespace {

constexpr GSErrCode kRefused = GSErrCode(0x81060042);
// The text for X 512.25, Y 37.5 and no shape height: three decimals for each number, and five
// asterisks where a height would stand.
constexpr char kOffsetText[] = "OFFSET DATA   X: 512.250 Y: 37.500   SHAPE HEIGHT    H: *****";

class ProjectEventsTest : public HostTest {
protected:
    ProjectEventsTest()
    {
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
        gShapeHeight = kNoShapeHeight;
    }

    void TearDown() override
    {
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
        gShapeHeight = kNoShapeHeight;
        gPaletteClosed = true;
        ExpectNoLeaks();
    }

    // The add-on's library parts, loaded, so that opening a project asks
    // the user nothing.
    void LoadLibrary() { ASSERT_TRUE(LoadAddonLibrary(host)); }

    // Adds the closing zero byte that a written entry carries. Version 1 and platform 22359 are
    // the same values StoredText expects of an entry the add-on wrote.
    void SetStoredText(const std::string& text, Int32 version = 1)
    {
        host.Project().SetData({{"", {version, 22359, text + std::string(1, '\0')}}});
    }

    // The stored entry's text up to its terminator; "(none)" without one.
    std::string StoredText()
    {
        const auto& data = host.Project().Data();
        auto found = data.find("");
        if (found == data.end()) return "(none)";
        EXPECT_EQ(found->second.version, 1);
        EXPECT_EQ(found->second.platform, 22359);
        EXPECT_FALSE(found->second.bytes.empty());
        EXPECT_EQ(found->second.bytes.back(), '\0');
        // Returning through c_str cuts the text at its first zero byte, so the terminator checked
        // above does not show up in comparisons.
        return found->second.bytes.c_str();
    }

    bool Logged(const std::string& prefix)
    {
        const auto& lines = host.Log().Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
};

TEST_F(ProjectEventsTest, OneTableDispatchesTheProjectEvents)
{
    LoadLibrary();
    // Each row pairs an event code with a check of the trace it must leave, in the log or in a
    // global.
    struct Row {
        Int32 code;
        std::function<bool()> acted;
    };
    // The open updates look for legacy slabs on every new or opened project.
    auto updated = [&] { return Logged("HostGetElementList 8"); };
    // Both kinds of new project run the updates but must not read project data; only opening does
    // both. The negative half of the check works because the log is emptied before each row.
    const Row rows[] = {
        {APINotify_New, [&] { return updated() && !Logged("HostGetProjectData"); }},
        {APINotify_NewAndReset, [&] { return updated() && !Logged("HostGetProjectData"); }},
        {APINotify_Open, [&] { return updated() && Logged("HostGetProjectData"); }},
        {APINotify_PreSave, [&] { return Logged("HostClearProjectData"); }},
        {APINotify_Close, [&] { return gPaletteClosed; }},
        {APINotify_ConvertElementIds, [&] { return Logged("HostDatabase GDAT"); }},
        {APINotify_ChangeUnits, [&] { return gPalette->readoutValid == 0; }},
    };
    for (const Row& row : rows) {
        host.Log().Clear();
        // Both flags are set to the opposite of what closing and a change of units must leave, so
        // those rows cannot pass on a value from the row before.
        gPaletteClosed = false;
        gPalette->readoutValid = 1;
        EXPECT_EQ(ProjectEventHandler(row.code, 0), NoError) << row.code;
        EXPECT_TRUE(row.acted()) << row.code;
    }

    // Events the add-on has no use for leave no trace.
    for (Int32 code : {0, APINotify_Save, 0x40, 0x80, 0x200}) {
        // An empty log and an untouched palette flag are both required, as an event could act on
        // the globals without calling the host.
        host.Log().Clear();
        gPaletteClosed = false;
        EXPECT_EQ(ProjectEventHandler(code, 0), NoError);
        EXPECT_TRUE(host.Log().Lines().empty()) << code;
        EXPECT_FALSE(gPaletteClosed);
    }

    // A change of the front window refreshes the palette unless it was closed.
    ASSERT_EQ(InitializeAddon(), NoError);
    // The palette has to be really open here, because the refresh is only looked for with a dialog
    // on screen.
    gPalette->OpenMainPalette();
    ASSERT_NE(gPalette->dialogId, 0);
    for (bool closed : {false, true}) {
        host.Log().Clear();
        gPaletteClosed = closed;
        EXPECT_EQ(ProjectEventHandler(APINotify_ChangeWindow, 0), NoError);
        // Runs once with the flag false, expecting the window query, and once with it true,
        // expecting none.
        EXPECT_EQ(Logged("HostDatabase GWIN"), !closed);
    }
    EXPECT_EQ(ProjectEventHandler(APINotify_Close, 0), NoError);
    EXPECT_EQ(gPalette->dialogId, 0);
    EXPECT_TRUE(gPaletteClosed);
    ReleaseAddon();
}

TEST_F(ProjectEventsTest, TheOffsetMakesARoundTripThroughTheProject)
{
    // Both numbers are exact in binary and need no more than three decimals, so they can be
    // compared with plain equality after the trip through text.
    gProjectOffsetX = 512.25;
    gProjectOffsetY = 37.5;
    ASSERT_EQ(WriteProjectOffset(), NoError);
    EXPECT_EQ(StoredText(), kOffsetText);

    // All three globals get values that differ from the stored ones. The height must go back to
    // kNoShapeHeight, which shows that the asterisks are read as "none" and not skipped.
    gProjectOffsetX = gProjectOffsetY = 1.0;
    gShapeHeight = 3.0;
    EXPECT_EQ(ReadProjectOffset(), 1);
    EXPECT_EQ(gProjectOffsetX, 512.25);
    EXPECT_EQ(gProjectOffsetY, 37.5);
    EXPECT_EQ(gShapeHeight, kNoShapeHeight);

    // The height alone keeps the entry; a comma as decimal mark reads back.
    host.UI().SetLengthFormat(1000.0, 1, ',');
    // With an offset of 0, 0 only the height differs from its default, and that is enough for an
    // entry to be written.
    gProjectOffsetX = gProjectOffsetY = 0.0;
    gShapeHeight = 12.5;
    ASSERT_EQ(WriteProjectOffset(), NoError);
    EXPECT_EQ(StoredText(), "OFFSET DATA   X: 0,000 Y: 0,000   SHAPE HEIGHT    H: 12,500");
    gShapeHeight = kNoShapeHeight;
    EXPECT_EQ(ReadProjectOffset(), 1);
    EXPECT_EQ(gShapeHeight, 12.5);

    // With everything at its default the entry goes.
    gShapeHeight = kNoShapeHeight;
    // Emptied so that the earlier stores are out of the log; removing the entry must not go by way
    // of storing an empty one.
    host.Log().Clear();
    ASSERT_EQ(WriteProjectOffset(), NoError);
    EXPECT_EQ(StoredText(), "(none)");
    EXPECT_FALSE(Logged("HostStoreProjectData"));
    EXPECT_EQ(WriteProjectOffset(), NoError);  // nothing to remove is no failure
    ExpectNoLeaks();
}

TEST_F(ProjectEventsTest, StoredTextsThatAreNotAllNumbers)
{
    struct Case {
        std::string text;
        double x, y, h;
        bool reported;  // to the user, as a damaged offset
    };
    // Each number is judged alone: with X "abc" and Y "2", X becomes 0, Y still becomes 2 and the
    // text is reported once. Point and comma are both taken as decimal mark. Trailing text as in
    // "7 m", "nan", "inf" and a value as large as 1e308 count as no number.
    const Case cases[] = {
        {kOffsetText, 512.25, 37.5, kNoShapeHeight, false},
        {"OFFSET DATA   X: -5 Y: 1,5   SHAPE HEIGHT    H: 7", -5.0, 1.5, 7.0, false},
        {"OFFSET DATA   X: abc Y: 2   SHAPE HEIGHT    H: *****", 0.0, 2.0, kNoShapeHeight, true},
        {"OFFSET DATA   X: 1 Y: 2   SHAPE HEIGHT    H: 7 m", 1.0, 2.0, kNoShapeHeight, true},
        {"OFFSET DATA   X: 1e308 Y: 2   SHAPE HEIGHT    H: 3", 0.0, 2.0, 3.0, true},
        {"OFFSET DATA   X: 1 Y: nan   SHAPE HEIGHT    H: 3", 1.0, 0.0, 3.0, true},
        {"OFFSET DATA   X: 1 Y: 2   SHAPE HEIGHT    H: inf", 1.0, 2.0, kNoShapeHeight, true},
        // Digits beyond any double: no number either.
        {"OFFSET DATA   X: 1" + std::string(400, '0') + " Y: 2   SHAPE HEIGHT    H: 3", 0.0, 2.0,
         3.0, true},
        // Markers in an odd order give no text where a number should be.
        {" Y: 3   SHAPE HEIGHT    H: 4 X: 9", 0.0, 3.0, kNoShapeHeight, true},
        {"OFFSET DATA   X: 1   SHAPE HEIGHT    Y: 2 H: 3", 0.0, 0.0, 3.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.UI().ClearAlerts();
        SetStoredText(c.text);
        // 99 stands in none of the texts, so a 0 in the result was put there by the read and not
        // left over.
        gProjectOffsetX = gProjectOffsetY = 99.0;
        EXPECT_EQ(ReadProjectOffset(), 1);
        EXPECT_EQ(gProjectOffsetX, c.x);
        EXPECT_EQ(gProjectOffsetY, c.y);
        EXPECT_EQ(gShapeHeight, c.h);
        ASSERT_EQ(host.UI().Alerts().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(host.UI().Alerts()[0].title, "Error");
            EXPECT_EQ(host.UI().Alerts()[0].largeText, "Error while reading the file.");
            // The alert quotes the whole stored text, so the user can still see the numbers that
            // were dropped.
            EXPECT_EQ(host.UI().Alerts()[0].smallText, c.text);
        }
    }
    host.UI().ClearAlerts();

    // Without " H: " all three are reset although the project has data.
    SetStoredText("OFFSET DATA   X: 1 Y: 2   SHAPE HEIGHT   H=3");
    // Needs a value other than the default here, or the reset of the height could not be seen.
    gShapeHeight = 5.0;
    EXPECT_EQ(ReadProjectOffset(), 1);
    EXPECT_EQ(gProjectOffsetX, 0.0);
    EXPECT_EQ(gShapeHeight, kNoShapeHeight);
    EXPECT_EQ(host.UI().Alerts().size(), 1u);
    host.UI().ClearAlerts();

    // No data at all.
    host.Project().SetData({});
    gProjectOffsetX = 4.0;
    EXPECT_EQ(ReadProjectOffset(), 0);
    EXPECT_EQ(gProjectOffsetX, 0.0);
    // The caller's string must come back empty when there is no data, not with its earlier
    // contents.
    TQ_String text("left over");
    EXPECT_FALSE(ReadProjectText(text));
    EXPECT_EQ(text.Length(), 0u);

    // Data without a terminator is read to its end.
    host.Project().SetData({{"", {1, 22359, "OFFSET DATA   X: 1 Y: 2   SHAPE HEIGHT    H: 3"}}});
    EXPECT_EQ(ReadProjectOffset(), 1);
    EXPECT_EQ(gShapeHeight, 3.0);
    EXPECT_TRUE(host.UI().Alerts().empty());  // neither data nor none are damaged
}

TEST_F(ProjectEventsTest, AFailedStoreKeepsTheEarlierOffsetAndIsReported)
{
    SetStoredText(kOffsetText);
    gProjectOffsetX = 100.0;
    gProjectOffsetY = 200.0;
    const char newText[] = "OFFSET DATA   X: 100.000 Y: 200.000   SHAPE HEIGHT    H: *****";
    host.Failures().FailNthCall("HostStoreProjectData", 1, kRefused);
    EXPECT_EQ(WriteProjectOffset(), kRefused);
    // Armed a second time because the direct call above used up the first refusal.
    host.Failures().FailNthCall("HostStoreProjectData", 1, kRefused);
    // The project handlers answer 0: the save goes on, and the user is told.
    EXPECT_EQ(ProjectEventHandler(APINotify_PreSave, 0), NoError);
    EXPECT_EQ(StoredText(), kOffsetText);
    EXPECT_FALSE(Logged("HostClearProjectData"));
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].title, "Error");
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Error while modifying database.");
    // The alert carries the text that could not be stored, while the project keeps the earlier
    // one.
    EXPECT_EQ(host.UI().Alerts()[0].smallText, newText);

    host.UI().ClearAlerts();
    // With no refusal armed the same event replaces the old entry and stays silent.
    EXPECT_EQ(ProjectEventHandler(APINotify_PreSave, 0), NoError);
    EXPECT_EQ(StoredText(), newText);
    EXPECT_TRUE(host.UI().Alerts().empty());
}

TEST_F(ProjectEventsTest, SavingAndOpeningCarryTheOffset)
{
    LoadLibrary();
    // From here on the host itself sends the events while it saves and opens, so the test covers
    // the registration as well as the handler.
    ASSERT_EQ(HostCatchProjectEvents(APINotify_All, ProjectEventHandler), NoError);
    gProjectOffsetX = 512.25;
    gProjectOffsetY = 37.5;
    ASSERT_TRUE(host.Files().MakeFolders(GS::UniString(u"C:\\Projects")));
    ASSERT_EQ(host.Project().SaveProject("C:\\Projects\\site.lvproj"), NoError);

    host.Project().NewProject();  // a new project keeps the values
    EXPECT_EQ(gProjectOffsetX, 512.25);
    // Zeroed so that the values found after opening can only come from the saved project.
    gProjectOffsetX = gProjectOffsetY = 0.0;

    host.Log().Clear();
    ASSERT_EQ(host.Project().OpenProject("C:\\Projects\\site.lvproj"), NoError);
    EXPECT_EQ(gProjectOffsetX, 512.25);
    EXPECT_EQ(gProjectOffsetY, 37.5);
    EXPECT_EQ(gShapeHeight, kNoShapeHeight);
    EXPECT_TRUE(Logged("Notify project 32: ok"));
    EXPECT_TRUE(Logged("Notify project 4: ok"));

    // A project without the add-on's data resets them.
    gProjectOffsetX = gProjectOffsetY = 0.0;
    // Saved with everything at its default, so this project holds no entry.
    ASSERT_EQ(host.Project().SaveProject("C:\\Projects\\empty.lvproj"), NoError);
    // The project with an offset is opened in between to put 512.25 back; without it the final 0
    // would prove nothing.
    ASSERT_EQ(host.Project().OpenProject("C:\\Projects\\site.lvproj"), NoError);
    EXPECT_EQ(gProjectOffsetX, 512.25);
    ASSERT_EQ(host.Project().OpenProject("C:\\Projects\\empty.lvproj"), NoError);
    EXPECT_EQ(gProjectOffsetX, 0.0);
}

TEST_F(ProjectEventsTest, SelectionChangesResetTheReadout)
{
    // Works without an open palette: the flag is part of the palette object, and the handler must
    // cope with a null argument.
    gPalette->readoutValid = 1;
    EXPECT_EQ(SelectionChangeHandler(nullptr), NoError);
    EXPECT_EQ(gPalette->readoutValid, 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
