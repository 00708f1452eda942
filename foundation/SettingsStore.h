// The keyed text store that survives between runs: one list of key/value
// entries per scope, read from a ".cfg" file in the host's settings folder on
// first use and written back whole after a change. Scope 0 is the maker's
// shared file "Vornplugins.cfg", scope 1 the add-on's own file; any other
// scope number means scope 0.
//
// File form, before every byte's two 4-bit halves are exchanged: entries of
// "$", key, ":", " ", value, CR LF in system ANSI; a line break inside a value
// is followed by "#".
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

struct TQ_Setting {
    // Both texts start as the empty text.
    TQ_Setting();
    TQ_Setting(const TQ_String& key, const TQ_String& value) : key(key), value(value) {}

    TQ_String key;
    TQ_String value;
};

// The list is made on first use, since nothing may be allocated before the
// host hands over its services; entries are in file order.
struct TQ_SettingsScope {
    TQ_List<TQ_Setting>* entries;
    bool loaded;  // the file was read whole (or is missing)
};

extern TQ_SettingsScope gSettingsScope0;
extern TQ_SettingsScope gSettingsScope1;

constexpr char gSettingsFileStem[] = "Lomvandor_30";

// Settings files hold a few hundred bytes. The cap keeps a damaged or foreign
// file from taking the host's memory: a larger file does not load, and a store
// that would write more is not saved. Raise it here if a store ever needs more.
constexpr UInt32 kSettingsFileMaxBytes = 1024 * 1024;

// Small result codes of host file operations, shared by every file helper.
enum TQ_FileResult : int {
    TQ_FileOk = 0,
    TQ_FileNoObject = 1,      // no file object could be made
    TQ_FileAccessDenied = 2,  // host error 0x81010102
    TQ_FileNotFound = 3,      // host error 0x81010100
    TQ_FileBadLocation = 4,   // host error 0x81010103
    TQ_FileEndOfData = 5,     // host error 0x81000100
    TQ_FileOtherError = 6,
};

// The small code of a host file operation's result (never TQ_FileNoObject).
int FileResultCode(GSErrCode err);

// True when the key exists; its value is then copied to value when given.
// False when it does not, or when the load it needed failed.
bool SettingGet(Int32 scope, const TQ_String& key, TQ_String* value, bool loadIfNeeded);

// Replaces the value of an existing key, or appends the entry when the key is
// absent and add is set; neither loads nor saves. False when the key cannot be
// stored (empty, or holding ":", which ends a key in the file) or memory ran
// out.
bool SettingSet(Int32 scope, const TQ_String& key, const TQ_String& value, bool add);

// Loads the scope when needed, sets the entry and writes the file; true only
// when the file was written. A scope whose file could not be read is never
// written, so entries it did not read are not lost.
bool SettingSetAndSave(Int32 scope, const TQ_String& key, const TQ_String& value, bool add);

// True when the scope is loaded afterwards (at once when onlyIfNotLoaded is
// set and it already was). A missing file loads as an empty scope; a syntax
// fault leaves the entries before it in the list and the scope not loaded.
bool SettingsLoad(Int32 scope, bool onlyIfNotLoaded);

// 1 when the file was written, 0 otherwise (also for a scope that is not
// loaded, and for a store larger than kSettingsFileMaxBytes).
int SettingsSave(Int32 scope);

// The file's path: the host's settings folder, "\" and the file name. 0, or
// the host's error (path then unchanged).
GSErrCode SettingsFilePath(Int32 scope, TQ_String* path);

// Frees both scopes' lists and marks them not loaded; the next use reads the
// files again. Run when the module is unloaded.
void ReleaseSettingsStore();
