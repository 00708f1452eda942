/*
 * Picks the string list by adding the language index to a base id.
 */
#include "shell/CommandName.h"

#include "foundation/Localization.h"

GS::UniString ExternalCommandName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}
