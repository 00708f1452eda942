#include "foundation/HostCallGuard.h"

#include "foundation/ErrorAlert.h"

namespace {

// Plain data: the guard works before the module's globals are built.
Int32 gHostCallDepth = 0;
bool gMemoryFailureShown = false;

Int16 GuardedDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                            DGMessageData messageData)
{
    const GuardedDialog* guarded = reinterpret_cast<const GuardedDialog*>(userData);
    return GuardHostCall(Int16(0), [&] {
        return guarded->callback(message, dialogId, item, guarded->userData, messageData);
    });
}

}  // namespace

HostCallScope::HostCallScope() noexcept
{
    ++gHostCallDepth;
}

HostCallScope::~HostCallScope()
{
    if (--gHostCallDepth == 0) gMemoryFailureShown = false;
}

void ReportMemoryFailure() noexcept
{
    if (gMemoryFailureShown) return;
    gMemoryFailureShown = true;
    // The alert's own texts need a little memory; without it the user is
    // told nothing, but the module still answers the host.
    try {
        ShowErrorAlert(TQ_ErrMemory);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

Int16 GuardedModalDialog(GSResModule module, Int32 resourceId, GSResModule textModule,
                         DGDialogCallback callback, DGUserData userData)
{
    GuardedDialog guarded{callback, userData};
    return DGModalDialog(module, resourceId, textModule, GuardedDialogCallback,
                         DGUserData(&guarded));
}
