// The view of the preferences part "LV_PREFS", whose parameters hold the
// default settings of every element kind.
#pragma once

#include "params/BaseLP.h"

class PrefsLP : public BaseLP {
public:
    // Indices 3 to 254 are the part's own; others go to BaseLP.
    const char* GetParamName(Int32 index) override;
};
