/*
 * Keeps the simulated project's named data and takes the project through new, save, open and
 * close. The free functions look up the current host at each call and hand the work to its
 * services, so one static table serves whichever host is current. The rest of a project lives in
 * those services: Contents gathers it into one value, Adopt gives such a value back to them, and
 * saving or opening converts that value to or from file bytes. Results are journalled through Log,
 * and the reason for a refusal also stays in lastFault until the next save or open.
 */
#include "SimProjectData.h"

#include <cstring>
#include <set>
#include <vector>

#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostSim.h"
#include "IOFiles.h"
#include "Model3D.h"
#include "ProjectFile.h"
#include "SimAttributes.h"
#include "SimLibraries.h"
#include "SimNotify.h"
#include "SimParams.h"
#include "SimSections.h"
#include "SimText.h"

namespace sim {

namespace {

// Dereferences the current host unchecked, so callers here test HostSim::Current() for null before
// they use it.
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
// The element database carries out the deletion, not the attribute service that Attrs() returns.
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

// The initialisers go by position and must follow the member order of HostProjectTable. The table
// is built on the first call and lives until the program ends, so the reference can be kept.
const HostProjectTable& ProjectStore::Table()
{
    static const HostProjectTable table = {TableGetEventParentElement, TableGetEditTransform,
                                           TableGetProjectData,        TableStoreProjectData,
                                           TableClearProjectData,      TableConvertOldElemIdToGuid,
                                           TableDeleteAttributes,      TableEditElements};
    return table;
}

// Hands back the code it was given, so a caller can journal its outcome and return it in one
// statement.
GSErrCode ProjectStore::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

// Looks for an injected failure before the parameters are examined. *data is written after the
// last step that can fail, so an error leaves it as the caller had it.
GSErrCode ProjectStore::GetData(API_ProjectData* data, const GS::UniString* name)
{
    if (GSErrCode err = host.Failures().Check("HostGetProjectData"))
        return Log("HostGetProjectData", err);
    if (data == nullptr || name == nullptr) return Log("HostGetProjectData", APIERR_BADPARS);
    const std::string line = "HostGetProjectData \"" + name->ToUtf8() + "\"";
    auto found = entries.find(name->ToUtf8());
    if (found == entries.end()) return Log(line, APIERR_NOPROJECTDATA);
    // The caller gets a copy in a handle of its own. An entry without bytes still asks for a
    // handle, of size 0, and skips the copy.
    GSHandle handle = host.Mem().AllocateHandle(GSSize(found->second.bytes.size()), 0);
    if (handle == nullptr) return Log(line, APIERR_MEMFULL);
    if (!found->second.bytes.empty())
        std::memcpy(*handle, found->second.bytes.data(), found->second.bytes.size());
    data->dataVersion = found->second.version;
    data->platformSign = found->second.platform;
    data->dataHdl = handle;
    return Log(line, NoError);
}

// Copies the caller's bytes, so later changes to the handle do not reach the project. Storing
// under a name already present replaces the whole entry, and a null dataHdl stores the version and
// platform with no bytes.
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
    // erase returns how many entries it removed, 0 or 1 here, so an unknown name becomes
    // APIERR_NOPROJECTDATA.
    return Log(line, entries.erase(name->ToUtf8()) != 0 ? NoError : APIERR_NOPROJECTDATA);
}

// databaseGuid has to be given but its value is not looked at: the numbers set by SetOldId form
// one table for the whole project.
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

// Journals two lines, the reason and then the result: "Save refused: no project is open", followed
// by "Save: " and the code's text.
GSErrCode ProjectStore::Refuse(const std::string& action, const std::string& fault, GSErrCode code)
{
    lastFault = fault;
    host.Log().Add(action + " refused: " + fault);
    return Log(action, code);
}

namespace {

// The files of the library folder (a host path), by name; false when the
// folder or a file cannot be read.
bool ReadFolderFiles(HostSim& host, const std::string& folder,
                     std::map<std::string, std::string>* files)
{
    std::vector<std::string> names;
    if (!host.Files().FileNames(GS::UniString(folder.c_str()), &names)) return false;
    for (const std::string& name : names) {
        std::string bytes;
        const std::string path = folder + "\\" + name;
        // The map is filled as the files are read, so after a false return it may hold part of the
        // folder.
        if (!host.Files().FileBytes(GS::UniString(path.c_str()), &bytes)) return false;
        (*files)[name] = std::move(bytes);
    }
    return true;
}

// Empties the library folder of its files and puts these in; false when a
// file cannot be written.
bool ReplaceFolderFiles(HostSim& host, const std::string& folder,
                        const std::map<std::string, std::string>& files)
{
    const GS::UniString place(folder.c_str());
    std::vector<std::string> old;
    if (!host.Files().MakeFolders(place)) return false;
    host.Files().FileNames(place, &old);
    // The old files go first; otherwise those whose names are not in the new set would stay
    // behind.
    for (const std::string& name : old)
        host.Files().RemoveFile(GS::UniString((folder + "\\" + name).c_str()));
    bool written = true;
    for (const auto& [name, bytes] : files) {
        const std::string path = folder + "\\" + name;
        // PutFile stands left of && so that the remaining files are still tried after one has
        // failed.
        written = host.Files().PutFile(GS::UniString(path.c_str()), bytes) && written;
    }
    return written;
}

}  // namespace

// Leaves embeddedFiles empty: SaveProject fills them in itself, because reading them can fail.
ProjectContents ProjectStore::Contents()
{
    ProjectContents contents;
    contents.data = entries;
    contents.elements = host.Elements().Saved();
    contents.links = host.Models().Links();
    contents.libraries = host.Libs().Saved();
    contents.partParams = host.Params().AllPartParams();
    contents.sections = host.Sections().Saved();
    contents.attributes = host.Attrs().Saved();
    return contents;
}

void ProjectStore::Adopt(ProjectContents contents)
{
    // The embedded library lives in the host's own folder, whatever folder
    // the file names, so that no file can have the host write or empty
    // another folder; a host without one leaves the files out.
    const std::string embedded = host.Libs().EmbeddedFolder();
    Libraries::Setup& setup = contents.libraries;
    if (embedded.empty()) {
        if (!contents.embeddedFiles.empty())
            host.Log().Add("Open: the embedded library's " +
                           std::to_string(contents.embeddedFiles.size()) +
                           " files are left out: the host has no embedded library");
        contents.embeddedFiles.clear();
        setup.embeddedIndex = -1;
    } else if (setup.embeddedIndex < 0) {
        // Taken before the push_back, so it is the position of the appended folder: with two
        // libraries loaded the index is 2.
        setup.embeddedIndex = Int32(setup.loaded.size());
        setup.loaded.push_back(embedded);
    } else if (std::string& named = setup.loaded[size_t(setup.embeddedIndex)]; named != embedded) {
        std::map<std::string, Int32> renamed;
        // The trailing backslash keeps a sibling folder from matching. If named is C:\Old, the key
        // C:\Old\a.gsm moves to the host's folder, while C:\Older\a.gsm stays as it is.
        const std::string from = named + "\\";
        for (auto& [key, index] : setup.partIndexes)
            renamed[key.rfind(from, 0) == 0 ? embedded + "\\" + key.substr(from.size()) : key] =
                index;
        // Two keys may become one after renaming. The new map is then smaller and would lose an
        // index, so the old keys are kept.
        if (renamed.size() == setup.partIndexes.size()) setup.partIndexes = std::move(renamed);
        named = embedded;
    }
    // From here the old project is replaced service by service with no way back, so whatever can
    // be refused must have been refused before Adopt is called.
    entries = std::move(contents.data);
    host.Elements().Restore(std::move(contents.elements));
    host.Models().RestoreLinks(std::move(contents.links));
    host.Libs().Restore(std::move(contents.libraries));
    host.Params().RestorePartParams(std::move(contents.partParams));
    host.Sections().Restore(contents.sections);
    host.Attrs().Restore(std::move(contents.attributes));
    if (!embedded.empty() && !ReplaceFolderFiles(host, embedded, contents.embeddedFiles))
        host.Log().Add("Open: a file of the embedded library cannot be written");
}

// The files are read before they are removed, since their names tell which part parameters and
// sections have to be forgotten. Numbers set by SetOldId are not touched.
void ProjectStore::Clear()
{
    // The parts of the embedded library go with its files.
    const std::string embedded = host.Libs().EmbeddedFolder();
    std::map<std::string, std::string> files;
    if (!embedded.empty() && ReadFolderFiles(host, embedded, &files)) {
        std::set<Int32> indexes;
        for (const auto& [name, bytes] : files) {
            const size_t dot = name.rfind('.');
            // Only the last dot counts: Door.v2.gsm is a part named Door.v2, and a name without a
            // dot is no part.
            if (dot == std::string::npos || !EqualNoCase(name.substr(dot + 1), "gsm")) continue;
            indexes.insert(host.Libs().PartFileIndex(embedded + "\\" + name));
            host.Params().ForgetPartParams(name.substr(0, dot));
        }
        host.Sections().Forget(indexes);
        ReplaceFolderFiles(host, embedded, {});
    }
    entries.clear();
    host.Elements().Restore({});
    host.Models().RestoreLinks({});
    host.Attrs().Restore(Attributes::Defaults());
}

// The close event goes out while the old project's data is still there, and the new event once the
// empty project is in place, so add-on handlers that read data see the matching state.
void ProjectStore::NewProject()
{
    host.Log().Add("User makes a new project");
    if (projectOpen) host.Notify().SendProjectEvent(APINotify_Close);
    Clear();
    projectOpen = true;
    host.Notify().SendProjectEvent(APINotify_New);
}

GSErrCode ProjectStore::SaveProject(const GS::UniString& path)
{
    host.Log().Add("User saves the project as " + path.ToUtf8());
    lastFault.clear();
    if (!projectOpen) return Refuse("Save", "no project is open", APIERR_GENERAL);
    // The host writes into a folder that exists; it makes none. A drive
    // always exists.
    const std::string file = path.ToUtf8();
    const size_t slash = file.rfind('\\');
    // In C:\a the last backslash is at 2 and the folder is the drive itself, so nothing is looked
    // up; in C:\p\a it is at 4 and C:\p is checked.
    if (slash != std::string::npos && slash > 2) {
        const std::string folder = file.substr(0, slash);
        Int32 type = IO::Folder::Missing;
        if (host.Files().ItemAt(GS::UniString(folder.c_str()), &type) == NoError &&
            type != IO::Folder::FolderItem)
            return Refuse("Save",
                          "its folder " + folder +
                              (type == IO::Folder::Missing ? " does not exist" : " is no folder"),
                          IOERR_NOT_FOUND);
    }
    // Sent before Contents is called, so that data the add-on stores while handling it still
    // reaches the file.
    host.Notify().SendProjectEvent(APINotify_PreSave);
    ProjectContents contents = Contents();
    const std::string embedded = host.Libs().EmbeddedFolder();
    if (!embedded.empty() && !ReadFolderFiles(host, embedded, &contents.embeddedFiles))
        return Refuse("Save", "the embedded library cannot be read", IOERR_ACCESS_DENIED);
    if (!host.Files().PutFile(path, ProjectFileBytes(contents)))
        return Refuse("Save", "the file cannot be written", IOERR_BAD_LOCATION);
    // Sent only once the file is written: a refusal after the pre-save event ends without a save
    // event.
    host.Notify().SendProjectEvent(APINotify_Save);
    return NoError;
}

// Reads and parses the file into a local value before anything of the open project is touched,
// which is why a failure leaves that project intact.
GSErrCode ProjectStore::OpenProject(const GS::UniString& path)
{
    host.Log().Add("User opens " + path.ToUtf8());
    lastFault.clear();
    std::string bytes;
    if (!host.Files().FileBytes(path, &bytes)) {
        // The bytes could not be read; the item type now tells a path with nothing there from
        // something that exists but cannot be read as a file.
        Int32 type = IO::Folder::Missing;
        const GSErrCode err = host.Files().GetItemType(path, &type);
        return Log("Open", err != NoError || type == IO::Folder::Missing ? IOERR_NOT_FOUND
                                                                         : IOERR_ACCESS_DENIED);
    }
    ProjectContents opened;
    std::string fault;
    if (!ReadProjectFile(bytes, &opened, &fault)) return Refuse("Open", fault, IOERR_ACCESS_DENIED);
    // Goes out before Adopt, while the old project's data can still be read.
    if (projectOpen) host.Notify().SendProjectEvent(APINotify_Close);
    Adopt(std::move(opened));
    projectOpen = true;
    host.Notify().SendProjectEvent(APINotify_Open);
    return NoError;
}

// Clears the project even when none is open, but sends the event only for an open one, so closing
// twice in a row sends a single close.
void ProjectStore::CloseProject()
{
    host.Log().Add("User closes the project");
    if (projectOpen) host.Notify().SendProjectEvent(APINotify_Close);
    Clear();
    projectOpen = false;
}

// Takes the present contents and blanks the elements and links, so the part parameters, sections
// and attributes written are those of the open project. Embedded library files are not included,
// and no event is sent.
bool ProjectStore::WriteProjectFile(const GS::UniString& path, const Entries& data)
{
    ProjectContents contents = Contents();
    contents.data = data;
    contents.elements = {};
    contents.links.clear();
    return host.Files().PutFile(path, ProjectFileBytes(contents));
}

}  // namespace sim
