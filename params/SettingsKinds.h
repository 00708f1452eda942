// The settings kinds: one row per settings record of the application data,
// as shell/ElementKinds.cpp is for the shell. A row names the record, the
// settings groups that reach it by number, its field table, its preference
// block with its steps in the preferences' capture and load, what a load
// forces in it, and its library part with the view and transfer that move
// the record to and from the part's parameters. The application data and the
// preferences walk the rows; a new kind adds its row.
#pragma once

#include <span>

#include "APIElements.h"
#include "GSRoot.h"
#include "params/AppData.h"
#include "params/PrefsLP.h"

struct SettingsKindRow {
    Int32 group = -1;
    // A second group reaching the same record (the point marker's), or -1.
    Int32 alsoGroup = -1;
    void* (*record)(AppData& data) = nullptr;
    const SettingsFieldTable* fields = nullptr;
    void (*clear)(AppData& data) = nullptr;
    // The built-in defaults, used when no preferences can be loaded.
    void (*setDefaults)(AppData& data, const TQ_String& fontName) = nullptr;
    // Gives the record the layer, when it has one.
    void (*setLayer)(AppData& data, Int32 layer) = nullptr;
    // The preference block (PreferenceBlocks.h). The capture and restore run
    // the blocks in the rows' order, the palette's load by loadStep, from 1.
    bool (*prefs)(PrefsLP& view, AppData& data, UInt16 mode) = nullptr;
    UInt8 loadStep = 0;
    // Whatever the preferences held, these fields start every session the
    // same; null when none.
    void (*afterLoad)(AppData& data) = nullptr;
    // The library part the kind's objects are, and the transfer of the
    // record through the part's view bound to params (mode 1 writes, any
    // other reads); null for the kinds that place no part of their own.
    const char* libPart = nullptr;
    bool (*partTransfer)(API_AddParType** params, AppData& data, UInt16 mode) = nullptr;
};

std::span<const SettingsKindRow> SettingsKinds();

// The row whose group or second group is group; null when none.
const SettingsKindRow* FindSettingsKind(Int32 group);
