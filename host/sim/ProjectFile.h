// The simulated host's project file: the whole project as one versioned
// binary file. It holds the add-on's project data, the elements with their
// memos, user data and views, the layers, stories, worksheets and section
// views, the solid links, the library setup with the parameters and sections
// of library parts, the files of the embedded library, and the attributes
// (pens, line types, fills, materials and profiles).
//
// The file is the mark "LVPROJECT\n", the format version and the size of an
// element record as 32-bit numbers, the parts in a fixed order, and a CRC-32
// of everything before it. Numbers are little-endian; a count or length
// comes before what it counts. A file that is cut short, damaged, of another
// version or that holds what the host could not have made is refused whole.
// A file of version 2, written before views and attributes were kept, still
// opens: its elements on the floor plan, an empty section view for each
// section marker, and the attributes of a new project.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ElementDatabase.h"
#include "Model3D.h"
#include "SimAttributes.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimProjectData.h"
#include "SimSections.h"

namespace sim {

struct ProjectContents {
    ProjectStore::Entries data;
    ElementDatabase::Contents elements;
    std::vector<Model3D::Link> links;
    Libraries::Setup libraries;
    std::map<std::string, std::vector<PartParam>> partParams;
    std::vector<SectionService::WrittenSection> sections;
    // The embedded library's files by name, with their bytes.
    std::map<std::string, std::string> embeddedFiles;
    Attributes::Kept attributes = Attributes::Defaults();
};

constexpr UInt32 kProjectFileVersion = 3;
// The version before views and attributes were kept, which is still read.
constexpr UInt32 kProjectFileVersionWithoutViews = 2;

std::string ProjectFileBytes(const ProjectContents& contents);

// The contents of a project file; false, with the reason and contents left
// as they were, for a file the host refuses. Without checkSum the CRC is not
// compared (the parser's fuzz target).
bool ReadProjectFile(std::string_view bytes, ProjectContents* contents, std::string* fault,
                     bool checkSum = true);

// The CRC-32 (IEEE, as in zip files) of the bytes.
UInt32 ProjectFileChecksum(std::string_view bytes);

}  // namespace sim
