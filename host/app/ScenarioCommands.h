// The actions of a scenario file, one table of them: each action's word, the
// arguments it takes, what plays it and what it does, as `--help` lists them
// and a mistyped word's hint finds them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "HostAPI.h"
#include "ProjectViews.h"

namespace sim {
class HostSim;
}

namespace lvhost {

// The add-on module as the host program loaded it.
struct AddonModule {
    void* library = nullptr;
    GetExportedFuncAddrsProc getExported = nullptr;
    SetImportedFuncAddrsProc setImported = nullptr;
    AddonEntryPoints entry{};
    bool handedOver = false;  // the service table, which the host hands over once
};

// One line being played: its action's word, the words after it and its
// number, for messages.
struct ActionLine {
    AddonModule& module;
    sim::HostSim& host;
    const std::string& action;
    std::istringstream& in;
    int number;

    // "lvhost: line N: WHAT" on the error stream; false, so that the run stops.
    bool Fail(const std::string& what) const;
    // The same with the action's word before what.
    bool Refuse(const std::string& what) const;
};

struct ScenarioCommand {
    const char* word;
    const char* arguments;
    // Plays the line; false, with a message naming the line, when it cannot
    // be done.
    bool (*play)(ActionLine& line);
    const char* usage;
    // A queued answer: what it answers comes on a later line, so its faults
    // are not this line's.
    bool answer = false;
};

const std::vector<ScenarioCommand>& ScenarioCommands();
// The command of a word; null for a word that names none.
const ScenarioCommand* FindScenarioCommand(const std::string& word);

// The options of the plans that `plan` writes.
PlanOptions& ScenarioPlanOptions();
// The options of the report that `report` prints.
ReportOptions& ScenarioReportOptions();

}  // namespace lvhost
