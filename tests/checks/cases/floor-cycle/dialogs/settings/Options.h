#pragma once

#include "dialogs/tools/Picker.h"
