/*
 * Checks the error alert: which codes show one, with what text, title, button and type, and in
 * which language. ShowErrorAlert turns a result code into a message and hands it to the host, and
 * the simulated host records each alert for the tests to read. Texts are looked up entry by entry
 * in the current language and fall back to English one at a time, so a single alert can mix
 * languages. ShowAlert is also tested directly with null texts.
 */
#include "foundation/ErrorAlert.h"

#include <map>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "LanguageFixture.h"
#include "SimInterface.h"
#include "SimResources.h"
#include "foundation/Localization.h"

namespace LV_TEST_UNIT {

namespace {

class ErrorAlertTest : public EnglishTest {
protected:
    // Returns the host's own list and not a copy, so a later ClearAlerts or a further alert
    // changes what this reference shows.
    const std::vector<sim::AlertRecord>& Alerts() { return host.UI().Alerts(); }
};

TEST_F(ErrorAlertTest, CodesWithoutAMessageShowNothing)
{
    // Valid codes run from 1 to 70, so 0 and 71 are the nearest values outside; the two extremes
    // make sure that no lookup is tried with a wild index.
    for (Int32 code : {0, 71, -5, 1000, INT32_MIN, INT32_MAX}) ShowErrorAlert(code);
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(ErrorAlertTest, ShownCodesInEnglish)
{
    struct Case {
        Int32 code;
        const char* message;
    };
    // Ties the named constants to their texts, so renumbering a constant without moving its
    // message fails here.
    const Case cases[] = {
        {TQ_ErrMemory, "Memory cannot be allocated."},
        {TQ_ErrExtensionNotDxf,
         "The name of the source file does not include the extension .DXF  ... \n"
         "Select another file."},
        {TQ_ErrFindingData, "Error while finding data."},
        {TQ_ErrFileNotReadable,
         "The selected file does not contain information readable by Lomvandor."},
        {TQ_ErrTitle, "Error"},
        {TQ_ErrExtensionMustBeSos, "The name of the source file must end with the extension .SOS"},
        {TQ_ErrCoordinateLocatorPlaced, "Just insert the Coordinate Locator object!"},
        {TQ_ErrWrongObject, "The selected object isn't the needed one!"},
    };
    for (const Case& c : cases) {
        // Without clearing, the alerts of earlier cases would pile up and the size check below
        // would fail from the second case on.
        host.UI().ClearAlerts();
        ShowErrorAlert(c.code);
        ASSERT_EQ(Alerts().size(), 1u) << c.code;
        const sim::AlertRecord& alert = Alerts()[0];
        // No type is passed above, so this also pins the default type.
        EXPECT_EQ(alert.type, TQ_AlertError);
        EXPECT_EQ(alert.title, "Error");
        EXPECT_EQ(alert.largeText, c.message) << c.code;
        EXPECT_EQ(alert.smallText, "");
        EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    }
}

TEST_F(ErrorAlertTest, EveryCodeHasItsOwnMessage)
{
    // The shared pieces carry their own spaces: code 3 adds one after .DXF, which gives two before
    // the dots, while code 2 has just one.
    const std::string selectAnother = " ... \nSelect another file.";
    const std::string doesNotInclude = "The name of the source file does not include the extension";
    const std::string mustEnd = "The name of the source file must end with the extension";
    const std::map<Int32, std::string> messages = {
        {1, "Memory cannot be allocated."},
        {2, doesNotInclude + " .TXT" + selectAnother},
        {3, doesNotInclude + " .DXF " + selectAnother},
        {4, mustEnd + " .TXT"},
        {5, mustEnd + " .DXF"},
        {6, mustEnd + " .GSM"},
        {7, "Error while creating the file."},
        {8, "Error while reading the file."},
        {9, "Default information for the object cannot be obtained."},
        {10, "Error while finding data."},
        {11, "Inappropriate point of view."},
        {12, "Error specifying point."},
        {13, "Error specifying line."},
        {14, "Error specifying polygon."},
        {15, "The resulting polygon is not suitable."},
        {16, "The resulting outline has less than three nodes"},
        {17, "More than one outline has been selected."},
        {18, "No outline selected."},
        {19, "The selected outline has corners without points in this plane."},
        {20, "Click on a segment of the outermost polygon of the fill selected."},
        {21, "You must click on a segment of the fill representing a line, not an arc."},
        {22, "You must click on a segment different from the previous one."},
        {23, "You must click on the selected fill."},
        {24, "You must click on a segment not adjacent to the previous one."},
        {25, "Error while finding information on the objects."},
        {26, "Error while calculating altitudes."},
        {27, "Suspend groups before performing this command."},
        {28, "Error while inserting segment"},
        {29, "Select a terrain to perform the command."},
        {30,
         "To correctly manage the skirt of the terrain it must be visible. The setting has "
         "therefore been modified."},
        {31,
         "The point is already present in the position indicated. Define a different position."},
        {32, "You must select a point."},
        {33, "The constraint inserted intersects other constraints! Re-enter."},
        {34, "The selected file does not contain information readable by Lomvandor."},
        {35, "Error while inserting direction"},
        {36, "Select one terrain only to perform the command."},
        {37, "The excavation/road does not have obstacles to be removed."},
        {38, "Error while selecting the obstacle to be removed."},
        {39, "You must click on an obstacle associated with the selected excavation/road."},
        {40, "Error while deleting obstacle."},
        {41, "Calculation error."},
        {42, "Error while modifying database."},
        {43, "Error while modifying/creating the object."},
        {44, "The selected polygon must be closed to perform the command."},
        {45, "The selected polygon must be open to perform the command."},
        {46, "The selected polygon must not contain curves to perform the command."},
        {47, "Click on a point inside the terrain selected."},
        {48, "The levels inserted do not correspond."},
        {49, "Error while managing settings."},
        {50, "The object is already linked to a terrain."},
        {51, "Error while modifying one or more objects."},
        {52, "The conditions do not exist to apply the command!!!"},
        {53, "Editing of the retaining walls does not give the required result!"},
        {54, "Error"},
        {55, "You have not selected a fill"},
        {56, "Error while creating mesh"},
        {57, "Error in managing the selected element"},
        {58, "Error while managing the dialog"},
        {59, "You must select one element only"},
        {60, "Incorrect subtype"},
        {61, "Location error"},
        {62, "Object already present in library"},
        {63, "Error while creating object"},
        {64, "Initial error while creating object"},
        {65, "Layer settings error"},
        {66, "Object settings error"},
        {67, doesNotInclude + " .SOS" + selectAnother},
        {68, mustEnd + " .SOS"},
        {69, "Just insert the Coordinate Locator object!"},
        {70, "The selected object isn't the needed one!"},
    };
    // Stops the test when a code is added without a text here. The loops below rely on it, because
    // messages.at throws for a code that is not in the map.
    ASSERT_EQ(messages.size(), size_t(TQ_LastResultCode));

    // The alerts are left to pile up in code order, so the alert of code n sits at index n - 1.
    // The count check that follows keeps that index within the list.
    for (Int32 code = 1; code <= TQ_LastResultCode; ++code) ShowErrorAlert(code);
    ASSERT_EQ(Alerts().size(), size_t(TQ_LastResultCode));
    std::map<std::string, Int32> codeOf;
    for (Int32 code = 1; code <= TQ_LastResultCode; ++code) {
        const std::string& message = Alerts()[size_t(code - 1)].largeText;
        EXPECT_EQ(message, messages.at(code)) << code;
        // Different texts never come out alike.
        const auto [seen, added] = codeOf.emplace(message, code);
        EXPECT_TRUE(added || messages.at(seen->second) == messages.at(code))
            << code << " shows the text of " << seen->second;
    }
}

TEST_F(ErrorAlertTest, ShownCodesInTheUsersLanguage)
{
    // Test-only translations; what a language lacks comes from English.
    host.Res().SetList(32522, {{10, "Erreur lors de la recherche des données."}, {54, "Erreur"}});
    // The French list holds only entries 10 and 54, and this entry supplies the French button
    // text. Code 7 therefore has to show its English message under a French title and button.
    host.Res().SetEntry(32712, 64, "Valider");
    // Russian gets entry 54 alone and no button text, so its alerts keep the English OK.
    host.Res().SetList(32526, {{54, "Ошибка"}});

    struct Case {
        UInt16 language;
        Int32 code;
        Int16 type;
        const char* title;
        const char* message;
        const char* button;
    };
    // The title comes from entry 54 in the current language, whatever code is shown. Code 54
    // itself therefore has the same text as title and message, as in the last case.
    const Case cases[] = {
        {TQ_LangFrench, 10, TQ_AlertError, "Erreur", "Erreur lors de la recherche des données.",
         "Valider"},
        {TQ_LangFrench, 7, TQ_AlertWarning, "Erreur", "Error while creating the file.", "Valider"},
        // The SOSI block has no Russian list.
        {TQ_LangRussian, 69, TQ_AlertError, "Ошибка", "Just insert the Coordinate Locator object!",
         "OK"},
        {TQ_LangRussian, 54, TQ_AlertInformation, "Ошибка", "Ошибка", "OK"},
    };
    for (const Case& c : cases) {
        host.UI().ClearAlerts();
        // The language is read when the alert is shown, so changing this global between calls is
        // enough and the texts need no reloading.
        gLanguageIndex = c.language;
        // The type is passed on as given and plays no part in choosing the texts: code 7 goes out
        // as a warning with the usual error title.
        ShowErrorAlert(c.code, c.type);
        ASSERT_EQ(Alerts().size(), 1u);
        const sim::AlertRecord& alert = Alerts()[0];
        EXPECT_EQ(alert.type, c.type);
        EXPECT_EQ(alert.title, c.title);
        EXPECT_EQ(alert.largeText, c.message);
        EXPECT_EQ(alert.buttons, std::vector<std::string>{c.button});
    }
}

TEST_F(ErrorAlertTest, ShowAlertPassesNullTextsAsEmpty)
{
    // Title and small text are null strings here, not empty ones; they must reach the host as
    // empty texts and must not keep the alert from showing.
    ShowAlert(TQ_AlertInformation, TQ_String(), TQ_String("Export complete!"), TQ_String());
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].type, TQ_AlertInformation);
    EXPECT_EQ(Alerts()[0].title, "");
    EXPECT_EQ(Alerts()[0].largeText, "Export complete!");
    EXPECT_EQ(Alerts()[0].smallText, "");
    EXPECT_EQ(Alerts()[0].buttons, std::vector<std::string>{"OK"});
    // The host log carries the large text too, so a test can look for an alert there as well as in
    // the recorded list.
    EXPECT_TRUE(host.Log().Contains("DGAlert : Export complete!"));
}

}  // namespace

}  // namespace LV_TEST_UNIT
