// The library-part file reader on any bytes: a part it accepts has a name
// and parameters whose cells fit their sizes, and its parameters survive the
// host's parameter handle unchanged; a part it refuses is left empty, with
// the line and the reason.
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzHost.h"
#include "LibPartFiles.h"
#include "SimParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("LibPartFile", data, size, [](const uint8_t* bytes, size_t length) {
        const std::string_view text(reinterpret_cast<const char*>(bytes),
                                    bytes != nullptr ? length : 0);
        sim::LibPartFile part;
        std::string error;
        if (!sim::ParseLibPartFile(text, &part, &error)) {
            if (error.empty() || !part.name.empty() || !part.params.empty()) __builtin_trap();
            return;
        }
        if (part.name.empty()) __builtin_trap();
        for (const sim::PartParam& param : part.params) {
            if (param.rows < 0 || param.columns < 0) __builtin_trap();
            const size_t cells = size_t(param.rows) * size_t(param.columns);
            if (cells != 0 && param.numbers.size() != cells && param.texts.size() != cells)
                __builtin_trap();
        }
        sim::Memory& memory = fuzz::Host().Mem();
        GSHandle handle = sim::BuildParamHandle(memory, part.params);
        if (handle == nullptr) __builtin_trap();
        const std::vector<sim::PartParam> back = sim::ReadParamHandle(memory, handle);
        sim::KillParamHandle(memory, handle);
        if (back.size() != part.params.size()) __builtin_trap();
        for (size_t i = 0; i < back.size(); ++i)
            if (back[i].name != part.params[i].name || back[i].type != part.params[i].type ||
                back[i].rows != part.params[i].rows || back[i].columns != part.params[i].columns ||
                back[i].numbers != part.params[i].numbers || back[i].texts != part.params[i].texts)
                __builtin_trap();
    });
}
