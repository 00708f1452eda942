// Stand-in for the survey points' notification handler. The host calls it
// on the user's edits and the start-up calls it once, so it tells no one:
// it has nothing to do and says so with success, noting its name.

#include "shell/NotYetBuilt.h"

#include "foundation/NotAvailable.h"

bool PointNotifyHandler(void*, Int32, TQ_List<API_Elem_Head>*, TQ_List<API_Element>*)
{
    NoteStandIn("PointNotifyHandler");
    return true;
}
