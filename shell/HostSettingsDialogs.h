// The host's tool defaults and its own settings dialogs: setting a tool's
// defaults to a library part, letting the user choose a part and its
// parameters in the host's tool settings ('SETD') or object settings ('OBJS')
// dialog, and putting the previous defaults and selection back afterwards.
//
// The dialogs answer 0, the host's error (APIERR_CANCEL when the user
// cancels) or TQ_ErrUnreadable when the selection or the preset part's
// parameters cannot be read. For the time of a dialog the selection is
// cleared, so that the dialog edits defaults and not selected elements; it is
// selected again on every way out. Defaults changed for a preset are put
// back, with the restore flag, on every way out too.
//
// Parameter lists are handles of API_AddParType records; a list handed to
// the caller is the caller's to free (HostDisposeLibPartParams).
#pragma once

#include "APIElements.h"
#include "APIParams.h"
#include "GSRoot.h"
#include "foundation/LibPartLookup.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// Ends every walk up a library part's ancestry.
inline constexpr char gRootSubtypeId[] =
    "{F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}";

// Chooses the tool of (type, variation) when it is not the current one, then
// makes the library part (libPartIndex < 0: none) and the parameter list
// (null: the tool's own) or the element record (null: none) the tool's
// defaults; mask marks the fields of element to take (null: all). With
// neither a part nor a record only the tool is chosen. The caller keeps its
// parameter list. Answers the host's error code.
GSErrCode SetLibPartToolDefaults(Int32 libPartIndex, API_AddParType** params,
                                 const API_Element* element, const API_Element* mask, Int32 type,
                                 Int32 variation);

// Opens the tool settings dialog of (type, variation), after making the
// preset (any of the three may be null) the tool's defaults. On success the
// confirmed defaults go to outElement and outMemo (the caller disposes of the
// memo; without outMemo it is disposed here); with restore the previous
// defaults are put back.
GSErrCode EditElementDefaultsInDialog(API_Element* outElement, API_ElementMemo* outMemo, Int32 type,
                                      Int32 variation, const API_Element* presetElement,
                                      const API_ElementMemo* presetMemo,
                                      const API_Element* presetMask, bool restore);

// The tool settings dialog preset with a library part (*libPartIndex < 0:
// none) and its parameters (*params; null: the part's own). A list passed in
// with a part is consumed. On success *libPartIndex is the chosen part and
// *params the chosen parameters; the second form also answers the confirmed
// defaults record.
GSErrCode EditLibPartDefaultsInDialog(Int32* libPartIndex, API_AddParType*** params, Int32 type,
                                      Int32 variation, bool restore);
GSErrCode EditLibPartDefaultsInDialogWithElement(Int32* libPartIndex, API_AddParType*** params,
                                                 Int32 type, Int32 variation, bool restore,
                                                 API_Element* outElement);

// The object settings dialog, preset like EditLibPartDefaultsInDialog and
// offering the parts of the subtype (null: any). A preset part that is not of
// the subtype is dropped (*libPartIndex becomes -1) before the dialog opens.
GSErrCode EditObjectSettingsInDialog(Int32* libPartIndex, API_AddParType*** params,
                                     const char* subtypeId, Int32 type, Int32 variation,
                                     bool restore);

// Whether the part of that name is derived from the subtype: directly, or
// (without directOnly) through its ancestry up to the root subtype. False
// when a part on the way cannot be found or its ancestry runs in a circle;
// otherwise true, with *isSubtype telling.
bool IsLibPartOfSubtype(const char* subtypeId, const TQ_String& name, bool* isSubtype,
                        bool directOnly);

// Selects the elements of the heads that can be selected, added to the
// selection or in its place. True when the host accepted the selection.
bool SelectElementHeads(const TQ_List<API_Elem_Head>& heads, bool add);
