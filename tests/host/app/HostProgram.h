// The host program run as a user runs it, for the end-to-end tests of this
// folder: a scenario played in a work folder of the test's own.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace hostprogram {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The projects a scenario saved in out: each of taken back (an import
// cancelled or undone) byte for byte as never.lvproj, saved before it.
inline void ExpectSavedAsNeverMade(const fs::path& out,
                                   std::initializer_list<const char*> takenBack)
{
    const std::string never = ReadAll(out / "never.lvproj");
    ASSERT_FALSE(never.empty());
    for (const char* saved : takenBack) {
        const std::string bytes = ReadAll(out / saved);
        EXPECT_TRUE(bytes == never)
            << saved << ": " << bytes.size() << " bytes against " << never.size();
    }
}

// And done.lvproj, saved before the undo, holds more, which redone.lvproj
// gives back byte for byte.
inline void ExpectUndoneAndRedone(const fs::path& out)
{
    ExpectSavedAsNeverMade(out, {"cancelled.lvproj", "undone.lvproj"});
    const std::string done = ReadAll(out / "done.lvproj");
    EXPECT_GT(done.size(), ReadAll(out / "never.lvproj").size());
    EXPECT_TRUE(ReadAll(out / "redone.lvproj") == done);
}

// A play under way: the host program's process and its work folder.
struct Running {
    pid_t child = -1;
    fs::path work;
};

// Starts the scenario with the output folder work/out and the sandbox under
// work/tmp; options come before the output folder. With fileSizeLimit a
// write past that many bytes fails as on a full disk. Plays started one
// after another from one thread run side by side.
inline Running Start(const fs::path& work, const fs::path& scenario,
                     const std::vector<std::string>& options = {}, rlim_t fileSizeLimit = 0)
{
    fs::create_directories(work / "tmp");
    fs::create_directories(work / "out");
    const fs::path out = work / "stdout.txt";
    const fs::path err = work / "stderr.txt";
    const std::string outFolder = (work / "out").string();
    const std::string tmp = (work / "tmp").string();
    std::vector<const char*> argv{LV_HOST_PROGRAM};
    for (const std::string& option : options) argv.push_back(option.c_str());
    for (const char* arg : {"--out", outFolder.c_str(), scenario.c_str()}) argv.push_back(arg);
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        if (fileSizeLimit != 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN);
        }
        const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(outFile, 1);
        dup2(errFile, 2);
        execv(LV_HOST_PROGRAM, const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    return {child, work};
}

// What the play that ended in work left, wait its wait status.
inline Outcome Finished(const fs::path& work, int wait)
{
    Outcome outcome;
    if (WIFEXITED(wait)) outcome.status = WEXITSTATUS(wait);
    outcome.out = ReadAll(work / "stdout.txt");
    outcome.err = ReadAll(work / "stderr.txt");
    return outcome;
}

// Waits for the play to end.
inline Outcome Finish(const Running& running)
{
    int wait = 0;
    waitpid(running.child, &wait, 0);
    return Finished(running.work, wait);
}

// Plays the scenario to its end (see Start).
inline Outcome Play(const fs::path& work, const fs::path& scenario,
                    const std::vector<std::string>& options = {}, rlim_t fileSizeLimit = 0)
{
    return Finish(Start(work, scenario, options, fileSizeLimit));
}

// From the first time the 3D window comes to the front, each `current-window`
// of the transcript finds it in front with its database current, as often as
// given, and no alert is shown.
inline void ExpectThe3DWindowKeptInFront(const std::string& out, size_t times)
{
    const size_t in3D = out.find("Window 4 in front");
    ASSERT_NE(in3D, std::string::npos) << out;
    const std::string after3D = out.substr(in3D);
    size_t windows = 0;
    for (size_t at = after3D.find("Current window "); at != std::string::npos;
         at = after3D.find("Current window ", at + 1)) {
        EXPECT_EQ(after3D.substr(at, after3D.find('\n', at) - at), "Current window 4, database 4");
        ++windows;
    }
    EXPECT_EQ(windows, times);
    EXPECT_EQ(after3D.find("alert"), std::string::npos) << after3D;
}

// A test with a work folder of its own under the system's temporary folder,
// removed afterwards.
class ScenarioTest : public ::testing::Test {
protected:
    explicit ScenarioTest(const char* prefix) : prefix(prefix) {}
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        fs::create_directory(work / "tmp");
        fs::create_directory(work / "out");
    }
    void TearDown() override { fs::remove_all(work); }

    fs::path work;

private:
    std::string prefix;
};

}  // namespace hostprogram
