// The preferences file reader on any bytes as the stored file.
#include <string>

#include "FileSystem.h"
#include "FuzzHost.h"
#include "params/PreferencesFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("PreferencesFile", data, size, [](const uint8_t* bytes, size_t length) {
        TQ_String path;
        MakePrefsFilePath(path);
        const std::string stored(reinterpret_cast<const char*>(bytes), length);
        if (!fuzz::Host().Files().PutFile(path.ToUniString(), stored)) return;
        // What the list held before must stay when the read is refused whole.
        TQ_PrefList list;
        TQ_Preferences::TQ_Pref_Elem kept;
        kept.type = TQ_Preferences::IntType;
        kept.name.AssignAnsi("kept");
        kept.intValue = 7;
        list.Insert(kept, 0);
        ReadPrefsFile(list, path, false);
        if (list.Count() == 0 || list[0].intValue != 7) __builtin_trap();
    });
}
