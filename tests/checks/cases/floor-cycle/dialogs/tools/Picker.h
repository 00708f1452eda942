#pragma once

#include "dialogs/settings/Options.h"
