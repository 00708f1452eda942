// The simulated host's project as a document: the add-on's data stored in it
// (entries by name), the numbers that elements of older projects had, and
// the life of the project (new, save, open, close) with the project events a
// host sends around each step. A project file (ProjectFile.h) keeps the whole
// project; a new or closed project is empty: no elements, the base layer and
// one story, no views, no data, an empty embedded library, the attributes
// of a new project, the loaded libraries kept.
#pragma once

#include <map>
#include <string>

#include "APIProject.h"

namespace sim {

class HostSim;
struct ProjectContents;

class ProjectStore {
public:
    struct Entry {
        Int32 version = 0;
        Int32 platform = 0;
        std::string bytes;
    };
    using Entries = std::map<std::string, Entry>;  // by UTF-8 name

    explicit ProjectStore(HostSim& host) : host(host) {}

    // The sub-table whose functions reach the current host.
    static const HostProjectTable& Table();

    // Services behind the table; each first asks the failure injector under
    // its operation's name ("HostStoreProjectData" ...).
    GSErrCode GetData(API_ProjectData* data, const GS::UniString* name);
    GSErrCode StoreData(const API_ProjectData* data, const GS::UniString* name);
    GSErrCode ClearData(const GS::UniString* name);
    GSErrCode ConvertOldId(const API_Guid* databaseGuid, Int32 oldId, API_Guid* guid);

    // What the user does: new (1) and open (4), each after the close (32) of
    // the project that was open; pre-save (8), the file written, save (16);
    // close (32). The host starts with a new project open. Open and save
    // answer the file's error; on a failed open the project stays as it was
    // and LastFault says why.
    void NewProject();
    GSErrCode SaveProject(const GS::UniString& path);
    GSErrCode OpenProject(const GS::UniString& path);
    void CloseProject();

    // What tests and the host program set up and look at.
    const Entries& Data() const { return entries; }
    void SetData(Entries data) { entries = std::move(data); }
    // Elements an older project numbered, by their numbers.
    void SetOldId(Int32 oldId, const API_Guid& guid) { oldIds[oldId] = guid; }
    // A project file as an earlier session saved it: an empty project with
    // the data and the libraries loaded now.
    bool WriteProjectFile(const GS::UniString& path, const Entries& data);
    const std::string& LastFault() const { return lastFault; }
    // Empties the project, the embedded library's parts too, and tells the
    // add-on nothing: what a harness does between two runs of one command.
    void Clear();

private:
    GSErrCode Log(const std::string& line, GSErrCode code);
    GSErrCode Refuse(const std::string& action, const std::string& fault, GSErrCode code);
    // The whole project, and the project made of contents.
    ProjectContents Contents();
    void Adopt(ProjectContents contents);

    HostSim& host;
    Entries entries;
    bool projectOpen = true;
    std::map<Int32, API_Guid> oldIds;
    std::string lastFault;
};

}  // namespace sim
