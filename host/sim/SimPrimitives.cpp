/*
 * Plays an element's stored primitives into a callback, one call per primitive, until the stream
 * ends or the callback returns an error. SetStream supplies the streams beforehand; Draw falls
 * back to a basin builder's generated stream when there is none. A callback may call back into
 * Draw for another element, and the shared depth counter limits how far that goes.
 */
#include "SimPrimitives.h"

#include "ElementDatabase.h"
#include "HostSim.h"
#include "SimBasinBuilder.h"
#include "SimText.h"

namespace sim {

namespace {

// Far deeper than any placed element nests.
constexpr int kMaxNesting = 32;

}  // namespace

void ShapePrimitives::SetStream(const API_Guid& element, std::vector<ShapePrim> stream)
{
    streams[element] = std::move(stream);
}

GSErrCode ShapePrimitives::Draw(const API_Elem_Head* head, API_ShapePrimsProc proc)
{
    const std::string operation = "HostElementShapePrims";
    auto log = [&](const std::string& line, GSErrCode code) {
        host.Log().Add(line + ": " + ResultText(code));
        return code;
    };
    if (GSErrCode err = host.Failures().Check(operation)) return log(operation, err);
    if (head == nullptr || proc == nullptr) return log(operation, APIERR_BADPARS);
    const std::string line = operation + " " + GuidText(head->guid);
    auto found = streams.find(head->guid);
    std::optional<std::vector<ShapePrim>> builder;
    // Built only when no stream was set, so a scripted stream takes precedence over the generated
    // one.
    if (found == streams.end()) builder = BasinBuilderStream(host, head->guid);
    if (found == streams.end() && !builder)
        return log(line,
                   host.Elements().StoredRecord(head->guid).has_value() ? NoError : APIERR_BADID);
    // Depth counts the draws already running, so 32 may be nested and the 33rd is recorded as a
    // fault.
    if (depth >= kMaxNesting) {
        faults.push_back(line + ": nested deeper than " + std::to_string(kMaxNesting) + " levels");
        return log(line, APIERR_GENERAL);
    }
    // Logged before the callback runs, so the lines of nested draws follow their parent's. An
    // error from the callback is returned but not logged here.
    log(line, NoError);
    // A copy: the callback may draw other elements meanwhile.
    const std::vector<ShapePrim> stream = builder ? std::move(*builder) : found->second;
    ++depth;
    GSErrCode result = NoError;
    for (const ShapePrim& prim : stream) {
        const void* extra[3];
        for (size_t i = 0; i < 3; ++i)
            extra[i] = prim.extra[i] ? static_cast<const void*>(prim.extra[i]->data()) : nullptr;
        result = proc(reinterpret_cast<const API_Prim_Head*>(prim.record.data()), extra[0],
                      extra[1], extra[2]);
        if (result != NoError) break;
    }
    --depth;
    return result;
}

GSErrCode SimElementShapePrims(const API_Elem_Head* head, API_ShapePrimsProc proc)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Prims().Draw(head, proc) : APIERR_GENERAL;
}

}  // namespace sim
