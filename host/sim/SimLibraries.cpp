#include "SimLibraries.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "HostSim.h"

namespace sim {

namespace {

std::string ResultText(GSErrCode code)
{
    if (code == NoError) return "ok";
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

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

std::string LastName(const std::string& path)
{
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void Libraries::SetLoaded(std::vector<std::string> folders)
{
    loaded.clear();
    for (std::string& folder : folders) loaded.push_back(WithoutTrailingBackslash(folder));
}

GSErrCode Libraries::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

Int32 Libraries::IndexOf(const std::string& key)
{
    auto found = partIndexes.find(key);
    if (found != partIndexes.end()) return found->second;
    const Int32 index = Int32(partIndexes.size()) + 1;
    partIndexes[key] = index;
    return index;
}

std::string Libraries::FindPartIn(const std::string& folder, const std::string& name)
{
    std::filesystem::path real;
    if (host.Files().MapPath(GS::UniString(folder.c_str()), &real) != NoError) return {};
    std::error_code error;
    std::vector<std::string> matches;
    for (std::filesystem::directory_iterator it(real, error), end; !error && it != end;
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        const size_t dot = file.rfind('.');
        if (dot == std::string::npos || file.compare(0, dot, name) != 0 || dot != name.size() ||
            !EqualNoCase(file.substr(dot + 1), "gsm") || !it->is_regular_file(error))
            continue;
        matches.push_back(file);
    }
    if (matches.empty()) return {};
    std::sort(matches.begin(), matches.end());
    return folder + "\\" + matches.front();
}

GSErrCode Libraries::SearchLibPart(API_LibPart* libPart)
{
    if (GSErrCode err = host.Failures().Check("HostSearchLibPart"))
        return Log("HostSearchLibPart", err);
    if (libPart == nullptr) return Log("HostSearchLibPart", APIERR_BADPARS);
    const GSUniChar* units = libPart->name;
    const size_t length = std::find(units, units + 256, GSUniChar(0)) - units;
    if (length == 0 || length == 256) return Log("HostSearchLibPart", APIERR_BADPARS);
    const std::string name = GS::UniString(units, length).ToUtf8();
    const std::string line =
        "HostSearchLibPart " + name + " type " + std::to_string(libPart->typeId);

    libPart->index = -1;
    libPart->location = nullptr;
    libPart->missingDefinition = false;
    std::string file;
    if (libPart->typeId == 0 || libPart->typeId == APILib_ObjectID)
        for (const std::string& folder : loaded)
            if (!(file = FindPartIn(folder, name)).empty()) break;

    if (file.empty()) {
        if (missingNames.count(name) == 0) return Log(line, APIERR_NOLIBPART);
        libPart->index = IndexOf("missing " + name);
        libPart->missingDefinition = true;
        return Log(line + " missing", NoError);
    }
    void* block = host.Mem().Allocate(sizeof(IO::Location));
    if (block == nullptr) return Log(line, APIERR_MEMFULL);
    libPart->location = ::new (block) IO::Location(GS::UniString(file.c_str()));
    libPart->typeId = APILib_ObjectID;
    libPart->index = IndexOf(file);
    return Log(line + " index " + std::to_string(libPart->index), NoError);
}

GSErrCode Libraries::RegisterBuiltInLibrary(GSResModule module, Int32 which)
{
    const std::string line = "HostRegisterBuiltInLibrary " + std::to_string(which);
    if (GSErrCode err = host.Failures().Check("HostRegisterBuiltInLibrary")) return Log(line, err);
    if (module == nullptr) return Log(line, APIERR_BADPARS);
    builtInRegistered = true;
    return Log(line, NoError);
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
    std::error_code error;
    if (!std::filesystem::is_directory(real, error)) return Log(line, IOERR_NOT_FOUND);
    // A folder is loaded once, however often it is added.
    if (std::none_of(loaded.begin(), loaded.end(),
                     [&](const std::string& known) { return EqualNoCase(known, path); }))
        loaded.push_back(path);
    return Log(line, NoError);
}

GSErrCode Libraries::SetLibraries(const GS::Array<API_LibraryInfo>* libraries)
{
    const std::string request = "HostEnvironment SLIB";
    if (GSErrCode err = host.Failures().Check(request)) return Log(request, err);
    if (libraries == nullptr) return Log(request, APIERR_BADPARS);
    std::vector<std::string> folders;
    std::string line = request;
    for (const API_LibraryInfo& library : *libraries) {
        folders.push_back(PathOf(library.location));
        if (folders.back().empty()) return Log(request, APIERR_BADPARS);
        line += (folders.size() == 1 ? " " : " | ") + folders.back();
    }
    loaded = std::move(folders);
    if (embeddedIndex >= Int32(loaded.size())) embeddedIndex = -1;
    return Log(line, NoError);
}

}  // namespace sim
