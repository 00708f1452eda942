// The project file reader on any bytes: first its parts as they stand (the
// checksum not compared), then as a file the host opens, with its checksum
// made right, and the add-on's steps for an opened project on what it holds.
#include <string>

#include "FileSystem.h"
#include "FuzzHost.h"
#include "ProjectFile.h"
#include "SimProjectData.h"
#include "params/AppData.h"
#include "shell/ProjectOpen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("ProjectFile", data, size, [](const uint8_t* bytes, size_t length) {
        const std::string input =
            length == 0 ? std::string() : std::string(reinterpret_cast<const char*>(bytes), length);
        sim::ProjectContents contents;
        std::string fault;
        sim::ReadProjectFile(input, &contents, &fault, false);

        std::string file = input;
        if (file.size() >= sizeof(UInt32)) {
            file.resize(file.size() - sizeof(UInt32));
            const UInt32 checksum = sim::ProjectFileChecksum(file);
            file.append(reinterpret_cast<const char*>(&checksum), sizeof checksum);
        }
        sim::HostSim& host = fuzz::Host();
        const GS::UniString path(u"C:\\Fuzz\\project.lvproj");
        if (host.Files().PutFile(path, file) && host.Project().OpenProject(path) == NoError)
            OnProjectNewOrOpen(*gAppData);
        host.Project().CloseProject();
    });
}
