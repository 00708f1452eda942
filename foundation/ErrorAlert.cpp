/*
 * Turns a result code into a localized message and shows it in a modal alert with one button. Each
 * text comes from a string list whose id is a base plus the current language index, so the lists
 * of each kind must follow the order of the languages.
 */
#include "foundation/ErrorAlert.h"

#include "DG.h"
#include "foundation/Localization.h"

namespace {

constexpr Int32 kEntryOk = 64;  // "OK", in the common messages

// The entries of the two codes whose messages live in the SOSI list.
constexpr Int32 kSosiEntryCoordinateLocatorPlaced = 14;
constexpr Int32 kSosiEntryWrongObject = 16;

}  // namespace

void ShowAlert(Int16 alertType, const TQ_String& title, const TQ_String& largeText,
               const TQ_String& smallText)
{
    const TQ_String ok = LoadLocalizedString(UInt16(TQ_StrCommon + gLanguageIndex), kEntryOk);
    DGAlert(alertType, title.ToUniString(), largeText.ToUniString(), smallText.ToUniString(),
            ok.ToUniString());
}

void ShowErrorAlert(Int32 code, Int16 alertType, const TQ_String& smallText)
{
    if (code < 1 || code > TQ_LastResultCode) return;
    TQ_String message;
    // These two codes are not their own entry numbers: 69 reads entry 14 and 70 entry 16, while
    // code 8 simply reads entry 8.
    if (code == TQ_ErrCoordinateLocatorPlaced)
        message = LoadLocalizedString(UInt16(TQ_StrSosi + gLanguageIndex),
                                      kSosiEntryCoordinateLocatorPlaced);
    else if (code == TQ_ErrWrongObject)
        message = LoadLocalizedString(UInt16(TQ_StrSosi + gLanguageIndex), kSosiEntryWrongObject);
    else
        message = LoadLocalizedString(UInt16(TQ_StrErrors + gLanguageIndex), code);
    const TQ_String title = LoadLocalizedString(UInt16(TQ_StrErrors + gLanguageIndex), TQ_ErrTitle);
    ShowAlert(alertType, title, message, smallText);
}
