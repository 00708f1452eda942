#include "SimProjectData.h"

#include <cstring>
#include <sstream>

#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostSim.h"
#include "IOFiles.h"
#include "SimNotify.h"
#include "SimText.h"

namespace sim {

namespace {

// A project file: the line "LVPROJECT 1", then one line per entry:
// "DATA <version> <platform> <name> <bytes>", name and bytes in hexadecimal
// ("-" when empty).
constexpr char kFileMark[] = "LVPROJECT 1";

std::string Hex(const std::string& bytes)
{
    if (bytes.empty()) return "-";
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

bool FromHex(const std::string& text, std::string* bytes)
{
    bytes->clear();
    if (text == "-") return true;
    if (text.size() % 2 != 0) return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = value(text[i]), low = value(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

std::string FileText(const ProjectStore::Entries& data)
{
    std::string text = std::string(kFileMark) + "\n";
    for (const auto& [name, entry] : data)
        text += "DATA " + std::to_string(entry.version) + " " + std::to_string(entry.platform) +
                " " + Hex(name) + " " + Hex(entry.bytes) + "\n";
    return text;
}

bool ParseFile(const std::string& text, ProjectStore::Entries* data)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kFileMark) return false;
    data->clear();
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string word, name, bytes, rest;
        ProjectStore::Entry entry;
        if (!(fields >> word >> entry.version >> entry.platform >> name >> bytes) ||
            word != "DATA" || (fields >> rest))
            return false;
        std::string decodedName;
        if (!FromHex(name, &decodedName) || !FromHex(bytes, &entry.bytes)) return false;
        (*data)[decodedName] = std::move(entry);
    }
    return true;
}

ProjectStore& Store()
{
    return HostSim::Current()->Project();
}

GSErrCode TableGetEventParentElement(API_Element* element)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Notify().GetEventParentElement(element) : APIERR_GENERAL;
}
GSErrCode TableGetEditTransform(API_EditPars* edit)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Notify().GetEditTransform(edit) : APIERR_GENERAL;
}
GSErrCode TableGetProjectData(API_ProjectData* data, const GS::UniString* name)
{
    return HostSim::Current() != nullptr ? Store().GetData(data, name) : APIERR_GENERAL;
}
GSErrCode TableStoreProjectData(const API_ProjectData* data, const GS::UniString* name)
{
    return HostSim::Current() != nullptr ? Store().StoreData(data, name) : APIERR_GENERAL;
}
GSErrCode TableClearProjectData(const GS::UniString* name)
{
    return HostSim::Current() != nullptr ? Store().ClearData(name) : APIERR_GENERAL;
}
GSErrCode TableConvertOldElemIdToGuid(const API_Guid* databaseGuid, Int32 oldId, API_Guid* guid)
{
    return HostSim::Current() != nullptr ? Store().ConvertOldId(databaseGuid, oldId, guid)
                                         : APIERR_GENERAL;
}
GSErrCode TableDeleteAttributes(Int32 typeID, const Int32* indices, UInt32 count)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Elements().DeleteAttributes(typeID, indices, count)
                           : APIERR_GENERAL;
}

GSErrCode TableEditElements(const API_Neig* neigs, UInt32 count, const API_EditPars* edit,
                            bool withDelete)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Notify().EditElements(neigs, count, edit, withDelete)
                           : APIERR_GENERAL;
}

}  // namespace

const HostProjectTable& ProjectStore::Table()
{
    static const HostProjectTable table = {TableGetEventParentElement, TableGetEditTransform,
                                           TableGetProjectData,        TableStoreProjectData,
                                           TableClearProjectData,      TableConvertOldElemIdToGuid,
                                           TableDeleteAttributes,      TableEditElements};
    return table;
}

GSErrCode ProjectStore::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

GSErrCode ProjectStore::GetData(API_ProjectData* data, const GS::UniString* name)
{
    if (GSErrCode err = host.Failures().Check("HostGetProjectData"))
        return Log("HostGetProjectData", err);
    if (data == nullptr || name == nullptr) return Log("HostGetProjectData", APIERR_BADPARS);
    const std::string line = "HostGetProjectData \"" + name->ToUtf8() + "\"";
    auto found = entries.find(name->ToUtf8());
    if (found == entries.end()) return Log(line, APIERR_NOPROJECTDATA);
    GSHandle handle = host.Mem().AllocateHandle(GSSize(found->second.bytes.size()), 0);
    if (handle == nullptr) return Log(line, APIERR_MEMFULL);
    if (!found->second.bytes.empty())
        std::memcpy(*handle, found->second.bytes.data(), found->second.bytes.size());
    data->dataVersion = found->second.version;
    data->platformSign = found->second.platform;
    data->dataHdl = handle;
    return Log(line, NoError);
}

