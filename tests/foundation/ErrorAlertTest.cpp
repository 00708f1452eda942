#include "foundation/ErrorAlert.h"

#include <string>
#include <vector>

#include "HostFixture.h"
#include "SimInterface.h"
#include "SimResources.h"
#include "foundation/Localization.h"

namespace {

class ErrorAlertTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildLanguageCodes());
        gLanguageIndex = TQ_LangEnglish;
    }

    void TearDown() override
    {
        gLanguageIndex = TQ_LangEnglish;
        ReleaseLanguageCodes();
        ExpectNoLeaks();
    }

    const std::vector<sim::AlertRecord>& Alerts() { return host.UI().Alerts(); }
};

TEST_F(ErrorAlertTest, CodesWithoutAMessageShowNothing)
{
    for (Int32 code : {0, 71, -5, 1000, INT32_MIN, INT32_MAX}) ShowErrorAlert(code);
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(ErrorAlertTest, ShownCodesInEnglish)
{
    struct Case {
        Int32 code;
        const char* message;
    };
    const Case cases[] = {
        {1, "Memory cannot be allocated."},
        {3,
         "The name of the source file does not include the extension .DXF  ... \n"
         "Select another file."},
        {10, "Error while finding data."},
        {34, "The selected file does not contain information readable by Lomvandor."},
        {54, "Error"},
        {68, "The name of the source file must end with the extension .SOS"},
        {69, "Just insert the Coordinate Locator object!"},
        {70, "The selected object isn't the needed one!"},
    };
    for (const Case& c : cases) {
        host.UI().ClearAlerts();
        ShowErrorAlert(c.code);
        ASSERT_EQ(Alerts().size(), 1u) << c.code;
        const sim::AlertRecord& alert = Alerts()[0];
        EXPECT_EQ(alert.type, TQ_AlertError);
        EXPECT_EQ(alert.title, "Error");
        EXPECT_EQ(alert.largeText, c.message) << c.code;
        EXPECT_EQ(alert.smallText, "");
        EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    }
}

TEST_F(ErrorAlertTest, EveryCodeHasItsOwnMessage)
{
    for (Int32 code = 1; code <= TQ_LastResultCode; ++code) ShowErrorAlert(code);
    ASSERT_EQ(Alerts().size(), size_t(TQ_LastResultCode));
    for (Int32 code = 1; code <= TQ_LastResultCode; ++code) {
        const std::string& message = Alerts()[size_t(code - 1)].largeText;
        EXPECT_FALSE(message.empty()) << code;
        EXPECT_EQ(message.find("_ERR_NO_"), std::string::npos) << code;
    }
}

TEST_F(ErrorAlertTest, ShownCodesInTheUsersLanguage)
{
    // Test-only translations; what a language lacks comes from English.
    host.Res().SetList(32522, {{10, "Erreur lors de la recherche des données."}, {54, "Erreur"}});
    host.Res().SetEntry(32712, 64, "Valider");
    host.Res().SetList(32526, {{54, "Ошибка"}});

    struct Case {
        UInt16 language;
        Int32 code;
        Int16 type;
        const char* title;
        const char* message;
        const char* button;
    };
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
        gLanguageIndex = c.language;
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
    ShowAlert(TQ_AlertInformation, TQ_String(), TQ_String("Export complete!"), TQ_String());
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].type, TQ_AlertInformation);
    EXPECT_EQ(Alerts()[0].title, "");
    EXPECT_EQ(Alerts()[0].largeText, "Export complete!");
    EXPECT_EQ(Alerts()[0].smallText, "");
    EXPECT_EQ(Alerts()[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(host.Log().Contains("DGAlert : Export complete!"));
}

}  // namespace
