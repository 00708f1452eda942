/*
 * Keeps the add-on's current language and serves its texts. gLanguageIndex is the shared state:
 * string lists come in blocks with one list per language, and block plus index gives the list to
 * read. At start the index is read from the settings store by language code, or from an older
 * numeric key, and then validated. The language dialog changes the index while the user is still
 * choosing, stores it on OK and puts it back on Cancel. BuildLanguageCodes must run before a
 * stored code can be matched or a new one saved.
 */
#include "foundation/Localization.h"

#include <string>

#include "APIReport.h"
#include "HostResources.h"
#include "foundation/ErrorAlert.h"
#include "foundation/HostCallGuard.h"
#include "foundation/SettingsStore.h"

UInt16 gLanguageIndex = TQ_LangEnglish;
// Indexed by language like kLanguageCodeTexts. An entry is null until BuildLanguageCodes has
// filled it.
TQ_String gLanguageCodes[TQ_LanguageCount];

namespace {

const char* const kLanguageCodeTexts[TQ_LanguageCount] = {"ita", "int", "fra", "ger",
                                                          "spa", "jap", "rus"};

// Settings-store keys of scope 0 (shared with the maker's other add-ons).
const char kLanguageKey[] = "Language_str";
const char kLegacyLanguageKey[] = "Language";

// Language dialog items.
constexpr Int16 kItemOk = 1;
constexpr Int16 kItemCancel = 2;
constexpr Int16 kItemLanguageList = 3;
constexpr Int16 kItemNote = 6;

// Common-message entries.
constexpr Int32 kEntryCancel = 5;
constexpr Int32 kEntryOk = 64;
constexpr Int32 kEntryRestartNote = 65;

// "Error while managing settings."

// The language of each row of the dialog's list, rebuilt at every opening.
UInt16 gLanguageRowMap[TQ_LanguageCount];
Int16 gLanguageRowCount = 0;

bool IsValidLanguage(Int32 index)
{
    return index >= 0 && index < TQ_LanguageCount;
}

// On failure text is left untouched, so the caller can try another list with the same variable.
bool FetchString(UInt16 listNumber, Int32 entry, TQ_String* text)
{
    GS::UniString found;
    if (!RSGetIndString(listNumber, entry, HostGetOwnResModule(), &found)) return false;
    *text = TQ_String(found);
    return true;
}

void SetItemText(Int16 dialogId, Int16 item, UInt16 listNumber, Int32 entry)
{
    DGSetItemText(dialogId, item, LoadLocalizedString(listNumber, entry).ToUniString());
}

// The language of the selected row, -1 when no row is selected.
Int32 SelectedLanguage(Int16 dialogId)
{
    const Int16 row = DGListGetSelected(dialogId, kItemLanguageList);
    // Rows count from 1 and the map from 0, so row 3 is found at index 2.
    return row >= 1 && row <= gLanguageRowCount ? gLanguageRowMap[row - 1] : -1;
}

void FillLanguageList(Int16 dialogId)
{
    DGListSetTabFieldCount(dialogId, kItemLanguageList, 1);
    DGListSetTabField(dialogId, kItemLanguageList, 1, 5, 285);
    DGListSetRowHeight(dialogId, kItemLanguageList, 30);
    DGDisableDraw(dialogId, kItemLanguageList);
    DGListDeleteAllRows(dialogId, kItemLanguageList);
    gLanguageRowCount = 0;
    for (UInt16 language = 0; language < TQ_LanguageCount; ++language) {
        DGListInsertRow(dialogId, kItemLanguageList, 0);
        const Int16 row = DGListGetRowCount(dialogId, kItemLanguageList);
        DGListSetRowText(dialogId, kItemLanguageList, row, 1, GS::UniString());
        DGListSetRowIcon(dialogId, kItemLanguageList, row, 1, TQ_LanguageFlagIconBase + language);
        // The row number comes from the host, so it is checked before it is used as an index into
        // the map.
        if (row >= 1 && row <= TQ_LanguageCount) {
            gLanguageRowMap[row - 1] = language;
            if (row > gLanguageRowCount) gLanguageRowCount = row;
        }
    }
    DGEnableDraw(dialogId, kItemLanguageList);
    DGRedrawItem(dialogId, kItemLanguageList);

    // The first row is selected when no row stands for the current language.
    Int16 current = 1;
    for (Int16 row = 1; row <= gLanguageRowCount; ++row) {
        if (gLanguageRowMap[row - 1] == gLanguageIndex) {
            current = row;
            break;
        }
    }
    DGListSelectRow(dialogId, kItemLanguageList, current);
}

void InitLanguageDialog(Int16 dialogId)
{
    DGSetDialogClientSize(dialogId, 483, 282, 0, true);
    DGSetDialogTitle(dialogId, GS::UniString(gProductName));
    const UInt16 common = UInt16(TQ_StrCommon + gLanguageIndex);
    SetItemText(dialogId, kItemOk, common, kEntryOk);
    SetItemText(dialogId, kItemCancel, common, kEntryCancel);
    SetItemText(dialogId, kItemNote, common, kEntryRestartNote);
    FillLanguageList(dialogId);
    DGSetFocus(dialogId, DG_NO_ITEM);
}

// The note is shown in the chosen language at once, so the user can read it.
void OnLanguageSelected(Int16 dialogId)
{
    const Int32 language = SelectedLanguage(dialogId);
    if (!IsValidLanguage(language)) return;
    // The index changes before OK is pressed, so the dialog's handler has to restore the
    // remembered one on Cancel.
    gLanguageIndex = UInt16(language);
    const UInt16 common = UInt16(TQ_StrCommon + gLanguageIndex);
    SetItemText(dialogId, kItemCancel, common, kEntryCancel);
    SetItemText(dialogId, kItemNote, common, kEntryRestartNote);
}

// Set when OK could not store the choice; ChooseLanguage tells the user once
// the dialog is closed.
bool gLanguageNotStored = false;

void ConfirmLanguage(Int16 dialogId, UInt16 remembered)
{
    const Int32 language = SelectedLanguage(dialogId);
    // Compared with the language at opening, not with gLanguageIndex, which already follows the
    // selection. An unchanged choice is not written to the store.
    if (language == remembered) return;
    gLanguageIndex = IsValidLanguage(language) ? UInt16(language) : UInt16(TQ_LangEnglish);
    // Without its code (memory ran out at start-up) an empty value would be stored.
    gLanguageNotStored =
        gLanguageCodes[gLanguageIndex].IsNull() ||
        !SettingSetAndSave(0, TQ_String(kLanguageKey), gLanguageCodes[gLanguageIndex], true);
    ValidateLanguage();
}

}  // namespace

