// No exception may leave the module through the host. The standard
// containers the module keeps on the system heap (its own, and those inside
// the platform's strings and arrays) throw when that heap is exhausted, so
// every function the host calls runs its work inside GuardHostCall: the
// failure is caught there, the user is shown the memory error ("Memory
// cannot be allocated."), and the host gets the function's failure answer.
// An undo step's body is caught by the step itself (HostUndoableCommand),
// which answers an error so that the host rolls the step back, and then
// passes the failure on to the guard of the call around it.
#pragma once

#include <new>
#include <stdexcept>
#include <type_traits>

#include "APIErrors.h"
#include "DG.h"
#include "GSRoot.h"

// Shows the memory error, once for each call the host makes into the module
// however many callbacks inside it fail.
void ReportMemoryFailure() noexcept;

class HostCallScope {
public:
    HostCallScope() noexcept;
    ~HostCallScope();
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;
};

// Runs body() and answers its result; an allocation failure inside answers
// `failure` after the memory error.
template <typename Result, typename Body>
Result GuardHostCall(Result failure, Body&& body) noexcept
{
    const HostCallScope scope;
    try {
        return body();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
        // A size beyond what a container can hold: no memory for it either.
    }
    ReportMemoryFailure();
    return failure;
}

// The same for a callback that answers nothing.
template <typename Body>
void GuardHostCall(Body&& body) noexcept
{
    GuardHostCall(0, [&body] {
        body();
        return 0;
    });
}

// What GuardedModalDialog hands the host as the dialog's user data: the
// dialog's own callback and user data.
struct GuardedDialog {
    DGDialogCallback callback;
    DGUserData userData;
};

// DGModalDialog with the dialog's callback run inside GuardHostCall; a
// message whose handling failed answers 0.
Int16 GuardedModalDialog(GSResModule module, Int32 resourceId, GSResModule textModule,
                         DGDialogCallback callback, DGUserData userData);
