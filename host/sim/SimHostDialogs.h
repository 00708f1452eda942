// The host's own settings dialogs as the simulated user answers them: the
// tool settings dialog ('SETD') and the object settings dialog ('OBJS').
// A test queues, in order, which dialog the add-on will open for which tool
// and what the user does there: confirm (after choosing another library part
// and editing parameters, or as shown), cancel, or the host refusing with an
// error. A dialog that is not the next expected one, an answer that does not
// fit the dialog (an unknown part or parameter), and an answer never used
// are faults; the test fixture fails on them. Each dialog is recorded as the
// user saw it when it opened.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "APIElements.h"
#include "SimParams.h"

namespace sim {

class HostSim;

struct SettingsAnswer {
    enum class Kind { Confirm, Cancel, Error };
    Kind kind = Kind::Confirm;
    GSErrCode error = NoError;
    Int32 libPartIndex = 0;  // the part the user chooses; 0 keeps the one shown
    std::vector<std::pair<std::string, double>> numbers;     // parameter edits by name
    std::vector<std::pair<std::string, std::string>> texts;  // UTF-8

    static SettingsAnswer Confirm(Int32 libPartIndex = 0);
    static SettingsAnswer Cancel();
    static SettingsAnswer Error(GSErrCode code);
    SettingsAnswer& Set(std::string name, double value);
    SettingsAnswer& Set(std::string name, const char* text);
};

struct SettingsShown {
    UInt32 code = 0;  // APIIo_SettingsDialogID or APIIo_ObjectSettingsID
    Int32 type = 0;
    Int32 variation = 0;
    Int32 libPartIndex = 0;  // types that place a library part: the part shown
    double a = 0.0;          // objects and lamps: their sizes
    double b = 0.0;
    std::vector<PartParam> params;
    std::string subtypeId;     // 'OBJS'
    size_t selectedCount = 0;  // elements selected while the dialog was open
};

class HostDialogs {
public:
    explicit HostDialogs(HostSim& host) : host(host) {}

    void ExpectToolSettings(Int32 type, Int32 variation, SettingsAnswer answer);
    void ExpectObjectSettings(Int32 type, Int32 variation, SettingsAnswer answer);

    const std::vector<SettingsShown>& Shown() const { return shown; }
    std::vector<std::string> Faults() const;
    // Drops the answers left, what was shown and the faults, for a run that
    // goes on after a user whose answers did not fit (a fuzzing run).
    void Forget()
    {
        script.clear();
        shown.clear();
        faults.clear();
    }

    // Host side: the two dialog requests of HostInterface; false for any
    // other code.
    bool Request(UInt32 code, void* par1, GSErrCode* result);

private:
    struct Expectation {
        UInt32 code;
        Int32 type;
        Int32 variation;
        SettingsAnswer answer;
    };

    GSErrCode Run(UInt32 code, Int32 type, Int32 variation, API_Element* presetValues,
                  const API_Element* presetMask, const char* subtypeId, API_Element* chosen,
                  std::vector<PartParam>* params);
    // The default parameters of a part, as the part shows them in a dialog.
    bool PartDefaults(Int32 libPartIndex, std::vector<PartParam>* params);
    bool Edit(const SettingsAnswer& answer, std::vector<PartParam>* params, std::string* problem);

    HostSim& host;
    std::deque<Expectation> script;
    std::vector<SettingsShown> shown;
    std::vector<std::string> faults;
};

}  // namespace sim
