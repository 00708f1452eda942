// Stand-ins for the tools that are not built yet:
// - survey points and constraint lines (PointNotifyHandler)
// Each does nothing and reports success, as the real one does when it has
// nothing to do.

#include "shell/NotYetBuilt.h"

bool PointNotifyHandler(void*, Int32, TQ_List<API_Elem_Head>*, TQ_List<API_Element>*)
{
    return true;
}
