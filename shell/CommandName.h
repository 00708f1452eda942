// The name under which the add-on's commands enter the host's undo list.
#pragma once

#include "GSString.h"

// "External command" in the current language.
GS::UniString ExternalCommandName();
