// The add-on's side of the library-part parameter services: each call goes
// through the service table.

#include "APIParams.h"
#include "HostTable.h"

namespace {

// Hands library-part calls to the host's parameter sub-table and returns its error code unchanged.
// A missing sub-table gives APIERR_GENERAL throughout. Five entries, those for counting, creating,
// adding a section, saving and deleting, are also tested one by one, so a host may leave them null
// and the caller gets the same error. The other entries are called untested, so a host that
// supplies the sub-table must fill them.
const HostParamTable* Params()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->params : nullptr;
}

}  // namespace

// The two untyped pointers pass through as they are; nothing here checks them against the code.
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

// Takes the address of the caller's handle, not the handle itself, so the host can change the
// caller's variable.
GSErrCode HostDisposeLibPartParams(API_AddParType*** params)
{
    const HostParamTable* t = Params();
    return t != nullptr ? t->disposeLibPartParams(params) : APIERR_GENERAL;
}

GSErrCode HostGetLibPart(API_LibPart* libPart)
{
    const HostParamTable* t = Params();
    return t != nullptr ? t->getLibPart(libPart) : APIERR_GENERAL;
}

// When the entry is absent, *count is not written, so it must not be read after an error.
GSErrCode HostGetLibPartCount(Int32* count)
{
    const HostParamTable* t = Params();
    return t != nullptr && t->getLibPartCount != nullptr ? t->getLibPartCount(count)
                                                         : APIERR_GENERAL;
}

GSErrCode HostGetLibPartSectionList(Int32 libPartIndex, Int32* count,
                                    API_LibPartSection*** sections)
{
    const HostParamTable* t = Params();
    return t != nullptr ? t->getLibPartSectionList(libPartIndex, count, sections) : APIERR_GENERAL;
}

// Data and text are both outputs here, whereas HostUpdateLibPartSection takes the same pair as
// inputs: the handle by value and the text as const.
GSErrCode HostGetLibPartSection(Int32 libPartIndex, const API_LibPartSection* section,
                                GSHandle* data, GS::UniString* text)
{
    const HostParamTable* t = Params();
    return t != nullptr ? t->getLibPartSection(libPartIndex, section, data, text) : APIERR_GENERAL;
}

GSErrCode HostUpdateLibPartSection(Int32 libPartIndex, const API_LibPartSection* section,
                                   GSHandle data, const GS::UniString* text)
{
    const HostParamTable* t = Params();
    return t != nullptr ? t->updateLibPartSection(libPartIndex, section, data, text)
                        : APIERR_GENERAL;
}

// The parameter handle goes in by value and the finished section comes back through *section,
// which is untouched without a table.
GSErrCode HostSetUpLibPartParamSection(const API_LibPart* libPart, API_AddParType** params,
                                       double a, double b, GSHandle* section)
{
    const HostParamTable* t = Params();
    return t != nullptr ? t->setUpLibPartParamSection(libPart, params, a, b, section)
                        : APIERR_GENERAL;
}

// The part is passed as a writable pointer, so the host may fill in fields of the caller's record.
GSErrCode HostCreateLibPart(API_LibPart* libPart)
{
    const HostParamTable* t = Params();
    return t != nullptr && t->createLibPart != nullptr ? t->createLibPart(libPart) : APIERR_GENERAL;
}

GSErrCode HostAddLibPartSection(const API_LibPartSection* section, GSHandle data,
                                const GS::UniString* text)
{
    const HostParamTable* t = Params();
    return t != nullptr && t->addLibPartSection != nullptr ? t->addLibPartSection(section, data, text)
                                                           : APIERR_GENERAL;
}

GSErrCode HostSaveLibPart(API_LibPart* libPart)
{
    const HostParamTable* t = Params();
    return t != nullptr && t->saveLibPart != nullptr ? t->saveLibPart(libPart) : APIERR_GENERAL;
}

// The part is named by its location, unlike the calls above that take an index or an API_LibPart.
GSErrCode HostDeleteLibPart(const IO::Location& location)
{
    const HostParamTable* t = Params();
    return t != nullptr && t->deleteLibPart != nullptr ? t->deleteLibPart(location)
                                                       : APIERR_GENERAL;
}
