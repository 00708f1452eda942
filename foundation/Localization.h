// The user-interface language and the module's localised texts. Every text
// lives in a string list of the module's resources numbered as a block base
// plus the language index; a text missing in the user's language comes from
// the English list of the block.
#pragma once

#include <initializer_list>
#include <string>

#include "DG.h"
#include "GSRoot.h"
#include "foundation/TQ_String.h"

inline constexpr char gProductName[] = "Lomvandor";

// Language indexes, in the order of the string lists.
enum TQ_Language : UInt16 {
    TQ_LangItalian = 0,
    TQ_LangEnglish = 1,  // the fallback language
    TQ_LangFrench = 2,
    TQ_LangGerman = 3,
    TQ_LangSpanish = 4,
    TQ_LangJapanese = 5,
    TQ_LangRussian = 6,
};
constexpr UInt16 TQ_LanguageCount = 7;

// The text a missing entry gives when English lacks it too.
inline constexpr char TQ_MissingText[] = "_ERR_NO_";

// Block bases of the string lists; add gLanguageIndex for the language's list.
constexpr UInt16 TQ_StrMenu = 32500;
constexpr UInt16 TQ_StrMenuItems = 32510;
constexpr UInt16 TQ_StrErrors = 32520;
constexpr UInt16 TQ_StrPrompts = 32530;
constexpr UInt16 TQ_StrGeneral = 32540;
constexpr UInt16 TQ_StrDialogTitles = 32550;
constexpr UInt16 TQ_StrUndoNames = 32560;
constexpr UInt16 TQ_StrSosi = 32570;
constexpr UInt16 TQ_StrDialogTexts = 32580;
constexpr UInt16 TQ_StrImportTitles = 32590;
constexpr UInt16 TQ_StrCommon = 32710;

// The language dialog's layout and the first of its flag icons (one per
// language, in index order).
constexpr Int32 TQ_LanguageDialogId = 32734;
constexpr Int32 TQ_LanguageFlagIconBase = 32758;

// The current language, 0 to 6; English until a language is loaded.
extern UInt16 gLanguageIndex;
// The settings-store codes of the languages, in index order: "ita", "int",
// "fra", "ger", "spa", "jap", "rus". Null until BuildLanguageCodes ran.
extern TQ_String gLanguageCodes[TQ_LanguageCount];
// The codes under which the indexes from 5 on are accepted.
inline constexpr char gAcceptedExtraLanguages[] = "jap rus";

// The codes are host memory, so they are built once the host's services are
// handed over (module start-up) and released before the module is unloaded.
// False when memory ran out; the codes built so far stay.
bool BuildLanguageCodes();
void ReleaseLanguageCodes();

// The entry (from 1) of the list, from the English list of the block when the
// list or the entry is missing, else "_ERR_NO_". listNumber carries the
// language index already (base + gLanguageIndex).
TQ_String LoadLocalizedString(UInt16 listNumber, Int32 entry);
// The entry of the block (its base, without the language) in the current
// language as UTF-8, each "%s" in it taking the next of the values in turn.
std::string LocalizedText(UInt16 block, Int32 entry,
                          std::initializer_list<std::string> values = {});
// Writes LocalizedText to the report window, shown when show is set.
void WriteLocalizedReport(UInt16 block, Int32 entry, bool show,
                          std::initializer_list<std::string> values = {});
// "External command" in the current language: the name under which the
// add-on's commands enter the host's undo list.
GS::UniString ExternalCommandName();

// Sets gLanguageIndex from the settings store ("Language_str", else the
// legacy "Language" of scope 0), rereading the store's file first when reload
// is set. 1 when either key was found, 0 when neither (index then English).
Int32 LoadLanguage(bool reload);

// A language from index 5 on stays only when its code is accepted; otherwise
// the language becomes English.
void ValidateLanguage();

// The modal language dialog; true when the user confirmed it with OK. A newly
// chosen language is stored in the settings store.
bool ChooseLanguage();

// The language dialog's callback.
Int16 LanguageDialogHandler(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                            DGMessageData messageData);
