// Resources of a module: its string lists and dialog layouts, laid out as the
// host reads them from the module's file. The host's resource services take
// the module whose resources to read; the add-on names its own with
// HostGetOwnResModule.
#pragma once

#include "GSRoot.h"
#include "GSString.h"

// One entry of a string list; text is UTF-8. Lists may have gaps: an entry
// number that is not stored is not found.
struct ResStringEntry {
    Int32 number;
    const char* text;
};

// Entries are in ascending number order.
struct ResStringList {
    Int32 number;
    const ResStringEntry* entries;
    UInt32 entryCount;
};

// Kinds of dialog items, as far as the dialog manager tells them apart.
enum ResItemKind : Int32 {
    ResItem_Button = 1,
    ResItem_Text = 2,
    ResItem_List = 3,
    ResItem_Separator = 4,
};

// A dialog layout: the kinds of items 1 to itemCount.
struct ResDialog {
    Int32 number;
    const Int32* itemKinds;
    UInt32 itemCount;
};

// Lists and dialogs are in ascending number order.
struct ResModuleData {
    const ResStringList* stringLists;
    UInt32 stringListCount;
    const ResDialog* dialogs;
    UInt32 dialogCount;
};

typedef const ResModuleData* GSResModule;

struct HostResourceTable {
    // True with the entry's text when the list and entry exist.
    bool (*getIndString)(GSResModule module, Int32 listNumber, Int32 entry, GS::UniString* text);
};

// The add-on's own resources.
GSResModule HostGetOwnResModule();

// The text of an entry (from 1) of a string list; false, with the text left
// as it was, when the list or the entry does not exist.
bool RSGetIndString(Int32 listNumber, Int32 entry, GSResModule module, GS::UniString* text);
