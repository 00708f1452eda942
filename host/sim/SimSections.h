// The sections of the simulated host's library parts. A part of a library
// folder has one section, its parameters ('PARD'), read from its file or
// from what was set for its name; a picture of the module's built-in library
// has its preview ('GIFF'): the picture's file name, a 0 byte, then the
// picture's bytes. Writing a part's parameter section makes its parameters
// the part's defaults from then on; other sections written are kept beside.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "APIParams.h"

namespace sim {

class HostSim;

class SectionService {
public:
    explicit SectionService(HostSim& host) : host(host) {}

    // Services behind the table; each first asks the failure injector under
    // its operation's name ("HostGetLibPartSection" ...).
    GSErrCode GetLibPart(API_LibPart* libPart);
    GSErrCode GetSectionList(Int32 libPartIndex, Int32* count, API_LibPartSection*** sections);
    GSErrCode GetSection(Int32 libPartIndex, const API_LibPartSection* section, GSHandle* data,
                         GS::UniString* text);
    GSErrCode UpdateSection(Int32 libPartIndex, const API_LibPartSection* section, GSHandle data,
                            const GS::UniString* text);
    GSErrCode SetUpParamSection(const API_LibPart* libPart, API_AddParType** params, double a,
                                double b, GSHandle* section);

private:
    struct Stored {
        Int16 subIdent = 0;
        std::vector<char> data;
        std::optional<GS::UniString> text;
    };

    // The part's sections with their contents; false when the index names
    // no part whose definition the host has.
    bool Contents(Int32 libPartIndex, std::vector<std::pair<UInt32, Stored>>* sections,
                  std::string* partName);
    GSErrCode Log(const std::string& line, GSErrCode code);

    HostSim& host;
    std::map<std::pair<Int32, UInt32>, Stored> written;
};

}  // namespace sim
