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

// Kinds of dialog items.
enum ResItemKind : Int32 {
    ResItem_Button = 1,
    ResItem_Text = 2,  // static text
    ResItem_List = 3,
    ResItem_Separator = 4,
    ResItem_Group = 5,  // group box
    ResItem_Icon = 6,
    ResItem_Picture = 7,
    ResItem_Check = 8,
    ResItem_Radio = 9,
    ResItem_Popup = 10,
    ResItem_IntEdit = 11,
    ResItem_RealEdit = 12,
    ResItem_LengthEdit = 13,
    ResItem_AngleEdit = 14,
    ResItem_TextEdit = 15,
    ResItem_UserItem = 16,
    ResItem_UserControl = 17,
    ResItem_Tab = 18,  // a tab control showing one page layout
};

// Item flags.
constexpr UInt32 ResItemFlag_Hidden = 1;
constexpr UInt32 ResItemFlag_Disabled = 2;
constexpr UInt32 ResItemFlag_HasMin = 4;
constexpr UInt32 ResItemFlag_HasMax = 8;

// One item of a layout with its limits and initial value.
struct ResItem {
    Int32 kind;
    UInt32 flags;
    Int16 left, top, width, height;  // in the dialog's client area
    double minValue, maxValue;       // numeric edits, with the flags above
    Int32 maxLength;                 // text edits; 0: no limit
    Int32 group;                     // radio buttons of one group share it
    Int32 image;                     // icons and pictures; 0: none
    Int32 page;                      // tab controls: the page's layout
    double value;                    // initial value
    const char* text;                // initial text, UTF-8
    const char* const* help;         // tooltips, UTF-8: entry 1 (Italian) to 7 (Russian)
    UInt32 helpCount;
};

// A dialog layout: its client size and items 1 to itemCount.
struct ResDialog {
    Int32 number;
    Int32 width;
    Int32 height;
    const ResItem* items;
    UInt32 itemCount;
};

// A file carried in the module: its name with its extension, and its bytes.
// The host offers these files as the module's built-in library once the
// module registers it; pictures become picture library parts named by the
// file name without its extension.
struct ResFile {
    const char* name;
    const unsigned char* data;
    UInt32 size;
};

// Lists and dialogs are in ascending number order; files in name order.
struct ResModuleData {
    const ResStringList* stringLists;
    UInt32 stringListCount;
    const ResDialog* dialogs;
    UInt32 dialogCount;
    const ResFile* files = nullptr;
    UInt32 fileCount = 0;
    // The numbers of the module's images, ascending.
    const Int32* images = nullptr;
    UInt32 imageCount = 0;
};

typedef const ResModuleData* GSResModule;

struct HostResourceTable {
    // True with the entry's text when the list and entry exist.
    bool (*getIndString)(GSResModule module, Int32 listNumber, Int32 entry, GS::UniString* text);
    // True when the module has an image of that number.
    bool (*hasImage)(GSResModule module, Int32 imageId);
};

// The add-on's own resources.
GSResModule HostGetOwnResModule();

// The text of an entry (from 1) of a string list; false, with the text left
// as it was, when the list or the entry does not exist.
bool RSGetIndString(Int32 listNumber, Int32 entry, GSResModule module, GS::UniString* text);

// True when the module has an image (or icon) of that number.
bool RSHasImage(Int32 imageId, GSResModule module);
