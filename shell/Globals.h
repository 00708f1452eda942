// The shell's module-wide state: built at load in a fixed order, destroyed at
// unload in the reverse order.
#pragma once
