// The simulated file dialogs and file-type manager: dialogs are answered
// from a queue that a test fills beforehand, with a record of every dialog
// shown. A dialog with no answer queued, and an answer never used, are
// faults; the test fixture fails on them.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "DG.h"
#include "GSArray.h"
#include "GSString.h"

namespace sim {

class Journal;

class FileDialogs {
public:
    explicit FileDialogs(Journal& journal) : journal(journal) {}

    // What the user does in the next file dialog of any kind: choose the
    // file at path, or several files and a filter, or cancel.
    void QueueOpenAnswer(std::string path) { QueueFilesAnswer({std::move(path)}); }
    void QueueFilesAnswer(std::vector<std::string> paths, Int32 filter = 0)
    {
        answers.push_back(Answer{std::move(paths), filter});
    }
    void QueueOpenCancel() { answers.emplace_back(std::nullopt); }

    // A file type as registered with the file-type manager.
    struct FileType {
        std::string manager;
        std::string name;
        std::string extension;
        UInt32 creator = 0;
        UInt32 fileType = 0;
        Int32 icon = 0;
    };

    struct Shown {
        Int32 type = DG_OpenFile;
        std::string title;
        // The first filter.
        std::string filterName;
        std::string extension;
        UInt32 fileType = 0;
        std::vector<FileType> filters;
        std::optional<std::string> folder;
        std::optional<std::string> fileName;
    };
    // Every file dialog shown, of any kind.
    const std::vector<Shown>& OpenDialogs() const { return shown; }
    const std::vector<FileType>& FileTypes() const { return types; }
    std::vector<std::string> Faults() const;
    // Drops the answers left, the record and the faults.
    void ForgetAnswers()
    {
        answers.clear();
        shown.clear();
        faults.clear();
    }

    // Host side: true with the chosen paths, false when cancelled.
    UInt32 RegisterFileType(const FileType& type);
    bool Run(const DGFileDialogRequest& request, GS::Array<GS::UniString>* paths, Int32* filter);

private:
    struct Answer {
        std::vector<std::string> paths;
        Int32 filter = 0;
    };

    // The next answer, or a fault and a cancel.
    std::optional<Answer> Next(const Shown& dialog);

    Journal& journal;
    std::deque<std::optional<Answer>> answers;
    std::vector<Shown> shown;
    std::vector<FileType> types;
    std::vector<std::string> faults;
};

// The interface table's slots: the current host's file dialogs.
UInt32 SimRegisterFileType(const GS::UniString& managerName, const GS::UniString& typeName,
                           const GS::UniString& extension, UInt32 creator, UInt32 fileType,
                           Int32 iconId);
bool SimFileDialog(const DGFileDialogRequest& request, GS::Array<GS::UniString>* paths,
                   Int32* filter);

}  // namespace sim
