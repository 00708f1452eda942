#include "SimFileDialog.h"

#include "HostSim.h"

namespace sim {

std::vector<std::string> FileDialogs::Faults() const
{
    std::vector<std::string> all = faults;
    if (!answers.empty())
        all.push_back(std::to_string(answers.size()) + " open-file answer(s) never used");
    return all;
}

bool FileDialogs::Open(const GS::UniString& title, const GS::UniString& filterName,
                       const GS::UniString& extension, UInt32 fileType, GS::UniString* path)
{
    shown.push_back({title.ToUtf8(), filterName.ToUtf8(), extension.ToUtf8(), fileType});
    std::optional<std::string> answer;
    if (answers.empty()) {
        faults.push_back("open-file dialog \"" + title.ToUtf8() + "\" was not answered");
    } else {
        answer = std::move(answers.front());
        answers.pop_front();
    }
    journal.Add("DGGetOpenFile " + title.ToUtf8() + ": " + (answer ? *answer : "cancelled"));
    if (!answer || path == nullptr) return false;
    *path = GS::UniString(answer->c_str());
    return true;
}

bool SimOpenFileDialog(const GS::UniString& title, const GS::UniString& filterName,
                       const GS::UniString& extension, UInt32 fileType, GS::UniString* path)
{
    HostSim* host = HostSim::Current();
    return host != nullptr && host->FileDialog().Open(title, filterName, extension, fileType, path);
}

}  // namespace sim
