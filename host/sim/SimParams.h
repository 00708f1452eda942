// The simulated host's library-part parameters: each library part's default
// parameter list, the parameter services of the add-on interface, and the
// conversions between parameter handles (records plus their array handles)
// and the host's own storage.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "APIAddon.h"
#include "APIParams.h"
#include "SimLibraries.h"

namespace sim {

class HostSim;
class Memory;

// One parameter as the host keeps it. Rows and columns both 0 make a
// scalar; otherwise the cells are in row-major order.
struct PartParam {
    std::string name;
    Int32 type = APIParT_RealNum;
    Int32 rows = 0;
    Int32 columns = 0;
    double number = 0.0;
    std::u16string text;
    std::vector<double> numbers;
    std::vector<std::u16string> texts;
    std::u16string description;
    UInt16 flags = 0;
};

// Handles of parameter records in the host's memory. Every array handle
// belongs to its record handle and goes with it.
GSHandle BuildParamHandle(Memory& memory, const std::vector<PartParam>& params);
std::vector<PartParam> ReadParamHandle(const Memory& memory, GSHandle handle);
void KillParamHandle(Memory& memory, GSHandle handle);
// Self-contained bytes of a record handle with its arrays, for storage, and
// a new handle from them; null when memory runs out.
std::vector<char> FlattenParamHandle(const Memory& memory, GSHandle handle);
GSHandle InflateParamHandle(Memory& memory, const std::vector<char>& bytes);
// Whether bytes from outside are such a storage: whole records, then the
// cells of each array record and nothing after them.
bool ParamBytesValid(const std::vector<char>& bytes);
// The element store's own copy: the flattened bytes without their runs of
// zeros (a record is mostly unused text buffer), so a placed object costs
// what its parameters hold. Unpacking gives back exactly the flattened
// bytes; false for bytes that are no packing.
std::vector<char> PackParamBytes(const std::vector<char>& flattened);
bool UnpackParamBytes(const std::vector<char>& packed, std::vector<char>* flattened);
std::vector<char> PackParamHandle(const Memory& memory, GSHandle handle);
GSHandle UnpackParamHandle(Memory& memory, const std::vector<char>& packed);

class ParamService {
public:
    explicit ParamService(HostSim& host) : host(host) {}

    // Default parameters for the library parts of that name, in index order,
    // in place of what their files say.
    void SetPartParams(const std::string& partName, std::vector<PartParam> params);
    const std::vector<PartParam>* PartParams(const std::string& partName) const;
    // Every part's parameters set so far, by part name, as a project file
    // keeps them.
    const std::map<std::string, std::vector<PartParam>>& AllPartParams() const { return parts; }
    void RestorePartParams(std::map<std::string, std::vector<PartParam>> all)
    {
        parts = std::move(all);
    }
    void ForgetPartParams(const std::string& partName) { parts.erase(partName); }

    // Services behind the table; each first asks the failure injector under
    // its operation's name ("HostGetLibPartParams", "HostUtility OPAR" ...).
    GSErrCode Utility(UInt32 code, void* par1, void* par2);
    GSErrCode GetLibPartParams(Int32 libPartIndex, API_LibPartParams* params);
    GSErrCode DisposeLibPartParams(API_AddParType*** params);

    // The default parameters of a part: those set for its name, or else
    // those of its file; false with the reason when it has no readable file.
    bool PartDefaults(const Libraries::PartRef& part, std::vector<PartParam>* params,
                      std::string* error);

    // The service sub-table; its functions reach the current host.
    static const HostParamTable& Table();

private:
    // The parameters of the part file a search gave that index.
    GSErrCode ParamsOfIndex(Int32 libPartIndex, std::vector<PartParam>* params);
    GSErrCode Log(const std::string& line, GSErrCode code);

    HostSim& host;
    std::map<std::string, std::vector<PartParam>> parts;
    Int32 openIndex = 0;  // the part whose list 'OPAR' opened; 0 none
};

}  // namespace sim
