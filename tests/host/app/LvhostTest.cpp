// The host program tried as a user runs it: its exit status, what it says,
// and the sandbox it leaves behind (nothing).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // the exit status, or -1 when a signal ended it
    int signal = 0;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LvhostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lvhost-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        fs::create_directory(Temp());
    }
    void TearDown() override { fs::remove_all(work); }

    // Where lvhost makes its sandbox.
    fs::path Temp() const { return work / "tmp"; }
    bool SandboxGone() const { return fs::is_empty(Temp()); }

    fs::path Scenario(const std::string& text)
    {
        const fs::path path = work / ("s" + std::to_string(++scenarios) + ".scenario");
        std::ofstream(path) << text;
        return path;
    }

    // Runs lvhost with the arguments; during, when given, acts while it runs.
    Outcome Run(const std::vector<std::string>& args, std::function<void(pid_t)> during = {})
    {
        const fs::path out = work / "out.txt";
        const fs::path err = work / "err.txt";
        const pid_t child = fork();
        if (child == 0) {
            setenv("TMPDIR", Temp().c_str(), 1);
            const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(outFile, 1);
            dup2(errFile, 2);
            std::vector<char*> argv{const_cast<char*>(LV_HOST_PROGRAM)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(LV_HOST_PROGRAM, argv.data());
            _exit(127);
        }
        if (during) during(child);
        int wait = 0;
        waitpid(child, &wait, 0);
        Outcome outcome;
        if (WIFEXITED(wait)) outcome.status = WEXITSTATUS(wait);
        if (WIFSIGNALED(wait)) outcome.signal = WTERMSIG(wait);
        outcome.out = ReadAll(out);
        outcome.err = ReadAll(err);
        return outcome;
    }

    fs::path work;
    int scenarios = 0;
};

const char kStart[] = "handover\nregister\ninitialize\n";

