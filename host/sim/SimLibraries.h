// The simulated host's libraries: the project's loaded library folders in
// project order, and the library parts found in them. A library folder is a
// folder of the sandboxed file system; each of its entries named "*.gsm" is
// an object library part named by its stem. Parts get an index the first
// time the host finds them and keep it.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "APIAddon.h"

namespace sim {

class HostSim;

class Libraries {
public:
    explicit Libraries(HostSim& host) : host(host) {}

    // What the project has loaded, as Windows-style paths without a trailing
    // "\"; tests and the host program set it up and look at it.
    void SetLoaded(std::vector<std::string> folders);
    const std::vector<std::string>& Loaded() const { return loaded; }
    // The index, in the loaded list, of the project's embedded library; -1
    // none. The project file holds that library, so the host keeps its files
    // in memory (FileSystem::KeepInMemory).
    void SetEmbeddedIndex(Int32 index);
    // The host knows a part of that name (a placed object uses it) but no
    // loaded library holds it: a search finds it with its definition missing.
    void MarkMissing(const std::string& name) { missingNames.insert(name); }
    bool BuiltInRegistered() const { return builtInRegistered; }
    // The unique identifiers of the part of that name, and of the part it is
    // derived from; a search fills them in, and finds the part by its own.
    void SetUniqueIds(const std::string& name, std::string ownId, std::string parentId);
    // The identifiers set for that name, or none; and put back as such.
    std::optional<std::pair<std::string, std::string>> UniqueIdsOf(const std::string& name) const;
    void PutUniqueIds(const std::string& name,
                      std::optional<std::pair<std::string, std::string>> ids);
    // Fills in the record's identifiers when the part of that name has some.
    void FillUniqueIds(const std::string& name, API_LibPart* libPart) const;
    // The same, else those the part file at path names.
    void FillUniqueIds(const std::string& name, const std::string& path, API_LibPart* libPart);

    // The project's library setup as a project file keeps it: the loaded
    // folders, the embedded library among them, the parts known by name
    // only, the part indexes (1 to n) and the parts' identifiers.
    struct Setup {
        std::vector<std::string> loaded;
        Int32 embeddedIndex = -1;
        std::set<std::string> missing;
        std::map<std::string, Int32> partIndexes;
        std::map<std::string, std::pair<std::string, std::string>> uniqueIds;  // own, parent
    };
    Setup Saved() const;
    void Restore(Setup setup);
    // Whether a setup from outside is one the host could have made; else
    // false with the reason.
    static bool Check(const Setup& setup, std::string* fault);
    // The embedded library's folder, or empty.
    std::string EmbeddedFolder() const;

    // What a part index names: a part file of a library folder, a picture
    // of the module's built-in library, or a part known only by name.
    struct PartRef {
        Int32 typeId = 0;
        std::string name;               // without extension
        std::string path;               // a library folder's part file
        const ResFile* file = nullptr;  // a built-in picture
        bool missing = false;
    };
    bool PartOfIndex(Int32 index, PartRef* part) const;
    // The least index PartOfIndex tells a part of that name, not missing,
    // for; 0 for none.
    Int32 IndexOfPartNamed(const std::string& name) const;
    // The index of the part file at that path (a library folder's
    // "<name>.gsm"), given now when it has none yet.
    Int32 PartFileIndex(const std::string& path) { return IndexOf(path); }
    // The same, 0 when it has none, giving none.
    Int32 KnownPartFileIndex(const std::string& path) const;

    // The part indexes an undo step takes back and gives back: the parts
    // indexed after the first count ones, in index order.
    using PartEntries = std::vector<std::pair<std::string, Int32>>;
    Int32 PartIndexCount() const { return Int32(partIndexes.size()); }
    PartEntries PartsIndexedAfter(Int32 count) const;
    // Takes the entries back when they hold the highest indexes, so that
    // the rest keep 1 to n; false, changing nothing, otherwise.
    bool ForgetLastIndexed(const PartEntries& entries);
    // Gives the entries their indexes back. A part given another index since
    // keeps it, and one whose index another part took gets the next free
    // one: the entries then hold the indexes now, and the old indexes that
    // changed map to their new ones.
    std::map<Int32, Int32> GiveIndexesBack(PartEntries& entries);

    // Services behind the table; each first asks the failure injector under
    // its operation's name ("HostSearchLibPart", "HostEnvironment GLIB" ...).
    GSErrCode SearchLibPart(API_LibPart* libPart);
    // Gives every part file of the loaded folders its index first.
    GSErrCode PartCount(Int32* count);
    GSErrCode RegisterBuiltInLibrary(GSResModule module, Int32 which);
    // Answers the library requests (GLIB, ALIB, SLIB); false for other codes.
    bool Environment(UInt32 code, void* par1, void* par2, GSErrCode* result);
    // Answers the identifier comparison ('COMP'); false for other codes.
    bool Utility(UInt32 code, void* par1, void* par2, GSErrCode* result);

private:
    GSErrCode GetLibraries(GS::Array<API_LibraryInfo>* libraries, Int32* embedded);
    GSErrCode AddLibrary(const IO::Location* folder);
    GSErrCode SetLibraries(const GS::Array<API_LibraryInfo>* libraries);
    // The virtual path of the part's file in the folder, or empty.
    std::string FindPartIn(const std::string& folder, const std::string& name);
    Int32 IndexOf(const std::string& key);
    // What the part of that key is.
    bool RefOf(const std::string& key, PartRef* part) const;
    GSErrCode Log(const std::string& line, GSErrCode code);
    // Keeps the files of the embedded library, as it is now, in memory.
    void KeepEmbeddedInMemory();

    HostSim& host;
    std::vector<std::string> loaded;
    Int32 embeddedIndex = -1;
    std::set<std::string> missingNames;
    std::map<std::string, Int32> partIndexes;
    bool builtInRegistered = false;
    GSResModule builtInModule = nullptr;
    std::map<std::string, std::pair<std::string, std::string>> uniqueIds;  // own, parent
};

}  // namespace sim
