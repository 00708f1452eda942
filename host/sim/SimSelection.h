// The simulated host's toolbox: the tool the user works with, and whether
// groups are suspended (elements of a group then act one by one).
#pragma once

#include <string>

#include "APIElements.h"

namespace sim {

class HostSim;

class Toolbox {
public:
    explicit Toolbox(HostSim& host) : host(host) {}

    // Answers 'GTBX', 'STBX' and 'ISSG'; false for other codes.
    bool Environment(UInt32 code, void* par1, void* par2, GSErrCode* result);
    // HostElementTool: 'SUSP' switches group suspension, 'GRUP' groups.
    GSErrCode ElementTool(const API_Guid* guids, UInt32 count, UInt32 code);

    // What the user does and what tests look at.
    void SelectTool(Int32 type, Int32 variation) { current = {type, variation, {}}; }
    const API_ToolBoxItem& Current() const { return current; }
    void SetGroupsSuspended(bool on) { groupsSuspended = on; }
    bool GroupsSuspended() const { return groupsSuspended; }

private:
    GSErrCode Log(const std::string& line, GSErrCode code);

    HostSim& host;
    API_ToolBoxItem current{};  // the arrow
    bool groupsSuspended = false;
};

}  // namespace sim
