/*
 * Checks how texts are found in the user's language, how that language is read from and kept in
 * the shared settings, and how the dialog changes it. Nearly everything turns on one global, the
 * language index: text lookup reads it, loading sets it from the settings, and the dialog changes
 * it as soon as a row is selected. The settings exist twice, in the file and in a store in memory,
 * so tests release the store when they want to see what was really saved. The dialog is driven by
 * steps queued beforehand, which run while it is open.
 */
#include "foundation/Localization.h"

#include <optional>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "HostFixture.h"
#include "LanguageFixture.h"
#include "SimInterface.h"
#include "SimResources.h"
#include "TextUnits.h"
#include "foundation/SettingsStore.h"

namespace LV_TEST_UNIT {

namespace {

// The note under the language list, shown as item 6 of the dialog as long as English is in force
// or the chosen language has no text for it.
const char kNoteEnglish[] = "To enable the selected language, start the host application again.";

class LocalizationTest : public EnglishTest {
protected:
    void TearDown() override
    {
        // The store does not belong to the fixture object, so it is released here; otherwise
        // settings loaded by one test could still be there in the next.
        ReleaseSettingsStore();
        EnglishTest::TearDown();
    }

    // The bytes of the shared settings file, or nullopt when there is none.
    std::optional<std::string> SharedSettingsFile()
    {
        TQ_String path;
        EXPECT_EQ(SettingsFilePath(0, &path), NoError);
        std::string bytes;
        if (!host.Files().FileBytes(path.ToUniString(), &bytes)) return std::nullopt;
        return bytes;
    }

