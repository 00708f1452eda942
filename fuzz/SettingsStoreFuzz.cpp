// The settings store reader on any bytes as the add-on's stored file.
#include <string>

#include "FileSystem.h"
#include "FuzzHost.h"
#include "foundation/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("SettingsStore", data, size, [](const uint8_t* bytes, size_t length) {
        ReleaseSettingsStore();
        TQ_String path;
        if (SettingsFilePath(1, &path) != NoError) __builtin_trap();
        const std::string stored(reinterpret_cast<const char*>(bytes), length);
        if (!fuzz::Host().Files().PutFile(path.ToUniString(), stored)) return;
        TQ_String value;
        if (SettingsLoad(1, false)) {
            // A loaded store writes back what it read.
            SettingGet(1, TQ_String("Language_str"), &value, false);
            SettingSetAndSave(1, TQ_String("Language_str"), TQ_String("ger"), true);
        } else {
            // A store that was not read whole must never be written over the file.
            if (SettingSetAndSave(1, TQ_String("Language_str"), TQ_String("ger"), true))
                __builtin_trap();
            std::string after;
            if (!fuzz::Host().Files().FileBytes(path.ToUniString(), &after) || after != stored)
                __builtin_trap();
        }
        ReleaseSettingsStore();
    });
}
