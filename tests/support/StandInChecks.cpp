/*
 * Reads what the simulated host recorded: the alert query also empties the alert list, the report
 * query just searches the log.
 */
#include "StandInChecks.h"

#include "SimInterface.h"

std::vector<std::string> TakeAlertTexts(sim::HostSim& host)
{
    std::vector<std::string> texts;
    for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
    host.UI().ClearAlerts();
    return texts;
}

bool StandInReached(sim::HostSim& host, const std::string& tool)
{
    return host.Log().Contains("HostWriteReport Not built yet: " + tool);
}
