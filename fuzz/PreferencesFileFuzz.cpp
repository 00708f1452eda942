// The preferences file reader on any bytes as the stored file, then what it
// read applied to an object's parameters: the names of the seed's elements,
// numbers, texts and arrays of each, so the application meets every kind.
#include <cstring>
#include <string>

#include "APIParams.h"
#include "FileSystem.h"
#include "FuzzHost.h"
#include "GSRoot.h"
#include "params/PreferencesFile.h"

namespace {

struct Param {
    const char* name;
    Int32 type;
    Int32 dim1, dim2;  // 0 for a single value
};
constexpr Param kParams[] = {
    {"paint_distance", APIParT_Length, 0, 0},  {"LVroad_pen", APIParT_PenCol, 0, 0},
    {"punti_code", APIParT_CString, 0, 0},     {"worksheet_name", APIParT_CString, 0, 0},
    {"show_depth_RGB", APIParT_RealNum, 1, 1}, {"legend", APIParT_CString, 1, 2},
    {"codes", APIParT_CString, 1, 1},          {"count", APIParT_Integer, 0, 0},
    {"ints", APIParT_Integer, 2, 2},
};

// The parameters as the host hands them out: records in one handle, each
// array's cells in a handle of their own.
API_AddParType** MakeParams()
{
    constexpr size_t count = sizeof kParams / sizeof kParams[0];
    GSHandle handle = BMAllocateHandle(GSSize(count * sizeof(API_AddParType)), ALLOCATE_CLEAR, 0);
    if (handle == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        API_AddParType& record = reinterpret_cast<API_AddParType*>(*handle)[i];
        std::strncpy(record.name, kParams[i].name, sizeof(record.name) - 1);
        record.typeID = kParams[i].type;
        record.index = Int16(i);
        record.dim1 = kParams[i].dim1;
        record.dim2 = kParams[i].dim2;
        if (record.dim1 == 0) continue;
        const GSSize cells = GSSize(record.dim1 * record.dim2);
        // Texts: each cell an empty text, its terminator only.
        const GSSize bytes = kParams[i].type == APIParT_CString ? cells * GSSize(sizeof(GSUniChar))
                                                                : cells * GSSize(sizeof(double));
        GSHandle array = BMAllocateHandle(bytes, ALLOCATE_CLEAR, 0);
        reinterpret_cast<API_AddParType*>(*handle)[i].value.array = array;
    }
    return reinterpret_cast<API_AddParType**>(handle);
}

void FreeParams(API_AddParType** params)
{
    if (params == nullptr) return;
    GSHandle handle = reinterpret_cast<GSHandle>(params);
    const Int32 count = Int32(BMGetHandleSize(handle) / GSSize(sizeof(API_AddParType)));
    for (Int32 i = 0; i < count; ++i) {
        API_AddParType& record = (*params)[i];
        if (record.dim1 != 0 && record.dim2 != 0 && record.value.array != nullptr)
            BMKillHandle(&record.value.array);
    }
    BMKillHandle(&handle);
}

}  // namespace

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

        // What was read, as far as it goes, into the parameters.
        TQ_PrefList read;
        ReadPrefsFile(read, path, true);
        API_AddParType** params = MakeParams();
        if (params == nullptr) return;
        ApplyPrefListToParams(read, params);
        FreeParams(params);
    });
}