    // Releases the store first, so the value is read from the saved file and not from what the
    // dialog left in memory. A missing key gives a mark that is no language code.
    std::string StoredLanguage()
    {
        ReleaseSettingsStore();
        TQ_String value;
        if (!SettingGet(0, TQ_String("Language_str"), &value, true)) return "(none)";
        return Utf8(value);
    }
};

TEST_F(LocalizationTest, LoadLocalizedStringFallsBackToEnglishThenToTheMissingMark)
{
    // Test-only lists: a short German error list and a French common list.
    host.Res().SetList(32523, {{1, "Speicher kann nicht zugewiesen werden."}, {54, "Fehler"}});
    host.Res().SetEntry(32712, 65, "Pour activer la langue choisie, relancez l'application.");
    host.Res().SetEntry(32712, 66, "設定 — ü");

    struct Case {
        UInt16 language;
        UInt16 list;
        Int32 entry;
        const char* expected;
    };
    // Each block has one list per language, and the language index is the offset within it: German
    // is 3, so its error list is 32523, and English, with 1, has 32521. German entry 10 is not in
    // the short list above, so the text comes from 32521. Entry 500 is in neither and gives the
    // mark, as does entry 0.
    const Case cases[] = {
        {TQ_LangEnglish, 32521, 10, "Error while finding data."},
        {TQ_LangEnglish, 32521, 2,
         "The name of the source file does not include the extension .TXT ... \n"
         "Select another file."},
        {TQ_LangEnglish, 32541, 96, "The number of spot heights to be calculated amount to "},
        {TQ_LangEnglish, 32521, 72, "_ERR_NO_"},
        {TQ_LangEnglish, 32521, 0, "_ERR_NO_"},
        // The SOSI block has no Japanese list.
        {TQ_LangJapanese, 32575, 14, "Just insert the Coordinate Locator object!"},
        {TQ_LangGerman, 32523, 54, "Fehler"},
        {TQ_LangGerman, 32523, 10, "Error while finding data."},
        {TQ_LangGerman, 32523, 500, "_ERR_NO_"},
        {TQ_LangFrench, 32712, 65, "Pour activer la langue choisie, relancez l'application."},
        {TQ_LangFrench, 32712, 66, "設定 — ü"},
        {TQ_LangFrench, 32712, 64, "OK"},
        {TQ_LangRussian, 32716, 5, "Cancel"},
        {TQ_LangItalian, 32500, 2, "Lomvandor"},
    };
    for (const Case& c : cases) {
        // The list number already contains the language, so the index has to match it, or the way
        // back to the English list would be reckoned wrongly.
        gLanguageIndex = c.language;
        EXPECT_EQ(Utf8(LoadLocalizedString(c.list, c.entry)), c.expected)
            << "list " << c.list << " entry " << c.entry;
    }
}

TEST_F(LocalizationTest, MissingListsAndEntriesFallBackToEnglish)
{
    gLanguageIndex = TQ_LangSpanish;
    // 32714 is the Spanish list of the block whose English list is 32711. The steps below take
    // away first the Spanish list and then the English entry, so the answer goes from Aceptar to
    // OK to the mark.
    host.Res().SetEntry(32714, 64, "Aceptar");
    EXPECT_EQ(Utf8(LoadLocalizedString(32714, 64)), "Aceptar");
    host.Res().RemoveList(32714);
    EXPECT_EQ(Utf8(LoadLocalizedString(32714, 64)), "OK");
    host.Res().RemoveEntry(32711, 64);
    EXPECT_EQ(Utf8(LoadLocalizedString(32714, 64)), "_ERR_NO_");

    // A removed English list leaves nothing to fall back on.
    gLanguageIndex = TQ_LangEnglish;
    host.Res().RemoveList(32561);
    EXPECT_EQ(Utf8(LoadLocalizedString(32561, 2)), "_ERR_NO_");
}

// Each "%s" takes the next value in turn and a value is never filled in
// again; places left without a value keep their mark, values beyond the
// places are dropped.
TEST_F(LocalizationTest, LocalizedTextFillsItsPlacesInTurn)
{
    host.Res().SetEntry(32543, 9001, "%s von %s: %s");
    // The caller names only the block; with German in force the text is taken from list 32543,
    // where the entry was just set.
    gLanguageIndex = TQ_LangGerman;
    EXPECT_EQ(LocalizedText(TQ_StrGeneral, 9001, {"1", "4", "fehlt"}), "1 von 4: fehlt");
    // The first value is itself a place mark. It is put in as plain text and the search goes on
    // behind it, so 4 lands in the second place and not in the first again.
    EXPECT_EQ(LocalizedText(TQ_StrGeneral, 9001, {"%s", "4", "x"}), "%s von 4: x");
    EXPECT_EQ(LocalizedText(TQ_StrGeneral, 9001, {"1"}), "1 von %s: %s");
    EXPECT_EQ(LocalizedText(TQ_StrGeneral, 9001, {"1", "2", "3", "4"}), "1 von 2: 3");
    // The English text when the language has none.
    EXPECT_EQ(LocalizedText(TQ_StrSosi, 47, {"1", "4", "3"}),
              "1 of 4 objects could not be made; 3 elements made.");
}

TEST_F(LocalizationTest, EveryTextTheModuleQuotesIsInEnglish)
{
    struct Case {
        UInt16 list;
        Int32 entry;
        const char* expected;
    };
    const Case cases[] = {
        {32501, 3, "Show Lomvandor Palette^E3^ES^32717"},
        {32511, 2, "Hide Lomvandor Palette"},
        {32521, 71, "The intervals defined are not congruent"},
        {32561, 2, "External command"},
        {32571, 16, "The selected object isn't the needed one!"},
        {32581, 20, " entities"},
        {32711, 85, "Attention: Library not loaded."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(LoadLocalizedString(c.list, c.entry)), c.expected) << "list " << c.list;
    // These are the seven lists of one block, one for each language. Each of the first five
    // entries must give some text, be it the list's own or the English one.
    for (UInt16 list = 32500; list <= 32506; ++list)
        for (Int32 entry = 1; entry <= 5; ++entry)
            EXPECT_NE(Utf8(LoadLocalizedString(list, entry)), "_ERR_NO_") << list << " " << entry;
}

TEST_F(LocalizationTest, LoadLanguageReadsTheStoredLanguage)
{
    struct Case {
        const char* languageStr;  // null: key absent
        const char* legacy;       // null: key absent
        Int32 result;
        UInt16 language;
    };
    // The code is compared without regard to case but must otherwise match exactly, so a trailing
    // blank gives English. When the code is there, it alone decides: ita wins over the number 3,
    // and deu gives English although 3 would be German. The number counts only without a code and
    // is accepted from 0 to 5; text that is no number gives English, not Italian. The result is 1
    // as soon as either key exists, even with an unusable value.
    const Case cases[] = {
        {"ger", nullptr, 1, TQ_LangGerman},    {"GER", nullptr, 1, TQ_LangGerman},
        {"ita", "3", 1, TQ_LangItalian},       {"jap", nullptr, 1, TQ_LangJapanese},
        {"Rus", nullptr, 1, TQ_LangRussian},   {"deu", "3", 1, TQ_LangEnglish},
        {"", nullptr, 1, TQ_LangEnglish},      {"ger ", nullptr, 1, TQ_LangEnglish},
        {nullptr, "0", 1, TQ_LangItalian},     {nullptr, "5", 1, TQ_LangJapanese},
        {nullptr, "6", 1, TQ_LangEnglish},     {nullptr, "-2", 1, TQ_LangEnglish},
        {nullptr, "abc", 1, TQ_LangEnglish},   {nullptr, "", 1, TQ_LangEnglish},
        {nullptr, nullptr, 0, TQ_LangEnglish},
    };
    for (const Case& c : cases) {
        // Starts each case with a fresh store, as a key set for the case before would otherwise
        // decide this one.
        ReleaseSettingsStore();
        ASSERT_TRUE(SettingsLoad(0, false));
        if (c.languageStr) SettingSet(0, TQ_String("Language_str"), TQ_String(c.languageStr), true);
        if (c.legacy) SettingSet(0, TQ_String("Language"), TQ_String(c.legacy), true);
        // No case expects Spanish, so a call that leaves the index alone cannot pass unnoticed.
        gLanguageIndex = TQ_LangSpanish;
        EXPECT_EQ(LoadLanguage(false), c.result)
            << (c.languageStr ? c.languageStr : "-") << " / " << (c.legacy ? c.legacy : "-");
        EXPECT_EQ(gLanguageIndex, c.language)
            << (c.languageStr ? c.languageStr : "-") << " / " << (c.legacy ? c.legacy : "-");
    }
}

TEST_F(LocalizationTest, LoadLanguageRereadsTheFileOnlyWhenAsked)
{
    // The file now says French, while the next line changes only the store in memory to Spanish.
    // The flag decides which of the two is seen.
    ASSERT_TRUE(SettingSetAndSave(0, TQ_String("Language_str"), TQ_String("fra"), true));
    SettingSet(0, TQ_String("Language_str"), TQ_String("spa"), true);  // not saved
    EXPECT_EQ(LoadLanguage(false), 1);
    EXPECT_EQ(gLanguageIndex, TQ_LangSpanish);
    EXPECT_EQ(LoadLanguage(true), 1);
    EXPECT_EQ(gLanguageIndex, TQ_LangFrench);
}

TEST_F(LocalizationTest, AnUnreadableStoreLeavesEnglish)
{
    TQ_String path;
    ASSERT_EQ(SettingsFilePath(0, &path), NoError);
    ASSERT_TRUE(host.Files().PutFile(path.ToUniString(), "no settings here"));
    // Starts from German to show that a failed load does not keep the language in force but sets
    // English.
    gLanguageIndex = TQ_LangGerman;
    EXPECT_EQ(LoadLanguage(true), 0);
    EXPECT_EQ(gLanguageIndex, TQ_LangEnglish);
}

TEST_F(LocalizationTest, ValidateLanguageKeepsOnlyAcceptedLanguages)
{
    // Russian, with index 6, is the last language, so 7 is the first value beyond the table and
    // 65535 the largest the type can hold.
    const std::pair<UInt16, UInt16> cases[] = {{TQ_LangItalian, TQ_LangItalian},
                                               {TQ_LangSpanish, TQ_LangSpanish},
                                               {TQ_LangJapanese, TQ_LangJapanese},
                                               {TQ_LangRussian, TQ_LangRussian},
                                               {7, TQ_LangEnglish},
                                               {65535, TQ_LangEnglish}};
    for (auto [before, after] : cases) {
        gLanguageIndex = before;
        ValidateLanguage();
        EXPECT_EQ(gLanguageIndex, after) << before;
    }
    // Without its code a language from 5 on cannot be accepted.
    gLanguageCodes[TQ_LangRussian].Clear();
    // The number itself is still in range; the missing code alone makes the language unusable,
    // since there would be nothing to store for it.
    gLanguageIndex = TQ_LangRussian;
    ValidateLanguage();
    EXPECT_EQ(gLanguageIndex, TQ_LangEnglish);
}

TEST_F(LocalizationTest, LanguageCodesCanBeBuiltAgainAfterMemoryRanOut)
{
    ReleaseLanguageCodes();
    // Italian is the first code to be built, so the first allocation is its own. The build reports
    // the failure but goes on with the rest, which is why Russian is there.
    host.Mem().FailNthAllocation(1);
    EXPECT_FALSE(BuildLanguageCodes());
    EXPECT_TRUE(gLanguageCodes[TQ_LangItalian].IsNull());
    EXPECT_EQ(Utf8(gLanguageCodes[TQ_LangRussian]), "rus");
    // A second call fills the gap without the codes being released in between.
    EXPECT_TRUE(BuildLanguageCodes());
    EXPECT_EQ(Utf8(gLanguageCodes[TQ_LangItalian]), "ita");
}

TEST_F(LocalizationTest, LanguageDialogShowsTheLanguagesWithTheCurrentOneSelected)
{
    gLanguageIndex = TQ_LangGerman;
    // Set inside the step, because the checks in there would prove nothing if the dialog never ran
    // it.
    bool inspected = false;
    host.UI().QueueDialog(TQ_LanguageDialogId,
                          {sim::DialogStep::Inspect([&](const sim::DialogState& dialog) {
                               inspected = true;
                               EXPECT_EQ(dialog.title, "Lomvandor");
                               EXPECT_EQ(dialog.width, 483);
                               EXPECT_EQ(dialog.height, 282);
                               EXPECT_EQ(dialog.focus, DG_NO_ITEM);
                               EXPECT_EQ(dialog.items.at(1).text, "OK");
                               EXPECT_EQ(dialog.items.at(2).text, "Cancel");
                               EXPECT_EQ(dialog.items.at(6).text, kNoteEnglish);
                               const sim::DialogItem& list = dialog.items.at(3);
                               EXPECT_EQ(list.tabFieldCount, 1);
                               EXPECT_EQ(list.tabFields.at(1),
                                         std::make_pair(Int16(5), Int16(285)));
                               EXPECT_EQ(list.rowHeight, 30);
                               EXPECT_TRUE(list.drawEnabled);
                               ASSERT_EQ(list.rows.size(), 7u);
                               for (size_t row = 0; row < 7; ++row) {
                                   // The rows show no text, only a flag-like icon each, numbered
                                   // in language order: 32758 for the first row up to 32764 for
                                   // the seventh.
                                   EXPECT_EQ(list.rows[row].icons.at(1), Int32(32758 + row));
                                   EXPECT_EQ(list.rows[row].texts.at(1), "");
                               }
                               // Rows count from 1 and languages from 0, so German with index 3 is
                               // row 4.
                               EXPECT_EQ(list.selected, 4);
                           }),
                           sim::DialogStep::Click(2)});
    // Item 2 is Cancel, and the result is false although nothing was changed.
    EXPECT_FALSE(ChooseLanguage());
    EXPECT_TRUE(inspected);
    EXPECT_TRUE(host.Log().Contains("DGModalDialog 32734 closed with 2"));
}

TEST_F(LocalizationTest, LanguageDialogCancelRestoresTheLanguage)
{
    host.Res().SetEntry(32712, 5, "Annuler");
    host.Res().SetEntry(32712, 65, "Pour activer la langue choisie, relancez l'application.");
    // Selects row 3 of item 3, which is French with index 2.
    host.UI().QueueDialog(TQ_LanguageDialogId,
                          {sim::DialogStep::Select(3, 3),
                           sim::DialogStep::Inspect([](const sim::DialogState& dialog) {
                               // The note follows the selection at once, the OK text does not.
                               EXPECT_EQ(gLanguageIndex, TQ_LangFrench);
                               EXPECT_EQ(dialog.items.at(2).text, "Annuler");
                               EXPECT_EQ(dialog.items.at(6).text,
                                         "Pour activer la langue choisie, relancez l'application.");
                               EXPECT_EQ(dialog.items.at(1).text, "OK");
                           }),
                           sim::DialogStep::Click(2)});
    EXPECT_FALSE(ChooseLanguage());
    // The selection had already changed the global, so Cancel has to put back the language that
    // was in force when the dialog opened.
    EXPECT_EQ(gLanguageIndex, TQ_LangEnglish);
    EXPECT_FALSE(SharedSettingsFile().has_value());
}

TEST_F(LocalizationTest, LanguageDialogOkWithTheSameLanguageWritesNothing)
{
    gLanguageIndex = TQ_LangSpanish;
    host.UI().QueueDialog(
        TQ_LanguageDialogId,
        {sim::DialogStep::Select(3, 2), sim::DialogStep::Select(3, 5), sim::DialogStep::Click(1)});
    // The selection went from Spanish to English and back to row 5, Spanish again. OK compares
    // with the language at the start, not with each step, so the choice is confirmed but no file
    // appears.
    EXPECT_TRUE(ChooseLanguage());
    EXPECT_EQ(gLanguageIndex, TQ_LangSpanish);
    EXPECT_FALSE(SharedSettingsFile().has_value());
}

TEST_F(LocalizationTest, LanguageDialogOkWithAnotherLanguageStoresIt)
{
    // A setting of someone else in the same shared file; storing the language has to leave it
    // there.
    ASSERT_TRUE(SettingSetAndSave(0, TQ_String("Other_addon"), TQ_String("kept"), true));
    host.UI().QueueDialog(TQ_LanguageDialogId,
                          {sim::DialogStep::Select(3, 7), sim::DialogStep::Click(1)});
    EXPECT_TRUE(ChooseLanguage());
    EXPECT_EQ(gLanguageIndex, TQ_LangRussian);
    EXPECT_EQ(StoredLanguage(), "rus");
    TQ_String other;
    EXPECT_TRUE(SettingGet(0, TQ_String("Other_addon"), &other, true));

    // Puts the global back first, so Russian can only come from the file.
    gLanguageIndex = TQ_LangEnglish;
    EXPECT_EQ(LoadLanguage(true), 1);
    EXPECT_EQ(gLanguageIndex, TQ_LangRussian);
}

TEST_F(LocalizationTest, LanguageDialogOkTellsTheUserWhenTheChoiceCannotBeStored)
{
    // A damaged shared file is never rewritten, so the choice cannot be kept.
    TQ_String path;
    ASSERT_EQ(SettingsFilePath(0, &path), NoError);
    ASSERT_TRUE(host.Files().PutFile(path.ToUniString(), "no settings here"));
    host.UI().QueueDialog(TQ_LanguageDialogId,
                          {sim::DialogStep::Select(3, 3), sim::DialogStep::Click(1)});
    // OK still counts as a choice when it cannot be stored: the answer is true, the language is in
    // force, and one alert tells the user.
    EXPECT_TRUE(ChooseLanguage());
    EXPECT_EQ(gLanguageIndex, TQ_LangFrench);  // for this session
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].title, "Error");
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Error while managing settings.");
    // The damaged content is still there to the letter.
    EXPECT_EQ(SharedSettingsFile(), std::optional<std::string>("no settings here"));

