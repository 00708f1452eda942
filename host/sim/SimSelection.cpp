/*
 * Answers the simulated host's toolbox requests from two pieces of state that outlast each call,
 * the current tool and the group suspension flag. A recognised request is named, put to the
 * failure injector, checked where it has arguments to check, and only then reads or changes that
 * state, so a refused request leaves both as they were. Log writes the outcome and hands the same
 * code back, which lets callers log and return in one step. Grouping itself is passed on to the
 * element database.
 */
#include "SimSelection.h"

#include "ElementDatabase.h"
#include "HostSim.h"
#include "SimText.h"

namespace sim {

namespace {

// The element types with a tool of their own.
bool HasTool(Int32 type)
{
    switch (type) {
        case API_ZombieElemID:  // the arrow
        case API_WallID:
        case API_WindowID:
        case API_DoorID:
        case API_ObjectID:
        case API_LampID:
        case API_RoofID:
        case API_ZoneID:
        case API_DetailID:
        case API_SlabID:
        case API_MeshID:
        case API_TextID:
        case API_HatchID:
        case API_LineID:
        case API_PolyLineID:
        case API_ArcID:
        case API_CircleID:
        case API_SplineID:
        case API_HotspotID:
            return true;
        default:
            return false;
    }
}

}  // namespace

GSErrCode Toolbox::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

bool Toolbox::Environment(UInt32 code, void* par1, void*, GSErrCode* result)
{
    std::string line;
    if (code == APIEnv_GetToolBoxMode)
        line = "HostEnvironment GTBX";
    else if (code == APIEnv_SetToolBoxMode)
        line = "HostEnvironment STBX";
    else if (code == APIEnv_IsSuspendGroupOn)
        line = "HostEnvironment ISSG";
    else
        return false;
    // Asked under the bare name, before the tool's type and variation are appended, so the name
    // checked does not depend on the tool requested.
    if (GSErrCode err = host.Failures().Check(line)) {
        *result = Log(line, err);
        return true;
    }
    if (par1 == nullptr) {
        *result = Log(line, APIERR_BADPARS);
        return true;
    }
    if (code == APIEnv_GetToolBoxMode) {
        *static_cast<API_ToolBoxItem*>(par1) = current;
        *result = Log(line + " " + std::to_string(current.typeID), NoError);
    } else if (code == APIEnv_SetToolBoxMode) {
        const auto* item = static_cast<const API_ToolBoxItem*>(par1);
        line.append(" ").append(std::to_string(item->typeID));
        line.append(" ").append(std::to_string(item->variation));
        if (!HasTool(item->typeID)) {
            *result = Log(line, APIERR_BADPARS);
            return true;
        }
        // Only the type and variation are taken over; the rest of the caller's item is left out.
        current = API_ToolBoxItem{item->typeID, item->variation, {}};
        *result = Log(line, NoError);
    } else {
        *static_cast<bool*>(par1) = groupsSuspended;
        *result = Log(line, NoError);
    }
    return true;
}

GSErrCode Toolbox::ElementTool(const API_Guid* guids, UInt32 count, UInt32 code)
{
    const std::string line = "HostElementTool " + std::to_string(count);
    if (code == APITool_Group) return host.Elements().GroupElements(guids, count);
    if (code != APITool_SuspendGroups) return Log(line, APIERR_BADREQUEST);
    const std::string suspend = "HostElementTool SUSP";
    if (GSErrCode err = host.Failures().Check(suspend)) return Log(suspend, err);
    // Each call flips the flag, so two in a row restore it; guids and count play no part here.
    groupsSuspended = !groupsSuspended;
    return Log(suspend + (groupsSuspended ? " on" : " off"), NoError);
}

}  // namespace sim
