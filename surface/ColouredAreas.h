// Coloured areas painted on the terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

// The caller sets libPartIndex to the index of "LV_PAINTER".
class PaintCls : public BaseCls {
public:
    PaintCls();
    ~PaintCls() override;
};

Int32 CreatePaint(PaintCls& paint, TQ_List<API_Element>& fills, const API_Element& terrain);
Int32 ModifySelectedPaint(PaintCls& paint, TQ_List<API_Element>& selected);
void EditPaintDefaults(PaintCls& paint);
// Regenerates one selected coloured-area object after its settings dialog.
Int32 EditSelectedPaint(PaintCls& paint, const API_Element& paintObject);

// The coloured areas' hook in the notification chain; false ends the chain
// of the batch.
bool PaintNotifyHandler(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
