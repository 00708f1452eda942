/*
 * Keeps the list of loaded library folders and a table that gives each library part found a
 * lasting number, and answers the host calls that search, count and change them. A search turns a
 * name or identifier into a part file, a built-in picture or a part known only by name, and makes
 * a string key from it; IndexOf turns that key into a number and RefOf turns the key back into a
 * description of the part. The numbers run from 1 to the size of the table without gaps, which
 * Check, ForgetLastIndexed and the choice of the next number all rely on. The embedded library is
 * a position in the folder list, so code that replaces the list or the position must tell the file
 * system again through KeepEmbeddedInMemory. Service calls pass their result through Log, which
 * writes it down and hands it back.
 */
#include "SimLibraries.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "APIParams.h"
#include "FileSystem.h"
#include "HostSim.h"
#include "LibPartFiles.h"
#include "SimText.h"

namespace sim {

namespace {

// Part keys are made as folder + "\" + file, so a folder kept with its own backslash would give
// the same file a second key and thus a second index. One backslash at most is removed.
std::string WithoutTrailingBackslash(std::string path)
{
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// The path of a location as the host keeps it; empty when it has none.
std::string PathOf(const IO::Location& location)
{
    return WithoutTrailingBackslash(location.HostPath().ToUtf8());
}

// "C:\Lib\Doors" gives "Doors"; a path without a backslash is returned whole.
std::string LastName(const std::string& path)
{
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Index keys of the parts that have no file in a library folder.
const char kBuiltInKey[] = "builtin ";
// The prefixes share one map with plain file paths and tell RefOf which kind of part a key stands
// for. A part first met as missing and later found in a folder has two keys, "missing Chair" and
// the file's path, and so two indexes.
const char kMissingKey[] = "missing ";

// A built-in file offered as a picture part: its stem, or empty.
std::string PictureStem(const ResFile& file)
{
    const std::string name = file.name != nullptr ? file.name : "";
    // The last dot counts: "oak.dark.png" gives "oak.dark". A name such as ".png" has no stem and
    // is not offered, nor is a file with another extension.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    const std::string extension = name.substr(dot + 1);
    for (const char* picture : {"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff"})
        if (EqualNoCase(extension, picture)) return name.substr(0, dot);
    return {};
}

}  // namespace

// The embedded index is left alone, so it may be set before or after the folders: while it lies
// outside the list EmbeddedFolder is empty, and it takes effect once the list is long enough.
void Libraries::SetLoaded(std::vector<std::string> folders)
{
    loaded.clear();
    for (std::string& folder : folders) loaded.push_back(WithoutTrailingBackslash(folder));
    KeepEmbeddedInMemory();
}

void Libraries::SetEmbeddedIndex(Int32 index)
{
    embeddedIndex = index;
    KeepEmbeddedInMemory();
}

void Libraries::KeepEmbeddedInMemory()
{
    host.Files().KeepInMemory(GS::UniString(EmbeddedFolder().c_str()));
}

// The values follow the field order of Setup, so a field added or moved there must be matched
// here. The built-in module is not part of a setup.
Libraries::Setup Libraries::Saved() const
{
    return {loaded, embeddedIndex, missingNames, partIndexes, uniqueIds};
}

// Takes the setup as it is; Check is what tests one from outside. The registered built-in module
// stays as it was, and built-in keys among the restored indexes can be resolved only while a
// module holding those files is registered.
void Libraries::Restore(Setup setup)
{
    loaded = std::move(setup.loaded);
    embeddedIndex = setup.embeddedIndex;
    missingNames = std::move(setup.missing);
    partIndexes = std::move(setup.partIndexes);
    uniqueIds = std::move(setup.uniqueIds);
    KeepEmbeddedInMemory();
}

bool Libraries::Check(const Setup& setup, std::string* fault)
{
    // With no folders loaded, only -1 passes.
    if (setup.embeddedIndex < -1 || setup.embeddedIndex >= Int32(setup.loaded.size())) {
        *fault = "the embedded library is none of the loaded ones";
        return false;
    }
    // New parts take the next index after the count, so the indexes must be
    // exactly 1 to n.
    std::vector<bool> seen(setup.partIndexes.size() + 1);
    // With n entries, each within 1 to n and none repeated, every number is used once. Two parts
    // numbered 1 and 3 fail because 3 is above 2; two parts both numbered 1 fail on the second.
    for (const auto& [key, index] : setup.partIndexes) {
        if (index < 1 || size_t(index) > setup.partIndexes.size() || seen[size_t(index)]) {
            *fault =
                "the library part indexes are not 1 to " + std::to_string(setup.partIndexes.size());
            return false;
        }
        seen[size_t(index)] = true;
    }
    return true;
}

std::string Libraries::EmbeddedFolder() const
{
    return embeddedIndex >= 0 && size_t(embeddedIndex) < loaded.size()
               ? loaded[size_t(embeddedIndex)]
               : std::string();
}

// Returns the code it was given, so that a caller can log and leave in one statement.
GSErrCode Libraries::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

Int32 Libraries::IndexOf(const std::string& key)
{
    auto found = partIndexes.find(key);
    if (found != partIndexes.end()) return found->second;
    // The size is read before the key is inserted: with three parts known, the new one gets 4.
    // This stays free of clashes only because entries are removed from the top end alone, in
    // ForgetLastIndexed.
    const Int32 index = Int32(partIndexes.size()) + 1;
    partIndexes[key] = index;
    return index;
}

Int32 Libraries::KnownPartFileIndex(const std::string& path) const
{
    const auto found = partIndexes.find(path);
    return found != partIndexes.end() ? found->second : 0;
}

// The map is ordered by key, so the entries are sorted by index afterwards; ForgetLastIndexed
// expects that order, and GiveIndexesBack hands out numbers in it.
Libraries::PartEntries Libraries::PartsIndexedAfter(Int32 count) const
{
    PartEntries entries;
    for (const auto& [key, index] : partIndexes)
        if (index > count) entries.emplace_back(key, index);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return entries;
}

bool Libraries::ForgetLastIndexed(const PartEntries& entries)
{
    // With five parts known and two entries, the entries must be numbers 4 and 5, in that order.
    // All are checked before any is erased, so a refusal leaves the table whole.
    const Int32 first = Int32(partIndexes.size() - entries.size()) + 1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto found = partIndexes.find(entries[i].first);
        if (found == partIndexes.end() || found->second != entries[i].second ||
            entries[i].second != first + Int32(i))
            return false;
    }
    for (const auto& entry : entries) partIndexes.erase(entry.first);
    return true;
}

// If A=4 and B=5 were taken back and C has since become 4, A now gets 5 and B gets 6, and the
// result is 4 to 5 and 5 to 6. An old number can also be a new one, so a caller must translate
// each reference once, not apply the pairs one after another.
std::map<Int32, Int32> Libraries::GiveIndexesBack(PartEntries& entries)
{
    std::map<Int32, Int32> moved;
    for (auto& [key, index] : entries) {
        const Int32 now = IndexOf(key);
        if (now != index) moved[index] = now;
        index = now;
    }
    return moved;
}

std::string Libraries::FindPartIn(const std::string& folder, const std::string& name)
{
    std::vector<std::string> files;
    host.Files().FileNames(GS::UniString(folder.c_str()), &files);
    for (const std::string& file : files) {
        // The stem must match exactly, including case, while the extension may be written in any
        // case. Comparing the place of the last dot with the length of the name rules out longer
        // names and files without a dot.
        const size_t dot = file.rfind('.');
        if (dot == name.size() && file.compare(0, dot, name) == 0 &&
            EqualNoCase(file.substr(dot + 1), "gsm"))
            return folder + "\\" + file;
    }
    return {};
}

GSErrCode Libraries::PartCount(Int32* count)
{
    const std::string operation = "HostGetLibPartCount";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (count == nullptr) return Log(operation, APIERR_BADPARS);
    // Counting has a lasting effect: parts not met before are numbered here, in folder order and
    // then in the order the file system lists them. The count is the size of the whole table, so
    // it also includes pictures, missing parts and parts of folders no longer loaded.
    for (const std::string& folder : loaded) {
        std::vector<std::string> files;
        host.Files().FileNames(GS::UniString(folder.c_str()), &files);
        for (const std::string& file : files) {
            const size_t dot = file.rfind('.');
            if (dot != std::string::npos && dot > 0 && EqualNoCase(file.substr(dot + 1), "gsm"))
                IndexOf(folder + "\\" + file);
        }
    }
    *count = Int32(partIndexes.size());
    return Log(operation + " " + std::to_string(*count), NoError);
}

GSErrCode Libraries::SearchLibPart(API_LibPart* libPart)
{
    if (GSErrCode err = host.Failures().Check("HostSearchLibPart"))
        return Log("HostSearchLibPart", err);
    if (libPart == nullptr) return Log("HostSearchLibPart", APIERR_BADPARS);
    const GSUniChar* units = libPart->name;
    // A length of 256 means the name has no terminator within its field, and it is refused below.
    // The identifier is used only when the name is empty; a name that is given wins.
    const size_t length = std::find(units, units + 256, GSUniChar(0)) - units;
    std::string name;
    if (length == 0 && libPart->ownId[0] != 0) {
        // By unique identifier: the part that carries it, searched by its name.
        const std::string ownId(libPart->ownId, strnlen(libPart->ownId, sizeof libPart->ownId));
        auto same = [&](const auto& entry) { return entry.second.first == ownId; };
        // The map is walked in name order, so if several names carry the same identifier the first
        // of them is taken.
        auto found = std::find_if(uniqueIds.begin(), uniqueIds.end(), same);
        if (found == uniqueIds.end()) return Log("HostSearchLibPart " + ownId, APIERR_NOLIBPART);
        name = found->first;
        const std::u16string units16 = GS::UniString(name.c_str()).Units();
        std::copy_n(units16.begin(), std::min<size_t>(units16.size(), 255), libPart->name);
    } else {
        if (length == 0 || length == 256) return Log("HostSearchLibPart", APIERR_BADPARS);
        name = GS::UniString(units, length).ToUtf8();
    }
    // Done before the lookup, so identifiers set for the name are also filled in for pictures,
    // missing parts and a search that finds nothing. Without set identifiers the record's own stay
    // as they are.
    FillUniqueIds(name, libPart);
    const std::string line =
        "HostSearchLibPart " + name + " type " + std::to_string(libPart->typeId);

    // Clears the results first, so that a failed search does not leave the caller's earlier values
    // in them.
    libPart->index = -1;
    libPart->location = nullptr;
    libPart->missingDefinition = false;
    // Type 0 accepts either kind. The folders are tried in project order and the first one holding
    // the part wins, so an earlier library hides a part of the same name in a later one.
    std::string file;
    if (libPart->typeId == 0 || libPart->typeId == APILib_ObjectID)
        for (const std::string& folder : loaded)
            if (!(file = FindPartIn(folder, name)).empty()) break;

    // Pictures come after part files: with type 0, an object part hides a picture of the same
    // name, while a request for a picture skips the folders altogether.
    if (file.empty() && builtInModule != nullptr &&
        (libPart->typeId == 0 || libPart->typeId == APILib_PictureID)) {
        for (UInt32 i = 0; i < builtInModule->fileCount; ++i) {
            const ResFile& picture = builtInModule->files[i];
            if (PictureStem(picture) != name) continue;
            libPart->typeId = APILib_PictureID;
            // The key holds the full file name, so "oak.png" and "oak.jpg" keep separate indexes
            // although a search by stem reaches only the first in the module's table.
            libPart->index = IndexOf(kBuiltInKey + std::string(picture.name));
            return Log(line + " built-in index " + std::to_string(libPart->index), NoError);
        }
    }
    if (file.empty()) {
        // A missing part is a successful result: it gets an index and the flag, but no location,
        // and its type stays as the caller asked.
        if (missingNames.count(name) == 0) return Log(line, APIERR_NOLIBPART);
        libPart->index = IndexOf(kMissingKey + name);
        libPart->missingDefinition = true;
        return Log(line + " missing", NoError);
    }
    // The location is constructed in place because the allocator gives raw memory. Nothing here
    // releases it; the pointer goes out in the record.
    void* block = host.Mem().Allocate(sizeof(IO::Location));
    if (block == nullptr) return Log(line, APIERR_MEMFULL);
    libPart->location = ::new (block) IO::Location(GS::UniString(file.c_str()));
    libPart->typeId = APILib_ObjectID;
    libPart->index = IndexOf(file);
    FillUniqueIds(name, file, libPart);
    return Log(line + " index " + std::to_string(libPart->index), NoError);
}

// The number is only logged. A later registration replaces the module, and PartRef::file points
// into the module's own table, so the module must outlive those references.
GSErrCode Libraries::RegisterBuiltInLibrary(GSResModule module, Int32 which)
{
    const std::string line = "HostRegisterBuiltInLibrary " + std::to_string(which);
    if (GSErrCode err = host.Failures().Check("HostRegisterBuiltInLibrary")) return Log(line, err);
    if (module == nullptr) return Log(line, APIERR_BADPARS);
    builtInRegistered = true;
    builtInModule = module;
    return Log(line, NoError);
}

// Indexes are unique, so the first match decides. The answer is still false when the key is a
// built-in picture that the current module does not hold.
bool Libraries::PartOfIndex(Int32 index, PartRef* part) const
{
    for (const auto& [key, known] : partIndexes)
        if (known == index) return RefOf(key, part);
    return false;
}

Int32 Libraries::IndexOfPartNamed(const std::string& name) const
{
    Int32 least = 0;
    PartRef part;
    // The walk is in key order, not index order, so the least index has to be tracked: for an
    // object "Door" at 5 and a picture "Door" at 2 the answer is 2. The cheap index tests come
    // first and spare the RefOf call where it could not improve the result.
    for (const auto& [key, index] : partIndexes)
        if (index >= 1 && (least == 0 || index < least) && RefOf(key, &part) && !part.missing &&
            part.name == name)
            least = index;
    return least;
}

bool Libraries::RefOf(const std::string& key, PartRef* part) const
{
    *part = PartRef{};
    if (key.rfind(kMissingKey, 0) == 0) {
        // The array size includes the terminating zero, hence the minus one: "missing Chair" gives
        // "Chair".
        part->name = key.substr(sizeof kMissingKey - 1);
        part->missing = true;
        return true;
    }
    if (key.rfind(kBuiltInKey, 0) == 0) {
        const std::string fileName = key.substr(sizeof kBuiltInKey - 1);
        for (UInt32 i = 0; builtInModule != nullptr && i < builtInModule->fileCount; ++i)
            if (fileName == builtInModule->files[i].name) part->file = &builtInModule->files[i];
        if (part->file == nullptr) return false;
        part->typeId = APILib_PictureID;
        part->name = PictureStem(*part->file);
        return true;
    }
    // Any other key is taken as a file path without looking at the disk, so an index goes on
    // naming its part after the folder is unloaded or the file is gone.
    const std::string file = LastName(key);
    part->typeId = APILib_ObjectID;
    part->path = key;
    part->name = file.substr(0, file.rfind('.'));
    return true;
}

void Libraries::SetUniqueIds(const std::string& name, std::string ownId, std::string parentId)
{
    uniqueIds[name] = {std::move(ownId), std::move(parentId)};
}

std::optional<std::pair<std::string, std::string>> Libraries::UniqueIdsOf(
    const std::string& name) const
{
    const auto found = uniqueIds.find(name);
    if (found == uniqueIds.end()) return std::nullopt;
    return found->second;
}

// Takes what UniqueIdsOf returned, so reading before a change and putting back afterwards restores
// the former state, including that of having no identifiers.
void Libraries::PutUniqueIds(const std::string& name,
                             std::optional<std::pair<std::string, std::string>> ids)
{
    if (ids)
        uniqueIds[name] = std::move(*ids);
    else
        uniqueIds.erase(name);
}

void Libraries::FillUniqueIds(const std::string& name, API_LibPart* libPart) const
{
    auto found = uniqueIds.find(name);
    if (found == uniqueIds.end()) return;
    // The field is zeroed and at most its size less one is copied, so the text is always
    // terminated and a longer identifier is cut.
    auto copy = [](const std::string& id, char* text, size_t size) {
        std::memset(text, 0, size);
        std::memcpy(text, id.data(), std::min(id.size(), size - 1));
    };
    copy(found->second.first, libPart->ownId, sizeof libPart->ownId);
    copy(found->second.second, libPart->parentId, sizeof libPart->parentId);
}

void Libraries::FillUniqueIds(const std::string& name, const std::string& path,
                              API_LibPart* libPart)
{
    // Identifiers set by SetUniqueIds take precedence over those in the file, which is then not
    // read.
    if (uniqueIds.count(name) != 0 || path.empty()) {
        FillUniqueIds(name, libPart);
        return;
    }
    LibPartFile file;
    std::string error;
    // An unreadable part file is not an error for the caller: the record's identifiers are left
    // unchanged.
    if (!LoadLibPartFile(host.Files(), path, &file, &error)) return;
    std::memset(libPart->ownId, 0, sizeof libPart->ownId);
    std::memset(libPart->parentId, 0, sizeof libPart->parentId);
    std::memcpy(libPart->ownId, file.ownId.data(),
                std::min(file.ownId.size(), sizeof libPart->ownId - 1));
    std::memcpy(libPart->parentId, file.parentId.data(),
                std::min(file.parentId.size(), sizeof libPart->parentId - 1));
}

// The return value says only whether the code was one handled here; the verdict, an injected
// failure included, goes into the result.
bool Libraries::Utility(UInt32 code, void* par1, void* par2, GSErrCode* result)
{
    if (code != APIAny_CompareLibPartUnIdsID) return false;
    const std::string operation = "HostUtility COMP";
    if (GSErrCode err = host.Failures().Check(operation)) {
        *result = Log(operation, err);
        return true;
    }
    const char* first = static_cast<const char*>(par1);
    const char* second = static_cast<const char*>(par2);
    if (first == nullptr || second == nullptr) {
        *result = Log(operation, APIERR_BADPARS);
        return true;
    }
    // "{main}-{revision}": the main GUID names the part, whatever its revision.
    const std::string a(first, strnlen(first, 264));
    const std::string b(second, strnlen(second, 264));
    const std::string line = operation + " " + a + " " + b;
    // For "{A}-{1}" and "{A}-{2}" the brace is at 2, the first three characters agree, and the
    // answer is APIERR_SAMEMAINID. The second text must reach past that position to be compared,
    // and a first text without a brace can match only as a whole. Case is ignored throughout.
    const size_t mainEnd = a.find('}');
    if (EqualNoCase(a, b))
        *result = Log(line, NoError);
    else if (mainEnd != std::string::npos && b.size() > mainEnd &&
             EqualNoCase(a.substr(0, mainEnd + 1), b.substr(0, mainEnd + 1)))
        *result = Log(line, APIERR_SAMEMAINID);
    else
        *result = Log(line, APIERR_GENERAL);
    return true;
}

bool Libraries::Environment(UInt32 code, void* par1, void* par2, GSErrCode* result)
{
    if (code == APIEnv_GetLibrariesID)
        *result =
            GetLibraries(static_cast<GS::Array<API_LibraryInfo>*>(par1), static_cast<Int32*>(par2));
    else if (code == APIEnv_AddLibrariesID)
        *result = AddLibrary(static_cast<const IO::Location*>(par1));
    else if (code == APIEnv_SetLibrariesID)
        *result = SetLibraries(static_cast<const GS::Array<API_LibraryInfo>*>(par1));
    else
        return false;
    return true;
}

GSErrCode Libraries::GetLibraries(GS::Array<API_LibraryInfo>* libraries, Int32* embedded)
{
    const std::string line = "HostEnvironment GLIB";
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    if (libraries == nullptr) return Log(line, APIERR_BADPARS);
    // The caller's array is replaced, not added to, and each library is named after the last part
    // of its folder path. The embedded index is optional.
    libraries->Clear();
    for (const std::string& folder : loaded)
        libraries->Push(
            {IO::Location(GS::UniString(folder.c_str())), GS::UniString(LastName(folder).c_str())});
    if (embedded != nullptr) *embedded = embeddedIndex;
    return Log(line, NoError);
}

GSErrCode Libraries::AddLibrary(const IO::Location* folder)
{
    const std::string request = "HostEnvironment ALIB";
    if (GSErrCode err = host.Failures().Check(request)) return Log(request, err);
    const std::string path = folder != nullptr ? PathOf(*folder) : std::string();
    if (path.empty()) return Log(request, APIERR_BADPARS);
    const std::string line = request + " " + path;
    std::filesystem::path real;
    if (GSErrCode err = host.Files().MapPath(GS::UniString(path.c_str()), &real))
        return Log(line, err);
    // With an error code passed in, a file system failure counts as "not a directory" instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(real, error)) return Log(line, IOERR_NOT_FOUND);
    // A folder is loaded once, however often it is added.
    if (std::none_of(loaded.begin(), loaded.end(),
                     [&](const std::string& known) { return EqualNoCase(known, path); }))
        loaded.push_back(path);
    // Adding a folder already loaded, in whatever case, succeeds and leaves the list as it was.
    return Log(line, NoError);
}

GSErrCode Libraries::SetLibraries(const GS::Array<API_LibraryInfo>* libraries)
{
    const std::string request = "HostEnvironment SLIB";
    if (GSErrCode err = host.Failures().Check(request)) return Log(request, err);
    if (libraries == nullptr) return Log(request, APIERR_BADPARS);
    // The new list is built aside and takes over only when every entry has a path, so a refused
    // request leaves the loaded folders untouched. Unlike AddLibrary, this does not look for the
    // folders on disk.
    std::vector<std::string> folders;
    std::string line = request;
    for (const API_LibraryInfo& library : *libraries) {
        folders.push_back(PathOf(library.location));
        if (folders.back().empty()) return Log(request, APIERR_BADPARS);
        line += (folders.size() == 1 ? " " : " | ") + folders.back();
    }
    loaded = std::move(folders);
    // The embedded index is a position, so a shorter list can leave it past the end: index 2 with
    // two folders becomes -1.
    if (embeddedIndex >= Int32(loaded.size())) embeddedIndex = -1;
    KeepEmbeddedInMemory();
    return Log(line, NoError);
}

}  // namespace sim