TEST_F(LvhostTest, BundledScenariosPlayToTheirEnd)
{
    for (const char* name : {"startup", "palette", "project"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = Run({std::string(LV_SAMPLES_DIR) + "/" + name + ".scenario"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out.find("fault:"), std::string::npos);
        EXPECT_TRUE(SandboxGone());
    }
}

TEST_F(LvhostTest, HelpPrintsTheUsage)
{
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.rfind("usage: lvhost", 0), 0u) << outcome.out;

    const Outcome unknown = Run({"--verbose"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("usage: lvhost"), std::string::npos);
    EXPECT_TRUE(SandboxGone());
}

TEST_F(LvhostTest, ScenarioFaultsNameTheirLineAndFailTheRun)
{
    struct Case {
        std::string scenario;
        int status;
        std::string message;  // in what lvhost writes to stderr
    };
    const Case cases[] = {
        {"handover\nidentify x\n", 1, "line 2: identify takes a request kind number"},
        {"handover\nidentify 2 \n", 0, ""},
        {"frobnicate\n", 1, "line 1: unknown action"},
        // The language dialog opens and nobody answers it.
        {std::string(kStart) + "choose 32501 2\nrelease\n", 1, "line 4:"},
        // An answer no dialog ever used.
        {std::string(kStart) + "answer 32734 click 2\nmenu\n", 1, "line 5:"},
        {std::string(kStart) + "answer 32734 click 2\n", 1, "line 4: an answer was never used"},
        {std::string(kStart) + "answer 32734 click 2\nchoose 32501 2\nrelease\n", 0, ""},
        // Typing and picking in a dialog: steps it cannot take, an item the
        // dialog lacks.
        {std::string(kStart) + "answer 32734 type 3\n", 1, "line 4: answer takes click ITEM"},
        {std::string(kStart) + "answer 32734 pick 3\n", 1, "line 4: answer takes click ITEM"},
        {std::string(kStart) + "answer 32734 type 99 x click 1\nchoose 32501 2\n", 1, "line 5:"},
        // File, point, polygon and element answers: unused, or not fitting.
        {std::string(kStart) + "file C:\\a.txt\nmenu\n", 1, "line 5:"},
        {std::string(kStart) + "point 1 2\n", 1, "line 4: an answer was never used"},
        {std::string(kStart) + "polygon 1 2 3\n", 1, "line 4: polygon takes pairs"},
        {std::string(kStart) + "point x 2\n", 1, "line 4: point needs X Y"},
        {std::string(kStart) + "point nan 2\n", 1, "line 4: point needs X Y"},
        {std::string(kStart) + "polygon 1 inf\n", 1, "line 4: polygon takes pairs"},
        {std::string(kStart) + "alert 4\n", 1, "line 4: alert needs a button"},
        {std::string(kStart) + "folder cancel\nmenu\n", 1, "line 5:"},
        // A number edit takes numbers only.
        {std::string(kStart) + "choose 32501 1\nclick 32400 2\n"
                               "answer 32546 type 13 wide click 1\nclick 32401 7\n",
         1, "line 7:"},
        {std::string(kStart) + "pick-element tree 1\n", 1, "line 4: pick-element knows"},
        {std::string(kStart) + "pick-element hotspot 1\n", 1,
         "line 4: pick-element names an element the project does not have"},
        // The text import asks for a file that nobody chooses.
        {std::string(kStart) + "choose 32501 1\nclick 32400 2\nclick 32401 1\n", 1, "line 6:"},
        // The plan goes only where the host can write.
        {std::string(kStart) + "plan /etc/plan.svg\n", 1, "line 4: cannot write the plan"},
        // A folder or a file that is no project is refused, without an abort.
        {std::string(kStart) + "open C:\\Users\nrelease\n", 1,
         "line 4: cannot open C:\\Users: it is a folder"},
        {std::string(kStart) + "open C:\\none.lvproj\n", 1,
         "line 4: cannot open C:\\none.lvproj: it does not exist"},
        {std::string(kStart) + "project-file C:\\p.lvproj\nsave C:\\Users\n", 1,
         "line 5: cannot save C:\\Users: it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Outcome outcome = Run({Scenario(c.scenario).string()});
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        if (!c.message.empty()) {
            EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        }
        EXPECT_TRUE(SandboxGone());
    }
}

TEST_F(LvhostTest, AFolderAsScenarioIsRefused)
{
    fs::create_directory(work / "folder");
    const Outcome outcome = Run({(work / "folder").string()});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("is a folder"), std::string::npos) << outcome.err;
    EXPECT_TRUE(SandboxGone());
}

TEST_F(LvhostTest, RegisteringAgainKeepsOneMenuAndOneHandlerEach)
{
    const Outcome outcome =
        Run({Scenario(std::string(kStart) + "release\nregister\ninitialize\nmenu\nrelease\n")
                 .string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const size_t menus = outcome.out.find("Menu 32501:");
    ASSERT_NE(menus, std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("Menu 32501:", menus + 1), std::string::npos) << outcome.out;
    const size_t handlers = outcome.out.find("Menu handlers:");
    ASSERT_NE(handlers, std::string::npos);
    const std::string line =
        outcome.out.substr(handlers, outcome.out.find('\n', handlers) - handlers);
    std::istringstream lists(line.substr(std::string("Menu handlers:").size()));
    std::vector<std::string> seen;
    for (std::string list; lists >> list;) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), list), 0) << line;
        seen.push_back(list);
    }
    EXPECT_FALSE(seen.empty());
}

TEST_F(LvhostTest, ADamagedStoredOffsetIsReported)
{
    const Outcome outcome = Run(
        {Scenario(std::string(kStart) + "project-file C:\\p.lvproj OFFSET DATA   X: nan Y: 1e308"
                                        "   SHAPE HEIGHT    H: *****\n"
                                        "open C:\\p.lvproj\nrelease\n")
             .string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("alert \"Error\": Error while reading the file. / OFFSET DATA"),
              std::string::npos)
        << outcome.out;
}

TEST_F(LvhostTest, ASignalStopsTheRunAndRemovesTheSandbox)
{
    const fs::path pipe = work / "pipe.scenario";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const Outcome outcome = Run({pipe.string()}, [&](pid_t child) {
        std::ofstream feed(pipe);
        feed << "handover\n" << std::flush;
        // Once the first line has played, the sandbox exists.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReadAll(work / "out.txt").find("SetImportedFuncAddrs") == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(SandboxGone());
        kill(child, SIGTERM);
    });
    EXPECT_EQ(outcome.signal, SIGTERM) << outcome.out << outcome.err;
    EXPECT_TRUE(SandboxGone());
}

}  // namespace
