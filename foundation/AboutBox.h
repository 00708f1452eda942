// The About box: a small modal dialog with the product's picture, its name
// in the title, one line with the version and the release date, and a
// button that opens the online user guide. Callers build the version line
// from the module's version descriptor.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

constexpr Int32 TQ_AboutDialogId = 32730;
// The product picture of the module's resources.
constexpr Int32 TQ_AboutImageId = 32767;

// Codes of a click on the picture with modifier keys held.
constexpr Int16 TQ_AboutAltClick = 10;
constexpr Int16 TQ_AboutCtrlClick = 11;
constexpr Int16 TQ_AboutShiftClick = 12;

// The words of a version descriptor: "Lomvandor 3.1.1.2 (ACxxx) 28/02/2023"
// is product, version, host generation and release date.
struct VersionInfo {
    TQ_String product;
    TQ_String version;
    TQ_String date;
};

struct AboutDialogData {
    TQ_String productName;  // in the title; may be empty
    TQ_String versionLine;
    Int16 result = 0;  // 0, or the code of a click on the picture with modifiers
};

// Runs the About box; returns what RunAboutDialog returns.
Int16 ShowAboutDialog(const TQ_String& productName, const TQ_String& versionLine);

// 1 when closed with OK, the click code (10, 11, 12) when one was set, else 2.
Int16 RunAboutDialog(const AboutDialogData& data);

// Product, version and date from words 1, 2 and 4 of the descriptor (a
// missing word gives the empty text); an empty descriptor gives three empty
// texts.
void ParseVersionInfo(const TQ_String& descriptor, VersionInfo& info);

// Empties the list, then fills it with the words of the text: a run of
// blanks and tabs ends a word (an empty one when the text starts with a
// blank), and what follows the last run is the last word (empty when the
// text ends with a blank). A null text gives one null string.
void SplitWords(const TQ_String& text, TQ_List<TQ_String>& words);

// The dialog's callback; other dialogs get 0.
Int16 AboutDialogHandler(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                         DGMessageData messageData);
