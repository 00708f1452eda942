// Steps the dialog tests share.
#pragma once

#include <iterator>
#include <vector>

#include "GSRoot.h"
#include "HostSim.h"

// Creates a layer of that name in the simulated host; its index.
Int32 CreateLayer(const char* name);

// The dialog-data record's change flags, in field order.
template <class Data>
std::vector<int> ChangeFlags(const Data& data)
{
    return std::vector<int>(std::begin(data.changed), std::end(data.changed));
}

// Hides the layer; the user picks it and clicks OK, which leaves the dialog
// open, refuses to show the layer in the alert, and cancels.
void ExpectHiddenLayerRefused(sim::HostSim& host, Int32 dialogId, Int16 layerItem, Int32 layer);
