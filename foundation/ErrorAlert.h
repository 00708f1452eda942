// The modal alerts of the module: the common alert with one "OK" button, and
// the error alert that turns a command's result code into its message in the
// user's language. The result codes are fixed here: code n (1 to 68) is entry
// n of the error list; 69 and 70 are texts of the SOSI list.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"

// Alert types.
constexpr Int16 TQ_AlertError = -1;
constexpr Int16 TQ_AlertWarning = -2;
constexpr Int16 TQ_AlertInformation = -3;

// The highest result code with a message.
constexpr Int32 TQ_LastResultCode = 70;

// Shows the host's alert of that type with one "OK" button in the user's
// language; a null text shows as an empty one. Returns when the user closed it.
void ShowAlert(Int16 alertType, const TQ_String& title, const TQ_String& largeText,
               const TQ_String& smallText);

// Shows the message of a result code under the title "Error"; a code below 1
// or above 70 shows nothing.
void ShowErrorAlert(Int32 code, Int16 alertType = TQ_AlertError);
