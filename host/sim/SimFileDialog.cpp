/*
 * Answers file dialogs from a queue filled beforehand instead of asking a user. SimFileDialog and
 * SimRegisterFileType receive the calls and pass them to the current HostSim's FileDialogs. There
 * Run turns a request into a record of what would be shown, and Next pairs that record with the
 * next answer and writes both to the journal. Mismatches are collected as faults and do not stop
 * the run.
 */
#include "SimFileDialog.h"

#include "HostSim.h"

namespace sim {

std::vector<std::string> FileDialogs::Faults() const
{
    // Works on a copy, so the note on unused answers reflects the moment of the call and is not
    // stored.
    std::vector<std::string> all = faults;
    if (!answers.empty())
        all.push_back(std::to_string(answers.size()) + " file-dialog answer(s) never used");
    return all;
}

std::optional<FileDialogs::Answer> FileDialogs::Next(const Shown& dialog)
{
    shown.push_back(dialog);
    std::optional<Answer> answer;
    if (answers.empty()) {
        faults.push_back("file dialog \"" + dialog.title + "\" was not answered");
    } else {
        answer = std::move(answers.front());
        // Taken off the queue before it is checked, so a rejected answer is not offered to the
        // next dialog.
        answers.pop_front();
    }
    // One file only, unless the dialog takes several.
    if (answer &&
        (answer->paths.empty() || (dialog.type != DG_OpenMultiFile && answer->paths.size() != 1))) {
        faults.push_back("file dialog \"" + dialog.title + "\" cannot take that answer");
        // A rejected answer counts as a cancelled dialog from here on.
        answer.reset();
    }
    std::string text = answer ? "" : "cancelled";
    if (answer)
        for (const std::string& path : answer->paths) text += (text.empty() ? "" : ", ") + path;
    journal.Add("FileDialog " + std::to_string(dialog.type) + " " + dialog.title + ": " + text);
    return answer;
}

// The id is the position in types plus 1, so the third type gets 3 and 0 stays free for failure.
// The icon is not compared: registering a known type with another icon returns the old id.
UInt32 FileDialogs::RegisterFileType(const FileType& type)
{
    for (size_t i = 0; i < types.size(); ++i) {
        const FileType& known = types[i];
        if (known.manager == type.manager && known.name == type.name &&
            known.extension == type.extension && known.creator == type.creator &&
            known.fileType == type.fileType)
            return UInt32(i + 1);
    }
    types.push_back(type);
    journal.Add("FTMRegisterFileType " + type.manager + " " + type.name + " " + type.extension);
    return UInt32(types.size());
}

bool FileDialogs::Run(const DGFileDialogRequest& request, GS::Array<GS::UniString>* paths,
                      Int32* filter)
{
    Shown dialog;
    dialog.type = request.type;
    dialog.title = request.title.ToUtf8();
    for (Int32 i = 0; i < request.fileTypeCount && request.fileTypes != nullptr; ++i) {
        const UInt32 id = request.fileTypes[i];
        if (id == 0 || id > types.size()) {
            faults.push_back("file dialog \"" + dialog.title + "\" has an unknown file type");
            continue;
        }
        dialog.filters.push_back(types[id - 1]);
    }
    // The first known filter counts as the one preselected in the dialog.
    if (!dialog.filters.empty()) {
        dialog.filterName = dialog.filters.front().name;
        dialog.extension = dialog.filters.front().extension;
        dialog.fileType = dialog.filters.front().fileType;
    }
    if (request.folder != nullptr) dialog.folder = request.folder->HostPath().ToUtf8();
    if (request.fileName != nullptr) dialog.fileName = request.fileName->ToUtf8();
    if (request.type != DG_OpenFile && request.type != DG_OpenMultiFile &&
        request.type != DG_SaveFile)
        faults.push_back("file dialog of unknown type " + std::to_string(request.type));
    std::optional<Answer> answer = Next(dialog);
    // False leaves the caller's paths and filter untouched, though an answer may already have been
    // used up.
    if (!answer || paths == nullptr) return false;
    paths->Clear();
    for (const std::string& path : answer->paths) paths->Push(GS::UniString(path.c_str()));
    if (filter != nullptr) *filter = answer->filter;
    return true;
}

UInt32 SimRegisterFileType(const GS::UniString& managerName, const GS::UniString& typeName,
                           const GS::UniString& extension, UInt32 creator, UInt32 fileType,
                           Int32 iconId)
{
    HostSim* host = HostSim::Current();
    if (host == nullptr) return 0;
    return host->FileDialog().RegisterFileType(
        {managerName.ToUtf8(), typeName.ToUtf8(), extension.ToUtf8(), creator, fileType, iconId});
}

bool SimFileDialog(const DGFileDialogRequest& request, GS::Array<GS::UniString>* paths,
                   Int32* filter)
{
    HostSim* host = HostSim::Current();
    return host != nullptr && host->FileDialog().Run(request, paths, filter);
}

}  // namespace sim
