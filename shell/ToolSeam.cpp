/*
 * Holds the one observer slot that CallTool consults and ScopedToolObserver swaps.
 */
#include "shell/ToolSeam.h"

// Built empty on first use; returned by reference, so writes persist.
ToolObserverSlot& CurrentToolObserver()
{
    static ToolObserverSlot slot;
    return slot;
}
