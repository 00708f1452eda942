#include "import/FileChoice.h"

#include "DG.h"
#include "GSArray.h"
#include "IOFiles.h"
#include "import/SurveyFileBase.h"
#include "terrain/ElementAccess.h"

namespace {

constexpr UInt32 kCreatorCode = 0x47534143;  // 'GSAC'
constexpr Int32 kFileTypeIcon = 145;
const char* const kFileTypeManager = "Module";

TQ_String WithoutTrailingBackslash(const TQ_String& text)
{
    const UInt32 length = text.Length();
    if (length > 0 && text.GetChar(length - 1) == '\\') return text.Mid(0, length - 1);
    return text;
}

bool RunDialog(Int32 type, const TQ_String* startFolder, const TQ_String& title,
               const TQ_List<UInt32>& types, const TQ_String* fileName,
               GS::Array<IO::Location>& chosen, Int32* filter)
{
    DGFileDialogRequest request;
    request.type = type;
    request.fileTypes = types.Data();
    request.fileTypeCount = types.Count();
    if (title.Length() > 0) request.title = title.ToUniString();
    IO::Location folder;
    if (startFolder != nullptr) {
        folder = IO::Location(startFolder->ToUniString());
        request.folder = &folder;
    }
    GS::UniString name;
    if (fileName != nullptr) {
        name = fileName->ToUniString();
        request.fileName = &name;
    }
    return DGRunFileDialog(request, &chosen, filter) && chosen.GetSize() > 0;
}

}  // namespace

bool AddFileType(TQ_List<UInt32>& types, const TQ_String& typeName, const TQ_String& extension,
                 UInt32 fileType)
{
    const UInt32 id =
        FTMRegisterFileType(GS::UniString(kFileTypeManager), typeName.ToUniString(),
                            extension.ToUniString(), kCreatorCode, fileType, kFileTypeIcon);
    return id != 0 && types.Insert(id, -1);
}

bool ChooseFileToOpen(TQ_String& path, const TQ_String& typeName, const TQ_String& extension,
                      UInt32 fileType, const TQ_String& title, const TQ_String* startFolder)
{
    TQ_List<UInt32> types;
    AddFileType(types, typeName, extension, fileType);
    return RunOpenFileDialog(path, startFolder, title, types, nullptr);
}

bool RunOpenFileDialog(TQ_String& path, const TQ_String* startFolder, const TQ_String& title,
                       const TQ_List<UInt32>& types, Int32* filter)
{
    GS::Array<IO::Location> chosen;
    if (!RunDialog(DG_OpenFile, startFolder, title, types, nullptr, chosen, filter)) return false;
    path = LocationToPath(chosen[0]);
    return true;
}

bool ChooseFilesToOpen(TQ_List<TQ_String>& paths, const TQ_String* startFolder,
                       const TQ_String& title, const TQ_List<UInt32>& types, Int32* filter)
{
    GS::Array<IO::Location> chosen;
    if (!RunDialog(DG_OpenMultiFile, startFolder, title, types, nullptr, chosen, filter))
        return false;
    paths.Clear();
    for (const IO::Location& location : chosen) paths.Insert(LocationToPath(location), -1);
    return true;
}

bool ChooseFileToSave(TQ_String& path, const TQ_String& typeName, const TQ_String& extension,
                      UInt32 fileType, const TQ_String& title, const TQ_String& proposedPath)
{
    TQ_List<UInt32> types;
    AddFileType(types, typeName, extension, fileType);
    if (proposedPath.Length() == 0)
        return RunSaveFileDialog(path, nullptr, nullptr, title, types, nullptr);
    const TQ_String proposed = WithoutTrailingBackslash(proposedPath);
    const Int32 separator = proposed.FindLastChar('\\');
    const TQ_String name = WithoutTrailingBackslash(
        separator < 0 ? proposed : proposed.MidToEnd(UInt32(separator) + 1));
    const TQ_String folder = separator < 0
                                 ? TQ_String("")
                                 : WithoutTrailingBackslash(proposed.Mid(0, UInt32(separator)));
    return RunSaveFileDialog(path, &name, folder.Length() > 0 ? &folder : nullptr, title, types,
                             nullptr);
}

bool RunSaveFileDialog(TQ_String& path, const TQ_String* proposedName, const TQ_String* startFolder,
                       const TQ_String& title, const TQ_List<UInt32>& types, Int32* filter)
{
    GS::Array<IO::Location> chosen;
    if (!RunDialog(DG_SaveFile, startFolder, title, types, proposedName, chosen, filter))
        return false;
    path = LocationToPath(chosen[0]);
    return true;
}

bool FileExists(const TQ_String& path)
{
    const IO::File file(IO::Location(path.ToUniString()), IO::File::Fail);
    return file.GetStatus() == NoError;
}

Int32 WriteBufferToFile(const TQ_String& path, const char* bytes, UInt64 count, bool append,
                        bool create)
{
    return WriteFileBy(path, append, create,
                       [&](const WriteFileBytesFn& write) { return write(bytes, count); });
}

Int32 WriteFileBy(const TQ_String& path, bool append, bool create,
                  const std::function<Int32(const WriteFileBytesFn& write)>& produce)
{
    if (!create && !FileExists(path)) return TQ_FileOtherError;
    SurveyFileHolder* holder = OpenFileObject(path);
    if (holder == nullptr) return TQ_FileNoObject;
    Int32 code = OpenFile(holder, append ? 4 : 2);
    if (code == TQ_FileOk) {
        code = produce([holder](const char* bytes, UInt64 count) {
            return WriteFileBytes(holder, bytes, count);
        });
        const Int32 closed = CloseFile(holder);
        if (code == TQ_FileOk) code = closed;
    }
    ReleaseFileObject(holder);
    return code;
}
