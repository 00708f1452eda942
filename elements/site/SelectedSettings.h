// The edit of the selected objects of a kind whose settings live in its
// part's parameters (basin, bridge, building, wall): the first object's
// settings read back for the dialog, and the fields the dialog flagged
// written into every selected object.
#pragma once

#include "APIOperations.h"
#include "foundation/TQ_List.h"
#include "params/FlaggedFields.h"
#include "terrain/ElementAccess.h"

// Clears settings and reads the first selected object's settings through
// transfer(view, settings, 0), with its layer and ID from the element. False
// when nothing is selected or the part's parameters cannot be read.
template <class View, class Settings, class Transfer>
bool ReadFirstSelectedSettings(const TQ_List<API_Element>& selected, Settings& settings,
                               Transfer transfer)
{
    settings.Clear();
    if (selected.Count() == 0) return false;
    const API_Element& first = selected[0];
    if (!ReadElementParams<View>(first, [&](View& view) { return transfer(view, settings, 0); }))
        return false;
    settings.layer = first.header.layer;
    settings.name = GetElementInfoString(first);
    return true;
}

// How the flagged settings reach each object beyond its part's parameters:
// the element fields of mask, set by prepare; the ID given to every object
// (null: each keeps its own); whether the selection is dropped first.
template <class Prepare>
struct SelectedElementFields {
    API_Element mask;
    Prepare prepare;
    const TQ_String* name;
    bool deselect;
};

// The layer when flagged, and the ID given to every object when flagged
// (each keeps its own otherwise).
template <class Settings, UInt16 N>
auto LayerAndName(const UInt8 (&flags)[N], const Settings& settings, bool deselect)
{
    auto prepare = [&settings](API_Element& object) { object.header.layer = settings.layer; };
    return SelectedElementFields<decltype(prepare)>{
        LayerPenMask(flags[Settings::kLayer] != 0, false), prepare,
        flags[Settings::kName] != 0 ? &settings.name : nullptr, deselect};
}

// Writes the fields flags marks into every selected object: each object's
// settings are read through transfer, take the flagged fields of settings
// (Settings::CopyChangedFields) and are written back, then finish(view)
// runs. Nothing flagged writes nothing and counts as done.
template <class View, class Settings, UInt16 N, class Transfer, class Prepare,
          class Finish = bool (*)(View&)>
bool WriteFlaggedSettings(
    TQ_List<API_Element>& selected, const UInt8 (&flags)[N], const Settings& settings,
    Transfer transfer, const SelectedElementFields<Prepare>& element,
    Finish finish = [](View&) { return true; })
{
    if (!AnyFlagSet(flags, N)) return true;
    if (element.deselect) HostDeselectAll();
    return RewriteObjectsParams<View>(selected, element.mask, element.prepare, element.name,
                                      [&](View& view) {
                                          Settings scratch;
                                          if (!transfer(view, scratch, 0)) return false;
                                          Settings::CopyChangedFields(flags, scratch, settings);
                                          return transfer(view, scratch, 1) && finish(view);
                                      });
}
