/*
 * Lists, reads and writes the sections of library parts, and creates and deletes the part files.
 * Written sections sit in one ordered map under part index and type, except that a written
 * parameter section is taken apart into the part's parameters and built again from them when read.
 * A new part needs CreateLibPart, AddSection and SaveLibPart in that order, with pending carrying
 * it between the calls. Content is held as bytes or as a function that makes them, which BytesOf
 * runs on demand. Parts of the embedded library are recorded for undo before they change.
 */
#include "SimSections.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "APIErrors.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostSim.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimText.h"

namespace sim {

namespace {

// A parameter section's content: A and B, then the flattened parameter list.
constexpr size_t kSizesBytes = 2 * sizeof(double);

// With 8-byte doubles, a lies at 0, b at 8 and the flattened list from 16 on. The readers in
// UpdateSection and WritePart rely on the same layout.
std::vector<char> ParamSectionBytes(double a, double b, const std::vector<char>& flattened)
{
    std::vector<char> bytes(kSizesBytes + flattened.size());
    std::memcpy(bytes.data(), &a, sizeof a);
    std::memcpy(bytes.data() + sizeof a, &b, sizeof b);
    if (!flattened.empty())
        std::memcpy(bytes.data() + kSizesBytes, flattened.data(), flattened.size());
    return bytes;
}

// Only a list whose records all lie inside the bytes is taken apart.
bool ParamSectionFits(const std::vector<char>& bytes)
{
    UInt64 count = 0;
    // Has to come before the subtraction below, which is unsigned and would wrap to a huge room
    // for short bytes.
    if (bytes.size() < kSizesBytes + sizeof count) return false;
    std::memcpy(&count, bytes.data() + kSizesBytes, sizeof count);
    const size_t room = bytes.size() - kSizesBytes - sizeof count;
    // Divides the room instead of multiplying the count, because a huge count times the record
    // size could overflow and seem to fit. With room for three records and a few bytes more, a
    // count of 3 passes and 4 does not.
    return count <= room / sizeof(API_AddParType);
}

// Null means that no memory was given. Empty bytes still ask for a handle, of size 0.
GSHandle NewHandle(Memory& memory, const std::vector<char>& bytes)
{
    GSHandle handle = memory.AllocateHandle(GSSize(bytes.size()), 0);
    if (handle != nullptr && !bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

}  // namespace

// The handle is only a step between the parameters and their flattened form and is freed here. An
// empty result means it could not be built, since a real section has at least the two doubles.
std::vector<char> ParamSectionOf(Memory& memory, double a, double b,
                                 const std::vector<PartParam>& params)
{
    GSHandle handle = BuildParamHandle(memory, params);
    if (handle == nullptr) return {};
    std::vector<char> bytes = ParamSectionBytes(a, b, FlattenParamHandle(memory, handle));
    KillParamHandle(memory, handle);
    return bytes;
}

GSErrCode SectionService::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

// Collects a part's sections as pointers: one to the caller's *first, which holds the content
// derived here, the others straight into written. The list is therefore valid only while *first
// lives and written is not changed.
bool SectionService::Contents(Int32 libPartIndex, Stored* first,
                              std::vector<std::pair<UInt32, const Stored*>>* sections,
                              std::string* partName)
{
    Libraries::PartRef part;
    if (!host.Libs().PartOfIndex(libPartIndex, &part) || part.missing) return false;
    *partName = part.name;
    sections->clear();
    *first = Stored();
    if (part.file != nullptr) {
        const std::string name = part.file->name;
        std::vector<char> bytes;
        // A built-in part shows its name, a zero byte and the file's data as its content: a name
        // of 3 characters and 10 bytes of data make 14.
        bytes.reserve(name.size() + 1 + part.file->size);
        bytes.assign(name.begin(), name.end());
        bytes.push_back('\0');
        bytes.insert(bytes.end(), part.file->data, part.file->data + part.file->size);
        first->data = std::make_shared<const std::vector<char>>(std::move(bytes));
        sections->emplace_back(API_SectPreview, first);
    } else {
        std::vector<PartParam> params;
        std::string error;
        if (!host.Params().PartDefaults(part, &params, &error)) return false;
        double a = 0.0, b = 0.0;
        for (const PartParam& param : params) {
            // Arrays are passed over, so only a single-valued A or B supplies the two leading
            // numbers; without one they stay 0.
            if (param.rows != 0 && param.columns != 0) continue;
            if (param.name == "A") a = param.number;
            if (param.name == "B") b = param.number;
        }
        GSHandle handle = BuildParamHandle(host.Mem(), params);
        if (handle == nullptr) return false;
        first->data = std::make_shared<const std::vector<char>>(
            ParamSectionBytes(a, b, FlattenParamHandle(host.Mem(), handle)));
        KillParamHandle(host.Mem(), handle);
        sections->emplace_back(API_SectParamDef, first);
    }
    // Keys are ordered by part index and then type, so one part's sections lie side by side. For
    // part 5 the walk starts at the first key not below {5, 0} and ends at the first key of
    // another part.
    for (auto at = written.lower_bound({libPartIndex, 0});
         at != written.end() && at->first.first == libPartIndex; ++at)
        sections->emplace_back(at->first.second, &at->second);
    return true;
}

// Reads nothing but the index from *libPart; the rest of the structure is overwritten, so pointers
// the caller left in it are lost.
GSErrCode SectionService::GetLibPart(API_LibPart* libPart)
{
    const std::string operation = "HostGetLibPart";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (libPart == nullptr) return Log(operation, APIERR_BADPARS);
    const std::string line = operation + " " + std::to_string(libPart->index);
    Libraries::PartRef part;
    if (!host.Libs().PartOfIndex(libPart->index, &part)) return Log(line, APIERR_BADINDEX);
    // Saved because the memset below clears the field it comes from.
    const Int32 index = libPart->index;
    std::memset(static_cast<void*>(libPart), 0, sizeof(API_LibPart));
    libPart->index = index;
    libPart->typeId = part.typeId;
    libPart->missingDefinition = part.missing;
    host.Libs().FillUniqueIds(part.name, part.path, libPart);
    const std::u16string name = GS::UniString(part.name.c_str()).Units();
    // At most 255 units are copied into the zeroed field, which keeps a terminating zero after the
    // longest name.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 255), libPart->name);
    if (!part.path.empty()) {
        void* block = host.Mem().Allocate(sizeof(IO::Location));
        if (block == nullptr) return Log(line, APIERR_MEMFULL);
        // Constructed in a block of the host's own memory, so an ordinary delete would not match
        // it. A part without a path leaves location null from the memset.
        libPart->location = ::new (block) IO::Location(GS::UniString(part.path.c_str()));
    }
    return Log(line + " " + part.name, NoError);
}

// Once the parameters are accepted the outputs are set to 0 and null and stay so on a later error.
// On success the caller receives a new handle with one header for each section.
GSErrCode SectionService::GetSectionList(Int32 libPartIndex, Int32* count,
                                         API_LibPartSection*** sections)
{
    const std::string operation = "HostGetLibPartSectionList";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (count == nullptr || sections == nullptr) return Log(operation, APIERR_BADPARS);
    const std::string line = operation + " " + std::to_string(libPartIndex);
    *count = 0;
    *sections = nullptr;
    Stored first;
    std::vector<std::pair<UInt32, const Stored*>> contents;
    std::string name;
    if (!Contents(libPartIndex, &first, &contents, &name)) return Log(line, APIERR_BADINDEX);
    if (contents.empty()) return Log(line, NoError);
    GSHandle handle = host.Mem().AllocateHandle(
        GSSize(contents.size() * sizeof(API_LibPartSection)), ALLOCATE_CLEAR);
    if (handle == nullptr) return Log(line, APIERR_MEMFULL);
    auto* headers = reinterpret_cast<API_LibPartSection*>(*handle);
    std::string listed;
    for (size_t i = 0; i < contents.size(); ++i) {
        headers[i].sectType = contents[i].first;
        headers[i].subIdent = contents[i].second->subIdent;
        listed.append(" ").append(CodeName(contents[i].first));
    }
    *count = Int32(contents.size());
    *sections = reinterpret_cast<API_LibPartSection**>(handle);
    return Log(line + listed, NoError);
}

GSErrCode SectionService::GetSection(Int32 libPartIndex, const API_LibPartSection* section,
                                     GSHandle* data, GS::UniString* text)
{
    const std::string operation = "HostGetLibPartSection";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (section == nullptr || data == nullptr) return Log(operation, APIERR_BADPARS);
    const std::string line =
        operation + " " + std::to_string(libPartIndex) + " " + CodeName(section->sectType);
    *data = nullptr;
    if (text != nullptr) *text = GS::UniString();
    Stored first;
    std::vector<std::pair<UInt32, const Stored*>> contents;
    std::string name;
    if (!Contents(libPartIndex, &first, &contents, &name)) return Log(line, APIERR_BADINDEX);
    for (const auto& [type, stored] : contents) {
        // Type and subIdent must both match; a section of the right type with another subIdent is
        // passed over.
        if (type != section->sectType || stored->subIdent != section->subIdent) continue;
        // A large section is lent, not copied: a saved model is read back
        // whole to be written into another part.
        GSHandle handle = nullptr;
        // Null for a section that holds only text. The caller then still gets a handle, an empty
        // one, beside the text.
        const std::shared_ptr<const std::vector<char>> bytes = BytesOf(*stored);
        if (bytes && bytes->size() >= kSharedSize)
            handle = host.Mem().LendHandle(bytes);
        else if (bytes)
            handle = NewHandle(host.Mem(), *bytes);
        else
            handle = NewHandle(host.Mem(), {});
        if (handle == nullptr) return Log(line, APIERR_MEMFULL);
        *data = handle;
        if (text != nullptr && stored->text) *text = *stored->text;
        return Log(line, NoError);
    }
    // The part exists but has no such section, which is told apart from an unknown part,
    // APIERR_BADINDEX.
    return Log(line, APIERR_BADPARS);
}

// Parameter sections change the part's parameters in host.Params(); other types are stored in
// written. Where both text and data are given for those, the text is kept and the data ignored.
GSErrCode SectionService::UpdateSection(Int32 libPartIndex, const API_LibPartSection* section,
                                        GSHandle data, const GS::UniString* text)
{
    const std::string operation = "HostUpdateLibPartSection";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (section == nullptr || (data == nullptr && text == nullptr))
        return Log(operation, APIERR_BADPARS);
    Libraries::PartRef part;
    const bool known = host.Libs().PartOfIndex(libPartIndex, &part);
    const std::string line = operation + " " + (known ? part.name : std::to_string(libPartIndex)) +
                             " " + CodeName(section->sectType);
    // The built-in library is part of the module and cannot be written.
    if (!known || part.missing || part.file != nullptr) return Log(line, APIERR_BADINDEX);

    // data may be null here, when only text was given; the size is then 0 and nothing is read
    // through it.
    const GSSize size = data != nullptr ? host.Mem().HandleSize(data) : 0;
    std::vector<char> bytes =
        size > 0 ? std::vector<char>(*data, *data + size) : std::vector<char>();
    if (section->sectType == API_SectParamDef) {
        // A section that passes has at least the two doubles and a record count, so the reads
        // below stay inside the bytes.
        if (text != nullptr || !ParamSectionFits(bytes)) return Log(line, APIERR_BADPARS);
        double a = 0.0, b = 0.0;
        std::memcpy(&a, bytes.data(), sizeof a);
        std::memcpy(&b, bytes.data() + sizeof a, sizeof b);
        GSHandle list = InflateParamHandle(
            host.Mem(), std::vector<char>(bytes.begin() + kSizesBytes, bytes.end()));
        if (list == nullptr) return Log(line, APIERR_BADPARS);
        std::vector<PartParam> params = ReadParamHandle(host.Mem(), list);
        KillParamHandle(host.Mem(), list);
        for (PartParam& param : params) {
            if (param.rows != 0 && param.columns != 0) continue;
            // The leading numbers win over the list: with a at 2.5 and a parameter A of 1 in the
            // list, the part ends up with A at 2.5.
            if (param.name == "A") param.number = a;
            if (param.name == "B") param.number = b;
        }
        // Comes after the checks, so a refused call records nothing, and before the change, so
        // that the recorded state is the old one.
        KeepForUndo(part.path);
        host.Params().SetPartParams(part.name, std::move(params));
        return Log(line, NoError);
    }
    KeepForUndo(part.path);
    Stored stored;
    stored.subIdent = section->subIdent;
    if (text != nullptr)
        stored.text = *text;
    else
        stored.data = std::make_shared<const std::vector<char>>(std::move(bytes));
    // The key has no subIdent, so a part keeps one written section of a type and a new one
    // replaces it.
    written[{libPartIndex, section->sectType}] = std::move(stored);
    return Log(line, NoError);
}

// Builds the form that AddSection and UpdateSection accept for a parameter section. The result is
// a new handle for the caller, and params is not freed here.
GSErrCode SectionService::SetUpParamSection(const API_LibPart* libPart, API_AddParType** params,
                                            double a, double b, GSHandle* section)
{
    const std::string operation = "HostSetUpLibPartParamSection";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (libPart == nullptr || params == nullptr || section == nullptr)
        return Log(operation, APIERR_BADPARS);
    const GSHandle list = reinterpret_cast<GSHandle>(params);
    GSHandle handle =
        NewHandle(host.Mem(), ParamSectionBytes(a, b, FlattenParamHandle(host.Mem(), list)));
    if (handle == nullptr) return Log(operation, APIERR_MEMFULL);
    *section = handle;
    return Log(operation + " " + std::to_string(libPart->index), NoError);
}

// False means the code belongs to someone else and *result is untouched. True means it was
// handled, with success or error in *result.
bool SectionService::Environment(UInt32 code, void* par1, GSErrCode* result)
{
    if (code != APIEnv_OverwriteLibPartID) return false;
    const std::string line = "HostEnvironment OWLP";
    if (GSErrCode err = host.Failures().Check(line)) {
        *result = Log(line, err);
        return true;
    }
    const bool* on = static_cast<const bool*>(par1);
    if (on == nullptr) {
        *result = Log(line, APIERR_BADPARS);
        return true;
    }
    // Stays in force until the next such call; while it is on, CreateLibPart accepts a name whose
    // file exists.
    overwrite = *on;
    *result = Log(line + (overwrite ? " 1" : " 0"), NoError);
    return true;
}

// Only checks the place and name and remembers them; the file appears when SaveLibPart runs.
GSErrCode SectionService::CreateLibPart(API_LibPart* libPart)
{
    const std::string operation = "HostCreateLibPart";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    // Drops a part begun earlier even if a check below fails, so sections added after a refused
    // create cannot end up in that earlier part.
    pending.reset();
    if (libPart == nullptr || libPart->location == nullptr || libPart->typeId != APILib_ObjectID)
        return Log(operation, APIERR_BADPARS);
    const GSUniChar* units = libPart->name;
    // A name with no zero in its 256 units gives a length of 256, which is refused below.
    const size_t length = std::find(units, units + 256, GSUniChar(0)) - units;
    const std::string name = GS::UniString(units, length).ToUtf8();
    std::string folder = libPart->location->HostPath().ToUtf8();
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    const std::string line = operation + " " + folder + "\\" + name;
    // A part name is a file name: no separators, no dot segments.
    if (name.empty() || length == 256 || name.find_first_of("\\/:") != std::string::npos ||
        name == "." || name == "..")
        return Log(line, APIERR_BADPARS);
    Int32 type = IO::Folder::Missing;
    if (host.Files().ItemAt(GS::UniString(folder.c_str()), &type) == IOERR_BAD_LOCATION)
        return Log(line, IOERR_BAD_LOCATION);
    if (type != IO::Folder::FolderItem) return Log(line, IOERR_NOT_FOUND);
    // Without the overwrite setting an existing item of that name, be it a file or a folder,
    // blocks the new part.
    if (!overwrite &&
        host.Files().ItemAt(GS::UniString((folder + "\\" + name + ".gsm").c_str()), &type) ==
            NoError &&
        type != IO::Folder::Missing)
        return Log(line, APIERR_NAMEEXISTS);
    // The id may fill its array without a terminating zero, so the length is bounded by the
    // array's size.
    const size_t parentLength = strnlen(libPart->parentId, sizeof libPart->parentId);
    pending = Pending{folder, name, {}, std::string(libPart->parentId, parentLength)};
    return Log(line, NoError);
}

// Looks only at the section with subIdent 0. Null stands for no such section and also for one that
// has text but no bytes.
std::shared_ptr<const std::vector<char>> SectionService::WrittenBytes(Int32 libPartIndex,
                                                                      UInt32 type)
{
    const auto found = written.find({libPartIndex, type});
    if (found == written.end() || found->second.subIdent != 0) return nullptr;
    return BytesOf(found->second);
}

// Hands out the function itself without running it; a section stored as plain bytes gives null.
std::shared_ptr<const SectionService::MadeBytes> SectionService::WrittenMaker(
    Int32 libPartIndex, UInt32 type) const
{
    const auto found = written.find({libPartIndex, type});
    if (found == written.end() || found->second.subIdent != 0) return nullptr;
    return found->second.made;
}

// Remembers the bytes of the last function run, so asking again for the same one costs nothing.
// The shared result stays valid for its holder when another section is asked for later.
std::shared_ptr<const std::vector<char>> SectionService::BytesOf(const Stored& stored)
{
    if (!stored.made) return stored.data;
    if (lastMade != stored.made) {
        // Those made before go first, or lend their room when nothing else
        // holds them: they may be as large, and fresh room of that size
        // costs as much as writing into it.
        std::shared_ptr<std::vector<char>> room;
        // A count of 1 means only this cache holds the bytes, so they may be overwritten. With 2
        // or more somebody still reads them, and fresh room is made instead.
        if (lastBytes.use_count() == 1) room = std::move(lastBytes);
        lastBytes.reset();
        // Cleared before the function runs: if it throws, the cache is empty and does not pair an
        // old function with half-made bytes.
        lastMade.reset();
        // Reused room still holds the earlier bytes, so a function has to set the whole content
        // and not append to it.
        if (!room) room = std::make_shared<std::vector<char>>();
        (*stored.made)(*room);
        lastBytes = std::move(room);
        lastMade = stored.made;
    }
    return lastBytes;
}

// Adds to the part that CreateLibPart began and keeps what it needs of the content until
// SaveLibPart. A refused section is not added, but the part stays pending and further sections can
// follow.
GSErrCode SectionService::AddSection(const API_LibPartSection* section, GSHandle data,
                                     const GS::UniString* text)
{
    const std::string operation = "HostAddLibPartSection";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (!pending || section == nullptr || (data == nullptr && text == nullptr))
        return Log(operation, APIERR_BADPARS);
    NewSection added;
    added.type = section->sectType;
    added.subIdent = section->subIdent;
    if (text != nullptr)
        added.text = *text;
    else if (const GSSize size = host.Mem().HandleSize(data); size > 0) {
        // Parameters are read from the bytes, so they are never shared.
        if (added.type != API_SectParamDef) added.shared = host.Mem().LentBytes(data);
        // The handle lends the very bytes BytesOf made last. Keeping their function instead lets a
        // model copied from one part to another be stored without holding its bytes twice.
        if (added.shared && added.shared == lastBytes) {
            added.made = lastMade;
            added.shared.reset();
        } else if (!added.shared) {
            // Not lent, or a parameter section: the content is copied, so the caller may change or
            // free its handle afterwards.
            added.data.assign(*data, *data + size);
        }
    }
    // WritePart reads the two leading doubles without checking the length again, so text or short
    // content for a parameter section has to be stopped here.
    if (added.type == API_SectParamDef && (added.text || !ParamSectionFits(added.data)))
        return Log(operation + " PARD", APIERR_BADPARS);
    pending->sections.push_back(std::move(added));
    return Log(operation + " " + CodeName(section->sectType), NoError);
}

GSErrCode SectionService::SaveLibPart(API_LibPart* libPart)
{
    const std::string operation = "HostSaveLibPart";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (!pending) return Log(operation, APIERR_BADPARS);
    Pending part = std::move(*pending);
    // Ended before the file is written, so a failed write also uses up the part and a new
    // CreateLibPart is needed.
    pending.reset();
    const Int32 index = WritePart(part.folder, part.name, std::move(part.sections));
    // WritePart answers 0 when the part's file could not be written.
    if (index == 0) return Log(operation + " " + part.name, APIERR_GENERAL);
    if (!part.parentId.empty()) {
        API_LibPart ids{};
        // Reads the ids the part has now, so that its own id is set again unchanged and only the
        // parent id differs.
        host.Libs().FillUniqueIds(part.name, &ids);
        host.Libs().SetUniqueIds(part.name, ids.ownId, part.parentId);
    }
    if (libPart != nullptr) libPart->index = index;
    return Log(operation + " " + part.name + " index " + std::to_string(index), NoError);
}

GSErrCode SectionService::DeleteLibPart(const IO::Location& location)
{
    const std::string operation = "HostDeleteLibPart";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    const std::string path = location.HostPath().ToUtf8();
    const std::string line = operation + " " + path;
    const size_t dot = path.rfind('.');
    // The dot must belong to the last path segment: in C:\lib.gsm\x a backslash follows the last
    // dot, so the path is refused.
    if (dot == std::string::npos || path.find('\\', dot) != std::string::npos ||
        !EqualNoCase(path.substr(dot + 1), "gsm"))
        return Log(line, APIERR_BADPARS);
    Int32 type = IO::Folder::Missing;
    if (host.Files().ItemAt(location.HostPath(), &type) == IOERR_BAD_LOCATION)
        return Log(line, IOERR_BAD_LOCATION);
    std::uintmax_t size = 0;
    if (!host.Files().FileSize(location.HostPath(), &size)) return Log(line, IOERR_NOT_FOUND);
    // Has to happen while the file is still there to be recorded.
    KeepForUndo(path);
    if (!host.Files().RemoveFile(location.HostPath())) return Log(line, IOERR_ACCESS_DENIED);
    const Int32 index = host.Libs().PartFileIndex(path);
    // Runs only after the file is gone; a part whose file could not be removed keeps its sections.
    std::erase_if(written, [index](const auto& entry) { return entry.first.first == index; });
    return Log(line, NoError);
}

namespace {

// The part's name: its file name without ".gsm".
std::string PartNameOf(const std::string& path)
{
    const size_t cut = path.rfind('\\');
    const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    // Cuts at the last dot, so C:\lib\Door.v2.gsm gives Door.v2. A name without a dot comes back
    // whole.
    return file.substr(0, file.rfind('.'));
}

}  // namespace

// Acts only on parts lying directly in the embedded folder, compared without regard to case; a
// part in a subfolder or in another library is not recorded.
void SectionService::KeepForUndo(const std::string& path)
{
    const std::string embedded = host.Libs().EmbeddedFolder();
    const size_t cut = path.rfind('\\');
    if (embedded.empty() || cut == std::string::npos || !EqualNoCase(path.substr(0, cut), embedded))
        return;
    host.Elements().KeepPartForUndo(path);
}

// Takes a snapshot that PutBack can restore. A file or parameter list left unset says that the
// part had none at the time, which PutBack turns into a removal.
SectionService::PartState SectionService::StateOf(const std::string& path)
{
    PartState state;
    state.path = path;
    std::string bytes;
    if (host.Files().FileBytes(GS::UniString(path.c_str()), &bytes)) state.file = std::move(bytes);
    // Asked without giving an index: a part without one has no sections.
    const Int32 index = host.Libs().KnownPartFileIndex(path);
    for (auto at = written.lower_bound({index, 0}); at != written.end() && at->first.first == index;
         ++at)
        state.sections.emplace_back(at->first.second, at->second);
    if (const std::vector<PartParam>* params = host.Params().PartParams(PartNameOf(path)))
        state.params = *params;
    state.uniqueIds = host.Libs().UniqueIdsOf(PartNameOf(path));
    return state;
}

// Reverses StateOf piece by piece. Sections, parameters and ids are moved out of the state, so one
// snapshot can be put back once.
void SectionService::PutBack(PartState& state)
{
    const GS::UniString path(state.path.c_str());
    if (state.file)
        host.Files().PutFile(path, *state.file);
    else
        host.Files().RemoveFile(path);
    // An index is given out only when there are sections to store under it; otherwise looking up a
    // known one is enough.
    const Int32 index = state.sections.empty() ? host.Libs().KnownPartFileIndex(state.path)
                                               : host.Libs().PartFileIndex(state.path);
    // Removes the sections the part has now, so that those written since the snapshot do not
    // survive beside the restored ones.
    std::erase_if(written, [index](const auto& entry) { return entry.first.first == index; });
    for (auto& [type, stored] : state.sections) written[{index, type}] = std::move(stored);
    if (state.params)
        host.Params().SetPartParams(PartNameOf(state.path), std::move(*state.params));
    else
        host.Params().ForgetPartParams(PartNameOf(state.path));
    host.Libs().PutUniqueIds(PartNameOf(state.path), std::move(state.uniqueIds));
}

// Runs the functions behind sections that have one, because a project file can hold bytes but not
// code. The copies do not depend on written afterwards.
std::vector<SectionService::WrittenSection> SectionService::Saved()
{
    std::vector<WrittenSection> sections;
    sections.reserve(written.size());
    for (const auto& [key, stored] : written) {
        const std::shared_ptr<const std::vector<char>> bytes = BytesOf(stored);
        sections.push_back(
            {key.first, key.second, stored.subIdent, bytes ? *bytes : std::vector<char>(),
             stored.text});
    }
    return sections;
}

void SectionService::Restore(const std::vector<WrittenSection>& sections)
{
    // Sections of the project open before must not mix with the restored ones, whose part indexes
    // could be the same. What comes back is plain bytes, without a function.
    written.clear();
    for (const WrittenSection& section : sections)
        written[{section.libPartIndex, section.type}] = {
            section.subIdent, std::make_shared<const std::vector<char>>(section.data),
            section.text, nullptr};
}

// Drops the written sections of these parts and leaves the others; ProjectStore::Clear calls it
// for the parts of the embedded library.
void SectionService::Forget(const std::set<Int32>& libPartIndexes)
{
    std::erase_if(written,
                  [&](const auto& entry) { return libPartIndexes.count(entry.first.first) != 0; });
}

// Writes the part's file, then files its sections under the index the path has. Returns that
// index, or 0 if the file cannot be written, in which case sections and parameters stay as they
// were.
Int32 SectionService::WritePart(const std::string& folder, const std::string& name,
                                std::vector<NewSection> sections)
{
    const std::string path = folder + "\\" + name + ".gsm";
    // Must precede PutFile, which may overwrite a part of the same name.
    KeepForUndo(path);
    if (!host.Files().PutFile(GS::UniString(path.c_str()),
                              "libpart \"" + name + "\" object\nend\n"))
        return 0;
    const Int32 index = host.Libs().PartFileIndex(path);
    // An overwritten part keeps its index, so its earlier sections would otherwise show up among
    // the new ones.
    std::erase_if(written, [index](const auto& entry) { return entry.first.first == index; });
    std::vector<PartParam> params;
    bool paramsGiven = false;
    for (NewSection& section : sections) {
        if (section.type != API_SectParamDef) {
            Stored stored;
            stored.subIdent = section.subIdent;
            // Content arrives in one of three forms: a function, shared bytes or a copy of its
            // own. The first two are passed on without copying the bytes.
            if (section.made)
                stored.made = std::move(section.made);
            else
                stored.data = section.shared ? std::move(section.shared)
                                             : std::make_shared<const std::vector<char>>(
                                                   std::move(section.data));
            stored.text = std::move(section.text);
            written[{index, section.type}] = std::move(stored);
            continue;
        }
        double a = 0.0, b = 0.0;
        std::memcpy(&a, section.data.data(), sizeof a);
        std::memcpy(&b, section.data.data() + sizeof a, sizeof b);
        GSHandle list = InflateParamHandle(
            host.Mem(), std::vector<char>(section.data.begin() + kSizesBytes, section.data.end()));
        // A list that cannot be inflated is skipped, and the part is still made from its other
        // sections.
        if (list == nullptr) continue;
        params = ReadParamHandle(host.Mem(), list);
        KillParamHandle(host.Mem(), list);
        for (PartParam& param : params) {
            if (param.rows != 0 && param.columns != 0) continue;
            // As in UpdateSection, the section's leading numbers replace the list's single-valued
            // A and B.
            if (param.name == "A") param.number = a;
            if (param.name == "B") param.number = b;
        }
        paramsGiven = true;
    }
    // Set even when no parameter section came: the empty list replaces parameters left by an
    // earlier part of this name.
    host.Params().SetPartParams(name, paramsGiven ? std::move(params) : std::vector<PartParam>{});
    return index;
}

}  // namespace sim