    // Stored as it should be: nothing to tell.
    host.UI().ClearAlerts();
    ASSERT_TRUE(host.Files().PutFile(path.ToUniString(), ""));  // an empty store
    // The store has seen the damaged file, so it is released to make the dialog load the new one.
    ReleaseSettingsStore();
    host.UI().QueueDialog(TQ_LanguageDialogId,
                          {sim::DialogStep::Select(3, 4), sim::DialogStep::Click(1)});
    EXPECT_TRUE(ChooseLanguage());
    EXPECT_TRUE(host.UI().Alerts().empty());
    EXPECT_EQ(StoredLanguage(), "ger");
}

TEST_F(LocalizationTest, LanguageDialogHandlerAnswersOnlyItsOwnDialog)
{
    gLanguageIndex = TQ_LangGerman;
    // The click would be Cancel in the language dialog, but the id belongs to another one. The
    // answer is 0, and the Italian passed along must not replace German.
    EXPECT_EQ(LanguageDialogHandler(DG_MSG_CLICK, 32730, 2, TQ_LangItalian, 0), 0);
    EXPECT_EQ(gLanguageIndex, TQ_LangGerman);
    // For its own dialog the handler answers a close with the item number, here 2 for Cancel.
    EXPECT_EQ(LanguageDialogHandler(DG_MSG_CLOSE, TQ_LanguageDialogId, 2, TQ_LangItalian, 0), 2);
}

}  // namespace

}  // namespace LV_TEST_UNIT
