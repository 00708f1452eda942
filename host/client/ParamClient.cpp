// The add-on's side of the library-part parameter services: each call goes
// through the service table.

#include "APIParams.h"
#include "HostTable.h"

namespace {

const HostParamTable* Params()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->params : nullptr;
}

}  // namespace

GSErrCode HostUtility(UInt32 code, void* par1, void* par2)
{
    const HostParamTable* t = Params();
    return t != nullptr ? t->utility(code, par1, par2) : APIERR_GENERAL;
}

GSErrCode HostGetLibPartParams(Int32 libPartIndex, API_LibPartParams* params)
{
    const HostParamTable* t = Params();
    return t != nullptr ? t->getLibPartParams(libPartIndex, params) : APIERR_GENERAL;
}

GSErrCode HostDisposeLibPartParams(API_AddParType*** params)
{
    const HostParamTable* t = Params();
    return t != nullptr ? t->disposeLibPartParams(params) : APIERR_GENERAL;
}