bool BuildLanguageCodes()
{
    bool built = true;
    for (UInt16 i = 0; i < TQ_LanguageCount; ++i) {
        // Codes already built are kept, so a repeated call tries again only those that failed.
        if (!gLanguageCodes[i].IsNull()) continue;
        gLanguageCodes[i] = TQ_String(kLanguageCodeTexts[i]);
        if (gLanguageCodes[i].IsNull()) built = false;
    }
    return built;
}

void ReleaseLanguageCodes()
{
    for (TQ_String& code : gLanguageCodes) code.Clear();
}

// The list number must have been formed with the present gLanguageIndex, since the way back to the
// English list subtracts it. With language 3, list n falls back to n - 3 + TQ_LangEnglish.
TQ_String LoadLocalizedString(UInt16 listNumber, Int32 entry)
{
    TQ_String text;
    if (FetchString(listNumber, entry, &text)) return text;
    // The English list of the block; in English already, that is the list
    // just asked, and asking again would change nothing.
    const UInt16 englishList = UInt16(listNumber - gLanguageIndex + TQ_LangEnglish);
    if (englishList != listNumber && FetchString(englishList, entry, &text)) return text;
    return TQ_String(TQ_MissingText);
}

std::string LocalizedText(UInt16 block, Int32 entry, std::initializer_list<std::string> values)
{
    std::string text =
        LoadLocalizedString(UInt16(block + gLanguageIndex), entry).ToUniString().ToUtf8();
    // Searched on after each value, so a value holding "%s" stays as it is.
    size_t from = 0;
    for (const std::string& value : values) {
        // "%s of %s" with the values "5%s" and "9" becomes "5%s of 9": after the first value the
        // search resumes at position 3. Surplus values are ignored, and placeholders without a
        // value remain in the text.
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

void WriteLocalizedReport(UInt16 block, Int32 entry, bool show,
                          std::initializer_list<std::string> values)
{
    // The text goes in as an argument and not as the format, so a percent sign in it is printed as
    // it stands.
    HostWriteReport("%s", show ? 1 : 0, LocalizedText(block, entry, values).c_str());
}

// Returns 1 when either key exists, even if its value matches no language and English remains, and
// 0 when neither does. The older key is read only when the newer one is absent.
Int32 LoadLanguage(bool reload)
{
    if (reload) SettingsLoad(0, false);
    gLanguageIndex = TQ_LangEnglish;

    TQ_String value;
    if (SettingGet(0, TQ_String(kLanguageKey), &value, true)) {
        for (UInt16 i = 0; i < TQ_LanguageCount; ++i) {
            if (!gLanguageCodes[i].IsNull() && value.CompareNoCase(gLanguageCodes[i]) == 0) {
                gLanguageIndex = i;
                break;
            }
        }
        ValidateLanguage();
        return 1;
    }

    if (!SettingGet(0, TQ_String(kLegacyLanguageKey), &value, true)) return 0;
    if (value.IsNumber() != 0) {
        TQ_ByteText bytes = value.ToBytes(TQ_Enc_Ansi);
        if (bytes.bytes != nullptr) {
            // The older key holds the index itself as digits: "2" stands for language 2, whose
            // code is "fra".
            const Int32 index = TextToInt(bytes.bytes);
            GS_MemoryManager_Free(bytes.bytes);
            // The legacy key never selected the last language.
            if (index >= 0 && index < TQ_LangRussian) gLanguageIndex = UInt16(index);
        }
    }
    ValidateLanguage();
    return 1;
}

void ValidateLanguage()
{
    // Languages below this one need no check. Those from here on are kept only if their code
    // occurs in gAcceptedExtraLanguages, in upper or lower case; an index past the table becomes
    // English.
    if (gLanguageIndex < TQ_LangJapanese) return;
    if (gLanguageIndex >= TQ_LanguageCount) {
        gLanguageIndex = TQ_LangEnglish;
        return;
    }
    const TQ_String accepted(gAcceptedExtraLanguages);
    if (accepted.FindNoCase(gLanguageCodes[gLanguageIndex]) < 0) gLanguageIndex = TQ_LangEnglish;
}

bool ChooseLanguage()
{
    const UInt16 remembered = gLanguageIndex;
    const GSResModule resources = HostGetOwnResModule();
    gLanguageNotStored = false;
    // The language at opening travels as the dialog's user data, so the handler receives it with
    // each message and can restore it.
    const bool confirmed =
        GuardedModalDialog(resources, TQ_LanguageDialogId, resources, LanguageDialogHandler,
                           DGUserData(remembered)) == kItemOk;
    // The choice holds for this session only: the next start would not know it.
    if (confirmed && gLanguageNotStored) ShowErrorAlert(TQ_ErrSettings);
    gLanguageNotStored = false;
    return confirmed;
}

Int16 LanguageDialogHandler(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                            DGMessageData)
{
    if (dialogId != TQ_LanguageDialogId) return 0;
    const UInt16 remembered = UInt16(userData);
    switch (message) {
        case DG_MSG_INIT:
            InitLanguageDialog(dialogId);
            return 0;
        case DG_MSG_CHANGE:
            if (item == kItemLanguageList) OnLanguageSelected(dialogId);
            return 0;
        case DG_MSG_CLICK:
            if (item == kItemOk) {
                ConfirmLanguage(dialogId, remembered);
                // A non-zero answer to a click ends the dialog with that item as its result; 0
                // keeps it open.
                return kItemOk;
            }
            if (item == kItemCancel) {
                gLanguageIndex = remembered;
                return kItemCancel;
            }
            return 0;
        case DG_MSG_CLOSE:
            return item;
        default:
            return 0;
    }
}

GS::UniString ExternalCommandName()
{
    // Read anew at each call, so the name follows the language in force at that moment, with the
    // same fallback to English as other texts.
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}
