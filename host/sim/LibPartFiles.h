// Library-part files of the simulated host: a plain text file per part that
// gives its name, its type and its parameters with their default values, in
// the order the host keeps them (format in resources/README.md).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "APIParams.h"
#include "SimParams.h"

namespace sim {

class FileSystem;

struct LibPartFile {
    std::string name;
    Int32 typeId = 0;  // APILib_ObjectID or APILib_PictureID
    std::vector<PartParam> params;
    // Unique identifiers of the part and of the part it derives from.
    std::string ownId;
    std::string parentId;
};

// Reads one part from the file's text. On failure the part is left empty and
// error tells the line and what is wrong with it.
bool ParseLibPartFile(std::string_view text, LibPartFile* part, std::string* error);

// Reads the part file at a path of the sandboxed file system; the part must
// carry the name the file is named after (the file name without ".gsm").
bool LoadLibPartFile(FileSystem& files, const std::string& path, LibPartFile* part,
                     std::string* error);

}  // namespace sim
