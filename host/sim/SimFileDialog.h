// The simulated open-file dialog: answered from a queue that a test fills
// beforehand, with a record of every dialog shown. A dialog with no answer
// queued, and an answer never used, are faults; the test fixture fails on them.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "GSString.h"

namespace sim {

class Journal;

class FileDialogs {
public:
    explicit FileDialogs(Journal& journal) : journal(journal) {}

    // What the user does in the next open-file dialog: choose the file at
    // path, or cancel.
    void QueueOpenAnswer(std::string path) { answers.emplace_back(std::move(path)); }
    void QueueOpenCancel() { answers.emplace_back(std::nullopt); }

    struct Shown {
        std::string title;
        std::string filterName;
        std::string extension;
        UInt32 fileType = 0;
    };
    const std::vector<Shown>& OpenDialogs() const { return shown; }
    std::vector<std::string> Faults() const;

    // Host side: true with the chosen path, false when cancelled.
    bool Open(const GS::UniString& title, const GS::UniString& filterName,
              const GS::UniString& extension, UInt32 fileType, GS::UniString* path);

private:
    Journal& journal;
    std::deque<std::optional<std::string>> answers;
    std::vector<Shown> shown;
    std::vector<std::string> faults;
};

// The interface table's slot: the current host's open-file dialog.
bool SimOpenFileDialog(const GS::UniString& title, const GS::UniString& filterName,
                       const GS::UniString& extension, UInt32 fileType, GS::UniString* path);

}  // namespace sim
