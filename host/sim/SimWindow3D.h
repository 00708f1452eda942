// The simulated host's 3D window: its projection, which elements it shows,
// and saving what it shows as a library part. No 3D engine stands behind
// it: a save writes an object part from a fixed template, whose 3D script
// holds the lines a saved model has (MULX, MULY, ADDX, ADDY, ADDZ in mixed
// case, BINARY and the part's own file name) and whose model, the shown
// elements' bodies, lies in a section of its own ('3DBN'). Scripts are kept
// as text and never run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "API3D.h"

namespace sim {

class HostSim;

// The section that carries a saved part's model: "MDL3", the body count,
// then per body its vertex count and vertices (x, y, z), its edge count and
// edges (two vertex indices from 1), and its face count and faces (each its
// step count and steps: signed edge indices, 0 between rings).
constexpr UInt32 kSectModel3D = HostRequestCode("3DBN");

class Window3D {
public:
    explicit Window3D(HostSim& host);

    // 'GP3D', 'CP3D', 'GDOP' and 'CDOP'; false for other codes. Each first
    // asks the failure injector under its line ("HostEnvironment GP3D").
    bool Environment(UInt32 code, void* par1, GSErrCode* result);
    // 'SS3D', 'SA3D' and 'SAVE'; false for other codes ("HostAutomate SAVE").
    bool Automate(UInt32 code, void* par1, void* par2, GSErrCode* result);

    const API_3DProjectionInfo& Projection() const { return projection; }
    const API_WalkSettings& Walk() const { return walk; }
    // The projection the last successful save was made with.
    const std::optional<API_3DProjectionInfo>& SavedWith() const { return savedWith; }
    // True while the window shows only the elements selected at 'SS3D'.
    bool ShowsSelection() const { return shown.has_value(); }

private:
    GSErrCode Save(const API_FileSavePars* file, const API_SavePars* options);
    GSErrCode Log(const std::string& line, GSErrCode code);

    HostSim& host;
    API_3DProjectionInfo projection{};
    API_WalkSettings walk{APIWalk_Free, {0, 0, 0}, 25};
    std::optional<API_3DProjectionInfo> savedWith;
    std::optional<std::vector<API_Guid>> shown;  // none: every element
};

}  // namespace sim
