// The project offset text reader on any bytes as the project's stored data.
#include <string>

#include "FuzzHost.h"
#include "SimProjectData.h"
#include "params/ProjectOffset.h"
#include "shell/ProjectEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("ProjectOffset", data, size, [](const uint8_t* bytes, size_t length) {
        sim::ProjectStore& project = fuzz::Host().Project();
        if (bytes == nullptr)
            project.SetData({});
        else
            project.SetData(
                {{"", {1, 22359, std::string(reinterpret_cast<const char*>(bytes), length)}}});
        ReadProjectOffset();
        TQ_String text;
        ReadProjectText(text);
    });
}
