// Every command entry reaches the tool of its element kind through CallTool,
// so that a test can see which tool a command chose, with what, and what the
// command did with its result, without running the tool itself.
#pragma once

#include <utility>

#include "GSGuid.h"
#include "GSRoot.h"

// What a command hands its tool, as far as the routing decision shows it.
struct ToolCallInfo {
    Int32 listCount = -1;    // elements in the tool's element list; -1: no list
    Int32 secondCount = -1;  // elements in a second list; -1: none
    bool withTerrain = false;
    Int32 editCount = -1;  // gEditedElementCount when the tool was called; -1: not set
    // What the tool works on and may change (a list, a reader, a dialog
    // record), for an observer that plays the tool; null: nothing.
    void* subject = nullptr;
    API_Guid elementGuid{};  // the one element the tool works on (a fill, a polyline ...)
    API_Guid terrainGuid{};  // the terrain it is given
    Int32 flag = -1;         // a flag it is given (the ditch's road flag ...); -1: none
};

// Called instead of the tool while installed; returns the tool's result.
using ToolCallObserver = Int32 (*)(void* context, const char* toolName, const ToolCallInfo& info);

struct ToolObserverSlot {
    ToolCallObserver observer = nullptr;
    void* context = nullptr;
};

ToolObserverSlot& CurrentToolObserver();

template <class Tool>
Int32 CallTool(const char* toolName, const ToolCallInfo& info, Tool&& tool)
{
    const ToolObserverSlot& slot = CurrentToolObserver();
    if (slot.observer != nullptr) return slot.observer(slot.context, toolName, info);
    return static_cast<Int32>(std::forward<Tool>(tool)());
}

// Installs an observer for its lifetime (tests).
class ScopedToolObserver {
public:
    ScopedToolObserver(ToolCallObserver observer, void* context) : saved(CurrentToolObserver())
    {
        CurrentToolObserver() = {observer, context};
    }
    ~ScopedToolObserver() { CurrentToolObserver() = saved; }
    ScopedToolObserver(const ScopedToolObserver&) = delete;
    ScopedToolObserver& operator=(const ScopedToolObserver&) = delete;

private:
    ToolObserverSlot saved;
};
