// The terrain outline tool: drawing a new outline, taking one from a fill,
// editing the add-on's outline.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "params/SettingsRecords.h"

struct OutlineToolData {
    OutlineToolData();
    ~OutlineToolData();
    OutlineToolData(const OutlineToolData&) = delete;
    OutlineToolData& operator=(const OutlineToolData&) = delete;

    OutlineSettings settings;
};

Int32 DrawNewOutline(OutlineToolData& tool);
// An untagged fill; 16 to 19 for fills that cannot serve as an outline.
Int32 CreateOutlineFromElement(OutlineToolData& tool, const API_Elem_Head& selectedFill);
Int32 EditSelectedOutline(OutlineToolData& tool, const API_Elem_Head& selectedOutline);
