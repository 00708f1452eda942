// Basins dug into the terrain, shaped by their builder object.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

namespace Basin {

class BasinCls : public BaseCls {
public:
    BasinCls();
    ~BasinCls() override;

    Int32 CreateOnTerrain(const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    // The settings are restored when the dialog is cancelled.
    void EditDefaultSettings();
};

}  // namespace Basin

// One selected basin and its builder object, in one undoable command.
Int32 RegenerateBasinObject(Basin::BasinCls& basin, const API_Element& basinObject);

// The basins' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshBasinsOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