GSErrCode ProjectStore::StoreData(const API_ProjectData* data, const GS::UniString* name)
{
    if (GSErrCode err = host.Failures().Check("HostStoreProjectData"))
        return Log("HostStoreProjectData", err);
    if (data == nullptr || name == nullptr) return Log("HostStoreProjectData", APIERR_BADPARS);
    const std::string line = "HostStoreProjectData \"" + name->ToUtf8() + "\"";
    Entry entry;
    entry.version = data->dataVersion;
    entry.platform = data->platformSign;
    if (data->dataHdl != nullptr)
        entry.bytes.assign(*data->dataHdl, size_t(host.Mem().HandleSize(data->dataHdl)));
    entries[name->ToUtf8()] = std::move(entry);
    return Log(line, NoError);
}

GSErrCode ProjectStore::ClearData(const GS::UniString* name)
{
    if (GSErrCode err = host.Failures().Check("HostClearProjectData"))
        return Log("HostClearProjectData", err);
    if (name == nullptr) return Log("HostClearProjectData", APIERR_BADPARS);
    const std::string line = "HostClearProjectData \"" + name->ToUtf8() + "\"";
    return Log(line, entries.erase(name->ToUtf8()) != 0 ? NoError : APIERR_NOPROJECTDATA);
}

GSErrCode ProjectStore::ConvertOldId(const API_Guid* databaseGuid, Int32 oldId, API_Guid* guid)
{
    if (GSErrCode err = host.Failures().Check("HostConvertOldElemIdToGuid"))
        return Log("HostConvertOldElemIdToGuid", err);
    const std::string line = "HostConvertOldElemIdToGuid " + std::to_string(oldId);
    if (databaseGuid == nullptr || guid == nullptr) return Log(line, APIERR_BADPARS);
    auto found = oldIds.find(oldId);
    if (found == oldIds.end()) return Log(line, APIERR_BADID);
    *guid = found->second;
    return Log(line, NoError);
}

void ProjectStore::NewProject()
{
    host.Log().Add("User makes a new project");
    if (projectOpen) host.Notify().SendProjectEvent(APINotify_Close);
    entries.clear();
    projectOpen = true;
    host.Notify().SendProjectEvent(APINotify_New);
}

GSErrCode ProjectStore::SaveProject(const GS::UniString& path)
{
    host.Log().Add("User saves the project as " + path.ToUtf8());
    if (!projectOpen) return Log("Save", APIERR_GENERAL);
    host.Notify().SendProjectEvent(APINotify_PreSave);
    if (!host.Files().PutFile(path, FileText(entries))) return Log("Save", IOERR_BAD_LOCATION);
    host.Notify().SendProjectEvent(APINotify_Save);
    return NoError;
}

GSErrCode ProjectStore::OpenProject(const GS::UniString& path)
{
    host.Log().Add("User opens " + path.ToUtf8());
    std::string text;
    if (!host.Files().FileBytes(path, &text)) {
        Int32 type = IO::Folder::Missing;
        const GSErrCode err = host.Files().GetItemType(path, &type);
        return Log("Open", err != NoError || type == IO::Folder::Missing ? IOERR_NOT_FOUND
                                                                         : IOERR_ACCESS_DENIED);
    }
    Entries opened;
    if (!ParseFile(text, &opened)) return Log("Open", IOERR_ACCESS_DENIED);
    if (projectOpen) host.Notify().SendProjectEvent(APINotify_Close);
    entries = std::move(opened);
    projectOpen = true;
    host.Notify().SendProjectEvent(APINotify_Open);
    return NoError;
}

void ProjectStore::CloseProject()
{
    host.Log().Add("User closes the project");
    if (projectOpen) host.Notify().SendProjectEvent(APINotify_Close);
    entries.clear();
    projectOpen = false;
}

bool ProjectStore::WriteProjectFile(const GS::UniString& path, const Entries& data)
{
    return host.Files().PutFile(path, FileText(data));
}

}  // namespace sim
